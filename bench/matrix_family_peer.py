#!/usr/bin/python3
"""Times in numpy the work of matrix_family_bench on the same generated data, runs that benchmark and
prints both times and numpy's time over ours (above 1: we are faster).

Usage: /usr/bin/python3 bench/matrix_family_peer.py <path to matrix_family_bench>   (needs python3-numpy)
"""
import json
import subprocess
import sys
import timeit

import numpy as np


def generated(rows, cols, salt):
    i = np.arange(rows).reshape(-1, 1)
    j = np.arange(cols).reshape(1, -1)
    return ((i * 7919 + j * 104729 + i * j * 31 + salt * 17) % 1000) / 1000.0 - 0.5


def best_ms(fn, number):
    return min(timeit.repeat(fn, number=number, repeat=5)) / number * 1e3


def main():
    a, b = generated(1000, 1000, 1), generated(1000, 1000, 2)
    qa, qx = generated(500, 500, 1), generated(500, 500, 3)
    x = generated(100000, 50, 4)
    peers = {
        "BM_FamilyProduct1000": ("A B, 1000^2", best_ms(lambda: a @ b, 5)),
        "BM_FamilyProductTransposed1000": ("A'B, 1000^2", best_ms(lambda: a.T @ b, 5)),
        "BM_FamilyQform500": ("A X A', 500^2", best_ms(lambda: qa @ qx @ qa.T, 10)),
        "BM_FamilyXTX": ("X'X, 1e5 x 50", best_ms(lambda: x.T @ x, 5)),
        "BM_FamilyCovariance": ("cov, 1e5 x 50", best_ms(lambda: np.cov(x, rowvar=False), 5)),
    }
    # Best of five repetitions on both sides.
    result = subprocess.run([sys.argv[1], "--benchmark_filter=BM_Family", "--benchmark_format=json",
                             "--benchmark_repetitions=5"], capture_output=True, text=True, check=True)
    ours = {}
    for b in json.loads(result.stdout)["benchmarks"]:
        if b.get("run_type") == "iteration":
            ours[b["run_name"]] = min(ours.get(b["run_name"], float("inf")), b["real_time"])
    print(f"{'work':<18}{'ours (ms)':>12}{'numpy (ms)':>12}{'numpy/ours':>12}")
    for name, (label, peer) in peers.items():
        print(f"{label:<18}{ours[name]:>12.2f}{peer:>12.2f}{peer / ours[name]:>12.2f}")


if __name__ == "__main__":
    main()
