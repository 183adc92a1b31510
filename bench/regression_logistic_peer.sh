#!/bin/sh
# Times regression_logistic_bench here and the peers alternately in three rounds (bench/peer_rounds.py):
# scikit-learn LogisticRegression (multinomial, lbfgs, C large) and nnet::multinom on the 10^5 x 20
# three-class data, and scipy.optimize.minimize(method="L-BFGS-B") on the 100-dimensional Rosenbrock
# function. One thread each side (both run with OPENBLAS_NUM_THREADS=1). Each line prints both sides' best
# of the same count of runs and their first runs in fresh processes, and ours over the peer's. Needs
# r-cran-nnet, python3-scipy and python3-sklearn.
# Usage: bench/regression_logistic_peer.sh <path to regression_logistic_bench>
set -eu
BENCH=${1:?usage: regression_logistic_peer.sh <path to regression_logistic_bench>}
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
NNET=$(mktemp --suffix=.R)
PEER=$(mktemp --suffix=.py)
trap 'rm -f "$NNET" "$PEER"' EXIT
cat > "$NNET" <<'R'
suppressMessages(library(nnet))
n <- 1e5; k <- 20; i <- 0:(n - 1)
X <- sapply(0:(k - 1), function(j) sin((0.37 + 0.011 * j) * i + 1.3 * j))
score <- as.vector(X[, 1:5] %*% ((1:5) / 3)) + 0.8 * sin(1.7 * i)
d <- data.frame(X); d$y <- factor(ifelse(score < -0.5, 0, ifelse(score > 0.5, 2, 1)))
for (r in 0:3) cat(if (r == 0) "first-ms" else "ms",
                   1000 * system.time(multinom(y ~ ., d, trace = FALSE, maxit = 1000))[["elapsed"]], "\n")
R
cat > "$PEER" <<'PY'
import sys
import numpy as np
import peer_rounds

def logistic():
    from sklearn.linear_model import LogisticRegression
    n, k = 100000, 20
    i = np.arange(n)[:, None]; j = np.arange(k)[None, :]
    X = np.sin((0.37 + 0.011 * j) * i + 1.3 * j)
    score = X[:, :5] @ (np.arange(1, 6) / 3) + 0.8 * np.sin(1.7 * np.arange(n))
    y = np.where(score < -0.5, 0, np.where(score > 0.5, 2, 1))
    return lambda: LogisticRegression(C=1e8, max_iter=1000).fit(X, y)

def rosenbrock():
    from scipy.optimize import minimize, rosen, rosen_der
    x0 = np.array([-1.2, 1.0] * 50)
    return lambda: minimize(rosen, x0, jac=rosen_der, method="L-BFGS-B")

peer_rounds.serve_peer({"logistic": logistic, "rosenbrock": rosenbrock})
program, nnet = sys.argv[1], sys.argv[2]
ours = lambda name: lambda: peer_rounds.ours(program, name, 3)[:2]
peer_rounds.show("multinomial logistic 1e5 x 20 / sklearn LogisticRegression",
                 *peer_rounds.alternate(ours("BM_MultinomialLogistic/100000"),
                                        lambda: peer_rounds.python_side(__file__, "logistic", 3)))
peer_rounds.show("multinomial logistic 1e5 x 20 / nnet multinom",
                 *peer_rounds.alternate(ours("BM_MultinomialLogistic/100000"),
                                        lambda: peer_rounds.command_side(["Rscript", nnet])))
peer_rounds.show("minimiser, Rosenbrock 100 / scipy L-BFGS-B",
                 *peer_rounds.alternate(ours("BM_MinimiserRosenbrock/100"),
                                        lambda: peer_rounds.python_side(__file__, "rosenbrock", 3)))
PY
PYTHONPATH="$(cd "$(dirname "$0")" && pwd)" /usr/bin/python3 "$PEER" "$BENCH" "$NNET"
