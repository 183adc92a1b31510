#!/usr/bin/env python3
"""numpy.quantile at 0.25, 0.5 and 0.75 on the values of bigdata_quantiles_bench (10^7 values exp(3u), u
from the 64-bit LCG state = state * 6364136223846793005 + 1442695040888963407, state 42 at start), run
twice: the first run of this fresh process ("peer-first-ms <milliseconds>") and the same work again
("peer-ms <milliseconds>"). Needs python3-numpy (Debian). bigdata_quantiles_bench runs it after each of
its own passes and prints the ratio; alone: /usr/bin/python3 bench/bigdata_quantiles_peer.py"""
import time

import numpy as np

n = 10_000_000
a = 6364136223846793005
c = 1442695040888963407
mask = (1 << 64) - 1
block = 4096
# The LCG a block at a time: x_{k+j} = a^j x_k + c (a^{j-1} + ... + 1) (mod 2^64), for j = 1 .. block.
powers = np.empty(block, dtype=np.uint64)
offsets = np.empty(block, dtype=np.uint64)
p, o = 1, 0
for j in range(block):
    o = (o * a + c) & mask
    p = (p * a) & mask
    powers[j], offsets[j] = p, o
states = np.empty(n, dtype=np.uint64)
s = np.uint64(42)
with np.errstate(over="ignore"):
    for start in range(0, n, block):
        m = min(block, n - start)
        states[start:start + m] = powers[:m] * s + offsets[:m]
        s = states[start + m - 1]
values = np.exp(3.0 * (states >> np.uint64(11)).astype(np.float64) * 2.0**-53)

times = []
for _ in range(2):
    start = time.perf_counter()
    q = np.quantile(values, [0.25, 0.5, 0.75])
    times.append((time.perf_counter() - start) * 1e3)
print("numpy.quantile of 1e7 values:", q)
print("peer-first-ms %.3f" % times[0])
print("peer-ms %.3f" % times[1])
