#!/usr/bin/env python3
"""Times, in one run, the attribute-evaluator benchmarks here and their peers on the same data.

- ReliefF (k = 10, every row sampled, Manhattan distance of range-normalised values) on 10^4 x 50 with a
  three-valued class: a numpy version of the same loop;
- information gain of 5,000 binarized count attributes over 2,000 rows:
  sklearn mutual_info_classif(X > 0, discrete_features=True);
- principal components of 10^4 x 100 on standardised columns, fitted and every row transformed: sklearn PCA.

Run: /usr/bin/python3 bench/attributeselection_evaluators_peer.py build/bench/attributeselection_evaluators_bench
"""
import json
import subprocess
import sys
import time

import numpy as np
from sklearn.decomposition import PCA
from sklearn.feature_selection import mutual_info_classif


def formula(rows, cols, f):
    i = np.arange(rows, dtype=np.int64).reshape(-1, 1)
    j = np.arange(cols, dtype=np.int64).reshape(1, -1)
    return f(i, j)


relief_x = formula(10000, 50, lambda i, j: ((i * 7919 + j * 104729) % 1000) / 1000.0)
relief_y = (np.arange(10000) * 31) % 3
counts = formula(2000, 5000, lambda i, j: np.where((i * 31 + j * 17) % 7 == 0, (i + j) % 4 + 1, 0))
counts_y = (np.arange(2000) * 31) % 2
pca_x = formula(10000, 100, lambda i, j: ((i * 7919 + j * 104729) % 1000) / 1000.0 + (j % 10) * 0.01 * (i % 100))


def relieff(X, y, k=10):
    N = (X - X.min(0)) / np.where(X.max(0) > X.min(0), X.max(0) - X.min(0), 1)
    prior = np.bincount(y) / len(y)
    W = np.zeros(X.shape[1])
    for z in range(len(X)):
        d = np.abs(N - N[z]).sum(1)
        d[z] = np.inf
        cl = y[z]
        for c in range(prior.size):
            idx = np.where(y == c)[0]
            near = idx[np.argpartition(d[idx], k)[:k]]
            diff = np.abs(N[near] - N[z]).mean(0)
            W += -diff if c == cl else diff * prior[c] / (1 - prior[cl])
    return W / len(X)


def timed(f):
    start = time.perf_counter()
    f()
    return (time.perf_counter() - start) * 1e3


peers = {
    "ReliefF": timed(lambda: relieff(relief_x, relief_y)),
    "InfoGainBinarized": timed(lambda: mutual_info_classif(counts > 0, counts_y, discrete_features=True)),
    "PrincipalComponents": timed(lambda: PCA().fit_transform((pca_x - pca_x.mean(0)) / pca_x.std(0, ddof=1))),
}
ours = {}
if len(sys.argv) > 1:
    report = json.loads(subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True,
                                       capture_output=True, text=True).stdout)
    ours = {b["name"].split("/")[0][3:]: b["real_time"] for b in report["benchmarks"]}
for name, peer in peers.items():
    line = f"{name:22s} peer {peer:10.1f} ms"
    if name in ours:
        line += f"   ours {ours[name]:10.1f} ms"
    print(line)
