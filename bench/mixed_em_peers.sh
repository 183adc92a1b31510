#!/bin/sh
# Times mixed_em_bench's fit to convergence (25 EM iterations, then Newton-Raphson) and R's fits of the same
# data (1,000 groups of 100 rows, random intercept and slope, 5 fixed effects, ML): lme4::lmer to
# convergence, and nlme::lme with 25 EM iterations before its own optimizer (which reports a false
# convergence on these data; returnObject keeps the fit). All three reach the same log-likelihood by
# different algorithms, so each line compares the time to the same fit rather than the same steps; our
# 25 EM iterations alone (BM_Em25) have no peer, as nlme runs its optimizer after EM whatever its limits.
# Every side runs once a round in a fresh process, three rounds (bench/peer_rounds.py); each line prints
# both sides' best of the same count of runs and their first runs in fresh processes, and ours over the
# peer's (below 1: we are faster). Building the data is not timed. Needs r-cran-lme4 and r-cran-nlme.
#
# Usage: bench/mixed_em_peers.sh <path to the mixed_em_bench program>
set -eu
BENCH=${1:?usage: mixed_em_peers.sh <path to mixed_em_bench>}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/norvatek-mixed-em.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cat > "$WORK/peer.R" <<'R'
args <- commandArgs(TRUE)
suppressMessages({library(lme4); library(nlme)})
n <- 100000
i <- 0:(n - 1)
g <- i %/% 100
t <- (i %% 100) / 10
y <- 10 + 0.5 * t
d <- data.frame(g = factor(g), t = t)
for (k in 3:5) {
  x <- sin(0.37 * i * k + k)
  d[[paste0("x", k)]] <- x
  y <- y + k * x
}
d$y <- y + 2 * sin(1.7 * g) + 0.3 * cos(2.3 * g) * t + sin(12.9898 * i) * 1.5
works <- list(
  lmer = function() lmer(y ~ t + x3 + x4 + x5 + (t | g), d, REML = FALSE),
  lme = function() suppressWarnings(lme(y ~ t + x3 + x4 + x5, random = ~ t | g, data = d, method = "ML",
                                        control = lmeControl(niterEM = 25, returnObject = TRUE))))
work <- works[[args[1]]]
for (k in 0:as.integer(args[2]))
  cat(if (k == 0) "first-ms" else "ms", 1000 * system.time(work())[["elapsed"]], "\n")
R
cat > "$WORK/rounds.py" <<'PY'
import os, sys
import peer_rounds

program, script = sys.argv[1], sys.argv[2]
r = lambda work: lambda: peer_rounds.command_side(["Rscript", script, work, "3"])
print(f"1-minute load {os.getloadavg()[0]:.1f}", flush=True)
best = peer_rounds.rounds({"ours": lambda: peer_rounds.ours(program, "BM_Em25ThenNewtonRaphson", 3)[:2],
                           "lmer": r("lmer"), "lme": r("lme")})
peer_rounds.show("EM 25 + Newton-Raphson / lme4::lmer ML", *best["ours"], *best["lmer"])
peer_rounds.show("EM 25 + Newton-Raphson / nlme::lme ML, niterEM 25", *best["ours"], *best["lme"])
print(f"1-minute load {os.getloadavg()[0]:.1f}")
PY
PYTHONPATH="$(cd "$(dirname "$0")" && pwd)" /usr/bin/python3 "$WORK/rounds.py" "$BENCH" "$WORK/peer.R"
