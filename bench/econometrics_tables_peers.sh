#!/bin/sh
# Times econometrics_tables_bench here and R on the same generated data in one run: hist of 10^6 values
# x = sin(0.001 i) + cos(7 i); table + chisq.test of floor(i / 7) mod 20 against (i^2 mod 97) mod 20 over 10^6
# rows; shapiro.test of the first 5000 values of x; mahalanobis of 10^5 rows of x_j = sin(0.001 i (j + 1) + j)
# + cos(7 i (j + 1)), j = 0..9. Best of three (data generation not timed).
#
# Usage: bench/econometrics_tables_peers.sh <path to the econometrics_tables_bench program>
set -eu
BENCH=${1:?usage: econometrics_tables_peers.sh <path to econometrics_tables_bench>}
"$BENCH" --benchmark_format=console 2>/dev/null | grep BM_
Rscript - <<'R'
n <- 1e6; i <- as.numeric(0:(n - 1))  # doubles: i^2 passes the integer range
x <- sin(0.001 * i) + cos(7 * i)
a <- (i %/% 7) %% 20; b <- ((i * i) %% 97) %% 20
m <- 1e5; k <- 0:(m - 1)
X <- sapply(0:9, function(j) sin(0.001 * k * (j + 1) + j) + cos(7 * k * (j + 1)))
best <- function(f) min(replicate(3, system.time(f())[["elapsed"]]))
cat(sprintf("R hist, 10^6:                       %.0f ms\n", 1000 * best(function() hist(x, plot = FALSE))))
cat(sprintf("R table + chisq.test, 20 x 20 10^6: %.0f ms\n",
            1000 * best(function() chisq.test(table(a, b), correct = FALSE))))
cat(sprintf("R shapiro.test, 5000:               %.0f ms\n", 1000 * best(function() shapiro.test(x[1:5000]))))
cat(sprintf("R mahalanobis, 10^5 x 10:           %.0f ms\n",
            1000 * best(function() sqrt(mahalanobis(X, colMeans(X), cov(X))))))
R
