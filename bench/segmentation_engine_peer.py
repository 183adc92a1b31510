#!/usr/bin/python3
"""Times the work of segmentation_engine_bench in the peers, runs that benchmark and prints all times:
100 EM iterations (unrestricted) from the grouping i mod g in R (mclust me) and scikit-learn
(GaussianMixture full, max_iter=100, tol=0, reg_covar=0); the fits of g = 2..6 on 5000 x 10 in R
(Mclust(G = 2:6, "VVV")) and scikit-learn (n_init=10 per g); one group-average clustering of 5000 x 10
in R (hclust(dist(X)^2 / p, "average")); and the inversion of the information matrix at p = 20, g = 10 in
numpy (J.T @ J, inv) on a score matrix of the same shape.

Usage: /usr/bin/python3 bench/segmentation_engine_peer.py <path to segmentation_engine_bench>
(needs python3-sklearn, r-base-core and r-cran-mclust)
"""
import json
import os
import subprocess
import sys
import tempfile
import timeit
import warnings

import numpy as np
from sklearn.mixture import GaussianMixture


def generated(n, p, g):
    i = np.arange(n).reshape(-1, 1)
    j = np.arange(p).reshape(1, -1)
    k = i % g
    sign = np.where(j % 2 == 0, 1, -1)
    return 3.0 * k * sign + ((i * 7919 + j * 104729 + i * j * 31) % 1000) / 1000.0 - 0.5 + 0.2 * k * ((i + j) % 7) / 7.0


def best(f, repeat=3):
    return min(timeit.repeat(f, number=1, repeat=repeat)) * 1e3


def em_start(x, g):
    n = len(x)
    z = np.zeros((n, g))
    z[np.arange(n), np.arange(n) % g] = 1
    nk = z.sum(0)
    means = z.T @ x / nk[:, None]
    cov = np.array([((x - means[c]).T * z[:, c]) @ (x - means[c]) / nk[c] for c in range(g)])
    return nk / n, means, np.linalg.inv(cov)


def rscript(code):
    out = subprocess.run(["Rscript", "-e", code], capture_output=True, text=True, check=True).stdout
    return {line.split()[0]: float(line.split()[1]) for line in out.splitlines() if line.strip()}


def main():
    warnings.simplefilter("ignore")
    times = {}
    paths = {}
    for n, p, g in [(5000, 5, 4), (5000, 40, 10)]:
        x = generated(n, p, g)
        w, m, prec = em_start(x, g)
        times[f"sklearn EM {n}x{p} g{g}"] = best(lambda: GaussianMixture(
            g, covariance_type="full", reg_covar=0.0, tol=0.0, max_iter=100, weights_init=w, means_init=m,
            precisions_init=prec).fit(x))
        paths[(p, g)] = os.path.join(tempfile.gettempdir(), f"norvatek-engine-peer-{p}.txt")
        np.savetxt(paths[(p, g)], x)
    x10 = generated(5000, 10, 4)
    times["sklearn fits g=2..6 n_init=10"] = best(
        lambda: [GaussianMixture(g, covariance_type="full", n_init=10, random_state=0).fit(x10) for g in range(2, 7)], 1)
    paths["x10"] = os.path.join(tempfile.gettempdir(), "norvatek-engine-peer-x10.txt")
    np.savetxt(paths["x10"], x10)
    r = rscript(
        "suppressMessages(library(mclust)); tm <- function(f, r = 3) min(sapply(1:r, function(i) "
        "system.time(f())[['elapsed']])) * 1000; "
        f"for (s in list(c('{paths[(5, 4)]}', 4, '5000x5_g4'), c('{paths[(40, 10)]}', 10, '5000x40_g10'))) {{ "
        "X <- as.matrix(read.table(s[1])); g <- as.integer(s[2]); z <- unmap((0:(nrow(X) - 1)) %% g); "
        "cat(paste0('mclust_me_', s[3]), tm(function() me(X, 'VVV', z, control = emControl(tol = 0, "
        "itmax = c(100, .Machine$integer.max)))), '\\n') }; "
        f"X <- as.matrix(read.table('{paths['x10']}')); "
        "cat('Mclust_G2to6_VVV', tm(function() Mclust(X, G = 2:6, modelNames = 'VVV', verbose = FALSE), 1), '\\n'); "
        "cat('hclust_average', tm(function() cutree(hclust(dist(X)^2 / ncol(X), 'average'), 4)), '\\n')")
    times.update(r)
    for path in paths.values():
        os.remove(path)
    J = np.random.default_rng(1).standard_normal((5000, 10 * 20 * 21 // 2 + 10 * 20 + 9))
    times["numpy info p=20 g=10 (J.T @ J, inv)"] = best(lambda: np.linalg.inv(J.T @ J))
    result = subprocess.run([sys.argv[1], "--benchmark_filter=BM_Engine", "--benchmark_format=json"],
                            capture_output=True, text=True, check=True)
    for b in json.loads(result.stdout)["benchmarks"]:
        times[b["name"]] = b["real_time"]
    for name, ms in times.items():
        print(f"{name:<42}{ms:>12.1f} ms")


if __name__ == "__main__":
    main()
