#!/bin/sh
# Times classifiers_sgd_aode_bench, then scikit-learn on the same data (the same LCG) in one run:
# SGDClassifier(hinge, 10 epochs, constant rate 0.01) on 10^5 x 20 numbers, fit + predict; CategoricalNB
# on 10^5 x 20 nominal attributes of 5 values, fit + predict_proba (the closest packaged peer of AODE).
# Best of three for the peer, one thread (OPENBLAS_NUM_THREADS=1); each line prints the ratio of our time
# to the peer's. Needs python3-sklearn.
#
# Usage: bench/classifiers_sgd_aode_peers.sh <path to classifiers_sgd_aode_bench>
set -eu
BENCH=${1:?usage: classifiers_sgd_aode_peers.sh <path to classifiers_sgd_aode_bench>}
OURS=${TMPDIR:-/tmp}/norvatek-sgd-aode-bench.json
"$BENCH" --benchmark_out="$OURS" --benchmark_out_format=json
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
/usr/bin/python3 - "$OURS" <<'PY'
import json, sys, time, warnings
import numpy as np
from sklearn.linear_model import SGDClassifier
from sklearn.naive_bayes import CategoricalNB
warnings.simplefilter("ignore")

def lcg(n):
    a, c, s = 6364136223846793005, 1442695040888963407, 42
    out = np.empty(n)
    for i in range(n):
        s = (s * a + c) % 2**64
        out[i] = (s >> 11) * 2.0**-53
    return out

def best(work):
    times = []
    for _ in range(3):
        t0 = time.perf_counter(); work(); times.append(time.perf_counter() - t0)
    return min(times) * 1000

X = lcg(100000 * 20).reshape(100000, 20)
y = (X @ (np.arange(20) % 3 - 1) > 0).astype(int)
sgd = lambda: SGDClassifier(loss="hinge", alpha=1e-4 / 100000, learning_rate="constant", eta0=0.01, max_iter=10,
                            tol=None).fit(X, y).predict(X)
ours = {b["name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
t = best(sgd)
print("SGDClassifier hinge 1e5 x 20, 10 epochs + predict: %.0f ms; ratio %.2f" % (t, ours["SGDHinge/iterations:1"] / t))

u = lcg(100000 * 21).reshape(100000, 21)
V = np.floor(5 * u[:, :20]).astype(int)
yc = (V[:, 0] + V[:, 1] + np.floor(2 * u[:, 20]).astype(int)) % 3
t = best(lambda: CategoricalNB().fit(V, yc).predict_proba(V))
print("CategoricalNB 1e5 x 20 nominal, fit + predict_proba: %.0f ms; ratio %.2f" % (t, ours["AODENominal/iterations:1"] / t))
PY
