#!/bin/sh
# Times classifiers_bayes_bench, then scikit-learn on the same data (the same LCG) in one run: GaussianNB
# on 10^5 x 20 numeric rows and MultinomialNB on 10^4 x 1000 counts, each trained and predicting every
# row (predict_proba). Best of three for the peer.
#
# Usage: bench/classifiers_bayes_peers.sh <path to classifiers_bayes_bench>
set -eu
BENCH=${1:?usage: classifiers_bayes_peers.sh <path to classifiers_bayes_bench>}
"$BENCH"
/usr/bin/python3 - <<'PY'
import time
import numpy as np
from sklearn.naive_bayes import GaussianNB, MultinomialNB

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

u = lcg(100000 * 20).reshape(100000, 20)
y = np.arange(100000) % 3
X = y[:, None] + 2 * u - 1 + np.arange(20) / 10.0
print("GaussianNB 1e5 x 20, fit + predict_proba: %.0f ms" % best(lambda: GaussianNB().fit(X, y).predict_proba(X)))

uv = lcg(10000 * 1000 * 2).reshape(10000, 1000, 2)
yc = np.arange(10000) % 5
Xc = np.floor(4 * uv[:, :, 0] ** 8) + np.where(np.arange(1000)[None, :] % 5 == yc[:, None], np.floor(2 * uv[:, :, 1]), 0)
print("MultinomialNB 1e4 x 1000, fit + predict_proba: %.0f ms" % best(lambda: MultinomialNB().fit(Xc, yc).predict_proba(Xc)))
PY
