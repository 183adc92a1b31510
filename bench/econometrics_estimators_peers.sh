#!/bin/sh
# Times econometrics_estimators_bench here, R (lm with its summary, sandwich vcovHC, anova) and statsmodels
# OLS on the same generated data: 10^6 rows, x_j = sin(0.001 i (j + 1) + j) for j = 0..19,
# y = sum (j + 1) x_j / 10 + cos(7 i), level = i mod 10. Every side runs once a round in a fresh process,
# three rounds (bench/peer_rounds.py); each line prints both sides' best of the same count of runs and their
# first runs in fresh processes, and ours over the peer's (below 1: we are faster). Data generation is not
# timed. The same work on both sides: the fit with its standard errors and fit statistics (R's summary,
# statsmodels' bse, rsquared and fvalue; ours computes them in the run), by QR with HC1 standard errors
# beside it, and the one-way table.
#
# Usage: bench/econometrics_estimators_peers.sh <path to the econometrics_estimators_bench program>
set -eu
BENCH=${1:?usage: econometrics_estimators_peers.sh <path to econometrics_estimators_bench>}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/norvatek-estimators.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cat > "$WORK/peer.R" <<'R'
args <- commandArgs(TRUE)
suppressMessages(library(sandwich))
n <- 1e6; i <- 0:(n - 1)
X <- sapply(0:19, function(j) sin(0.001 * i * (j + 1) + j))
y <- as.vector(X %*% ((1:20) / 10)) + cos(7 * i)
g <- factor(i %% 10)
works <- list(
  lm = function() summary(lm(y ~ X)),
  hc1 = function() { f <- lm(y ~ X); list(summary(f), sqrt(diag(vcovHC(f, type = "HC1")))) },
  anova = function() anova(lm(y ~ g)))
work <- works[[args[1]]]
for (k in 0:as.integer(args[2]))
  cat(if (k == 0) "first-ms" else "ms", 1000 * system.time(work())[["elapsed"]], "\n")
R
cat > "$WORK/peers.py" <<'PY'
import os, sys
import numpy as np
import peer_rounds

def data():
    import statsmodels.api as sm
    n = 1_000_000
    i = np.arange(n, dtype=float)
    X = np.column_stack([np.sin(0.001 * i * (j + 1) + j) for j in range(20)])
    y = X @ (np.arange(1, 21) / 10) + np.cos(7 * i)
    return sm, y, sm.add_constant(X)

def ols():
    sm, y, Xc = data()
    def fit():
        f = sm.OLS(y, Xc).fit()
        return f.bse, f.rsquared, f.fvalue
    return fit

def hc1():
    sm, y, Xc = data()
    def fit():
        f = sm.OLS(y, Xc).fit(cov_type="HC1")
        return f.bse, f.rsquared, f.fvalue
    return fit

peer_rounds.serve_peer({"ols": ols, "hc1": hc1})
program, folder = sys.argv[1], sys.argv[2]
ours = lambda name: lambda: peer_rounds.ours(program, name, 3)[:2]
r = lambda work: lambda: peer_rounds.command_side(["Rscript", os.path.join(folder, "peer.R"), work, "3"])
python = lambda work: lambda: peer_rounds.python_side(__file__, work, 3)
print(f"1-minute load {os.getloadavg()[0]:.1f}", flush=True)
for label, name, peers in (
        ("OLS 10^6 x 20", "BM_OlsMillionByTwenty",
         {"R summary(lm)": r("lm"), "statsmodels OLS": python("ols")}),
        ("OLS 10^6 x 20, QR with HC1", "BM_OlsHc1MillionByTwenty",
         {"R lm + summary + vcovHC HC1": r("hc1"), "statsmodels OLS HC1": python("hc1")}),
        ("one-way ANOVA 10^6, 10 levels", "BM_OneWayAnovaMillion", {"R anova(lm(y ~ g))": r("anova")})):
    peer_rounds.against(label, ours(name), peers, width=60)
print(f"1-minute load {os.getloadavg()[0]:.1f}")
PY
PYTHONPATH="$(cd "$(dirname "$0")" && pwd)" /usr/bin/python3 "$WORK/peers.py" "$BENCH" "$WORK"
