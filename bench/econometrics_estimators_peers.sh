#!/bin/sh
# Times econometrics_estimators_bench here, R lm / anova / sandwich vcovHC and statsmodels OLS (plain and HC1) on the same generated data in
# one run: 10^6 rows, x_j = sin(0.001 i (j + 1) + j) for j = 0..19, y = sum (j + 1) x_j / 10 + cos(7 i),
# level = i mod 10. Best of three for the peers (data generation not timed).
#
# Usage: bench/econometrics_estimators_peers.sh <path to the econometrics_estimators_bench program>
set -eu
BENCH=${1:?usage: econometrics_estimators_peers.sh <path to econometrics_estimators_bench>}
"$BENCH" --benchmark_format=console 2>/dev/null | grep BM_
Rscript - <<'R'
n <- 1e6; i <- 0:(n - 1)
X <- sapply(0:19, function(j) sin(0.001 * i * (j + 1) + j))
y <- as.vector(X %*% ((1:20) / 10)) + cos(7 * i)
g <- factor(i %% 10)
best <- function(f) min(replicate(3, system.time(f())[["elapsed"]]))
cat(sprintf("R lm, 10^6 x 20:              %.0f ms\n", 1000 * best(function() lm(y ~ X))))
cat(sprintf("R anova(lm(y ~ g)), 10^6:     %.0f ms\n", 1000 * best(function() anova(lm(y ~ g)))))
suppressMessages(library(sandwich))
cat(sprintf("R lm + vcovHC HC1, 10^6 x 20: %.0f ms\n", 1000 * best(function() vcovHC(lm(y ~ X), type = "HC1"))))
R
/usr/bin/python3 - <<'PY'
import timeit
import numpy as np
import statsmodels.api as sm
n = 1_000_000
i = np.arange(n, dtype=float)
X = np.column_stack([np.sin(0.001 * i * (j + 1) + j) for j in range(20)])
y = X @ (np.arange(1, 21) / 10) + np.cos(7 * i)
Xc = sm.add_constant(X)
t = min(timeit.repeat(lambda: sm.OLS(y, Xc).fit(), number=1, repeat=3))
print(f"statsmodels OLS, 10^6 x 20:   {t * 1e3:.0f} ms")
t = min(timeit.repeat(lambda: sm.OLS(y, Xc).fit(cov_type="HC1").bse, number=1, repeat=3))
print(f"statsmodels OLS HC1, 10^6 x 20: {t * 1e3:.0f} ms")
PY
