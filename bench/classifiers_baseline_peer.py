#!/usr/bin/env python3
"""Times, in one run, the 0-R cross-validation benchmark here and scikit-learn on the same data.

The work: 10-fold stratified cross-validation of a prior-predicting learner on 10^5 rows of a three-valued
class. Ours also stores every prediction and keeps the full set of evaluation sums.

Run: /usr/bin/python3 bench/classifiers_baseline_peer.py build/bench/classifiers_baseline_bench
(needs python3-numpy and python3-sklearn)
"""
import json
import subprocess
import sys
import timeit

import numpy as np
from sklearn.dummy import DummyClassifier
from sklearn.model_selection import StratifiedKFold, cross_val_score

ROWS = 100000
i = np.arange(ROWS, dtype=np.int64)
X = (((i * 7919) % 1000) / 100.0).reshape(-1, 1)
r = (i * 104729) % 10
y = np.where(r < 5, 0, np.where(r < 8, 1, 2))
folds = StratifiedKFold(10, shuffle=True, random_state=1)

peer = min(timeit.repeat(lambda: cross_val_score(DummyClassifier(strategy="prior"), X, y, cv=folds),
                         number=1, repeat=3)) * 1e3
print(f"scikit-learn cross_val_score(DummyClassifier(prior)), 10 folds: {peer:10.1f} ms")
if len(sys.argv) > 1:
    report = json.loads(subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True,
                                       capture_output=True, text=True).stdout)
    print(f"ours: 10-fold cross-validation of 0-R:                        {report['benchmarks'][0]['real_time']:10.1f} ms")
