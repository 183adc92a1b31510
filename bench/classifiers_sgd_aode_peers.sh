#!/bin/sh
# Times classifiers_sgd_aode_bench and scikit-learn on the same data (the same LCG), alternately in three
# rounds (bench/peer_rounds.py): SGDClassifier(hinge, 10 epochs, constant rate 0.01) on 10^5 x 20 numbers,
# fit + predict; CategoricalNB on 10^5 x 20 nominal attributes of 5 values, fit + predict_proba (the
# closest packaged peer of AODE). One thread (OPENBLAS_NUM_THREADS=1); each line prints both sides' best of
# the same count of runs and their first runs in fresh processes, and ours over the peer's. Needs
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

def categorical():
    from sklearn.naive_bayes import CategoricalNB
    u = peer_rounds.lcg_uniforms(100000 * 21).reshape(100000, 21)
    V = np.floor(5 * u[:, :20]).astype(int)
    yc = (V[:, 0] + V[:, 1] + np.floor(2 * u[:, 20]).astype(int)) % 3
    return lambda: CategoricalNB().fit(V, yc).predict_proba(V)

peer_rounds.serve_peer({"sgd": sgd, "categorical": categorical})
for label, ours, work in (("SGDClassifier hinge 1e5 x 20, 10 epochs + predict", "SGDHinge", "sgd"),
                          ("CategoricalNB 1e5 x 20 nominal, fit + predict_proba", "AODENominal", "categorical")):
    peer_rounds.show(label, *peer_rounds.alternate(lambda: peer_rounds.ours(sys.argv[1], ours, 3)[:2],
                                                   lambda: peer_rounds.python_side(__file__, work, 3)))
PY
PYTHONPATH="$(cd "$(dirname "$0")" && pwd)" /usr/bin/python3 "$PEER" "$BENCH"
