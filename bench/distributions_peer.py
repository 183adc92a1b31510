#!/usr/bin/env python3
"""Times numpy on the moments benchmark of distributions_bench (the same 10^6 values: mean, var(ddof=1),
mean absolute deviation, the third and fourth central moments, and the 25th, 50th and 75th percentiles)
and prints the ratio to this library's time.

Usage: distributions_peer.py <path to distributions_bench>
"""
import json
import subprocess
import sys
import time

import numpy as np

VALUES = 1_000_000
REPEATS = 20


def column():
    t = np.arange(VALUES, dtype=np.float64) * 0.6180339887498949
    return 100.0 * (t - np.floor(t)) - 50.0


def numpy_moments(x):
    mean = x.mean()
    d = x - mean
    var = x.var(ddof=1)
    adev = np.abs(d).mean()
    skew = (d ** 3).mean() / var ** 1.5
    kurt = (d ** 4).mean() / var ** 2 - 3.0
    q = np.percentile(x, [25.0, 50.0, 75.0])
    return mean, var, adev, skew, kurt, q


def main():
    x = column()
    start = time.perf_counter()
    for _ in range(REPEATS):
        numpy_moments(x)
    peer = (time.perf_counter() - start) / REPEATS
    result = subprocess.run([sys.argv[1], "--benchmark_filter=BM_MomentsOfAMillionValues$",
                             "--benchmark_format=json"], capture_output=True, text=True, check=True)
    ours = json.loads(result.stdout)["benchmarks"][0]["real_time"] / 1000.0
    print(f"{'work':<24}{'ours (s)':>12}{'numpy (s)':>12}{'numpy/ours':>12}")
    print(f"{'moments of 10^6 values':<24}{ours:>12.4f}{peer:>12.4f}{peer / ours:>12.2f}")


if __name__ == "__main__":
    main()
