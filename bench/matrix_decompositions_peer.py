#!/usr/bin/python3
"""Times in numpy/scipy the work of matrix_decompositions_bench on the same generated data, alternately
with that benchmark in three rounds (peer_rounds.py), and prints each side's best of the same count of
runs and its first run in a fresh process, with ours over the peer's (below 1: we are faster). Both sides
run on one thread: OPENBLAS_NUM_THREADS=1 is set for this script and the programs it starts.

Usage: /usr/bin/python3 bench/matrix_decompositions_peer.py <path to matrix_decompositions_bench> [work ...]
(the works: qr_factors600 qr_factors qr_solve eigh lu svd svd_rank900 eigh_gram_rank900; all when none is named)
(needs python3-numpy and python3-scipy)
"""
import os

os.environ["OPENBLAS_NUM_THREADS"] = "1"

import sys  # noqa: E402

import numpy as np  # noqa: E402
import scipy.linalg  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_rounds  # noqa: E402

PASSES = 3
N = 1000


def generated(rows, cols, salt):
    i = np.arange(rows).reshape(-1, 1)
    j = np.arange(cols).reshape(1, -1)
    return ((i * 7919 + j * 104729 + i * j * 31 + salt * 17) % 1000) / 1000.0 - 0.5


def qr_solve(a, b):
    q, r = np.linalg.qr(a)
    return scipy.linalg.solve_triangular(r, q.T @ b)


def qr_factors():
    a = generated(N, N, 1)
    return lambda: np.linalg.qr(a)


def qr_factors600():
    a = generated(600, 600, 1)
    return lambda: np.linalg.qr(a)


def qr_solve_work():
    a, b = generated(N, N, 1), generated(N, 1, 2)
    return lambda: qr_solve(a, b)


def eigh():
    a = generated(N, N, 1)
    s = a + a.T
    return lambda: np.linalg.eigh(s)


def lu():
    a = generated(N, N, 1)
    return lambda: scipy.linalg.lu_factor(a)


def svd():
    a = generated(N, N, 1)
    return lambda: np.linalg.svd(a)


def repeated_columns():
    x = generated(2000, 1000, 1)
    x[:, 900:] = x[:, :100]
    return x


# Thin, as ours: U is 2000 x 1000 on both sides (numpy's default would make a full 2000 x 2000 U).
def svd_rank900():
    a = repeated_columns()
    return lambda: np.linalg.svd(a, full_matrices=False)


def eigh_gram_rank900():
    x = repeated_columns()
    g = x.T @ x
    return lambda: np.linalg.eigh(g)


WORKS = {"qr_factors600": qr_factors600, "qr_factors": qr_factors, "qr_solve": qr_solve_work, "eigh": eigh,
         "lu": lu, "svd": svd, "svd_rank900": svd_rank900, "eigh_gram_rank900": eigh_gram_rank900}


def main():
    only = sys.argv[2:]  # names of works to run, all when none
    print(peer_rounds.machine(), flush=True)
    print(f"{'work (1000 x 1000 unless said)':<50} (peer)")
    for name, label, peer, work in [
            ("BM_SquareQrFactors/600", "QR factors 600 x 600", "numpy.linalg.qr", "qr_factors600"),
            ("BM_SquareQrFactors/1000", "QR factors", "numpy.linalg.qr", "qr_factors"),
            ("BM_SquareQrSolve/1000", "QR solve", "numpy qr + solve_triangular", "qr_solve"),
            ("BM_ObjectSymmetricEigen/1000", "eigen object", "numpy.linalg.eigh", "eigh"),
            ("BM_ObjectLu/1000", "LU object", "scipy.linalg.lu_factor", "lu"),
            ("BM_ObjectSvd1000/1000", "SVD object (rank 997)", "numpy.linalg.svd", "svd"),
            ("BM_ObjectSvdRank900", "SVD object 2000 x 1000 rank 900", "numpy.linalg.svd", "svd_rank900"),
            ("BM_ObjectEigenGramRank900", "eigen object X'X rank 900", "numpy.linalg.eigh",
             "eigh_gram_rank900")]:
        if only and work not in only:
            continue
        peer_rounds.show(f"{label} ({peer})", *peer_rounds.alternate(
            lambda: peer_rounds.ours(sys.argv[1], name, PASSES)[:2],
            lambda: peer_rounds.python_side(__file__, work, PASSES)))


if __name__ == "__main__":
    peer_rounds.serve_peer(WORKS)
    main()
