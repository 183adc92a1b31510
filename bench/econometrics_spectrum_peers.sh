#!/bin/sh
# Times econometrics_spectrum_bench here and R on the same generated data in one run: 10^6 observations
# x = sin(0.001 i) + cos(7 i) + 0.5 sin(0.37 i); acf, pacf and Box.test (Ljung-Box) to lag 60, and
# spec.pgram(taper = 0, detrend = FALSE, fast = FALSE). Best of three (data generation not timed).
#
# Usage: bench/econometrics_spectrum_peers.sh <path to the econometrics_spectrum_bench program>
set -eu
BENCH=${1:?usage: econometrics_spectrum_peers.sh <path to econometrics_spectrum_bench>}
"$BENCH" --benchmark_format=console 2>/dev/null | grep BM_
Rscript - <<'R'
n <- 1e6; i <- 0:(n - 1)
x <- sin(0.001 * i) + cos(7 * i) + 0.5 * sin(0.37 * i)
best <- function(f) min(replicate(3, system.time(f())[["elapsed"]]))
cat(sprintf("R acf + pacf + Box.test, lag 60, 10^6: %.0f ms\n", 1000 * best(function() {
  acf(x, 60, plot = FALSE); pacf(x, 60, plot = FALSE); Box.test(x, 60, "Ljung-Box")
})))
cat(sprintf("R spec.pgram (fast = FALSE), 10^6:     %.0f ms\n", 1000 * best(function()
  spec.pgram(x, taper = 0, detrend = FALSE, fast = FALSE, plot = FALSE))))
R
