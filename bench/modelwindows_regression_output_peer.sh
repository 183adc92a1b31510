#!/bin/sh
# Times modelwindows_regression_output_bench here and the same work in R in one run (best of three for R),
# and prints the ratio ours / R: lm in 10-fold cross-validation on 10^5 x 5, each held-out row's prediction
# line formatted (row number, actual, predicted, error) and the lines joined into one report text.
# Usage: bench/modelwindows_regression_output_peer.sh <path to modelwindows_regression_output_bench>
set -eu
BENCH=${1:?usage: modelwindows_regression_output_peer.sh <path to modelwindows_regression_output_bench>}
ours=$("$BENCH" --benchmark_format=console 2>/dev/null | grep BM_)
echo "$ours"
peer=$(Rscript - <<'R'
n <- 1e5; k <- 5
i <- 0:(n - 1)
X <- sapply(0:(k - 1), function(j) 10 * sin((0.37 + 0.11 * j) * i + 1.3 * j) + j)
d <- data.frame(X); d$y <- as.vector(X %*% ((1:k) / 10)) + 3 * sin(0.7 * i)
run <- function() {
  fold <- sample(rep(1:10, length.out = n))
  lines <- character(0)
  for (f in 1:10) {
    test <- fold == f
    fit <- lm(y ~ ., data = d[!test, ])
    p <- predict(fit, d[test, ])
    a <- d$y[test]
    lines <- c(lines, sprintf("%6d %9.3f %9.3f %9.3f", which(test), a, p, p - a))
  }
  paste(lines, collapse = "\n")
}
best <- function(f) min(sapply(1:3, function(r) system.time(f())["elapsed"])) * 1000
cat(sprintf("%.1f\n", best(run)))
R
)
echo "R lm 10-fold CV 1e5 x 5 with prediction lines: $peer ms"
echo "$ours" | awk -v peer="$peer" '{ for (i = 1; i < NF; ++i) if ($(i + 1) == "ms") { printf "ratio ours / R: %.2f\n", $i / peer; exit } }'
