#!/usr/bin/python3
"""Times 100 EM iterations on the data of segmentation_mixlib_em_bench here, in R (mclust, VVV and VEE)
and in scikit-learn (GaussianMixture full, max_iter=100, tol=0), alternately in three rounds
(peer_rounds.py), and prints each side's best of the same count of runs and its first run in a fresh
process, with the ratios ours / mclust (the free covariance model against VVV, the common shape against
VEE) and ours / scikit-learn. Every side runs on one thread: OPENBLAS_NUM_THREADS=1 and OMP_NUM_THREADS=1
are set for this script, R and the benchmark it starts.

All sides run the same 100 iterations from the same start (the partition i mod 4). mclust's me() ends as
soon as the log-likelihood changes by no more than its tolerance, and on these well separated clusters it
stops unchanged after 2 iterations even at tolerance 0; it is therefore called 100 times with itmax 1, each
call one iteration (an M-step from the previous call's z, then an E-step), which adds R's cost of a call
(about a tenth of an iteration's) to each. scikit-learn with tol 0 never stops before max_iter.

Usage: /usr/bin/python3 bench/segmentation_mixlib_em_peer.py <path to segmentation_mixlib_em_bench>
(needs python3-sklearn, r-base-core and r-cran-mclust)
"""
import os

os.environ["OPENBLAS_NUM_THREADS"] = "1"
os.environ["OMP_NUM_THREADS"] = "1"

import subprocess  # noqa: E402
import sys  # noqa: E402
import tempfile  # noqa: E402
import warnings  # noqa: E402

import numpy as np  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_rounds  # noqa: E402

N, D, K = 100000, 5, 4
ITERATIONS = 100
PASSES = 1  # a round's runs after the first, on every side (mclust takes seconds a run)

MCLUST = r"""
suppressMessages(library(mclust))
model <- commandArgs(trailingOnly = TRUE)[1]
N <- 100000; D <- 5; K <- 4; i <- 0:(N - 1); k <- i %% K
X <- sapply(0:(D - 1), function(j) 3 * k * (if (j %% 2 == 0) 1 else -1) +
            ((i * 7919 + j * 104729 + i * j * 31) %% 1000) / 1000 - 0.5 + 0.2 * k * ((i + j) %% 7) / 7)
start <- unmap(k)
em <- function() {
  z <- start
  for (it in 1:ITERATIONS) z <- me(X, model, z, control = emControl(tol = 0, itmax = c(1, .Machine$integer.max)))$z
  z
}
for (r in 0:PASSES) cat(if (r == 0) "first-ms" else "ms", 1000 * system.time(em())[["elapsed"]], "\n")
""".replace("ITERATIONS", str(ITERATIONS)).replace("PASSES", str(PASSES))


def generated():
    i = np.arange(N).reshape(-1, 1)
    j = np.arange(D).reshape(1, -1)
    k = i % K
    sign = np.where(j % 2 == 0, 1, -1)
    return 3.0 * k * sign + ((i * 7919 + j * 104729 + i * j * 31) % 1000) / 1000.0 - 0.5 + 0.2 * k * ((i + j) % 7) / 7.0


def sklearn_full():
    from sklearn.mixture import GaussianMixture
    x = generated()
    z = np.zeros((N, K))
    z[np.arange(N), np.arange(N) % K] = 1
    nk = z.sum(0)
    means = z.T @ x / nk[:, None]
    cov = np.array([((x - means[c]).T * z[:, c]) @ (x - means[c]) / nk[c] for c in range(K)])
    warnings.simplefilter("ignore")
    return lambda: GaussianMixture(K, covariance_type="full", reg_covar=0.0, tol=0.0, max_iter=ITERATIONS,
                                   weights_init=nk / N, means_init=means,
                                   precisions_init=np.linalg.inv(cov)).fit(x)


def main():
    program = sys.argv[1]
    with tempfile.NamedTemporaryFile("w", suffix=".R", delete=False) as script:
        script.write(MCLUST)
    try:
        ours = lambda name: lambda: peer_rounds.ours(program, name, PASSES)[:2]  # noqa: E731
        best = peer_rounds.rounds({
            "ours, free covariance (Gaussian_pk_Lk_Ck)": ours("BM_MixlibEM_Lk_Ck"),
            "mclust VVV": lambda: peer_rounds.command_side(["Rscript", script.name, "VVV"]),
            "ours, common shape (Gaussian_pk_Lk_C)": ours("BM_MixlibEM_Lk_C"),
            "mclust VEE": lambda: peer_rounds.command_side(["Rscript", script.name, "VEE"]),
            "sklearn GaussianMixture full": lambda: peer_rounds.python_side(__file__, "sklearn_full", PASSES)})
    finally:
        os.remove(script.name)
    print(f"{'100 EM iterations, 1e5 x 5, 4 clusters':<46}{'best ms':>10}{'first ms':>10}")
    for name, (ms, first) in best.items():
        print(f"{name:<46}{ms:>10.1f}{first:>10.1f}")
    for a, b in (("ours, free covariance (Gaussian_pk_Lk_Ck)", "mclust VVV"),
                 ("ours, common shape (Gaussian_pk_Lk_C)", "mclust VEE"),
                 ("ours, free covariance (Gaussian_pk_Lk_Ck)", "sklearn GaussianMixture full")):
        print(f"{a.split(' (')[0]} / {b}: {best[a][0] / best[b][0]:.2f} (first runs {best[a][1] / best[b][1]:.2f})")


if __name__ == "__main__":
    peer_rounds.serve_peer({"sklearn_full": sklearn_full})
    main()
