#!/usr/bin/python3
"""Times in numpy the work of matrix_solver_bench on the same generated data, runs that benchmark and
prints both times and numpy's time over ours (above 1: we are faster).

Usage: /usr/bin/python3 bench/matrix_solver_peer.py <path to matrix_solver_bench>   (needs python3-numpy)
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


def symmetric(n):
    g = generated(n, n, 5)
    return g + g.T + 2.0 * n * np.eye(n)


def best_ms(fn, number):
    return min(timeit.repeat(fn, number=number, repeat=5)) / number * 1e3


def ols(x, y):
    # Coefficients, their covariance and the error variance, as matrix_ols gives them.
    b, ssr, rank, sv = np.linalg.lstsq(x, y, rcond=None)
    s2 = ssr[0] / (x.shape[0] - x.shape[1])
    return b, s2 * np.linalg.inv(x.T @ x)


def main():
    peers = {}
    for n in (500, 1000):
        a, b, s = generated(n, n, 1), generated(n, 1, 2), symmetric(n)
        reps = 5 if n == 500 else 2
        peers[f"BM_SolverLuSolve/{n}"] = (f"LU solve {n}", best_ms(lambda: np.linalg.solve(a, b), reps))
        peers[f"BM_SolverSymmetricInverse/{n}"] = (f"sym. inverse {n}", best_ms(lambda: np.linalg.inv(s), reps))
        peers[f"BM_SolverEigenVectors/{n}"] = (f"eigh {n}", best_ms(lambda: np.linalg.eigh(s), reps))
        peers[f"BM_SolverSvd/{n}"] = (f"svd {n}", best_ms(lambda: np.linalg.svd(a), reps))
    x, y = generated(100000, 20, 4), generated(100000, 1, 6)
    x[:, 0] = 1.0
    peers["BM_SolverOls"] = ("OLS 1e5 x 20", best_ms(lambda: ols(x, y), 5))
    result = subprocess.run([sys.argv[1], "--benchmark_filter=BM_Solver", "--benchmark_format=json",
                             "--benchmark_repetitions=3"], capture_output=True, text=True, check=True)
    ours = {}
    for r in json.loads(result.stdout)["benchmarks"]:
        if r.get("run_type") == "iteration":
            ours[r["run_name"]] = min(ours.get(r["run_name"], float("inf")), r["real_time"])
    print(f"{'work':<18}{'ours (ms)':>12}{'numpy (ms)':>12}{'numpy/ours':>12}")
    for name, (label, peer) in peers.items():
        print(f"{label:<18}{ours[name]:>12.2f}{peer:>12.2f}{peer / ours[name]:>12.2f}")


if __name__ == "__main__":
    main()
