#!/usr/bin/python3
"""Times in numpy the work of segmentation_mixlib_bench on the same data, runs that benchmark and prints
both times and numpy's time over ours (above 1: we are faster).

Usage: /usr/bin/python3 bench/segmentation_mixlib_peer.py <path to segmentation_mixlib_bench>   (python3-numpy)
"""
import json
import os
import subprocess
import sys
import tempfile
import timeit

import numpy as np

SAMPLES, VARIABLES = 1000000, 10


def best_ms(fn, number, repeat):
    return min(timeit.repeat(fn, number=number, repeat=repeat)) / number * 1e3


def main():
    i = np.arange(SAMPLES).reshape(-1, 1)
    j = np.arange(VARIABLES).reshape(1, -1)
    values = ((i * 7919 + j * 104729) % 100000) / 1000.0 - 50.0
    binary = (i * 31 + j * 17 + i * j) % 3 + 1
    path = os.path.join(tempfile.gettempdir(), "norvatek-mixlib-peer-data.txt")
    np.savetxt(path, values, fmt="%.3f")
    peers = {
        "BM_MixlibReadData": ("read 1e6 x 10", best_ms(lambda: np.loadtxt(path), 1, 2)),
        "BM_MixlibMergeBinary": ("merge 1e6 x 10", best_ms(
            lambda: np.unique(binary, axis=0, return_inverse=True, return_counts=True), 1, 3)),
    }
    os.remove(path)
    result = subprocess.run([sys.argv[1], "--benchmark_filter=BM_Mixlib", "--benchmark_format=json",
                             "--benchmark_repetitions=3"], capture_output=True, text=True, check=True)
    ours = {}
    for b in json.loads(result.stdout)["benchmarks"]:
        if b.get("run_type") == "iteration":
            ours[b["run_name"]] = min(ours.get(b["run_name"], float("inf")), b["real_time"])
    print(f"{'work':<18}{'ours (ms)':>12}{'numpy (ms)':>12}{'numpy/ours':>12}")
    for name, (label, peer) in peers.items():
        print(f"{label:<18}{ours[name]:>12.2f}{peer:>12.2f}{peer / ours[name]:>12.2f}")


if __name__ == "__main__":
    main()
