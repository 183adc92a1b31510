#!/usr/bin/env python3
"""Times in numpy/pandas what econometrics_dataset_bench.cpp times, on the same generated columns.

Run: /usr/bin/python3 bench/econometrics_dataset_peer.py [path to econometrics_dataset_bench]   (needs python3-numpy and python3-pandas)
"""
import subprocess
import sys
import timeit

import numpy as np
import pandas as pd

# Given the benchmark program, run it first so that both timings come from one run.
if len(sys.argv) > 1:
    subprocess.run([sys.argv[1], "--benchmark_format=console"], check=True)

N, K = 1_000_000, 10
i = np.arange(N)
data = np.empty((N, K))
for j in range(K):
    col = ((i * 7919 + j) % 1000).astype(float)
    col[(i + j) % 101 == 0] = np.nan
    data[:, j] = col


def report(name, fn, number):
    seconds = min(timeit.repeat(fn, number=number, repeat=3)) / number
    print(f"{name:<44} {seconds * 1e3:10.3f} ms")


report("pandas DataFrame from 1e6 x 10 columns", lambda: pd.DataFrame(data.copy()), 5)
frame = pd.DataFrame(data)
report("numpy isnan/any mask of 10 columns", lambda: np.isnan(data).any(axis=1), 5)
report("pandas dropna of 10 columns", lambda: frame.dropna(), 5)
