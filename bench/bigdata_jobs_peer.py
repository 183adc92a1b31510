#!/usr/bin/env python3
"""The peers of bigdata_jobs_bench, timed once on the files it left in the temporary folder
(norvatek-bench/): pandas read_csv + describe(include="all") of the 10^6 x 20 file, numpy.cov of the
10^6 x 50 file (read with pandas first, reading not timed). Run the benchmark first, then:
/usr/bin/python3 bench/bigdata_jobs_peer.py"""
import os
import tempfile
import time

import numpy as np
import pandas as pd

folder = os.path.join(tempfile.gettempdir(), "norvatek-bench")

start = time.perf_counter()
frame = pd.read_csv(os.path.join(folder, "rows-1e6x20.csv"))
summary = frame.describe(include="all")
print("pandas read_csv + describe, 1e6 x 20: %.0f ms" % ((time.perf_counter() - start) * 1e3))

values = pd.read_csv(os.path.join(folder, "rows-1e6x50.csv")).to_numpy()
start = time.perf_counter()
covariance = np.cov(values, rowvar=False)
print("numpy.cov, 1e6 x 50: %.0f ms" % ((time.perf_counter() - start) * 1e3))
