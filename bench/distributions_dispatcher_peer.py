#!/usr/bin/env python3
"""Times scipy.stats.ttest_ind on the rows of distributions_dispatcher_bench (10^5 rows of text cells, columns
x and y), once from the texts (turning them into numbers first, as the dispatcher must) and once on ready
arrays, runs the benchmark program and prints the ratios to its time.

Usage: distributions_dispatcher_peer.py <path to distributions_dispatcher_bench>
"""
import json
import subprocess
import sys
import time

import numpy as np
from scipy import stats

from distributions_peer import seconds

ROWS = 100_000


def spread(start):
    t = np.arange(start, start + ROWS, dtype=np.float64) * 0.6180339887498949
    return 100.0 * (t - np.floor(t)) - 50.0


def rows():
    x, y = spread(0), spread(ROWS) + 0.5
    return [{"x": repr(float(a)), "y": repr(float(b))} for a, b in zip(x, y)]


def from_text(table):
    x = np.array([float(r["x"]) for r in table])
    y = np.array([float(r["y"]) for r in table])
    return stats.ttest_ind(x, y)


def main():
    table = rows()
    x, y = spread(0), spread(ROWS) + 0.5
    peer_text = seconds(lambda: from_text(table))
    peer_arrays = seconds(lambda: stats.ttest_ind(x, y))
    result = subprocess.run([sys.argv[1], "--benchmark_format=json"], capture_output=True, text=True, check=True)
    ours = json.loads(result.stdout)["benchmarks"][0]["real_time"] / 1000.0
    print(f"{'work':<36}{'ours (s)':>12}{'peer (s)':>12}{'peer/ours':>12}")
    print(f"{'t test, 10^5 text rows':<36}{ours:>12.4f}{peer_text:>12.4f}{peer_text / ours:>12.2f}")
    print(f"{'t test, scipy on ready arrays':<36}{ours:>12.4f}{peer_arrays:>12.4f}{peer_arrays / ours:>12.2f}")


if __name__ == "__main__":
    main()
