#!/bin/sh
# Times econometrics_discrete_bench here, R glm (binomial logit and probit) and statsmodels Logit/Probit
# (Newton) on the same generated data in one run: 10^6 rows, x_j = sin(0.001 i (j + 1) + j) for j = 0..8,
# y = 1 when sum (j + 1) x_j / 10 + 2 sin(7 i) > 0; and multinomial logit (R nnet multinom, statsmodels
# MNLogit) on 10^5 rows, x_j for j = 0..3, y = floor(4 frac(sum (j + 1) x_j / 10 + sin(7 i) + 10)).
# Ordered probit (R ordinal clm and MASS polr, statsmodels OrderedModel) on 10^5 rows of the 9 regressors,
# y = the band of sum (j + 1) x_j / 10 + 2 sin(7 i) cut at -1, 0, 1. Best of three for the peers (data generation not timed).
#
# Usage: bench/econometrics_discrete_peers.sh <path to the econometrics_discrete_bench program>
set -eu
BENCH=${1:?usage: econometrics_discrete_peers.sh <path to econometrics_discrete_bench>}
"$BENCH" --benchmark_format=console 2>/dev/null | grep BM_
Rscript - <<'R'
n <- 1e6; i <- 0:(n - 1)
X <- sapply(0:8, function(j) sin(0.001 * i * (j + 1) + j))
y <- as.numeric(as.vector(X %*% ((1:9) / 10)) + 2 * sin(7 * i) > 0)
best <- function(f) min(replicate(3, system.time(f())[["elapsed"]]))
cat(sprintf("R glm logit, 10^6 x 10:  %.0f ms\n", 1000 * best(function() glm(y ~ X, family = binomial("logit")))))
cat(sprintf("R glm probit, 10^6 x 10: %.0f ms\n", 1000 * best(function() glm(y ~ X, family = binomial("probit")))))
suppressMessages(library(nnet))
n <- 1e5; i <- 0:(n - 1)
X <- sapply(0:3, function(j) sin(0.001 * i * (j + 1) + j))
s <- as.vector(X %*% ((1:4) / 10)) + sin(7 * i) + 10
y <- factor(floor(4 * (s - floor(s))))
cat(sprintf("R multinom, 10^5 x 5, 4 outcomes: %.0f ms\n",
            1000 * best(function() multinom(y ~ X, trace = FALSE, maxit = 1000, reltol = 1e-10))))
X <- sapply(0:8, function(j) sin(0.001 * i * (j + 1) + j))
s <- as.vector(X %*% ((1:9) / 10)) + 2 * sin(7 * i)
y <- factor((s > -1) + (s > 0) + (s > 1), ordered = TRUE)
cat(sprintf("R polr probit, 10^5 x 10: %.0f ms\n", 1000 * best(function() MASS::polr(y ~ X, method = "probit"))))
suppressMessages(library(ordinal))
cat(sprintf("R clm probit, 10^5 x 10:  %.0f ms\n", 1000 * best(function() clm(y ~ X, link = "probit"))))
R
/usr/bin/python3 - <<'PY'
import timeit
import numpy as np
import statsmodels.api as sm
n = 1_000_000
i = np.arange(n, dtype=float)
X = np.column_stack([np.sin(0.001 * i * (j + 1) + j) for j in range(9)])
y = (X @ (np.arange(1, 10) / 10) + 2 * np.sin(7 * i) > 0).astype(float)
Xc = sm.add_constant(X)
for name, cls in (("Logit", sm.Logit), ("Probit", sm.Probit)):
    t = min(timeit.repeat(lambda: cls(y, Xc).fit(disp=0), number=1, repeat=3))
    print("statsmodels %s, 10^6 x 10: %.0f ms" % (name, 1000 * t))
n = 100_000
i = np.arange(n, dtype=float)
X = sm.add_constant(np.column_stack([np.sin(0.001 * i * (j + 1) + j) for j in range(4)]))
s = X[:, 1:] @ (np.arange(1, 5) / 10) + np.sin(7 * i) + 10
y = np.floor(4 * (s - np.floor(s)))
t = min(timeit.repeat(lambda: sm.MNLogit(y, X).fit(method="newton", disp=0), number=1, repeat=3))
print("statsmodels MNLogit, 10^5 x 5, 4 outcomes: %.0f ms" % (1000 * t))
from statsmodels.miscmodels.ordinal_model import OrderedModel
X = np.column_stack([np.sin(0.001 * i * (j + 1) + j) for j in range(9)])
s = X @ (np.arange(1, 10) / 10) + 2 * np.sin(7 * i)
y = (s > -1).astype(int) + (s > 0) + (s > 1)
t = min(timeit.repeat(lambda: OrderedModel(y, X, distr="probit").fit(method="bfgs", disp=0), number=1, repeat=3))
print("statsmodels OrderedModel probit, 10^5 x 10: %.0f ms" % (1000 * t))
PY
