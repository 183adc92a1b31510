#!/usr/bin/env python3
"""Times, in one run, the tree learner benchmark here and scikit-learn's trees on the same data.

The work: train on 10^5 rows of 20 numeric attributes and predict every row; a three-valued class with
DecisionTreeClassifier(criterion="entropy"), a numeric class with DecisionTreeRegressor. Ours also holds a
third of the rows out, prunes and backfits.

Run: /usr/bin/python3 bench/classifiers_reptree_peer.py build/bench/classifiers_reptree_bench
(needs python3-numpy and python3-sklearn)
"""
import json
import subprocess
import sys
import timeit

import numpy as np
from sklearn.tree import DecisionTreeClassifier, DecisionTreeRegressor

ROWS, ATTRIBUTES = 100000, 20
i = np.arange(ROWS, dtype=np.int64)


def feature(j):
    return ((i * (7919 + 104 * j) + 13 * j) % 1000) / 100.0


X = np.column_stack([feature(j) for j in range(ATTRIBUTES)])
t = X[:, 0] + 2.0 * np.sin(X[:, 1]) + 0.5 * X[:, 2] * (X[:, 3] > 5.0) + ((i * 48271) % 100) / 50.0
y = np.where(t < 8.0, 0, np.where(t < 13.0, 1, 2))


def run(model, target):
    return lambda: model.fit(X, target).predict(X)


peers = {
    "BM_REPTreeNominalClass": ("DecisionTreeClassifier(entropy)", run(DecisionTreeClassifier(criterion="entropy"), y)),
    "BM_REPTreeNumericClass": ("DecisionTreeRegressor", run(DecisionTreeRegressor(), t)),
}
ours = {}
if len(sys.argv) > 1:
    report = json.loads(subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True,
                                       capture_output=True, text=True).stdout)
    ours = {b["name"]: b["real_time"] for b in report["benchmarks"]}
for name, (label, fn) in peers.items():
    peer = min(timeit.repeat(fn, number=1, repeat=3)) * 1e3
    mine = f"{ours[name]:10.1f}" if name in ours else "         -"
    print(f"{name:<26} ours {mine} ms   scikit-learn {label}: {peer:10.1f} ms")
