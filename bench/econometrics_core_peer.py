#!/usr/bin/env python3
"""Times in numpy the work that econometrics_core_bench.cpp times, on the same generated series.

Run: /usr/bin/python3 bench/econometrics_core_peer.py [path to econometrics_core_bench]   (needs python3-numpy and python3-pandas)
"""
import subprocess
import sys
import timeit

import numpy as np

# Given the benchmark program, run it first so that both timings come from one run.
if len(sys.argv) > 1:
    subprocess.run([sys.argv[1], "--benchmark_format=console"], check=True)

N = 1_000_000
i = np.arange(N)
x = ((i * 7919) % 7).astype(float)
x[i % 97 == 0] = np.nan


def report(name, fn, number):
    seconds = min(timeit.repeat(fn, number=number, repeat=5)) / number
    print(f"{name:<40} {seconds * 1e3:10.3f} ms")


def series_tests():
    present = x[~np.isnan(x)]
    dummy = np.isin(present, [0.0, 1.0]).all()
    count = (present >= 0).all() and (present == np.trunc(present)).all() and (present > 1).any()
    values = np.unique(present)
    return dummy, count, values.size


report("numpy isin/unique series tests 1e6", series_tests, 10)
report("numpy unique 1e6", lambda: np.unique(x[~np.isnan(x)]), 10)


import pandas as pd

y = pd.Series(1.0 + ((i * 7919) % 1000))
y[i % 97 == 0] = np.nan


def transforms():
    return y.shift(1), y.diff(), np.log(y), y.cumsum(skipna=False)


report("pandas shift/diff/cumsum + numpy log 1e6", transforms, 10)
