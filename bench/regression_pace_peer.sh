#!/bin/sh
# Times regression_pace_bench here and the peers in one run (best of three): R lm on the 10^4 x 50 data of
# the pace fits (the reference of "ols"; "eb" adds the mixture fit, for which no peer exists), and
# scipy.optimize.nnls on the 500 x 200 problem.
# Usage: bench/regression_pace_peer.sh <path to regression_pace_bench>
set -eu
BENCH=${1:?usage: regression_pace_peer.sh <path to regression_pace_bench>}
"$BENCH" --benchmark_format=console 2>/dev/null | grep BM_
Rscript - <<'R'
n <- 1e4; k <- 50; i <- 0:(n - 1)
X <- sapply(0:(k - 1), function(j) 10 * sin((0.37 + 0.011 * j) * i + 1.3 * j) + j)
y <- as.vector(X[, 1:10] %*% ((1:10) / 10)) + 3 * sin(0.7 * i)
d <- data.frame(X); d$y <- y
best <- function(f) min(sapply(1:3, function(r) system.time(f())["elapsed"])) * 1000
cat(sprintf("R lm 1e4 x 50:            %8.1f ms\n", best(function() lm(y ~ ., data = d))))
R
/usr/bin/python3 - <<'PY'
import time
import numpy as np
from scipy.optimize import nnls
i = np.arange(500)[:, None]; j = np.arange(200)[None, :]
A = np.sin(0.37 * (i + 1) * (j + 1) + 0.11) + 0.5 * np.cos(1.3 * i - 0.7 * j)
b = 3 * np.sin(0.5 * np.arange(500) + 1)
best = min((lambda t: (nnls(A, b), time.perf_counter() - t)[1])(time.perf_counter()) for _ in range(3))
print("scipy nnls 500 x 200:     %8.1f ms" % (best * 1000))
PY
