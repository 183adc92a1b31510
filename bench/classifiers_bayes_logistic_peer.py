#!/usr/bin/env python3
"""Times, in one run, the Bayesian logistic regression benchmark here and its peers on the same data.

The work: a ridge-penalised logistic fit of 10^5 rows x 20 attributes plus a ones column, objective
sum(log(1 + exp(-y s))) + |b|^2 / h with h = 1: scikit-learn LogisticRegression(C=h/2, fit_intercept=False)
(lbfgs, default tolerance) and R glmnet(alpha=0, lambda=2/(n h), standardize=FALSE, intercept=FALSE) (which
leaves the constant ones column out). Ours runs to its default tolerance 0.0005.

Run: /usr/bin/python3 bench/classifiers_bayes_logistic_peer.py build/bench/classifiers_bayes_logistic_bench
(needs python3-numpy, python3-sklearn, r-base-core and r-cran-glmnet)
"""
import json
import subprocess
import sys
import timeit

import numpy as np
from sklearn.linear_model import LogisticRegression

ROWS, ATTRIBUTES = 100000, 20
i = np.arange(ROWS, dtype=np.int64)


def feature(j):
    return ((i * (7919 + 104 * j) + 13 * j) % 1000) / 250.0 - 2.0


X = np.column_stack([feature(j) for j in range(ATTRIBUTES)])
s = X[:, 0] - 0.5 * X[:, 1] + 0.25 * X[:, 2] + ((i * 48271) % 1000) / 250.0 - 2.0
y = (s > 0).astype(int)
Z = np.column_stack([np.ones(ROWS), X])

sk = min(timeit.repeat(lambda: LogisticRegression(C=0.5, fit_intercept=False).fit(Z, y), number=1, repeat=3)) * 1e3
R = r"""
suppressMessages(library(glmnet))
n <- 100000; i <- 0:(n - 1)
x <- sapply(0:19, function(j) ((i * (7919 + 104 * j) + 13 * j) %% 1000) / 250 - 2)
s <- x[, 1] - 0.5 * x[, 2] + 0.25 * x[, 3] + ((i * 48271) %% 1000) / 250 - 2
y <- as.numeric(s > 0); z <- cbind(1, x)
t <- min(sapply(1:3, function(k) system.time(glmnet(z, y, family = "binomial", alpha = 0, lambda = 2 / n,
  standardize = FALSE, intercept = FALSE))[["elapsed"]]))
cat(t * 1000, "\n")
"""
try:
    gl = float(subprocess.run(["Rscript", "-e", R], capture_output=True, text=True, check=True).stdout.split()[0])
except (OSError, subprocess.CalledProcessError, ValueError, IndexError):
    gl = float("nan")
print(f"scikit-learn LogisticRegression(C=h/2, fit_intercept=False): {sk:10.1f} ms")
print(f"R glmnet(alpha=0, lambda=2/(n h)):                           {gl:10.1f} ms")
if len(sys.argv) > 1:
    report = json.loads(subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True,
                                       capture_output=True, text=True).stdout)
    b = report["benchmarks"][0]
    print(f"ours, Gaussian prior, h = 1 ({b.get('sweeps', 0):.0f} sweeps):                 {b['real_time']:10.1f} ms")
