#!/usr/bin/env python3
"""Times bigdata_jobs_bench's header job with quartiles and its correlation job against their peers on the
files the benchmark leaves in the temporary folder (norvatek-bench/): pandas read_csv + describe(include="all")
of the 10^6 x 20 file (18 numeric, 2 nominal columns), and pandas read_csv + numpy.cov of the 10^6 x 50 file
(our job reads the file too). Every side runs once a round in a fresh process, three rounds
(bench/peer_rounds.py); each line prints both sides' best of the same count of runs and their first runs
in fresh processes, and ours over the peer's (below 1: we are faster). pandas reads and describes on one
thread, so the header job is shown on one thread too; numpy.cov multiplies on the BLAS library's threads.

Usage: /usr/bin/python3 bench/bigdata_jobs_peer.py <path to the bigdata_jobs_bench program>"""
import os
import subprocess
import sys
import tempfile

import peer_rounds

folder = os.path.join(tempfile.gettempdir(), "norvatek-bench")


def describe():
    import pandas as pd
    return lambda: pd.read_csv(os.path.join(folder, "rows-1e6x20.csv")).describe(include="all")


def covariance():
    import numpy as np
    import pandas as pd
    return lambda: np.cov(pd.read_csv(os.path.join(folder, "rows-1e6x50.csv")).to_numpy(), rowvar=False)


peer_rounds.serve_peer({"describe": describe, "covariance": covariance})
program = sys.argv[1]
# The files are the benchmark's: one quick run writes them when missing.
for name in ("HeaderMapAndReduceOneThread", "CorrelationJobFiftyColumnsAllCores"):
    subprocess.run([program, f"--benchmark_filter=^{name}(/|$)"], capture_output=True, check=True,
                   env={**os.environ, "NORVATEK_BENCH_FIRST_RUN": "1"})
ours = lambda name: lambda: peer_rounds.ours(program, name, 3)[:2]
python = lambda work: lambda: peer_rounds.python_side(__file__, work, 3)
print(f"1-minute load {os.getloadavg()[0]:.1f}", flush=True)
best = peer_rounds.rounds({"all cores": ours("HeaderJobWithQuartilesAllCores"),
                           "one thread": ours("HeaderJobWithQuartilesOneThread"), "pandas": python("describe")})
peer_rounds.show("header + quartiles 1e6 x 20, all cores / pandas", *best["all cores"], *best["pandas"])
peer_rounds.show("header + quartiles 1e6 x 20, one thread / pandas", *best["one thread"], *best["pandas"])
peer_rounds.show("covariance job 1e6 x 50 / read_csv + numpy.cov",
                 *peer_rounds.alternate(ours("CorrelationJobFiftyColumnsAllCores"), python("covariance")))
print(f"1-minute load {os.getloadavg()[0]:.1f}")
