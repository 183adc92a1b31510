#!/usr/bin/env python3
"""numpy.quantile on the values of bigdata_quantiles_bench (10^7 values exp(3u), u from the 64-bit LCG
state = state * 6364136223846793005 + 1442695040888963407, state 42 at start), timed once:
/usr/bin/python3 bench/bigdata_quantiles_peer.py"""
import time

import numpy as np

n = 10_000_000
a = np.uint64(6364136223846793005)
c = np.uint64(1442695040888963407)
states = np.empty(n, dtype=np.uint64)
s = np.uint64(42)
with np.errstate(over="ignore"):
    # the LCG in blocks: x_{k+1} = a x_k + c (mod 2^64)
    for i in range(n):
        s = s * a + c
        states[i] = s
values = np.exp(3.0 * (states >> np.uint64(11)).astype(np.float64) * 2.0**-53)
start = time.perf_counter()
q = np.quantile(values, [0.25, 0.5, 0.75])
print("numpy.quantile of 1e7 values: %.1f ms" % ((time.perf_counter() - start) * 1e3), q)
