# Peer timings for bench/workspace_tests_bench.cpp: the same 10^6 rows, R table, tapply and anova(lm()).
# Run: Rscript bench/workspace_tests_peer.R
n <- 1e6
i <- 0:(n - 1)
g <- i %% 20
r <- (7 * i) %% 20
y <- (i %% 1000) / 10 + g
time <- function(label, expr) {
  t <- system.time(for (k in 1:3) force(eval.parent(substitute(expr))))[["elapsed"]] / 3
  cat(sprintf("%-28s %8.1f ms\n", label, 1000 * t))
}
time("table 20 x 20", table(g, r))
time("tapply mean 20 x 20", tapply(y, list(r, g), mean))
time("anova one-way", anova(lm(y ~ factor(g))))
time("anova two-way", anova(lm(y ~ factor(g) * factor(r))))
