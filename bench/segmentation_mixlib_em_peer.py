#!/usr/bin/python3
"""Times 100 EM iterations on the data of segmentation_mixlib_em_bench in R (mclust me, VVV and VEE) and
scikit-learn (GaussianMixture full, max_iter=100, tol=0), runs that benchmark and prints all times, then
the ratios ours / mclust (the free covariance model against VVV, the common shape against VEE). Every side
runs on one thread: OPENBLAS_NUM_THREADS=1 and OMP_NUM_THREADS=1 are set for this script, R and the
benchmark it starts.

Usage: /usr/bin/python3 bench/segmentation_mixlib_em_peer.py <path to segmentation_mixlib_em_bench>
(needs python3-sklearn, r-base-core and r-cran-mclust)
"""
import os

os.environ["OPENBLAS_NUM_THREADS"] = "1"
os.environ["OMP_NUM_THREADS"] = "1"

import json  # noqa: E402
import subprocess  # noqa: E402
import sys  # noqa: E402
import tempfile  # noqa: E402
import timeit  # noqa: E402
import warnings  # noqa: E402

import numpy as np  # noqa: E402
from sklearn.mixture import GaussianMixture  # noqa: E402

N, D, K = 100000, 5, 4


def generated():
    i = np.arange(N).reshape(-1, 1)
    j = np.arange(D).reshape(1, -1)
    k = i % K
    sign = np.where(j % 2 == 0, 1, -1)
    return 3.0 * k * sign + ((i * 7919 + j * 104729 + i * j * 31) % 1000) / 1000.0 - 0.5 + 0.2 * k * ((i + j) % 7) / 7.0


def main():
    x = generated()
    z = np.zeros((N, K))
    z[np.arange(N), np.arange(N) % K] = 1
    nk = z.sum(0)
    means = z.T @ x / nk[:, None]
    cov = np.array([((x - means[c]).T * z[:, c]) @ (x - means[c]) / nk[c] for c in range(K)])
    warnings.simplefilter("ignore")

    def sklearn_fit():
        GaussianMixture(K, covariance_type="full", reg_covar=0.0, tol=0.0, max_iter=100, weights_init=nk / N,
                        means_init=means, precisions_init=np.linalg.inv(cov)).fit(x)

    peers = {"sklearn full": min(timeit.repeat(sklearn_fit, number=1, repeat=3)) * 1e3}
    path = os.path.join(tempfile.gettempdir(), "norvatek-mixlib-em-peer.txt")
    np.savetxt(path, x)
    script = ("suppressMessages(library(mclust)); X <- as.matrix(read.table('%s')); "
              "z <- unmap((0:(nrow(X) - 1)) %%%% 4); for (m in c('VVV', 'VEE')) { "
              "t <- min(sapply(1:3, function(r) system.time(me(X, m, z, control = emControl(tol = 0, "
              "itmax = c(100, .Machine$integer.max))))[['elapsed']])); cat(m, t * 1000, '\\n') }" % path)
    for line in subprocess.run(["Rscript", "-e", script], capture_output=True, text=True, check=True).stdout.split("\n"):
        if line.strip():
            name, ms = line.split()
            peers["mclust " + name] = float(ms)
    os.remove(path)
    result = subprocess.run([sys.argv[1], "--benchmark_filter=BM_MixlibEM", "--benchmark_format=json",
                             "--benchmark_repetitions=3"], capture_output=True, text=True, check=True)
    for b in json.loads(result.stdout)["benchmarks"]:
        if b.get("run_type") == "iteration":
            peers.setdefault(b["run_name"], b["real_time"])
            peers[b["run_name"]] = min(peers[b["run_name"]], b["real_time"])
    for name, ms in peers.items():
        print(f"{name:<22}{ms:>12.1f} ms")
    for ours, peer in (("BM_MixlibEM_Lk_Ck", "mclust VVV"), ("BM_MixlibEM_Lk_C", "mclust VEE")):
        if ours in peers and peer in peers:
            print(f"{ours} / {peer}: {peers[ours] / peers[peer]:.2f}")


if __name__ == "__main__":
    main()
