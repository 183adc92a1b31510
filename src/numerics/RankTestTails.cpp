/*
 * Evaluates fitted curves for rank-test tails in two ways. The functions that take a pointer read
 * one statistic, rescale it by their own cutoff and sum a fixed table of Chebyshev coefficients
 * through chebyshevSeries. The function that takes two sample sizes instead interpolates a 3 x 3
 * table in the reciprocals of the sizes, first along each row and then across the row results. The
 * tables are constant and no state is kept between calls, so calls may come in any order.
 */
#include "numerics/RankTestTails.h"

#include <algorithm>
#include <array>
#include <span>

namespace norvatek {
namespace {

// sum a_k T_k(x) with x = min(2s/c - 1, 1).
double chebyshevTail(double s, double c, std::span<const double> a) {
    // Maps s from [0, c] onto [-1, 1], the natural range of the polynomials. With c = 3.25, s =
    // 1.625 gives x = 0, and any s from 3.25 upwards gives x = 1, so the result stays flat at the
    // plain sum of the coefficients instead of growing like a high power. There is no lower clamp:
    // callers must keep s non-negative, because x below -1 leaves the fitted range.
    return chebyshevSeries(a, std::min(2.0 * s / c - 1.0, 1.0));
}

using Table16 = std::array<double, 16>;

// Coefficients run from degree 0 upwards, so position k multiplies T_k. Each table holds only for
// the cutoff passed with it below; changing either one alone changes the curve.
constexpr Table16 kN5 = {-3.851572,   -4.082033,   -1.095983,    -0.2814595,  -0.1073148,  -0.04420213,
                         -0.01517175, -0.00234418, 0.002371393,  0.002711443, 0.002228569, 0.001683483,
                         0.001267112, 0.001156044, 0.0009131316, 0.001301023};
constexpr Table16 kN6 = {-4.195689,    -4.526567,    -1.213617,     -0.2975035,   -0.111848,     -0.04859142,
                         -0.02083312,  -0.00829872,  -0.002766708,  -0.001026356, -0.0009093113, -0.001135168,
                         -0.001136376, -0.000819087, -0.0004435972, 0.0001413129};
constexpr Table16 kN7 = {-4.204898,     -4.48996,      -1.129172,     -0.2316741,
                         -0.07506107,   -0.02983676,   -0.01258013,   -0.005262515,
                         -0.001984156,  -0.0003912108, 8.974023e-05,  6.056195e-05,
                         -0.0002090842, -0.000523262,  -0.0005816339, -0.0007020421};
constexpr Table16 kN8 = {-4.358397,    -4.674485,    -1.155941,    -0.219578,    -0.0654483,   -0.02426183,
                         -0.009309902, -0.003650956, -0.001068874, 0.0001538544, 0.0008192525, 0.001073905,
                         0.001079673,  0.0009423572, 0.0006579647, 0.0004765904};
constexpr Table16 kN9 = {-4.414952,    -4.727612,    -1.140634,     -0.1981231,  -0.05382635,  -0.01853575,
                         -0.006571051, -0.002567625, -0.0009214197, -0.00024487, 0.0001712669, 0.000401505,
                         0.000543861,  0.0006301363, 0.0005309386,  0.0005164772};
constexpr Table16 kN10 = {-4.376846,     -4.654247,     -1.088083,     -0.1705945,
                          -0.04169677,   -0.01317213,   -0.004264836,  -0.001548024,
                          -0.000663391,  -0.0003505621, -0.0002658588, -0.0002320254,
                          -0.0002175277, -0.0002122317, -0.0001675688, -0.0001661363};
constexpr Table16 kN11 = {-4.452526,     -4.74357,      -1.099705,     -0.1650612,
                          -0.03858285,   -0.01187036,   -0.003689241,  -0.00129436,
                          -0.0005072623, -0.0002278008, -0.0001322382, -9.131558e-05,
                          -7.305669e-05, -6.825627e-05, -5.332689e-05, -6.120973e-05};
constexpr Table16 kN12 = {-4.430123,     -4.700008,     -1.068971,    -0.1499725,
                          -0.03250897,   -0.009473145,  -0.002680008, -0.000848335,
                          -0.0002766992, -9.891081e-05, -4.01514e-05, -1.977756e-05,
                          -8.707414e-06, 1.114786e-06,  6.238865e-06, 1.381445e-05};
constexpr Table16 kN13 = {-4.513585,     -4.803952,     -1.090686,     -0.149531,
                          -0.03160314,   -0.009073124,  -0.002480313,  -0.0007478239,
                          -0.0002140914, -5.311541e-05, -2.677105e-06, 1.115464e-05,
                          1.578563e-05,  2.044604e-05,  1.888939e-05,  2.395644e-05};
constexpr Table16 kN14 = {-4.498681,     -4.774668,     -1.070267,     -0.1399348,
                          -0.02807239,   -0.007845763,  -0.002071773,  -0.0006261698,
                          -0.0002011695, -7.305946e-05, -3.879295e-05, -2.999439e-05,
                          -2.904438e-05, -2.944986e-05, -2.373908e-05, -2.140794e-05};
// Eleven coefficients instead of sixteen; the span carries the length, so the same summation loop
// stops at degree 10.
constexpr std::array<double, 11> kWsr30 = {-5.024071,     -5.464515,    -1.278342,    -0.180003,
                                           -0.04046294,   -0.01076162,  -0.003968677, -0.0001911679,
                                           -0.0008619185, 0.0005125362, -0.000398437};

// Quadratic through (x[i], y[i]) at t by Neville's scheme.
double neville3(const std::array<double, 3>& x, const std::array<double, 3>& y, double t) {
    // Works on a copy, so the caller's ordinates survive the in-place updates.
    std::array<double, 3> p = y;
    // Ascending i lets p[i + 1] still hold the previous level's value when p[i] is overwritten.
    // The knots must be distinct, since their differences are the divisors. At t = x[1], both
    // first-level entries become y[1], and so does the result.
    for (int level = 1; level < 3; ++level)
        for (int i = 0; i + level < 3; ++i)
            p[i] = ((t - x[i + level]) * p[i] + (x[i] - t) * p[i + 1]) / (x[i] - x[i + level]);
    return p[0];
}

}  // namespace

// Needs at least two coefficients, because c[0] and c[1] are read before the loop.
double chebyshevSeries(std::span<const double> c, double x) {
    double previous = 1.0, current = x;
    double sum = c[0] + c[1] * x;
    // Three-term recurrence T_k = 2x T_(k-1) - T_(k-2), which avoids trigonometric calls. For x =
    // 0.5 the first pass gives 2 * 0.5 * 0.5 - 1 = -0.5, which is T_2.
    for (std::size_t k = 2; k < c.size(); ++k) {
        const double next = 2.0 * x * current - previous;
        previous = current;
        current = next;
        sum += c[k] * current;
    }
    return sum;
}

// At s = 0 the series is taken at x = -1, where odd terms change sign, giving about -0.66; from s
// = 3.25 on it stays near -9.47.
double mwu_tail_n5(const double* s) {
    return chebyshevTail(*s, 3.25, kN5);
}
double mwu_tail_n6(const double* s) {
    return chebyshevTail(*s, 3.45, kN6);
}
double mwu_tail_n7(const double* s) {
    return chebyshevTail(*s, 3.5, kN7);
}
double mwu_tail_n8(const double* s) {
    return chebyshevTail(*s, 3.6, kN8);
}
double mwu_tail_n9(const double* s) {
    return chebyshevTail(*s, 3.65, kN9);
}
double mwu_tail_n10(const double* s) {
    return chebyshevTail(*s, 3.65, kN10);
}
double mwu_tail_n11(const double* s) {
    return chebyshevTail(*s, 3.7, kN11);
}
double mwu_tail_n12(const double* s) {
    return chebyshevTail(*s, 3.7, kN12);
}
double mwu_tail_n13(const double* s) {
    return chebyshevTail(*s, 3.75, kN13);
}
double mwu_tail_n14(const double* s) {
    return chebyshevTail(*s, 3.75, kN14);
}
double wsr_tail_cheb(const double* s) {
    return chebyshevTail(*s, 4.0, kWsr30);
}

// The table is symmetric, so swapping n1 and n2 changes the result by rounding at most. Both sizes
// must be non-zero.
double mwu_tail_node3(long n1, long n2) {
    // Reciprocals of sizes 15, 30 and 100, in the order of the table's rows and columns. Sizes
    // outside 15 to 100 are extrapolated by the same quadratic.
    static constexpr std::array<double, 3> knots = {1.0 / 15.0, 1.0 / 30.0, 1.0 / 100.0};
    static constexpr double table[3][3] = {
        {-6.89839, -6.83477, -6.8234}, {-6.83477, -6.74559, -6.71117}, {-6.8234, -6.71117, -6.64929}};
    // The casts keep the division in floating point; integer division would give 0 for every size
    // above 1. For n1 = n2 = 30 the result is the centre entry, -6.74559, up to rounding.
    const double u = 1.0 / static_cast<double>(n1), v = 1.0 / static_cast<double>(n2);
    std::array<double, 3> rows{};
    for (int i = 0; i < 3; ++i) rows[i] = neville3(knots, {table[i][0], table[i][1], table[i][2]}, v);
    return neville3(knots, rows, u);
}

}  // namespace norvatek
