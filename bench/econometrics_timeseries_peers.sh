#!/bin/sh
# Times econometrics_timeseries_bench here and, on the same generated data in one run, statsmodels het_white,
# het_breuschpagan and het_arch(nlags = 4) on the residuals of OLS (10^5 rows, x_j = sin(0.001 i (j + 1) + j)
# for j = 0..8, y = sum (j + 1) x_j / 10 + cos(7 i) (1 + x_0^2)), and a bivariate probit of 10^4 rows whose
# likelihood takes Phi2 by a 20-point Gauss-Legendre rule over the correlation, maximised by scipy BFGS from the
# two single probits (y1 = [0.3 + x_0 - x_1 + sin(13 i) > 0], y2 = [-0.2 + x_1 + x_2 + 0.6 sin(13 i)
# + 0.8 cos(17 i) > 0]). Best of three for the tests (data generation and the OLS fit not timed).
#
# Usage: bench/econometrics_timeseries_peers.sh <path to the econometrics_timeseries_bench program>
set -eu
BENCH=${1:?usage: econometrics_timeseries_peers.sh <path to econometrics_timeseries_bench>}
"$BENCH" --benchmark_format=console 2>/dev/null | grep BM_
/usr/bin/python3 - <<'PY'
import time, timeit
import numpy as np
import statsmodels.api as sm
from statsmodels.stats.diagnostic import het_white, het_breuschpagan, het_arch
from scipy.optimize import minimize
from scipy.stats import norm
n = 100_000
i = np.arange(n, dtype=float)
X = np.column_stack([np.sin(0.001 * i * (j + 1) + j) for j in range(9)])
y = X @ (np.arange(1, 10) / 10) + np.cos(7 * i) * (1 + X[:, 0] ** 2)
Xc = sm.add_constant(X)
u = sm.OLS(y, Xc).fit().resid
best = lambda f: 1000 * min(timeit.repeat(f, number=1, repeat=3))
print("statsmodels het_white, 10^5 x 10:        %.0f ms" % best(lambda: het_white(u, Xc)))
print("statsmodels het_breuschpagan, 10^5 x 10: %.0f ms" % best(lambda: het_breuschpagan(u, Xc, robust=False)))
print("statsmodels het_arch(4), 10^5:           %.0f ms" % best(lambda: het_arch(u, nlags=4)))
m = 10_000
i = np.arange(m, dtype=float)
Z = np.column_stack([np.sin(0.001 * i * (j + 1) + j) for j in range(3)])
e = np.sin(13 * i)
y1 = (0.3 + Z[:, 0] - Z[:, 1] + e > 0).astype(float)
y2 = (-0.2 + Z[:, 1] + Z[:, 2] + 0.6 * e + 0.8 * np.cos(17 * i) > 0).astype(float)
Zc = sm.add_constant(Z)
gx, gw = np.polynomial.legendre.leggauss(20)
def loglik(th):
    b, g, rho = th[:4], th[4:8], np.tanh(th[8])
    q1 = 2 * y1 - 1; q2 = 2 * y2 - 1
    h = q1 * (Zc @ b); k = q2 * (Zc @ g); r = q1 * q2 * rho
    s = np.outer(r, (gx + 1) / 2)
    hh = h[:, None]; kk = k[:, None]
    f = np.exp(-(hh * hh - 2 * s * hh * kk + kk * kk) / (2 * (1 - s * s))) / (2 * np.pi * np.sqrt(1 - s * s))
    p = norm.cdf(h) * norm.cdf(k) + r / 2 * (f @ gw)
    return np.sum(np.log(np.maximum(p, 1e-300)))
def fit():
    p1 = sm.Probit(y1, Zc).fit(disp=0); p2 = sm.Probit(y2, Zc).fit(disp=0)
    th0 = np.concatenate([p1.params, p2.params, [0.0]])
    return minimize(lambda th: -loglik(th), th0, method="BFGS")
t0 = time.perf_counter(); fit(); t = time.perf_counter() - t0
print("numpy/scipy bivariate probit (BFGS), 10^4: %.0f ms" % (1000 * t))
PY
