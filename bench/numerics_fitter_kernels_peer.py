#!/usr/bin/python3
"""Times in scipy the work that numerics_fitter_kernels_bench.cpp times, on the same generated data.

Run: /usr/bin/python3 bench/numerics_fitter_kernels_peer.py   (python3-numpy, python3-scipy)
"""
import timeit

import numpy as np
import scipy.linalg as sl


def generated(rows, cols, seed):
    """Row by row from s <- (1103515245 s + 12345) mod 2^31, element s / 2^31 - 0.5."""
    out = np.empty(rows * cols)
    s = seed
    for k in range(rows * cols):
        s = (1103515245 * s + 12345) % 2147483648
        out[k] = s / 2147483648.0 - 0.5
    return out.reshape(rows, cols)


def symmetric(n, seed):
    a = generated(n, n, seed)
    return a + a.T


def report(name, fn, number):
    seconds = min(timeit.repeat(fn, number=number, repeat=5)) / number
    print(f"{name:<44} {seconds * 1e3:10.3f} ms")


X = generated(10000, 20, 11)
y = generated(10000, 1, 12)[:, 0]


def pivoted_qr_least_squares():
    q, r, piv = sl.qr(X, mode="economic", pivoting=True)
    return sl.lstsq(X, y)


report("scipy qr(pivoting) + lstsq 1e4 x 20", pivoted_qr_least_squares, 20)
S300 = symmetric(300, 13)
report("scipy eigvalsh 300 x 300", lambda: sl.eigvalsh(S300), 20)
S500 = symmetric(500, 14)
report("scipy eigh 500 x 500", lambda: sl.eigh(S500), 5)
G500 = generated(500, 500, 15)
report("scipy eig 500 x 500", lambda: sl.eig(G500), 5)
