#!/usr/bin/python3
"""Principal components of 2000 rows x 1000 attributes whose last 100 repeat the first 100 (a correlation
matrix of rank 900), built and every row transformed, against sklearn PCA's fit_transform of the
standardised columns; ours and the peer alternate in fresh processes (peer_rounds.py) and the line gives
each side's best of the same count of passes and ours over the peer's. Both sides on one BLAS thread.

Usage: /usr/bin/python3 bench/attributeselection_pca_peer.py <path to attributeselection_evaluators_bench>
(needs python3-numpy and python3-sklearn)
"""
import os

os.environ["OPENBLAS_NUM_THREADS"] = "1"

import sys  # noqa: E402

import numpy as np  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_rounds  # noqa: E402

PASSES = 3


def repeated_columns():
    i = np.arange(2000, dtype=np.int64).reshape(-1, 1)
    j = np.arange(1000, dtype=np.int64).reshape(1, -1)
    j = np.where(j < 900, j, j - 900)
    return ((i * 7919 + j * 104729) % 1000) / 1000.0 + (j % 10) * 0.01 * (i % 100)


def pca():
    from sklearn.decomposition import PCA

    x = repeated_columns()
    return lambda: PCA().fit_transform((x - x.mean(0)) / x.std(0, ddof=1))


def main():
    peer_rounds.show("principal components 2000 x 1000, rank 900 (sklearn PCA)", *peer_rounds.alternate(
        lambda: peer_rounds.ours(sys.argv[1], "BM_PrincipalComponentsRepeatedColumns", PASSES)[:2],
        lambda: peer_rounds.python_side(__file__, "pca", PASSES)), width=60)


if __name__ == "__main__":
    peer_rounds.serve_peer({"pca": pca})
    main()
