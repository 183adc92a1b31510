#!/usr/bin/env python3
"""Times scipy.special on the argument arrays of the special-function benchmarks in numerics_bench
and prints the ratio to this library's times.

Usage: numerics_peer.py <path to numerics_bench>
"""
import json
import subprocess
import sys
import time

import numpy as np
from scipy import special

CALLS = 10_000_000
ARRAY = 1_000_000


def spread(lo, hi, golden=0.6180339887498949):
    t = np.arange(ARRAY, dtype=np.float64) * golden
    return lo + (hi - lo) * (t - np.floor(t))


def scipy_seconds(func, *args):
    start = time.perf_counter()
    for _ in range(CALLS // ARRAY):
        func(*args)
    return time.perf_counter() - start


def main():
    peers = {
        "BM_lgam": scipy_seconds(special.gammaln, spread(0.1, 100.0)),
        "BM_incbet": scipy_seconds(special.betainc, spread(0.5, 20.0), spread(0.5, 20.0, 0.7548776662466927),
                                   spread(0.01, 0.99, 0.5698402909980532)),
        "BM_igamc": scipy_seconds(special.gammaincc, spread(0.5, 50.0), spread(0.1, 80.0, 0.7548776662466927)),
        "BM_stdtr": scipy_seconds(special.stdtr, np.floor(spread(1.0, 30.0)), spread(-5.0, 5.0, 0.7548776662466927)),
    }
    result = subprocess.run([sys.argv[1], "--benchmark_filter=BM_(lgam|incbet|igamc|stdtr)$",
                             "--benchmark_format=json"], capture_output=True, text=True, check=True)
    ours = {b["name"]: b["real_time"] / 1000.0 for b in json.loads(result.stdout)["benchmarks"]}
    print(f"{'routine':<12}{'ours (s)':>12}{'scipy (s)':>12}{'scipy/ours':>12}")
    for name, peer in peers.items():
        print(f"{name[3:]:<12}{ours[name]:>12.3f}{peer:>12.3f}{peer / ours[name]:>12.2f}")


if __name__ == "__main__":
    main()
