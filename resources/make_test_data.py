#!/usr/bin/env python3
"""Writes TestData.csv, the sample dataset the workbench loads at launch.

200 made-up patients of a three-arm blood-pressure study, with columns to try every module on: continuous
variables (correlated, one skewed), a grouping variable, a binary variable, paired measurements, a
survival time with its censoring indicator and a count. The seed is fixed, so the file is the same on
every run: python3 resources/make_test_data.py
"""

import math
import os
import random

ROWS = 200
SEED = 20261212


def poisson(rng, mean):
    # Knuth's method: fine for the small means used here.
    limit, k, p = math.exp(-mean), 0, 1.0
    while True:
        p *= rng.random()
        if p <= limit:
            return k
        k += 1


def main():
    rng = random.Random(SEED)
    effect = {1: 0.0, 2: 6.0, 3: 11.0}      # mean drop of blood pressure per arm
    hazard = {1: 0.045, 2: 0.032, 3: 0.022}  # monthly event rate per arm
    lines = ["Observation,Group,Sex,Age,Height,Weight,Income,Before,After,Time,Status,Visits"]
    for observation in range(1, ROWS + 1):
        group = 1 + (observation - 1) % 3
        sex = 1 if rng.random() < 0.5 else 0
        age = min(80.0, max(18.0, rng.gauss(47.0, 12.0)))
        height = 162.0 + 13.0 * sex + rng.gauss(0.0, 7.0)
        weight = -58.0 + 0.78 * height + rng.gauss(0.0, 8.0)
        income = math.exp(rng.gauss(3.6 + 0.012 * (age - 47.0), 0.55))
        before = rng.gauss(142.0 + 0.45 * (age - 47.0), 14.0)
        after = before - effect[group] + rng.gauss(0.0, 8.0)
        event = rng.expovariate(hazard[group] * math.exp(0.02 * (age - 47.0)))
        censor = rng.uniform(12.0, 60.0)
        time = max(0.1, min(event, censor))
        status = 1 if event <= censor else 0
        visits = poisson(rng, math.exp(0.9 + 0.02 * (age - 47.0) + 0.25 * (group == 1)))
        lines.append(
            f"{observation},{group},{sex},{age:.0f},{height:.1f},{weight:.1f},{income:.1f},"
            f"{before:.0f},{after:.0f},{time:.1f},{status},{visits}")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "TestData.csv")
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
