#!/bin/sh
# Times regression_logitboost_bench here and the peers in one run (best of three): R glm(binomial) and
# scikit-learn LogisticRegression, each fitted on the 10^5 x 20 two-class data and predicting every row.
# Usage: bench/regression_logitboost_peer.sh <path to regression_logitboost_bench>
set -eu
BENCH=${1:?usage: regression_logitboost_peer.sh <path to regression_logitboost_bench>}
"$BENCH" --benchmark_format=console 2>/dev/null | grep BM_
Rscript - <<'R'
n <- 1e5; k <- 20; i <- 0:(n - 1)
X <- sapply(0:(k - 1), function(j) sin((0.37 + 0.011 * j) * i + 1.3 * j))
score <- as.vector(X[, 1:5] %*% ((1:5) / 3)) + 0.8 * sin(1.7 * i)
d <- data.frame(X); d$y <- as.integer(score > 0)
best <- function(f) min(sapply(1:3, function(r) system.time(f())["elapsed"])) * 1000
cat(sprintf("R glm binomial, fit + predict:  %8.1f ms\n",
            best(function() predict(glm(y ~ ., binomial, d), d, type = "response"))))
R
/usr/bin/python3 - <<'PY'
import time
import numpy as np
from sklearn.linear_model import LogisticRegression
n, k = 100000, 20
i = np.arange(n)[:, None]; j = np.arange(k)[None, :]
X = np.sin((0.37 + 0.011 * j) * i + 1.3 * j)
y = (X[:, :5] @ (np.arange(1, 6) / 3) + 0.8 * np.sin(1.7 * np.arange(n)) > 0).astype(int)
def run():
    LogisticRegression(max_iter=1000).fit(X, y).predict_proba(X)
r = []
for _ in range(3):
    t = time.perf_counter(); run(); r.append(time.perf_counter() - t)
print("sklearn LogisticRegression, fit + predict: %8.1f ms" % (min(r) * 1000))
PY
