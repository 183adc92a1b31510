#!/bin/sh
# Times the filter benchmarks of filters_bench here and the same work in scikit-learn in one run, and
# prints both times and the peer's time over ours (above 1: we are faster). Best of three for the peer.
#  - missing-value replacement then one-hot encoding, 10^6 x 20 (16 numeric, 4 nominal with five labels,
#    5% missing): ColumnTransformer(SimpleImputer, OneHotEncoder);
#  - equal-frequency binning (10 bins) against KBinsDiscretizer(quantile, ordinal) on the numbers below;
#  - on 10^6 x 20 numbers value(i, j) = 100 sin(0.37 i + 1.3 j) + j, the same data on both sides: removing
#    five columns (numpy.delete), StandardScaler, MinMaxScaler.
#
# Usage: bench/filters_peers.sh <path to the filters_bench program>
set -eu
BENCH=${1:?usage: filters_peers.sh <path to filters_bench>}
PYTHON=/usr/bin/python3
$PYTHON -c 'import sklearn' 2>/dev/null || apt-get install -y --no-install-recommends python3-sklearn >/dev/null

OURS=$(mktemp)
trap 'rm -f "$OURS"' EXIT
"$BENCH" --benchmark_filter='/1000000' --benchmark_format=json > "$OURS" 2>/dev/null
$PYTHON - "$OURS" <<'PY'
import json, sys, time
import numpy as np
from sklearn.compose import ColumnTransformer
from sklearn.impute import SimpleImputer
from sklearn.pipeline import make_pipeline
from sklearn.preprocessing import MinMaxScaler, OneHotEncoder, StandardScaler

with open(sys.argv[1]) as f:
    ours = {b["name"].split("/")[0]: b["real_time"] for b in json.load(f)["benchmarks"]}

def best(work):
    times = []
    for _ in range(3):
        t0 = time.perf_counter()
        work()
        times.append(time.perf_counter() - t0)
    return min(times) * 1000

n = 1_000_000
rng = np.random.default_rng(7)
X = np.empty((n, 20))
X[:, :16] = rng.standard_normal((n, 16))
X[:, 16:] = rng.integers(0, 5, (n, 4))
X[rng.random((n, 20)) < 0.05] = np.nan
nominal = make_pipeline(SimpleImputer(strategy="most_frequent"), OneHotEncoder(sparse_output=False))
ct = ColumnTransformer([("num", SimpleImputer(strategy="mean"), list(range(16))),
                        ("nom", nominal, list(range(16, 20)))])
peer = {"BM_ImputeThenOneHot": best(lambda: ct.fit_transform(X))}

i = np.arange(n, dtype=float)[:, None]
j = np.arange(20, dtype=float)[None, :]
Y = 100.0 * np.sin(0.37 * i + 1.3 * j) + j
peer["BM_RemoveFiveColumns"] = best(lambda: np.delete(Y, range(5), axis=1))
peer["BM_Standardize"] = best(lambda: StandardScaler().fit_transform(Y))
peer["BM_NormalizeAttribute"] = best(lambda: MinMaxScaler().fit_transform(Y))
from sklearn.preprocessing import KBinsDiscretizer
peer["BM_EqualFrequency"] = best(lambda: KBinsDiscretizer(n_bins=10, encode="ordinal", strategy="quantile", subsample=None).fit_transform(Y))
for name, ms in peer.items():
    if name in ours:
        print(f"{name}, 10^6 x 20: ours {ours[name]:.0f} ms, scikit-learn {ms:.0f} ms, peer/ours {ms / ours[name]:.3f}")
PY
