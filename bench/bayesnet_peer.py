#!/usr/bin/env python3
"""Times, in one run, the Bayes-network benchmarks here and their peers on the same data.

The work: a categorical naive Bayes (alpha 0.5) fitted to 10^5 rows x 20 attributes and asked for the
class probabilities of every row; the counts of every pair of attributes of 10^4 rows by pandas.crosstab;
K2 and the hill climber (BAYES, at most 3 parents) by the Python reference searches on 10^4 rows; the
tree-augmented network's tree (conditional mutual information given the class, numpy counts and
networkx.maximum_spanning_tree) on 10^4 rows; 10^6 rows drawn by seeded forward sampling from the commute
network of the test fixtures.

Run: /usr/bin/python3 bench/bayesnet_peer.py build/bench/bayesnet_bench
(needs python3-numpy, python3-pandas and python3-sklearn)
"""
import json
import os
import subprocess
import sys
import timeit
import xml.etree.ElementTree as ET

import networkx as nx
import numpy as np
import pandas as pd
from sklearn.naive_bayes import CategoricalNB

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests/fixtures/bayesnet"))
from reference_search import Scorer, hill_climb, k2  # noqa: E402

ATTRIBUTES = 20


def cardinality(a):
    return 3 if a == ATTRIBUTES - 1 else 2 + a % 3


def make(rows):
    i = np.arange(rows, dtype=np.int64)
    y = (i * 104729) % 3
    cols = [((i * (7919 + 2 * a) + y * 17 * (a + 1)) % 1009) % cardinality(a) for a in range(ATTRIBUTES - 1)]
    return np.stack(cols, axis=1), y


X, y = make(100000)


def fit():
    return CategoricalNB(alpha=0.5).fit(X, y)


model = fit()


def posteriors():
    model.predict_proba(X)


small = pd.DataFrame(np.column_stack(make(10000)))


def pairs():
    for a in range(ATTRIBUTES):
        for b in range(a + 1, ATTRIBUTES):
            pd.crosstab(small[a], small[b])


def plain_numpy():
    values = small.to_numpy()
    for a in range(ATTRIBUTES):
        for b in range(a + 1, ATTRIBUTES):
            np.bincount(values[:, a] * cardinality(b) + values[:, b], minlength=cardinality(a) * cardinality(b))


search_codes = np.column_stack(make(10000))
card = [cardinality(a) for a in range(ATTRIBUTES)]
order = list(range(ATTRIBUTES))
order = [ATTRIBUTES - 1] + order[:-1]  # the class first, as K2 orders the variables


def k2_reference():
    parents = k2(Scorer(search_codes, card), order, 3)
    return sum(len(p) for p in parents)


def hill_climb_reference():
    _, parents = hill_climb(Scorer(search_codes, card), [[] for _ in range(ATTRIBUTES)], 3, True)
    return sum(len(p) for p in parents)


def tan_tree():
    # N * I(Xa; Xb | C) for every pair of attributes, then the maximum spanning tree.
    values = search_codes
    c = values[:, -1]
    graph = nx.Graph()
    for a in range(ATTRIBUTES - 1):
        for b in range(a + 1, ATTRIBUTES - 1):
            ra, rb = card[a], card[b]
            n = np.bincount((c * ra + values[:, a]) * rb + values[:, b], minlength=3 * ra * rb).reshape(3, ra, rb)
            nc = n.sum(axis=(1, 2), keepdims=True)
            na = n.sum(axis=2, keepdims=True)
            nb = n.sum(axis=1, keepdims=True)
            with np.errstate(divide="ignore", invalid="ignore"):
                terms = np.where(n > 0, n * np.log(n * nc / (na * nb)), 0.0)
            graph.add_edge(a, b, weight=terms.sum())
    return nx.maximum_spanning_tree(graph).number_of_edges()


def commute_network():
    # name, number of values, parent indices, table rows (one per parent configuration, last parent fastest)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests/fixtures/bayesnet/commute.bif")
    network = ET.parse(path).getroot().find("NETWORK")
    names = [v.find("NAME").text for v in network.findall("VARIABLE")]
    sizes = [len(v.findall("OUTCOME")) for v in network.findall("VARIABLE")]
    nodes = []
    for d in network.findall("DEFINITION"):
        k = names.index(d.find("FOR").text)
        parents = [names.index(g.text) for g in d.findall("GIVEN")]
        nodes.append((k, parents, np.array(d.find("TABLE").text.split(), dtype=float).reshape(-1, sizes[k])))
    return nodes


NETWORK = commute_network()


def forward_sampling(rows=1000000):
    # The nodes in file order, every parent before its child.
    rng = np.random.default_rng(20261212)
    sample = np.zeros((rows, len(NETWORK)), dtype=np.int64)
    for k, parents, table in NETWORK:
        config = np.zeros(rows, dtype=np.int64)
        for p in parents:
            config = config * NETWORK[p][2].shape[1] + sample[:, p]
        cumulative = np.cumsum(table, axis=1)[config]
        sample[:, k] = np.minimum((rng.random(rows)[:, None] > cumulative).sum(axis=1), table.shape[1] - 1)
    return sample


print(f"reference K2 arcs: {k2_reference()}, reference hill climber arcs: {hill_climb_reference()}")
for name, work in [("Python reference K2 -N -P 3, 10^4 x 20", k2_reference),
                   ("Python reference hill climber -N -R -P 3, 10^4 x 20", hill_climb_reference),
                   ("numpy + networkx TAN tree, 10^4 x 20", tan_tree),
                   ("numpy forward sampling of the commute network, 10^6 rows", forward_sampling),
                   ("CategoricalNB fit, 10^5 x 20", fit), ("CategoricalNB predict_proba, 10^5 x 20", posteriors),
                   ("pandas.crosstab of all 190 pairs, 10^4 rows", pairs),
                   ("numpy.bincount of all 190 pairs, 10^4 rows", plain_numpy)]:
    print(f"{name}: {min(timeit.repeat(work, number=1, repeat=3)) * 1e3:10.1f} ms")
if len(sys.argv) > 1:
    report = json.loads(subprocess.run([sys.argv[1], "--benchmark_format=json"], check=True,
                                       capture_output=True, text=True).stdout)
    for b in report["benchmarks"]:
        arcs = f"  arcs {b['arcs']:.0f}" if "arcs" in b else ""
        print(f"{b['name']}: {b['real_time']:10.1f} {b['time_unit']}{arcs}")
