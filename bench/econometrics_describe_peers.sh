#!/bin/sh
# Times econometrics_describe_bench here and R on the same generated data in one run: 20 series of 10^5
# observations, x_j[i] = sin(0.001 i (j + 1) + j) + cos(7 i (j + 1)), missing where (7 i + 13 j) mod 20 = 0.
# R's summary: mean, median, min, max, sd, skewness, excess kurtosis and type-6 quantiles .05 .25 .75 .95 per
# series; correlations: cor(use = "pairwise.complete.obs"). Best of three (data generation not timed).
#
# Usage: bench/econometrics_describe_peers.sh <path to the econometrics_describe_bench program>
set -eu
BENCH=${1:?usage: econometrics_describe_peers.sh <path to econometrics_describe_bench>}
"$BENCH" --benchmark_format=console 2>/dev/null | grep BM_
Rscript - <<'R'
n <- 1e5; i <- 0:(n - 1)
X <- sapply(0:19, function(j) ifelse((7 * i + 13 * j) %% 20 == 0, NA, sin(0.001 * i * (j + 1) + j) + cos(7 * i * (j + 1))))
one <- function(x) {
  x <- x[!is.na(x)]; m <- mean(x); d <- x - m
  c(m, median(x), min(x), max(x), sd(x), mean(d^3) / mean(d^2)^1.5, mean(d^4) / mean(d^2)^2 - 3,
    quantile(x, c(0.05, 0.25, 0.75, 0.95), type = 6))
}
best <- function(f) min(replicate(3, system.time(f())[["elapsed"]]))
cat(sprintf("R summary, 20 x 10^5:               %.0f ms\n", 1000 * best(function() apply(X, 2, one))))
cat(sprintf("R cor pairwise, 20 x 10^5:          %.0f ms\n", 1000 * best(function() cor(X, use = "pairwise.complete.obs"))))
R
