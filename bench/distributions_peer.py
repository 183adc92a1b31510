#!/usr/bin/env python3
"""Times numpy on the moments benchmark of distributions_bench (the same 10^6 values: mean, var(ddof=1),
mean absolute deviation, the third and fourth central moments, and the 25th, 50th and 75th percentiles)
and scipy.stats.mannwhitneyu(method="asymptotic") on the benchmark's two samples of 10^5 values, and
prints the ratios to this library's times.

Usage: distributions_peer.py <path to distributions_bench>
"""
import json
import subprocess
import sys
import time

import numpy as np
from scipy import stats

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


def seconds(work):
    start = time.perf_counter()
    for _ in range(REPEATS):
        work()
    return (time.perf_counter() - start) / REPEATS


def main():
    x = column()
    sample = 100_000
    a, b = x[:sample], x[sample:2 * sample] + 0.5
    peers = {
        "BM_MomentsOfAMillionValues": ("moments of 10^6 values", seconds(lambda: numpy_moments(x))),
        "BM_MannWhitneyTwoSamplesOf100000": ("Mann-Whitney 2 x 10^5",
                                             seconds(lambda: stats.mannwhitneyu(a, b, method="asymptotic"))),
    }
    result = subprocess.run([sys.argv[1], "--benchmark_filter=BM_(MomentsOfAMillionValues|MannWhitney.*)$",
                             "--benchmark_format=json"], capture_output=True, text=True, check=True)
    ours = {b["name"]: b["real_time"] / 1000.0 for b in json.loads(result.stdout)["benchmarks"]}
    print(f"{'work':<24}{'ours (s)':>12}{'peer (s)':>12}{'peer/ours':>12}")
    for name, (label, peer) in peers.items():
        print(f"{label:<24}{ours[name]:>12.4f}{peer:>12.4f}{peer / ours[name]:>12.2f}")


if __name__ == "__main__":
    main()
