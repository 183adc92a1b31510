#!/bin/sh
# Times regression_linear_bench here and the same fits in R in one run (best of three for R): lm on
# 10^5 x 20 (our -S 1; -S 0 adds the M5 search, for which R has no counterpart, so lm is its reference
# too), and MASS::lqs(method = "lms") on 10^3 x 5 with every 10th response shifted by 40.
# Usage: bench/regression_linear_peer.sh <path to regression_linear_bench>
set -eu
BENCH=${1:?usage: regression_linear_peer.sh <path to regression_linear_bench>}
"$BENCH" --benchmark_format=console 2>/dev/null | grep BM_
Rscript - <<'R'
suppressMessages(library(MASS))
make <- function(n, k, outliers) {
  i <- 0:(n - 1)
  X <- sapply(0:(k - 1), function(j) 10 * sin((0.37 + 0.11 * j) * i + 1.3 * j) + j)
  y <- as.vector(X %*% ((1:k) / 10)) + 3 * sin(0.7 * i)
  if (outliers) y[i %% 10 == 0] <- y[i %% 10 == 0] + 40
  d <- data.frame(X); d$y <- y; d
}
best <- function(f) min(sapply(1:3, function(r) system.time(f())["elapsed"])) * 1000
big <- make(1e5, 20, FALSE)
small <- make(1000, 5, TRUE)
cat(sprintf("R lm 1e5 x 20:            %8.1f ms\n", best(function() lm(y ~ ., data = big))))
cat(sprintf("R lqs lms 1e3 x 5:        %8.1f ms\n", best(function() lqs(y ~ ., data = small, method = "lms"))))
R
