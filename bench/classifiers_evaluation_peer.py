#!/usr/bin/env python3
"""Times, in one run, the evaluation benchmark here and scikit-learn on the same data.

The work: ROC and precision-recall areas of 10^6 two-class predictions (roc_auc_score,
average_precision_score), and the errors of 10^6 numeric predictions (mean_absolute_error,
mean_squared_error, np.corrcoef). Ours also builds the error densities of the entropy measures.

Run: /usr/bin/python3 bench/classifiers_evaluation_peer.py build/bench/classifiers_evaluation_bench
(needs python3-numpy and python3-sklearn)
"""
import json
import subprocess
import sys
import time

import numpy as np
from sklearn.metrics import average_precision_score, mean_absolute_error, mean_squared_error, roc_auc_score

ROWS = 1000000
i = np.arange(ROWS, dtype=np.int64)
score = ((i * 7919) % 100003) / 100003.0
label = (((i * 104729) % 1000) / 1000.0 < score * 0.8 + 0.1).astype(int)
actual = ((i * 7919) % 10007) / 100.0
predicted = actual + ((i * 104729) % 201 - 100) / 50.0


def best(fn, repeat=3):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times) * 1e3


areas = best(lambda: (roc_auc_score(label, score), average_precision_score(label, score)))
errors = best(lambda: (mean_absolute_error(actual, predicted), np.sqrt(mean_squared_error(actual, predicted)),
                       np.corrcoef(actual, predicted)[0, 1]))
print(f"scikit-learn: ROC and PRC areas {areas:10.1f} ms, numeric errors {errors:10.1f} ms")

if len(sys.argv) > 1:
    report = json.loads(subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True,
                                       capture_output=True, text=True).stdout)
    ours = {b["name"].split("/")[0]: b["real_time"] for b in report["benchmarks"]}
    print(f"ours:         ROC and PRC areas {ours['BM_CurveAreas']:10.1f} ms, "
          f"numeric evaluation (with the error densities) {ours['BM_NumericEvaluation']:10.1f} ms")
