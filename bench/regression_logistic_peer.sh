#!/bin/sh
# Times regression_logistic_bench here and the peers in one run (best of three): nnet::multinom and
# scikit-learn LogisticRegression (multinomial, lbfgs, C large) on the 10^5 x 20 three-class data, and
# scipy.optimize.minimize(method="L-BFGS-B") on the 100-dimensional Rosenbrock function. One thread each
# side (both run with OPENBLAS_NUM_THREADS=1); our logistic fit is also the best of three. The scikit-learn
# and scipy lines print the ratio of our time to theirs. Needs r-cran-nnet, python3-scipy and python3-sklearn.
# Usage: bench/regression_logistic_peer.sh <path to regression_logistic_bench>
set -eu
BENCH=${1:?usage: regression_logistic_peer.sh <path to regression_logistic_bench>}
OURS=${TMPDIR:-/tmp}/norvatek-logistic-bench.json
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
"$BENCH" --benchmark_format=console --benchmark_out="$OURS" --benchmark_out_format=json 2>/dev/null | grep BM_
Rscript - <<'R'
suppressMessages(library(nnet))
n <- 1e5; k <- 20; i <- 0:(n - 1)
X <- sapply(0:(k - 1), function(j) sin((0.37 + 0.011 * j) * i + 1.3 * j))
score <- as.vector(X[, 1:5] %*% ((1:5) / 3)) + 0.8 * sin(1.7 * i)
d <- data.frame(X); d$y <- factor(ifelse(score < -0.5, 0, ifelse(score > 0.5, 2, 1)))
best <- function(f) min(sapply(1:3, function(r) system.time(f())["elapsed"])) * 1000
cat(sprintf("nnet multinom 1e5 x 20:        %8.1f ms\n", best(function() multinom(y ~ ., d, trace = FALSE, maxit = 1000))))
R
/usr/bin/python3 - "$OURS" <<'PY'
import json, sys, time
import numpy as np
from scipy.optimize import minimize, rosen, rosen_der
from sklearn.linear_model import LogisticRegression
n, k = 100000, 20
i = np.arange(n)[:, None]; j = np.arange(k)[None, :]
X = np.sin((0.37 + 0.011 * j) * i + 1.3 * j)
score = X[:, :5] @ (np.arange(1, 6) / 3) + 0.8 * np.sin(1.7 * np.arange(n))
y = np.where(score < -0.5, 0, np.where(score > 0.5, 2, 1))
def best(f):
    r = []
    for _ in range(3):
        t = time.perf_counter(); f(); r.append(time.perf_counter() - t)
    return min(r) * 1000
runs = json.load(open(sys.argv[1]))["benchmarks"]
ours = {b["name"]: b["real_time"] for b in runs if b.get("run_type") != "aggregate"}
ours.update({b["run_name"]: b["real_time"] for b in runs if b.get("aggregate_name") == "min"})
t = best(lambda: LogisticRegression(C=1e8, max_iter=1000).fit(X, y))
print("sklearn LogisticRegression:    %8.1f ms; ratio %.2f" % (t, ours["BM_MultinomialLogistic/100000/iterations:1/repeats:3"] / t))
x0 = np.array([-1.2, 1.0] * 50)
t = best(lambda: minimize(rosen, x0, jac=rosen_der, method="L-BFGS-B"))
print("scipy L-BFGS-B rosen 100:      %8.1f ms; ratio %.2f" % (t, ours["BM_MinimiserRosenbrock/100"] / t))
PY
