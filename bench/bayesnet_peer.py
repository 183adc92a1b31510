#!/usr/bin/env python3
"""Times, in one run, the Bayes-network benchmarks here and their peers on the same data.

The work: a categorical naive Bayes (alpha 0.5) fitted to 10^5 rows x 20 attributes and asked for the
class probabilities of every row; the counts of every pair of attributes of 10^4 rows by pandas.crosstab.

Run: /usr/bin/python3 bench/bayesnet_peer.py build/bench/bayesnet_bench
(needs python3-numpy, python3-pandas and python3-sklearn)
"""
import json
import subprocess
import sys
import timeit

import numpy as np
import pandas as pd
from sklearn.naive_bayes import CategoricalNB

ATTRIBUTES = 20


def cardinality(a):
    return 3 if a == ATTRIBUTES - 1 else 2 + a % 3


def make(rows):
    i = np.arange(rows, dtype=np.int64)
    y = (i * 104729) % 3
    cols = [((i * (7919 + 2 * a) + y * 17 * (a + 1)) % 1009) % cardinality(a) for a in range(ATTRIBUTES - 1)]
    return np.stack(cols, axis=1), y


X, y = make(100000)


def fit():
    return CategoricalNB(alpha=0.5).fit(X, y)


model = fit()


def posteriors():
    model.predict_proba(X)


small = pd.DataFrame(np.column_stack(make(10000)))


def pairs():
    for a in range(ATTRIBUTES):
        for b in range(a + 1, ATTRIBUTES):
            pd.crosstab(small[a], small[b])


def plain_numpy():
    values = small.to_numpy()
    for a in range(ATTRIBUTES):
        for b in range(a + 1, ATTRIBUTES):
            np.bincount(values[:, a] * cardinality(b) + values[:, b], minlength=cardinality(a) * cardinality(b))


for name, work in [("CategoricalNB fit, 10^5 x 20", fit), ("CategoricalNB predict_proba, 10^5 x 20", posteriors),
                   ("pandas.crosstab of all 190 pairs, 10^4 rows", pairs),
                   ("numpy.bincount of all 190 pairs, 10^4 rows", plain_numpy)]:
    print(f"{name}: {min(timeit.repeat(work, number=1, repeat=3)) * 1e3:10.1f} ms")
if len(sys.argv) > 1:
    report = json.loads(subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True,
                                       capture_output=True, text=True).stdout)
    for b in report["benchmarks"]:
        print(f"{b['name']}: {b['real_time']:10.1f} {b['time_unit']}")
