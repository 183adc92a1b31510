#!/bin/sh
# Times econometrics_quantile_bench here and R quantreg on the same generated data in one run: x_j =
# sin(0.001 i (j + 1) + j), y = sum (j + 1) x_j / 10 + 3 sin(7 i)^3; rq(method = "fn") with summary.rq(se =
# "iid") on 10^5 x 10, rq(method = "br") on 10^4 x 10, and rq(method = "br") with summary.rq(se = "boot",
# R = 500) at n = 2000 with one regressor. Best of three for the peers (data generation not timed).
#
# Usage: bench/econometrics_quantile_peers.sh <path to the econometrics_quantile_bench program>
set -eu
BENCH=${1:?usage: econometrics_quantile_peers.sh <path to econometrics_quantile_bench>}
"$BENCH" --benchmark_format=console 2>/dev/null | grep BM_
Rscript - <<'R'
suppressMessages(library(quantreg))
make <- function(n, k) {
  i <- 0:(n - 1)
  X <- sapply(0:(k - 1), function(j) sin(0.001 * i * (j + 1) + j))
  list(X = X, y = as.vector(X %*% ((1:k) / 10)) + 3 * sin(7 * i)^3)
}
best <- function(f) min(replicate(3, system.time(f())[["elapsed"]]))
d <- make(1e5, 9)
cat(sprintf("R rq fn + summary iid, 10^5 x 10: %.0f ms\n",
            1000 * best(function() summary(rq(d$y ~ d$X, method = "fn"), se = "iid"))))
d <- make(1e4, 9)
cat(sprintf("R rq br, 10^4 x 10:               %.0f ms\n", 1000 * best(function() rq(d$y ~ d$X, method = "br"))))
d <- make(2000, 1)
set.seed(1)
cat(sprintf("R rq br + summary boot R = 500, n = 2000: %.0f ms\n",
            1000 * best(function() summary(rq(d$y ~ d$X, method = "br"), se = "boot", R = 500))))
R
