#!/bin/sh
# Times regression_isotonic_bench here and the peers in one run (best of three): for two predictors the
# 101 cone projections of a fit and its test (data and 100 noise vectors) done by scipy.optimize.nnls on the
# irreducible order relations; for one predictor scikit-learn IsotonicRegression (the fit alone: it has
# no test, so our time includes 100 more projections).
# Usage: bench/regression_isotonic_peer.sh <path to regression_isotonic_bench>
set -eu
BENCH=${1:?usage: regression_isotonic_peer.sh <path to regression_isotonic_bench>}
"$BENCH" --benchmark_format=console 2>/dev/null | grep BM_
/usr/bin/python3 - <<'PY'
import time
import numpy as np
from scipy.optimize import nnls
from sklearn.isotonic import IsotonicRegression
n = 300
i = np.arange(n)
a = (i * 0.6180339887498949) % 1.0 * 10.0
b = (i * 0.41421356237309515) % 1.0 * 10.0
y = a + b + 3.0 * np.sin(1.7 * i)
le = (a[:, None] <= a[None, :]) & (b[:, None] <= b[None, :]) & ~np.eye(n, dtype=bool)
# irreducible relations: drop (s, t) when some r lies strictly between
between = (le.astype(int) @ le.astype(int)) > 0
pairs = np.argwhere(le & ~between)
Q = np.zeros((len(pairs), n))
Q[np.arange(len(pairs)), pairs[:, 0]] = 1.0
Q[np.arange(len(pairs)), pairs[:, 1]] = -1.0
rng = np.random.default_rng(1)
def two():
    for v in [y] + [rng.standard_normal(n) for _ in range(100)]:
        nnls(Q.T, v, maxiter=100000)
def one():
    IsotonicRegression().fit_transform(a, a + 3.0 * np.sin(1.7 * i))
def best(f):
    r = []
    for _ in range(3):
        t = time.perf_counter(); f(); r.append(time.perf_counter() - t)
    return min(r) * 1000
print("scipy nnls 101 projections, n = 300, p = 2: %8.1f ms" % best(two))
print("sklearn IsotonicRegression n = 300:       %8.1f ms" % best(one))
PY
