#!/usr/bin/env python3
"""Times, in one run, the kernel estimator benchmark here and exact kernel sums in numpy on the same data.

The work: 10^5 weighted values snapped to a 0.01 grid (equal values merged), then the probability of
10^5 points, each the weighted normal mass of a precision-wide interval under every kernel. Ours stops
each sum once the kernels left cannot change it by 1 %; numpy sums every kernel.

Run: /usr/bin/python3 bench/classifiers_estimators_peer.py build/bench/classifiers_estimators_bench
(needs python3-numpy and python3-scipy)
"""
import json
import subprocess
import sys
import time

import numpy as np
from scipy.special import ndtr

VALUES, QUERIES, PRECISION = 100000, 100000, 0.01

i = np.arange(VALUES)
v = ((i * 7919) % 10000) / 100 + ((i * 104729) % 97) / 10000
w = 1 + (i % 3) / 2
x = -5 + np.arange(QUERIES) * 110 / (QUERIES - 1)


def peer():
    snapped = np.rint(v / PRECISION) * PRECISION
    centres, inverse = np.unique(snapped, return_inverse=True)
    weights = np.bincount(inverse, weights=w)
    total = weights.sum()
    sd = max(PRECISION / 6, (centres[-1] - centres[0]) / np.sqrt(total))
    out = np.empty(QUERIES)
    for start in range(0, QUERIES, 200):
        xs = x[start:start + 200, None]
        mass = ndtr((centres - xs + PRECISION / 2) / sd) - ndtr((centres - xs - PRECISION / 2) / sd)
        out[start:start + 200] = mass @ weights / total
    return out


begin = time.perf_counter()
peer()
numpy_ms = (time.perf_counter() - begin) * 1e3

ours = {}
if len(sys.argv) > 1:
    report = json.loads(subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True,
                                       capture_output=True, text=True).stdout)
    ours = {b["name"]: b["real_time"] for b in report["benchmarks"]}

add = ours.get("BM_KernelEstimatorAdd")
query = ours.get("BM_KernelEstimatorProbabilities")
if add is not None and query is not None:
    print(f"ours: add {add:10.1f} ms, probabilities {query:10.1f} ms, total {add + query:10.1f} ms")
print(f"numpy exact kernel sums (including the kernels): {numpy_ms:10.1f} ms")
