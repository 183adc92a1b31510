# Peer timings for bench/workspace_tests_bench.cpp: the same 10^6 rows, R table, tapply and anova(lm()).
# Run: Rscript bench/workspace_tests_peer.R
# Here (2 cores, R 4.2): table 1.0 s, tapply 1.0 s, one-way anova 1.7 s against 16, 28 and 34 ms for
# the workspace; the two-way lm did not finish within four minutes (the workspace: 41 ms).
n <- 1e6
i <- 0:(n - 1)
g <- i %% 20
r <- (7 * i) %% 20
y <- (i %% 1000) / 10 + g
time <- function(label, expr, times = 3) {
  t <- system.time(for (k in 1:times) force(eval.parent(substitute(expr))))[["elapsed"]] / times
  cat(sprintf("%-28s %8.1f ms\n", label, 1000 * t))
}
time("table 20 x 20", table(g, r))
time("tapply mean 20 x 20", tapply(y, list(r, g), mean))
time("anova one-way", anova(lm(y ~ factor(g))))
# The two-way model matrix has 400 columns (3.2 GB of doubles): timed once.
time("anova two-way", anova(lm(y ~ factor(g) * factor(r))), times = 1)
