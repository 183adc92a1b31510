#!/bin/sh
# Times the report printers of econometrics_report_bench here and R's printCoefmat on the same numbers in
# one run: a table of 10^4 coefficients (estimate 10 sin(0.37 i), standard error 0.5 + 0.1 (i mod 7),
# t ratio, p-value on 20000 - k df) and the table of a 50-coefficient model (printCoefmat prints the table
# only; ours prints the whole report); the CSV and RTF tables of 10^4 coefficients against R write.csv of
# the same matrix. Best of five for R.
#
# Usage: bench/econometrics_report_peers.sh <path to the econometrics_report_bench program>
set -eu
BENCH=${1:?usage: econometrics_report_peers.sh <path to econometrics_report_bench>}
"$BENCH" --benchmark_format=console 2>/dev/null | grep BM_
Rscript - <<'R'
coefs <- function(k) {
  i <- 0:(k - 1); b <- 10 * sin(0.37 * i); se <- 0.5 + 0.1 * (i %% 7); t <- b / se
  m <- cbind(Estimate = b, "Std. Error" = se, "t value" = t, "Pr(>|t|)" = 2 * pt(-abs(t), 20000 - k))
  rownames(m) <- c("const", paste0("x", seq_len(k - 1))); m
}
best <- function(m, reps) min(replicate(5, system.time(for (r in 1:reps) capture.output(printCoefmat(m)))[["elapsed"]] / reps))
cat(sprintf("R printCoefmat, 10^4 coefficients: %.1f ms\n", 1000 * best(coefs(10000), 1)))
cat(sprintf("R printCoefmat, 50 coefficients:   %.0f us\n", 1e6 * best(coefs(50), 50)))
# The CSV tables (Arg 128) against write.csv of the same 10^4 x 4 matrix into memory, 15 digits.
m <- coefs(10000)
csv <- function() { con <- textConnection("out", "w", local = TRUE); write.csv(signif(m, 15), con); close(con) }
cat(sprintf("R write.csv, 10^4 coefficients:    %.1f ms\n", 1000 * min(replicate(5, system.time(csv())[["elapsed"]]))))
R
