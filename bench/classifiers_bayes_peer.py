#!/usr/bin/python3
"""Times classifiers_bayes_bench and scikit-learn on the same data (the same LCG), alternately in three
rounds (peer_rounds.py), and prints each side's best of the same count of runs and its first run in a
fresh process, with the ratios ours / peer: GaussianNB on 10^5 x 20 numeric rows trained alone, and trained
and predicting every row (predict_proba), its stratified 10-fold cross_val_score, and MultinomialNB on 10^4 x 1000
counts. Both predict many rows per call: the peer every row in one vectorised call, our naive Bayes a
block of 64 rows at a time into one array (as the evaluation asks it); our multinomial model is asked row
by row, each answer a distribution of its own. One thread each side (OMP_NUM_THREADS=1, OPENBLAS_NUM_THREADS=1 for both), and both sides of a
round on the same core, the next round on the next core: on a shared machine the cores differ by a quarter
in speed for as long as a process runs (what runs beside them), and a side whose best round drew a faster
core than the other's best would win by that alone.

Usage: /usr/bin/python3 bench/classifiers_bayes_peer.py <path to classifiers_bayes_bench> [work ...]
(the works: gaussian_fit gaussian_fit_predict gaussian_cv multinomial_counts; all when none is named)
(needs python3-numpy and python3-sklearn)
"""
import os

os.environ["OMP_NUM_THREADS"] = os.environ["OPENBLAS_NUM_THREADS"] = "1"

import sys  # noqa: E402

import numpy as np  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_rounds  # noqa: E402

PASSES = 3


def numeric():
    u = peer_rounds.lcg_uniforms(100000 * 20).reshape(100000, 20)
    y = np.arange(100000) % 3
    return y[:, None] + 2 * u - 1 + np.arange(20) / 10.0, y


def gaussian_fit_predict():
    from sklearn.naive_bayes import GaussianNB
    X, y = numeric()
    return lambda: GaussianNB().fit(X, y).predict_proba(X)


def gaussian_fit():
    from sklearn.naive_bayes import GaussianNB
    X, y = numeric()
    return lambda: GaussianNB().fit(X, y)


def gaussian_cv():
    from sklearn.model_selection import StratifiedKFold, cross_val_score
    from sklearn.naive_bayes import GaussianNB
    X, y = numeric()
    folds = StratifiedKFold(10, shuffle=True, random_state=1)
    return lambda: cross_val_score(GaussianNB(), X, y, cv=folds)


def multinomial_counts():
    from sklearn.naive_bayes import MultinomialNB
    uv = peer_rounds.lcg_uniforms(10000 * 1000 * 2).reshape(10000, 1000, 2)
    yc = np.arange(10000) % 5
    Xc = np.floor(4 * uv[:, :, 0] ** 8) + np.where(np.arange(1000)[None, :] % 5 == yc[:, None],
                                                   np.floor(2 * uv[:, :, 1]), 0)
    return lambda: MultinomialNB().fit(Xc, yc).predict_proba(Xc)


WORKS = {"gaussian_fit": gaussian_fit, "gaussian_fit_predict": gaussian_fit_predict, "gaussian_cv": gaussian_cv,
         "multinomial_counts": multinomial_counts}


def warm_passes(program, name):
    """Our benchmark's PASSES passes after the first of its process, with its first run in a fresh process:
    the peer's passes follow its process's first too, which it reports as its first run. Our process's
    first pass, right after the data were made, often took a third longer than the next ones."""
    times, first, _ = peer_rounds.ours(program, name, PASSES + 1)
    return times[1:], first


def main():
    program, only = sys.argv[1], sys.argv[2:]  # the works to time (gaussian_fit ...), all when none is named
    print(peer_rounds.machine(), flush=True)
    cores = peer_rounds.OneCorePerRound()
    for label, ours, peer in [("GaussianNB 1e5 x 20, fit", "NaiveBayesNumericBuild", "gaussian_fit"),
                              ("GaussianNB 1e5 x 20, fit + predict_proba", "NaiveBayesNumeric", "gaussian_fit_predict"),
                              ("GaussianNB 1e5 x 20, 10-fold cross_val_score", "NaiveBayesNumericCV", "gaussian_cv"),
                              ("MultinomialNB 1e4 x 1000, fit + predict_proba", "MultinomialCounts", "multinomial_counts")]:
        if only and peer not in only:
            continue
        peer_rounds.show(label, *peer_rounds.alternate(
            cores.ours_first(lambda: warm_passes(program, ours)),
            lambda: peer_rounds.python_side(__file__, peer, PASSES)))
    cores.release()


if __name__ == "__main__":
    peer_rounds.serve_peer(WORKS)
    main()
