#!/usr/bin/python3
"""Times in numpy/scipy the work of matrix_objects_bench on the same generated data, runs that benchmark and
prints both times and the peer's time over ours (above 1: we are faster).

Usage: /usr/bin/python3 bench/matrix_objects_peer.py <path to matrix_objects_bench>
"""
import json
import subprocess
import sys
import timeit

import numpy as np
import scipy.linalg


def generated(rows, cols, salt):
    i = np.arange(rows).reshape(-1, 1)
    j = np.arange(cols).reshape(1, -1)
    return ((i * 7919 + j * 104729 + i * j * 31 + salt * 17) % 1000) / 1000.0 - 0.5


def best_ms(fn, number):
    return min(timeit.repeat(fn, number=number, repeat=5)) / number * 1e3


def main():
    a, b = generated(500, 500, 1), generated(500, 1, 2)
    peers = {
        "BM_ObjectSvd/500": ("SVD object 500", "numpy.linalg.svd", best_ms(lambda: np.linalg.svd(a), 3)),
        "BM_ObjectLuSolve/500": ("LU object 500", "scipy lu_factor+solve",
                                 best_ms(lambda: scipy.linalg.lu_solve(scipy.linalg.lu_factor(a), b), 5)),
    }
    result = subprocess.run([sys.argv[1], "--benchmark_format=json", "--benchmark_repetitions=3"],
                            capture_output=True, text=True, check=True)
    ours = {}
    for r in json.loads(result.stdout)["benchmarks"]:
        if r.get("run_type") == "iteration":
            ours[r["run_name"]] = min(ours.get(r["run_name"], float("inf")), r["real_time"])
    print(f"{'work':<18}{'peer':<24}{'ours (ms)':>12}{'peer (ms)':>12}{'peer/ours':>12}")
    for name, (label, peer_name, peer) in peers.items():
        print(f"{label:<18}{peer_name:<24}{ours[name]:>12.2f}{peer:>12.2f}{peer / ours[name]:>12.2f}")


if __name__ == "__main__":
    main()
