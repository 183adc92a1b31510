#!/usr/bin/env python3
"""numpy.quantile at 0.25, 0.5 and 0.75 on the values of bigdata_quantiles_bench (10^7 values exp(3u), u
from the 64-bit LCG state = state * 6364136223846793005 + 1442695040888963407, state 42 at start), run
twice: the first run of this fresh process ("peer-first-ms <milliseconds>") and the same work again
("peer-ms <milliseconds>"). Needs python3-numpy (Debian). bigdata_quantiles_bench runs it after each of
its own passes and prints the ratio; alone: /usr/bin/python3 bench/bigdata_quantiles_peer.py"""
import os
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_rounds  # noqa: E402

n = 10_000_000
values = np.exp(3.0 * peer_rounds.lcg_uniforms(n))

times = []
for _ in range(2):
    start = time.perf_counter()
    q = np.quantile(values, [0.25, 0.5, 0.75])
    times.append((time.perf_counter() - start) * 1e3)
print("numpy.quantile of 1e7 values:", q)
print("peer-first-ms %.3f" % times[0])
print("peer-ms %.3f" % times[1])
