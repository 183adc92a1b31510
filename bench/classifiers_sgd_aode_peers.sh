#!/bin/sh
# Times classifiers_sgd_aode_bench and its peers on the same data (the same LCG), alternately in three
# rounds (bench/peer_rounds.py): scikit-learn's SGDClassifier(hinge, 10 epochs, constant rate 0.01) on
# 10^5 x 20 numbers, fit + predict; and AODE on 10^5 x 20 nominal attributes of 5 values, fit + the class
# probabilities of every row. No packaged peer implements AODE, so the peer side is the same averaged
# one-dependence estimator written here in numpy (counts of every class, attribute value and attribute
# value pair; Laplace estimates; every attribute a parent, as every value occurs in the training rows):
# the same work, vectorised. One thread (OPENBLAS_NUM_THREADS=1); each line prints both sides' best of the
# same count of runs and their first runs in fresh processes, and ours over the peer's. Needs
# python3-sklearn.
#
# Usage: bench/classifiers_sgd_aode_peers.sh <path to classifiers_sgd_aode_bench>
set -eu
BENCH=${1:?usage: classifiers_sgd_aode_peers.sh <path to classifiers_sgd_aode_bench>}
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
PEER=$(mktemp --suffix=.py)
trap 'rm -f "$PEER"' EXIT
cat > "$PEER" <<'PY'
import sys, warnings
import numpy as np
import peer_rounds
warnings.simplefilter("ignore")

def sgd():
    from sklearn.linear_model import SGDClassifier
    X = peer_rounds.lcg_uniforms(100000 * 20).reshape(100000, 20)
    y = (X @ (np.arange(20) % 3 - 1) > 0).astype(int)
    return lambda: SGDClassifier(loss="hinge", alpha=1e-4 / 100000, learning_rate="constant", eta0=0.01,
                                 max_iter=10, tol=None).fit(X, y).predict(X)

def aode():
    u = peer_rounds.lcg_uniforms(100000 * 21).reshape(100000, 21)
    V = np.floor(5 * u[:, :20]).astype(int)
    yc = (V[:, 0] + V[:, 1] + np.floor(2 * u[:, 20]).astype(int)) % 3
    def run():
        n, a, k, classes = V.shape[0], V.shape[1], 5, 3
        slots = V + k * np.arange(a)  # attribute j's value v is slot j k + v
        onehot = np.zeros((n, a * k))
        onehot[np.arange(n)[:, None], slots] = 1.0
        # pairs[c, s, t]: rows of class c with slots s and t; pairs[c, s, s] the count of class c and slot s.
        pairs = np.stack([onehot[yc == c].T @ onehot[yc == c] for c in range(classes)])
        single = np.diagonal(pairs, axis1=1, axis2=2)
        # P(x_l | c, x_j) for every pair, and P(c, x_j).
        child = (pairs + 1) / (single[:, :, None] + k)
        parent = (single + 1) / (n + k * classes)
        scores = np.empty((n, classes))
        for start in range(0, n, 10000):
            s = slots[start:start + 10000]
            for c in range(classes):
                terms = child[c][s[:, :, None], s[:, None, :]]
                own = child[c][s, s]
                scores[start:start + 10000, c] = (parent[c][s] * terms.prod(axis=2) / own).mean(axis=1)
        return scores / scores.sum(axis=1, keepdims=True)
    return run

peer_rounds.serve_peer({"sgd": sgd, "aode": aode})
for label, ours, work in (("SGDClassifier hinge 1e5 x 20, 10 epochs + predict", "SGDHinge", "sgd"),
                          ("AODE 1e5 x 20 nominal, fit + class probabilities (numpy)", "AODENominal", "aode")):
    peer_rounds.show(label, *peer_rounds.alternate(lambda: peer_rounds.ours(sys.argv[1], ours, 3)[:2],
                                                   lambda: peer_rounds.python_side(__file__, work, 3)))
PY
PYTHONPATH="$(cd "$(dirname "$0")" && pwd)" /usr/bin/python3 "$PEER" "$BENCH"
