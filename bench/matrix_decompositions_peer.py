#!/usr/bin/python3
"""Times in numpy/scipy the work of matrix_decompositions_bench on the same generated data, runs that
benchmark and prints both times and ours over the peer's (below 1: we are faster). Both sides run on one
thread: OPENBLAS_NUM_THREADS=1 is set for this script and the benchmark it starts.

Usage: /usr/bin/python3 bench/matrix_decompositions_peer.py <path to matrix_decompositions_bench>
(needs python3-numpy and python3-scipy)
"""
import os

os.environ["OPENBLAS_NUM_THREADS"] = "1"

import json  # noqa: E402
import subprocess  # noqa: E402
import sys  # noqa: E402
import timeit  # noqa: E402

import numpy as np  # noqa: E402
import scipy.linalg  # noqa: E402


def generated(rows, cols, salt):
    i = np.arange(rows).reshape(-1, 1)
    j = np.arange(cols).reshape(1, -1)
    return ((i * 7919 + j * 104729 + i * j * 31 + salt * 17) % 1000) / 1000.0 - 0.5


def qr_solve(a, b):
    q, r = np.linalg.qr(a)
    return scipy.linalg.solve_triangular(r, q.T @ b)


def main():
    n = 1000
    a, b = generated(n, n, 1), generated(n, 1, 2)
    s = a + a.T
    peers = {
        "BM_SquareQrFactors/1000": ("QR factors", "numpy.linalg.qr", lambda: np.linalg.qr(a)),
        "BM_SquareQrSolve/1000": ("QR solve", "numpy qr + solve_triangular", lambda: qr_solve(a, b)),
        "BM_ObjectSymmetricEigen/1000": ("eigen object", "numpy.linalg.eigh", lambda: np.linalg.eigh(s)),
        "BM_ObjectLu/1000": ("LU object", "scipy.linalg.lu_factor", lambda: scipy.linalg.lu_factor(a)),
        "BM_ObjectSvd1000/1000": ("SVD object", "numpy.linalg.svd", lambda: np.linalg.svd(a)),
    }
    # Three rounds, each timing the peer (three runs) just before our benchmark of the same work (three
    # repetitions), so that both sides see the same load on a shared machine; each side's median of nine.
    print(f"{'work (1000 x 1000)':<20}{'peer':<30}{'ours (ms)':>11}{'peer (ms)':>11}{'ours/peer':>11}")
    for name, (label, peer_name, fn) in peers.items():
        peer_runs, our_runs = [], []
        for _ in range(3):
            peer_runs += sorted(timeit.repeat(fn, number=1, repeat=3))
            result = subprocess.run([sys.argv[1], f"--benchmark_filter=^{name}$", "--benchmark_format=json",
                                     "--benchmark_repetitions=3"], capture_output=True, text=True, check=True)
            our_runs += [r["real_time"] for r in json.loads(result.stdout)["benchmarks"]
                         if r.get("run_type") == "iteration"]
        peer = sorted(peer_runs)[len(peer_runs) // 2] * 1e3
        ours = sorted(our_runs)[len(our_runs) // 2]
        print(f"{label:<20}{peer_name:<30}{ours:>11.1f}{peer:>11.1f}{ours / peer:>11.2f}")


if __name__ == "__main__":
    main()
