#!/bin/sh
# Times classifiers_bayes_bench (best of three), then scikit-learn on the same data (the same LCG) in one
# run, and prints every time with the ratio ours / peer: GaussianNB on 10^5 x 20 numeric rows trained and
# predicting every row (predict_proba), its stratified 10-fold cross_val_score, and MultinomialNB on
# 10^4 x 1000 counts. Best of three for the peer, one thread each side.
#
# Usage: bench/classifiers_bayes_peers.sh <path to classifiers_bayes_bench>
# (needs python3-numpy and python3-sklearn)
set -eu
BENCH=${1:?usage: classifiers_bayes_peers.sh <path to classifiers_bayes_bench>}
export OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1
"$BENCH" --benchmark_format=json --benchmark_repetitions=3 > "${TMPDIR:-/tmp}/classifiers_bayes_bench.json"
/usr/bin/python3 - "${TMPDIR:-/tmp}/classifiers_bayes_bench.json" <<'PY'
import json
import sys
import time
import numpy as np
from sklearn.model_selection import StratifiedKFold, cross_val_score
from sklearn.naive_bayes import GaussianNB, MultinomialNB

ours = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        name = b["run_name"].split("/")[0]
        ours[name] = min(ours.get(name, float("inf")), b["real_time"])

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

def show(label, ours_name, peer_ms):
    print("%-52s ours %8.1f ms  peer %8.1f ms  ratio %5.2f" % (label, ours[ours_name], peer_ms, ours[ours_name] / peer_ms))

u = lcg(100000 * 20).reshape(100000, 20)
y = np.arange(100000) % 3
X = y[:, None] + 2 * u - 1 + np.arange(20) / 10.0
show("GaussianNB 1e5 x 20, fit + predict_proba", "NaiveBayesNumeric",
     best(lambda: GaussianNB().fit(X, y).predict_proba(X)))
folds = StratifiedKFold(10, shuffle=True, random_state=1)
show("GaussianNB 1e5 x 20, 10-fold cross_val_score", "NaiveBayesNumericCV",
     best(lambda: cross_val_score(GaussianNB(), X, y, cv=folds)))

uv = lcg(10000 * 1000 * 2).reshape(10000, 1000, 2)
yc = np.arange(10000) % 5
Xc = np.floor(4 * uv[:, :, 0] ** 8) + np.where(np.arange(1000)[None, :] % 5 == yc[:, None], np.floor(2 * uv[:, :, 1]), 0)
show("MultinomialNB 1e4 x 1000, fit + predict_proba", "MultinomialCounts",
     best(lambda: MultinomialNB().fit(Xc, yc).predict_proba(Xc)))
PY
