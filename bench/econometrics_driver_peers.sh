#!/bin/sh
# Times econometrics_driver_bench here and R's lm.fit on the same generated data, alternately in three
# rounds (bench/peer_rounds.py): 10^6 rows, a constant and x_j = sin(0.001 i (j + 1) + j) for j = 0..9,
# y = sum (j + 1) x_j / 10 + cos(7 i). Both on one thread (OPENBLAS_NUM_THREADS=1), data generation not
# timed. Each round runs our benchmark (three passes, and its first run in a fresh process) and then a
# fresh R process (its first lm.fit and three more); prints each side's best pass and best first run,
# ours over lm.fit's, and our peak memory over the data's 88 MB (needs r-base).
#
# Usage: bench/econometrics_driver_peers.sh <path to the econometrics_driver_bench program>
set -eu
BENCH=${1:?usage: econometrics_driver_peers.sh <path to econometrics_driver_bench>}
export OPENBLAS_NUM_THREADS=1
PEER=$(mktemp)
trap 'rm -f "$PEER"' EXIT
cat > "$PEER" <<'R'
n <- 1e6; i <- 0:(n - 1)
X <- cbind(1, sapply(0:9, function(j) sin(0.001 * i * (j + 1) + j)))
y <- as.vector(X[, -1] %*% ((1:10) / 10)) + cos(7 * i)
for (k in 0:3) cat(if (k == 0) "first-ms" else "ms", 1000 * system.time(lm.fit(X, y))[["elapsed"]], "\n")
R
BENCH="$BENCH" PEER="$PEER" PYTHONPATH="$(dirname "$0")" /usr/bin/python3 - <<'PY'
import os
import peer_rounds

program, last = os.environ["BENCH"], {}
def ours():
    times, first, runs = peer_rounds.ours(program, "BM_DriverOlsMillionByTen", 3)
    last.update(runs[-1])
    return times, first
result = peer_rounds.alternate(ours, lambda: peer_rounds.command_side(["Rscript", os.environ["PEER"]]))
peer_rounds.show("OLS 10^6 x 10 through the dispatcher / R lm.fit", *result)
print(f"peak memory {last['peak_MB']:.0f} MB, {last['peak_over_data']:.2f} x the data (88 MB)")
PY
