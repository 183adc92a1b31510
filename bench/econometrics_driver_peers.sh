#!/bin/sh
# Times econometrics_driver_bench here and R's lm.fit on the same generated data in one run: 10^6 rows,
# a constant and x_j = sin(0.001 i (j + 1) + j) for j = 0..9, y = sum (j + 1) x_j / 10 + cos(7 i). Both on
# one thread (OPENBLAS_NUM_THREADS=1); medians of five, data generation not timed. Prints our time over
# lm.fit's and our peak memory over the data's 88 MB (needs r-base).
#
# Usage: bench/econometrics_driver_peers.sh <path to the econometrics_driver_bench program>
set -eu
BENCH=${1:?usage: econometrics_driver_peers.sh <path to econometrics_driver_bench>}
export OPENBLAS_NUM_THREADS=1
peer=$(Rscript - <<'R'
n <- 1e6; i <- 0:(n - 1)
X <- cbind(1, sapply(0:9, function(j) sin(0.001 * i * (j + 1) + j)))
y <- as.vector(X[, -1] %*% ((1:10) / 10)) + cos(7 * i)
cat(1000 * median(replicate(5, system.time(lm.fit(X, y))[["elapsed"]])))
R
)
"$BENCH" --benchmark_format=json --benchmark_repetitions=5 2>/dev/null | /usr/bin/python3 -c "
import json, sys
peer = float(sys.argv[1])
runs = [b for b in json.load(sys.stdin)['benchmarks'] if b.get('run_type') == 'iteration']
times = sorted(b['real_time'] for b in runs)
ours = times[len(times) // 2]
last = runs[-1]
print(f'OLS 10^6 x 10 through the dispatcher: ours {ours:.0f} ms, R lm.fit {peer:.0f} ms, ours/lm.fit {ours / peer:.2f}')
print(f'peak memory {last[\"peak_MB\"]:.0f} MB, {last[\"peak_over_data\"]:.2f} x the data (88 MB)')
" "$peer"
