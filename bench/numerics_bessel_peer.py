#!/usr/bin/python3
"""Times scipy.special on the arrays of numerics_bessel_bench (10^6 values 0.01 + 30 i / 10^6), runs that
benchmark, and prints nanoseconds per call of both.

Usage: /usr/bin/python3 bench/numerics_bessel_peer.py <path to numerics_bessel_bench>
"""
import json
import subprocess
import sys
import timeit

import numpy as np
import scipy.special as sp

x = 0.01 + 30.0 * np.arange(1000000) / 1e6
peers = {"BM_j0": lambda: sp.j0(x), "BM_y0": lambda: sp.y0(x), "BM_i0": lambda: sp.i0(x),
         "BM_k0": lambda: sp.k0(x), "BM_jn5": lambda: sp.jv(5, x), "BM_kn5": lambda: sp.kn(5, x),
         "BM_jv2_5": lambda: sp.jv(2.5, x), "BM_jv50": lambda: sp.jv(50.0, x), "BM_iv1_5": lambda: sp.iv(1.5, x),
         "BM_airy": lambda: sp.airy(x - 15.0), "BM_hyp2f1": lambda: sp.hyp2f1(0.5, 1.5, 2.0, x / 31.0),
         "BM_kv2_5": lambda: sp.kv(2.5, x)}
ours = {}
if len(sys.argv) > 1:
    report = json.loads(subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True, capture_output=True,
                                       text=True).stdout)
    ours = {b["name"]: b["real_time"] * 1e6 / 1e6 for b in report["benchmarks"]}  # ms per 10^6 calls = ns/call
print(f"{'routine':<10}{'ours ns/call':>14}{'scipy ns/call':>15}")
for name, fn in peers.items():
    peer = min(timeit.repeat(fn, number=1, repeat=5)) * 1e9 / len(x)
    mine = ours.get(name, float("nan"))
    print(f"{name[3:]:<10}{mine:>14.1f}{peer:>15.1f}")
