#!/usr/bin/env python3
"""Times, in one run, the dataset evaluation benchmark here and scikit-learn on the same predictions.

The work: 10^6 rows of a five-valued class with a learner's class distributions; ours classifies and
records every row, then writes the summary and the per-class details (rates, precision, recall, F and one
ROC area per class); scikit-learn gets the finished probabilities and computes classification_report and
roc_auc_score per class (one against the rest).

Run: /usr/bin/python3 bench/classifiers_dataset_evaluation_peer.py build/bench/classifiers_dataset_evaluation_bench
(needs python3-numpy and python3-sklearn)
"""
import json
import subprocess
import sys
import time

import numpy as np
from sklearn.metrics import classification_report, roc_auc_score

ROWS, K = 1000000, 5
i = np.arange(ROWS, dtype=np.int64)
actual = (i * 7919) % 1009 % K
c = np.arange(K, dtype=np.int64)
d = 1.0 + ((i[:, None] * 104729 + c[None, :] * 31337) % 97) / 10.0 + np.where(c[None, :] == actual[:, None], 4.0, 0.0)
p = d / d.sum(axis=1, keepdims=True)

start = time.perf_counter()
predicted = p.argmax(axis=1)
classification_report(actual, predicted, digits=3)
areas = [roc_auc_score(actual == k, p[:, k]) for k in range(K)]
peer_ms = (time.perf_counter() - start) * 1e3
print(f"scikit-learn classification_report and per-class ROC areas: {peer_ms:10.1f} ms")

if len(sys.argv) > 1:
    report = json.loads(subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True,
                                       capture_output=True, text=True).stdout)
    ours = report["benchmarks"][0]["real_time"]
    print(f"ours: evaluation of every row, summary and class details:    {ours:10.1f} ms")
