#!/usr/bin/python3
"""Times Mclust on the data of segmentation_mixlib_run_bench (the 14 models, G = 2:6, BIC), runs that
benchmark and prints both times.

Usage: /usr/bin/python3 bench/segmentation_mixlib_run_peer.py <path to segmentation_mixlib_run_bench>
(needs r-base-core and r-cran-mclust)
"""
import json
import os
import subprocess
import sys
import tempfile

import numpy as np

N, D, K = 10000, 5, 4


def main():
    i = np.arange(N).reshape(-1, 1)
    j = np.arange(D).reshape(1, -1)
    k = i % K
    x = 3.0 * k * np.where(j % 2 == 0, 1, -1) + ((i * 7919 + j * 104729 + i * j * 31) % 1000) / 1000.0 - 0.5 \
        + 0.2 * k * ((i + j) % 7) / 7.0
    path = os.path.join(tempfile.gettempdir(), "norvatek-mixlib-run-peer.txt")
    np.savetxt(path, x, fmt="%.6f")
    script = ("suppressMessages(library(mclust)); X <- as.matrix(read.table('%s')); "
              "m <- c('EII','VII','EEI','VEI','EVI','VVI','EEE','VEE','EVE','VVE','EEV','VEV','EVV','VVV'); "
              "cat(system.time(Mclust(X, G = 2:6, modelNames = m, verbose = FALSE))[['elapsed']] * 1000)" % path)
    peer = float(subprocess.run(["Rscript", "-e", script], capture_output=True, text=True, check=True).stdout)
    os.remove(path)
    result = subprocess.run([sys.argv[1], "--benchmark_format=json"], capture_output=True, text=True, check=True)
    ours = json.loads(result.stdout)["benchmarks"][0]["real_time"]
    print(f"{'14 models, G = 2..6, 1e4 x 5':<30}{'ours (ms)':>12}{'Mclust (ms)':>14}")
    print(f"{'':<30}{ours:>12.0f}{peer:>14.0f}")


if __name__ == "__main__":
    main()
