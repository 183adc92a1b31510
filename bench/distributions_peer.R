#!/usr/bin/env Rscript
# Times R fisher.test on the tables of the BM_FisherExact benchmarks of distributions_bench and prints
# the ratio to this library's times, with both p-values.
# Usage: Rscript distributions_peer.R <path to distributions_bench>
args <- commandArgs(trailingOnly = TRUE)
cases <- list(
  list(4, 2e6, c(2, 3, 8, 7, 0, 3, 1, 4, 7, 11, 6, 6, 2, 8, 6, 6)),
  list(4, 2e6, c(1, 6, 5, 7, 2, 6, 10, 13, 2, 9, 8, 9, 4, 11, 14, 13)),
  list(5, 2e6, c(0, 2, 0, 2, 2, 2, 2, 1, 3, 3, 3, 2, 2, 4, 2, 4, 2, 2, 3, 4, 2, 2, 2, 4, 5)),
  list(4, 2e7, c(13, 1, 6, 6, 0, 25, 1, 5, 3, 1, 14, 4, 0, 2, 3, 16)))
out <- system2(args[1], c("--benchmark_filter=BM_FisherExact", "--benchmark_format=csv"), stdout = TRUE, stderr = FALSE)
ours <- read.csv(text = out[grep("^name|^\"BM_FisherExact", out)])
cat(sprintf("%-10s %8s %12s %12s %10s %14s\n", "table", "N", "ours (s)", "R (s)", "R/ours", "R p-value"))
for (i in seq_along(cases)) {
  k <- cases[[i]][[1]]; t <- matrix(cases[[i]][[3]], k, byrow = TRUE)
  repeats <- 5
  elapsed <- system.time(for (r in 1:repeats) p <- fisher.test(t, workspace = cases[[i]][[2]])$p.value)[3] / repeats
  mine <- ours$real_time[i] / 1000
  cat(sprintf("%-10s %8d %12.4f %12.4f %10.2f %14.6g\n", paste0(k, "x", k), sum(t), mine, elapsed, elapsed / mine, p))
}
