#!/usr/bin/env python3
"""Times in numpy the work that matrix_bench.cpp times, on the same generated data.

Run: python3 bench/matrix_peer.py   (needs python3-numpy)
"""
import timeit

import numpy as np


def generated(rows, cols, salt):
    i = np.arange(rows).reshape(-1, 1)
    j = np.arange(cols).reshape(1, -1)
    return ((i * 7919 + j * 104729 + i * j * 31 + salt * 17) % 1000) / 1000.0 - 0.5


def report(name, fn, number):
    seconds = min(timeit.repeat(fn, number=number, repeat=5)) / number
    print(f"{name:<32} {seconds * 1e3:10.3f} ms")


a = generated(500, 500, 1)
b = generated(500, 500, 2)
report("numpy 500x500 product (@)", lambda: a @ b, 20)

X = generated(100000, 20, 3)
wobble = generated(100000, 1, 5)[:, 0]
y = X @ np.arange(1, 21, dtype=float) + wobble * 0.01
report("numpy 1e5x20 lstsq (SVD)", lambda: np.linalg.lstsq(X, y, rcond=None), 5)


def qr_solve():
    q, r = np.linalg.qr(X)
    return np.linalg.solve(r, q.T @ y)


report("numpy 1e5x20 QR solve", qr_solve, 5)
