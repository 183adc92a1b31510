#!/bin/sh
# Times econometrics_count_bench here and R glm(family = poisson) and MASS::glm.nb on the same generated data
# in one run: 10^6 rows, x_j = sin(0.001 i (j + 1) + j) for j = 0..8, y = floor(exp(1 + sum (j + 1) x_j / 20)
# (1 + 0.9 sin(7 i))). Best of three for the peers (data generation not timed).
#
# Usage: bench/econometrics_count_peers.sh <path to the econometrics_count_bench program>
set -eu
BENCH=${1:?usage: econometrics_count_peers.sh <path to econometrics_count_bench>}
"$BENCH" --benchmark_format=console 2>/dev/null | grep BM_
Rscript - <<'R'
suppressMessages(library(MASS))
n <- 1e6; i <- 0:(n - 1)
X <- sapply(0:8, function(j) sin(0.001 * i * (j + 1) + j))
y <- floor(exp(1 + as.vector(X %*% ((1:9) / 20))) * (1 + 0.9 * sin(7 * i)))
best <- function(f) min(replicate(3, system.time(f())[["elapsed"]]))
cat(sprintf("R glm poisson, 10^6 x 10: %.0f ms\n", 1000 * best(function() glm(y ~ X, family = poisson))))
cat(sprintf("R MASS::glm.nb, 10^6 x 10: %.0f ms\n", 1000 * best(function() glm.nb(y ~ X))))
R
