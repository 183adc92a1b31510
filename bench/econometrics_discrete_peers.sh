#!/bin/sh
# Times econometrics_discrete_bench here, R glm (binomial logit and probit) and statsmodels Logit/Probit
# (Newton) on the same generated data in one run: 10^6 rows, x_j = sin(0.001 i (j + 1) + j) for j = 0..8,
# y = 1 when sum (j + 1) x_j / 10 + 2 sin(7 i) > 0. Best of three for the peers (data generation not timed).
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
PY
