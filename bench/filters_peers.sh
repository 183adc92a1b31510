#!/bin/sh
# Times missing-value replacement followed by one-hot encoding on 10^6 rows x 20 attributes (16 numeric,
# 4 nominal with five labels, 5% missing) here and with scikit-learn's ColumnTransformer(SimpleImputer,
# OneHotEncoder) in one run, and prints both times and the peer's time over ours (above 1: we are faster).
#
# Usage: bench/filters_peers.sh <path to the filters_bench program>
set -eu
BENCH=${1:?usage: filters_peers.sh <path to filters_bench>}
PYTHON=/usr/bin/python3
$PYTHON -c 'import sklearn' 2>/dev/null || apt-get install -y --no-install-recommends python3-sklearn >/dev/null

OURS=$("$BENCH" --benchmark_filter='BM_ImputeThenOneHot/1000000' --benchmark_format=json 2>/dev/null |
       $PYTHON -c 'import json,sys; print(json.load(sys.stdin)["benchmarks"][0]["real_time"])')
PEER=$($PYTHON - <<'PY'
import time
import numpy as np
from sklearn.compose import ColumnTransformer
from sklearn.impute import SimpleImputer
from sklearn.pipeline import make_pipeline
from sklearn.preprocessing import OneHotEncoder

rng = np.random.default_rng(7)
n = 1_000_000
X = np.empty((n, 20))
X[:, :16] = rng.standard_normal((n, 16))
X[:, 16:] = rng.integers(0, 5, (n, 4))
X[rng.random((n, 20)) < 0.05] = np.nan
nominal = make_pipeline(SimpleImputer(strategy="most_frequent"), OneHotEncoder(sparse_output=False))
ct = ColumnTransformer([("num", SimpleImputer(strategy="mean"), list(range(16))),
                        ("nom", nominal, list(range(16, 20)))])
best = min((lambda t0: (ct.fit_transform(X), time.perf_counter() - t0)[1])(time.perf_counter()) for _ in range(3))
print(best * 1000)
PY
)
echo "impute + one-hot, 10^6 x 20: ours ${OURS} ms, scikit-learn ${PEER} ms, peer/ours $(echo "$PEER / $OURS" | bc -l | cut -c1-5)"
