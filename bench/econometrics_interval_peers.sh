#!/bin/sh
# Times econometrics_interval_bench here and R AER::tobit (left 0) and survival::survreg with
# Surv(lo, hi, type = "interval2") on the same generated data in one run: 10^5 rows, x_j = sin(0.001 i (j + 1)
# + j) for j = 0..8, s = sum (j + 1) x_j / 10 + 2 sin(7 i); tobit y = max(s, 0); bounds floor(s), floor(s) + 1.
# Best of three for the peers (data generation not timed).
#
# Usage: bench/econometrics_interval_peers.sh <path to the econometrics_interval_bench program>
set -eu
BENCH=${1:?usage: econometrics_interval_peers.sh <path to econometrics_interval_bench>}
"$BENCH" --benchmark_format=console 2>/dev/null | grep BM_
Rscript - <<'R'
suppressMessages({library(AER); library(survival)})
n <- 1e5; i <- 0:(n - 1)
X <- sapply(0:8, function(j) sin(0.001 * i * (j + 1) + j))
s <- as.vector(X %*% ((1:9) / 10)) + 2 * sin(7 * i)
y <- pmax(s, 0); lo <- floor(s); hi <- lo + 1
best <- function(f) min(replicate(3, system.time(f())[["elapsed"]]))
cat(sprintf("R AER::tobit, 10^5 x 10:          %.0f ms\n", 1000 * best(function() tobit(y ~ X, left = 0))))
cat(sprintf("R survreg interval2, 10^5 x 10:   %.0f ms\n",
            1000 * best(function() survreg(Surv(lo, hi, type = "interval2") ~ X, dist = "gaussian"))))
R
