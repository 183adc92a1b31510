// Bessel, Airy, hypergeometric and Struve functions of the special-function library against mpmath
// (tests/fixtures/numerics/bessel_integer_order.py), with the bounds each method reaches and the error reports.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "numerics/Bessel.h"
#include "numerics/BesselK.h"
#include "numerics/BesselRealOrder.h"
#include "numerics/Hypergeometric.h"
#include "numerics/MathLib.h"
#include "platform/Log.h"

namespace norvatek {
namespace {

using namespace cephes;

// The numbers of every fixture line of one routine (after its name).
std::vector<std::vector<double>> rowsOf(const std::string& routine) {
    std::vector<std::vector<double>> out;
    std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/numerics/bessel_integer_order.txt");
    EXPECT_TRUE(in);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (name != routine) continue;
        out.emplace_back();
        for (double v; words >> v;) out.back().push_back(v);
    }
    return out;
}

struct Point {
    std::string routine;
    long order;
    double x, value;
};

std::vector<Point> points() {
    std::vector<Point> out;
    for (const char* routine : {"j0", "j1", "y0", "y1", "jn", "yn", "i0", "i1", "i0e", "i1e", "k0", "k1", "k0e",
                                "k1e", "kn", "ai", "aip", "bi", "bip", "cbrt"})
        for (const auto& r : rowsOf(routine)) out.push_back({routine, static_cast<long>(r[0]), r[1], r[2]});
    return out;
}

// The bound a J or Y value reaches against mpmath, relative to its scale. In general 1e-13; for orders of 500
// and above 1e-12 (the transition-region expansion next to the turning point). Past x = 1000 the phase, of
// order x, carries its rounding: 5e-17 x for j0 .. y1 (phase x - pi/4; scipy.special.y0 shows the same
// 4.8e-17 x at 1e4), 1e-16 x through the Hankel expansion, 3e-16 x through the Airy functions of the
// uniform expansion (orders of 500 and above). Values below 1e-100 come from exponentials of logarithms and
// carry about 5e-16 of the logarithm's size.
double phaseBound(const std::string& routine, double order, double x, bool oscillating, double value) {
    const bool large = std::fabs(order) >= 500.0;
    double bound = large ? 1e-12 : 1e-13;
    if (oscillating && x > 1e3) {
        const bool plain = routine.size() == 2 && routine[1] <= '1';  // j0, j1, y0, y1
        bound = std::max(bound, (plain ? 5e-17 : large ? 3e-16 : 1e-16) * x);
    }
    if (value != 0.0 && std::fabs(value) < 1e-100) bound = std::max(bound, 5e-16 * std::fabs(std::log(std::fabs(value))));
    return bound;
}

double airyPart(double x, int which) {
    double values[4];
    airy(x, &values[0], &values[1], &values[2], &values[3]);
    return values[which];
}

}  // namespace

TEST(Bessel, MatchMpmathWithinTheStatedBounds) {
    const std::map<std::string, std::function<double(long, double)>> routines = {
        {"j0", [](long, double x) { return j0(x); }},   {"j1", [](long, double x) { return j1(x); }},
        {"y0", [](long, double x) { return y0(x); }},   {"y1", [](long, double x) { return y1(x); }},
        {"jn", [](long n, double x) { return jn(n, x); }}, {"yn", [](long n, double x) { return yn(n, x); }},
        {"i0", [](long, double x) { return i0(x); }},   {"i1", [](long, double x) { return i1(x); }},
        {"i0e", [](long, double x) { return i0e(x); }}, {"i1e", [](long, double x) { return i1e(x); }},
        {"k0", [](long, double x) { return k0(x); }},   {"k1", [](long, double x) { return k1(x); }},
        {"k0e", [](long, double x) { return k0e(x); }}, {"k1e", [](long, double x) { return k1e(x); }},
        {"kn", [](long n, double x) { return kn(n, x); }}, {"cbrt", [](long, double x) { return cbrt(x); }},
        {"ai", [](long, double x) { return airyPart(x, 0); }}, {"aip", [](long, double x) { return airyPart(x, 1); }},
        {"bi", [](long, double x) { return airyPart(x, 2); }}, {"bip", [](long, double x) { return airyPart(x, 3); }},
    };
    for (const Point& p : points()) {
        const double got = routines.at(p.routine)(p.order, p.x);
        // J and Y past x = order oscillate: their error is measured against the envelope sqrt(2 / (pi x)).
        const bool oscillating = (p.routine[0] == 'j' || p.routine[0] == 'y') && p.x > static_cast<double>(p.order);
        double scale = std::fabs(p.value);
        if (oscillating) scale = std::max(scale, std::sqrt(2.0 / (PI * p.x)));
        // Ai and Bi below 0 oscillate too: their envelope is |x|^(-1/4) / sqrt(pi) (|x|^(1/4) for the
        // derivatives).
        const bool airyFunction = p.routine[0] == 'a' || p.routine[0] == 'b';
        if (airyFunction && p.x < 0.0)
            scale = std::max(scale, std::pow(-p.x, p.routine.back() == 'p' ? 0.25 : -0.25) / std::sqrt(PI));
        const double bound = phaseBound(p.routine == "jn" || p.routine == "yn" ? "Jv" : p.routine, p.order, p.x,
                                        oscillating, p.value);
        EXPECT_NEAR(got, p.value, bound * scale) << p.routine << " " << p.order << " " << p.x;
    }
}

TEST(Bessel, ConfluentHypergeometricAndRealOrderIMatchMpmath) {
    const auto hyperRows = rowsOf("hyperg"), ivRows = rowsOf("iv");
    for (const auto& r : hyperRows) {
        const double a = r[0], b = r[1], x = r[2], want = r[3];
        take_math_error();
        const double got = hyperg(a, b, x);
        // A result without the partial-loss report holds 1e-12; one with it is only roughly right (the
        // power series cancels and the asymptotic formula has not converged at |x| = 20 for these a, b).
        const double bound = take_math_error() == kPartialLoss ? 1e-3 : 1e-12;
        EXPECT_NEAR(got, want, bound * std::fabs(want)) << a << " " << b << " " << x;
    }
    for (const auto& r : ivRows) {
        const double v = r[0], x = r[1], want = r[2];
        // Up to order 30 and x 28 the power series of 1F1 holds 1e-13; beyond, cancellation in 2x.
        const double bound = (v >= 30.0 || x >= 28.0) ? 1e-11 : 1e-13;
        EXPECT_NEAR(iv(v, x), want, bound * std::fabs(want)) << v << " " << x;
    }
    const long checked = static_cast<long>(hyperRows.size() + ivRows.size());
    EXPECT_EQ(checked, 84);
    EXPECT_EQ(iv(0, 0), 1.0);
    EXPECT_EQ(iv(1, 0), 0.0);
    take_math_error();
    EXPECT_EQ(iv(0.5, -1.0), 0.0);
    EXPECT_EQ(take_math_error(), kDomain);
    EXPECT_EQ(iv(-0.5, 0.0), MAXNUM);
    EXPECT_EQ(take_math_error(), kOverflow);
}

TEST(Bessel, RealOrderJAndYMatchMpmath) {
    long checked = 0;
    for (const std::string routine : {"Jv", "yv"})
        for (const auto& r : rowsOf(routine)) {
            const double v = r[0], x = r[1], want = r[2];
            const double got = routine == "Jv" ? Jv(v, x) : yv(v, x);
            // Past x = order the error is measured against the envelope sqrt(2 / (pi x)).
            double scale = std::fabs(want);
            if (x > std::fabs(v)) scale = std::max(scale, std::sqrt(2.0 / (PI * x)));
            double bound = phaseBound(routine, v, x, x > std::fabs(v), want);
            // Orders above 100 below the turning point come from the recurrence started at the series.
            if (std::fabs(v) > 100.0 && x < std::fabs(v)) bound = std::max(bound, 3e-13);
            // Y near an integer order: the reflection formula divides by sin(pi v) and loses digits as v
            // nears the integer (about 3e-15 over the distance).
            const double gap = std::fabs(v - std::round(v));
            if (routine == "yv" && gap > 0.0 && gap < 1e-3) bound = std::max(bound, 3e-15 / gap);
            EXPECT_NEAR(got, want, bound * scale) << routine << " " << v << " " << x;
            ++checked;
        }
    EXPECT_EQ(checked, 142);
    take_math_error();
    EXPECT_TRUE(std::isnan(Jv(0.5, -1.0)));
    EXPECT_EQ(take_math_error(), kDomain);
    EXPECT_EQ(yv(3.0, 2.0), yn(3, 2.0));
}

TEST(Bessel, GaussHypergeometricAndStruveMatchMpmath) {
    const auto gaussRows = rowsOf("hyp2f1"), struveRows = rowsOf("struve");
    for (const auto& r : gaussRows) {
        const double a = r[0], b = r[1], c = r[2], x = r[3], want = r[4];
        // The published accuracy of the method: 1.2e-11 relative.
        EXPECT_NEAR(hyp2f1(a, b, c, x), want, 1.2e-11 * std::fabs(want)) << a << " " << b << " " << c << " " << x;
    }
    for (const auto& r : struveRows) {
        const double v = r[0], x = r[1], want = r[2];
        // Not characterised by its authors; the bounds reached here, relative to max(|H|, 1): 1e-13, except
        // from x = 18 until the series takes over again at 30, where the asymptotic 3F0 series stops at its
        // smallest term (5e-10).
        const double bound = x >= 18.0 && x < 30.0 ? 5e-10 : 1e-13;
        EXPECT_NEAR(struve(v, x), want, bound * std::max(std::fabs(want), 1.0)) << v << " " << x;
    }
    const long checked = static_cast<long>(gaussRows.size() + struveRows.size());
    EXPECT_EQ(checked, 40);
    take_math_error();
    EXPECT_EQ(hyp2f1(1.0, 1.0, -2.0, 0.5), MAXNUM);
    EXPECT_EQ(take_math_error(), kOverflow);
    // A polynomial that ends before its denominators reach 0: 1 + (2/3) x + (1/3) x^2 at x = 1/2.
    EXPECT_DOUBLE_EQ(hyp2f1(-2.0, 1.0, -3.0, 0.5), 17.0 / 12.0);
}

TEST(Bessel, RealOrderKMatchesMpmath) {
    const auto kRows = rowsOf("besselK");
    for (const auto& r : kRows) {
        const double nu = r[0], x = r[1], plain = r[2], scaled = r[3];
        for (const double sign : {1.0, -1.0}) {  // K_-nu = K_nu
            take_math_error();
            EXPECT_NEAR(netlib_bessel_K(x, sign * nu, 2.0), scaled, 1e-13 * scaled) << nu << " " << x;
            const double got = netlib_bessel_K(x, sign * nu, 1.0);
            // Unscaled K underflows to 0 beyond x = 705.342.
            if (plain > 1e-300) {
                EXPECT_NEAR(got, plain, 1e-13 * plain) << nu << " " << x;
            }
            EXPECT_EQ(take_math_error(), 0) << nu << " " << x;
        }
    }
    const long checked = static_cast<long>(kRows.size());
    EXPECT_EQ(checked, 79);
    // K_30(1e-12) lies far beyond the double range: fewer orders than asked come out, and that is reported.
    take_math_error();
    netlib_bessel_K(1e-12, 30.0, 1.0);
    EXPECT_NE(take_math_error(), 0);
    EXPECT_EQ(netlib_bessel_K(710.0, 0.5, 1.0), 0.0);
    EXPECT_TRUE(std::isnan(netlib_bessel_K(-1.0, 0.5, 1.0)));
    EXPECT_EQ(take_math_error(), kDomain);
    EXPECT_TRUE(std::isnan(netlib_bessel_K(std::nan(""), 0.5, 1.0)));
    long ncalc = 0;
    double bk[2];
    bessel_k(1.0, 1.5, 2, 1, bk, &ncalc);  // alpha outside [0, 1)
    EXPECT_LT(ncalc, 0);
}

TEST(Bessel, ReportsAndFallbacks) {
    struct Case {
        std::function<double()> call;
        double want;
        long kind;
        std::string logged;  // the routine's name as the report gives it
    };
    std::string log;
    const auto previous = platform::setLogSink([&log](platform::LogLevel, std::string_view line) { log += line; });
    for (const Case& c : std::vector<Case>{{[] { return y0(0.0); }, -MAXNUM, kDomain, "y0 domain error\n"},
                                           {[] { return y1(-1.0); }, -MAXNUM, kDomain, "y1 domain error\n"},
                                           {[] { return yn(2, 0.0); }, -MAXNUM, kSingularity, "yn "},
                                           {[] { return k0(0.0); }, MAXNUM, kDomain, "k0 "},
                                           {[] { return k1e(-1.0); }, MAXNUM, kDomain, "k1e "},
                                           {[] { return kn(40, 1.0); }, MAXNUM, kOverflow, "kn overflow error\n"},
                                           {[] { return kn(3, 0.0); }, MAXNUM, kSingularity, "kn "},
                                           {[] { return kn(3, -1.0); }, MAXNUM, kDomain, "kn "},
                                           {[] { return kn(2, 800.0); }, 0.0, kUnderflow, "kn "},
                                           // Past the double range in the order: an overflow, not NaN.
                                           {[] { return yn(1000, 0.5); }, -MAXNUM, kOverflow, "yn overflow"},
                                           {[] { return yn(-1001, 0.5); }, MAXNUM, kOverflow, "yn overflow"},
                                           // J below the double range: 0, where the recurrence of jn
                                           // would overflow.
                                           {[] { return jn(300, 0.5); }, 0.0, 0, ""}}) {
        log.clear();
        take_math_error();
        EXPECT_EQ(c.call(), c.want);
        EXPECT_EQ(take_math_error(), c.kind);
        EXPECT_EQ(log.rfind(c.logged, 0), 0u) << log;
    }
    platform::setLogSink(previous);
    double ai, aip, bi, bip;
    EXPECT_EQ(airy(26.0, &ai, &aip, &bi, &bip), -1);
    EXPECT_EQ(ai, 0.0);
    EXPECT_EQ(bip, MAXNUM);
    EXPECT_EQ(nint_half_away(2.5), 3.0);
    EXPECT_EQ(nint_half_away(-2.5), -3.0);
    EXPECT_TRUE(std::isnan(cbrt(std::nan(""))));
    EXPECT_EQ(cbrt(-INFINITY), -INFINITY);
    // Negative orders and arguments by the symmetry rules.
    EXPECT_DOUBLE_EQ(jn(-3, 2.0), -jn(3, 2.0));
    EXPECT_DOUBLE_EQ(jn(3, -2.0), -jn(3, 2.0));
    EXPECT_DOUBLE_EQ(yn(-3, 2.0), -yn(3, 2.0));
}

}  // namespace norvatek
