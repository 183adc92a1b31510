#!/usr/bin/env python3
"""Times, in one run, the principal-component scores of 10^6 x 20 rows here (a filter set up from summary
statistics and a correlation matrix, rows converted one by one) and sklearn PCA.transform on the same
standardised rows (all at once).

Run: /usr/bin/python3 bench/bigdata_pca_peer.py build/bench/bigdata_pca_bench
"""
import json
import subprocess
import sys
import time

import numpy as np
from sklearn.decomposition import PCA


def rows(n):
    i = np.arange(n, dtype=np.int64).reshape(-1, 1)
    j = np.arange(20, dtype=np.int64).reshape(1, -1)
    return ((i * 7919 + j * 104729) % 1000) / 1000.0 + (j % 5) * 0.001 * (i % 1000)


train = rows(10000)
mean, sd = train.mean(0), train.std(0, ddof=1)
pca = PCA().fit((train - mean) / sd)
data = rows(1000000)
start = time.perf_counter()
pca.transform((data - mean) / sd)
print(f"sklearn PCA.transform of 10^6 x 20: {(time.perf_counter() - start) * 1e3:10.1f} ms")
if len(sys.argv) > 1:
    report = json.loads(subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True,
                                       capture_output=True, text=True).stdout)
    print(f"ours, row by row:                   {report['benchmarks'][0]['real_time']:10.1f} ms")
