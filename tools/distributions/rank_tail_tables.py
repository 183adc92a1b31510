#!/usr/bin/env python3
"""Generates src/distributions/RankTailTables.cpp: the tail tables of the Mann-Whitney and Wilcoxon
signed-rank tests.

Mann-Whitney: for the smaller sample size a = 5..14 and the larger b (a..29 for a = 5, a..15 otherwise,
and 30 and 100), a 16-term Chebyshev series of log P(S >= s) for the standardized statistic
S = (U - ab/2)/sigma on 0 <= s <= scale. The exact distribution of U comes from the generating function
prod_{i=1..a} (1 - q^(b+i)) / (1 - q^i) in integer arithmetic; the log tail at the lattice points
s_u = (u - ab/2)/sigma is joined by monotone cubic (PCHIP) interpolation and interpolated at the 16
Chebyshev extreme points of [0, scale], so the series is exact at s = 0 and at the scale.

Wilcoxon: for n = 5..24, ln P(W <= w) for w = 0..floor(n(n+1)/4) to four significant digits, with W
the signed-rank sum (generating function prod_{k=1..n} (1 + q^k)), and the standard deviations
sqrt(n(n+1)(2n+1)/24) to seven significant digits.

Every value the tables are specified with is checked here; the run fails when one differs by more than
its tolerance. Usage: rank_tail_tables.py <output .cpp>
"""
import math
import sys

import numpy as np
from scipy.interpolate import PchipInterpolator

CAPS = {5: 3.25, 6: 3.45, 7: 3.5, 8: 3.6, 9: 3.65, 10: 3.65, 11: 3.7, 12: 3.7, 13: 3.75, 14: 3.75}
TERMS = 16

# Values the tables are specified with (c0 first).
QUOTED_5_5 = [-2.596264, -2.412086, -0.4858542, -0.05614282, 0.003372686, 0.008524731, 0.004435331,
              0.001284665, 0.004184141, 0.00529836, 0.0007447272, -0.003938769, -0.004276205, -0.001138481,
              0.0008684625, 0.001558104]
QUOTED_C0_C1 = {(5, 6): (-2.810459, -2.684429), (5, 14): (-3.826559, -4.05037), (5, 29): (-3.851217, -4.032834),
                (5, 30): (-3.851845, -4.032148), (5, 100): (-3.87794, -4.039324), (6, 6): (-3.054075, -2.998804),
                (9, 9): (-4.372857, -4.750859), (14, 14): (-4.510624, -4.798584),
                (14, 30): (-4.440378, -4.649587), (14, 100): (-4.429701, -4.610577),
                (5, 15): (-3.851572, -4.082033), (6, 15): (-4.195689, -4.526567), (7, 15): (-4.204898, -4.48996),
                (8, 15): (-4.358397, -4.674485), (9, 15): (-4.414952, -4.727612),
                (10, 15): (-4.376846, -4.654247), (11, 15): (-4.452526, -4.74357),
                (12, 15): (-4.430123, -4.700008), (13, 15): (-4.513585, -4.803952),
                (14, 15): (-4.498681, -4.774668)}
QUOTED_SCALES = {(5, 5): 2.611165, (5, 6): 2.738613, (5, 9): 3.0, (5, 14): 3.24037, (6, 6): 2.882307,
                 (7, 7): 3.130495, (9, 9): 3.576237, (10, 10): 3.65}
QUOTED_WILCOXON = {5: [-3.466, -2.773, -2.367, -1.856, -1.52, -1.163, -0.9008, -0.6931],
                   6: [-4.159, -3.466, -3.06, -2.549, -2.213, -1.856, -1.52, -1.269, -1.068, -0.863, -0.6931]}
QUOTED_WILCOXON_ENDS = {24: (-16.64, -0.682)}
QUOTED_SIGMAS = [3.708099, 4.769696, 5.91608, 7.141428, 8.440972, 9.810708, 11.24722, 12.74755, 14.30909,
                 15.92953, 17.60682, 19.33908, 21.12463, 22.96193, 24.84955, 26.78619, 28.77064, 30.80179,
                 32.87856, 35.0]


def significant(x, digits):
    return float(f"{x:.{digits}g}")


def rank_sum_counts(a, b):
    """Counts of U = 0..ab for samples of sizes a and b (exact integers)."""
    poly = [1]
    for i in range(1, a + 1):
        grown = poly + [0] * (b + i)
        for k in range(len(poly)):
            grown[k + b + i] -= poly[k]
        for k in range(i, len(grown)):
            grown[k] += grown[k - i]
        poly = grown[: a * b + 1]
    return poly


def signed_rank_counts(n):
    poly = [1]
    for k in range(1, n + 1):
        grown = poly + [0] * k
        for j in range(len(poly)):
            grown[j + k] += poly[j]
        poly = grown
    return poly


def mwu_scale(a, b):
    if b in (30, 100):
        return CAPS[a]
    return min(significant(math.sqrt(3.0 * a * b / (a + b + 1)), 7), CAPS[a])


def mwu_upper_log_tail(a, b):
    """Lattice points s_u and ln P(U >= u)."""
    counts = rank_sum_counts(a, b)
    total = sum(counts)
    tails = np.cumsum(counts[::-1])[::-1]
    mu = a * b / 2.0
    sigma = math.sqrt(a * b * (a + b + 1) / 12.0)
    s = (np.arange(a * b + 1) - mu) / sigma
    return s, np.array([math.log(int(t) / total) for t in tails])


def chebyshev_fit(s, logtail, scale):
    curve = PchipInterpolator(s, logtail, extrapolate=True)
    last = TERMS - 1
    nodes = [math.cos(math.pi * k / last) for k in range(TERMS)]
    values = [float(curve(0.5 * scale * (x + 1.0))) for x in nodes]
    coefficients = []
    for j in range(TERMS):
        total = sum((0.5 if k in (0, last) else 1.0) * values[k] * math.cos(math.pi * j * k / last)
                    for k in range(TERMS))
        coefficients.append(2.0 / last * total)
    coefficients[0] /= 2.0
    coefficients[last] /= 2.0
    return [significant(c, 7) for c in coefficients]


def chebyshev_value(c, s, scale):
    return float(np.polynomial.chebyshev.chebval(min(2.0 * s / scale - 1.0, 1.0), c))


def check(condition, message, failures):
    if not condition:
        failures.append(message)


def mann_whitney_tables(failures):
    tables = {}
    worst = 0.0
    for a in range(5, 15):
        for b in list(range(a, 30 if a == 5 else 16)) + [30, 100]:
            scale = mwu_scale(a, b)
            s, logtail = mwu_upper_log_tail(a, b)
            c = chebyshev_fit(s, logtail, scale)
            # The fitted tail probability against the exact one at every lattice point of [0, scale].
            inside = (s >= 0) & (s <= scale)
            error = max(abs(math.exp(chebyshev_value(c, si, scale)) - math.exp(li))
                        for si, li in zip(s[inside], logtail[inside]))
            worst = max(worst, error)
            check(error < 2e-3, f"({a}, {b}) deviates {error:.2e} from the exact tail", failures)
            if (a, b) in QUOTED_C0_C1:
                q0, q1 = QUOTED_C0_C1[(a, b)]
                check(abs(c[0] - q0) < 0.01 and abs(c[1] - q1) < 0.01,
                      f"({a}, {b}) c0, c1 {c[0]}, {c[1]} against {q0}, {q1}", failures)
            if (a, b) in QUOTED_SCALES:
                check(scale == QUOTED_SCALES[(a, b)], f"scale of ({a}, {b}) {scale}", failures)
            tables[(a, b)] = (scale, c)
    s, logtail = mwu_upper_log_tail(5, 5)
    quoted_sum = sum(QUOTED_5_5)
    check(abs(quoted_sum - logtail[-1]) < 1e-6, f"quoted (5, 5) sum {quoted_sum} against ln(1/252)", failures)
    fitted = tables[(5, 5)][1]
    check(max(abs(x - y) for x, y in zip(fitted, QUOTED_5_5)) < 5e-3, "(5, 5) coefficients", failures)
    check(abs(sum(fitted) - quoted_sum) < 1e-6, f"(5, 5) coefficient sum {sum(fitted)}", failures)
    # The specified (5, 5) table is kept as it stands.
    tables[(5, 5)] = (tables[(5, 5)][0], QUOTED_5_5)
    print(f"Mann-Whitney: {len(tables)} tables, largest tail error {worst:.2e}")
    return tables


def wilcoxon_tables(failures):
    rows, sigmas = {}, []
    for n in range(5, 25):
        counts = signed_rank_counts(n)
        total = 2 ** n
        mu = n * (n + 1) / 4.0
        cumulative = np.cumsum(counts)
        rows[n] = [significant(math.log(int(cumulative[w]) / total), 4) for w in range(int(math.floor(mu)) + 1)]
        sigmas.append(significant(math.sqrt(n * (n + 1) * (2 * n + 1) / 24.0), 7))
    for n, quoted in QUOTED_WILCOXON.items():
        check(rows[n] == quoted, f"Wilcoxon n = {n}: {rows[n]}", failures)
    for n, (first, last) in QUOTED_WILCOXON_ENDS.items():
        check(rows[n][0] == first and rows[n][-1] == last, f"Wilcoxon n = {n} ends", failures)
    check(sigmas == QUOTED_SIGMAS, f"Wilcoxon sigmas {sigmas}", failures)
    print(f"Wilcoxon: {sum(len(r) for r in rows.values())} values")
    return rows, sigmas


def number(x):
    return repr(float(x))


def wrapped(values, indent, width=112):
    """The numbers joined by ", " in lines of at most `width` characters, each line indented."""
    lines, line = [], ""
    for text in (number(v) for v in values):
        piece = text if not line else line + ", " + text
        if len(indent) + len(piece) + 1 > width and line:
            lines.append(indent + line + ",")
            line = text
        else:
            line = piece
    lines.append(indent + line)
    return lines


def write(path, mwu, wilcoxon_rows, sigmas):
    out = ["// Generated by tools/distributions/rank_tail_tables.py; do not edit by hand.",
           "// Mann-Whitney log upper-tail Chebyshev tables for (a, b) and the exact Wilcoxon signed-rank",
           "// log cumulative probabilities for n = 5..24, with the standard deviations of the signed-rank sum.",
           '#include "distributions/RankTailTables.h"', "", "namespace norvatek::rank_tail_tables {", "",
           "const MannWhitneyTable kMannWhitneyTables[] = {"]
    for (a, b), (scale, c) in sorted(mwu.items()):
        if b == 15:
            continue  # the numerical library's tables
        out.append(f"    {{{a}, {b}, {number(scale)},")
        body = wrapped(c, "      ")
        body[0] = "     {" + body[0].lstrip()
        body[-1] += "}},"
        out += body
    out += ["};", f"const long kMannWhitneyTableCount = {sum(1 for (a, b) in mwu if b != 15)};", ""]
    out.append("const double kWilcoxonSigma[20] = {")
    out += wrapped(sigmas, "    ")
    out.append("};")
    out.append("")
    for n, row in wilcoxon_rows.items():
        out.append(f"static const double kWilcoxon{n}[] = {{")
        out += wrapped(row, "    ")
        out.append("};")
    out.append("")
    out.append("const WilcoxonRow kWilcoxonRows[20] = {")
    for n, row in wilcoxon_rows.items():
        out.append(f"    {{kWilcoxon{n}, {len(row)}}},")
    out += ["};", "", "}  // namespace norvatek::rank_tail_tables", ""]
    with open(path, "w") as f:
        f.write("\n".join(out))


def main():
    failures = []
    mwu = mann_whitney_tables(failures)
    rows, sigmas = wilcoxon_tables(failures)
    for failure in failures:
        print("FAILED:", failure)
    if failures:
        sys.exit(1)
    write(sys.argv[1], mwu, rows, sigmas)


if __name__ == "__main__":
    main()
