#!/usr/bin/env python3
"""Times one iteration of networkx's spring layout on the graph that graphlayout_bench.cpp steps: a binary
tree of n nodes with the same start positions. For scale only: the force laws differ.

Run: /usr/bin/python3 bench/graphlayout_peer.py   (needs python3-networkx and python3-scipy)
"""
import timeit

import networkx as nx


def start_position(i):
    return ((i * 7919) % 10007) / 5003.5 - 1.0, ((i * 104729) % 10009) / 5004.5 - 1.0


def graph(n):
    g = nx.Graph()
    g.add_nodes_from(range(n))
    g.add_edges_from(((i - 1) // 2, i) for i in range(1, n))
    return g


for n in (1000, 10000):
    g = graph(n)
    pos = {i: start_position(i) for i in range(n)}
    seconds = min(timeit.repeat(lambda: nx.spring_layout(g, pos=pos, iterations=1, seed=0), number=1, repeat=3))
    print(f"networkx spring_layout, 1 iteration, {n:>5} nodes {seconds * 1e3:10.1f} ms")
