#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numerics/DistributionFunctions.h"
#include "numerics/GammaBetaErf.h"
#include "numerics/MathLib.h"
#include "platform/Log.h"

namespace norvatek {
namespace {

using namespace cephes;

// Collects the log lines of the special-function library for the duration of a test.
class LogCapture {
public:
    LogCapture() {
        previous_ = platform::setLogSink(
            [this](platform::LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { platform::setLogSink(previous_); }
    std::vector<std::string> lines;

private:
    platform::LogSink previous_;
};

struct Case {
    std::string name;
    std::vector<double> args;
    double expected;
};

// tests/fixtures/numerics/special_functions.txt: scipy values (the file says which calls).
std::vector<Case> referenceCases() {
    std::vector<Case> cases;
    std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/numerics/special_functions.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Case c;
        fields >> c.name;
        std::vector<double> numbers;
        double v;
        while (fields >> v) numbers.push_back(v);
        c.expected = numbers.back();
        numbers.pop_back();
        c.args = numbers;
        cases.push_back(c);
    }
    return cases;
}

double evaluate(const Case& c) {
    const auto& a = c.args;
    static const std::map<std::string, std::function<double(const std::vector<double>&)>> routines = {
        {"gamma", [](auto& a) { return gamma(a[0]); }},
        {"lgam", [](auto& a) { return lgam(a[0]); }},
        {"psi", [](auto& a) { return psi(a[0]); }},
        {"igam", [](auto& a) { return igam(a[0], a[1]); }},
        {"igamc", [](auto& a) { return igamc(a[0], a[1]); }},
        {"igami", [](auto& a) { return igami(a[0], a[1]); }},
        {"incbet", [](auto& a) { return incbet(a[0], a[1], a[2]); }},
        {"incbi", [](auto& a) { return incbi(a[0], a[1], a[2]); }},
        {"erf", [](auto& a) { return erf(a[0]); }},
        {"erfc", [](auto& a) { return erfc(a[0]); }},
        {"ndtr", [](auto& a) { return ndtr(a[0]); }},
        {"ndtri", [](auto& a) { return ndtri(a[0]); }},
        {"stdtr", [](auto& a) { return stdtr(a[0], a[1]); }},
        {"stdtri", [](auto& a) { return stdtri(a[0], a[1]); }},
        {"fdtr", [](auto& a) { return fdtr(long(a[0]), long(a[1]), a[2]); }},
        {"fdtrc", [](auto& a) { return fdtrc(long(a[0]), long(a[1]), a[2]); }},
        {"fdtri", [](auto& a) { return fdtri(long(a[0]), long(a[1]), a[2]); }},
        {"chdtr", [](auto& a) { return chdtr(a[0], a[1]); }},
        {"chdtrc", [](auto& a) { return chdtrc(a[0], a[1]); }},
        {"chdtri", [](auto& a) { return chdtri(a[0], a[1]); }},
        {"bdtr", [](auto& a) { return bdtr(long(a[0]), long(a[1]), a[2]); }},
        {"bdtrc", [](auto& a) { return bdtrc(long(a[0]), long(a[1]), a[2]); }},
        {"pdtr", [](auto& a) { return pdtr(long(a[0]), a[1]); }},
        {"pdtrc", [](auto& a) { return pdtrc(long(a[0]), a[1]); }},
        {"gdtr", [](auto& a) { return gdtr(a[0], a[1], a[2]); }},
        {"gdtrc", [](auto& a) { return gdtrc(a[0], a[1], a[2]); }},
        {"expm1", [](auto& a) { return expm1(a[0]); }},
        {"log1p", [](auto& a) { return log1p(a[0]); }},
        {"cosm1", [](auto& a) { return cosm1(a[0]); }},
    };
    return routines.at(c.name)(a);
}

// 1e-13 relative throughout, except the binomial and Poisson tails: the library stops its continued
// fractions at 3 MACHEP with MACHEP = 2^-52 and forms x^a (1-x)^b Gamma(a+b)/(Gamma(a) Gamma(b)) directly,
// which far in the tails of large counts leaves up to about 2e-13 (checked against 40-digit mpmath).
double toleranceFor(const std::string& name) {
    if (name == "bdtr" || name == "bdtrc" || name == "pdtr" || name == "pdtrc") return 3e-13;
    return 1e-13;
}

TEST(SpecialFunctionLibraryTest, AgreesWithScipyOnTheReferenceTable) {
    take_math_error();  // a report an earlier test left pending is not this test's
    LogCapture log;
    const auto cases = referenceCases();
    ASSERT_GT(cases.size(), 1500u);
    std::map<std::string, int> counts;
    for (const auto& c : cases) {
        ++counts[c.name];
        const double actual = evaluate(c);
        const double tolerance = toleranceFor(c.name) * std::max(std::fabs(c.expected), 1e-300);
        std::ostringstream args;
        for (double v : c.args) args << v << " ";
        EXPECT_NEAR(actual, c.expected, tolerance) << c.name << "(" << args.str() << ")";
    }
    for (const auto& [name, count] : counts)
        EXPECT_GE(count, name == "cosm1" || name == "psi" ? 40 : 50) << name;
    EXPECT_EQ(take_math_error(), 0) << "a valid argument reported an error";
}

TEST(SpecialFunctionLibraryTest, QuotedValues) {
    take_math_error();  // a report an earlier test left pending is not this test's
    EXPECT_NEAR(ndtr(1.96), 0.9750021048517795, 1e-16);
    EXPECT_NEAR(ndtri(0.975), 1.959963984540054, 2e-15);
    EXPECT_NEAR(stdtri(10, 0.975), 2.228138851986, 1e-12);
    EXPECT_NEAR(chdtri(2, 0.05), 5.991464547107979, 1e-14);
    EXPECT_EQ(ndtr(0), 0.5);
    EXPECT_EQ(ndtr(-40), 0.0);
    EXPECT_EQ(erfc(-30), 2.0);
    EXPECT_NEAR(lgam(2.5), std::log(1.329340388179137), 1e-15);
    EXPECT_EQ(stdtr(1, 1), 0.75);
    EXPECT_NEAR(stdtr(2.5, 1), 1 - 0.5 * incbet(1.25, 0.5, 2.5 / 3.5), 1e-16);
    EXPECT_EQ(bdtr(3, 3, 0.2), 1.0);
    EXPECT_NEAR(bdtr(0, 5, 0.2), 0.32768, 1e-16);
    EXPECT_EQ(bdtrc(-1, 5, 0.5), 1.0);
    EXPECT_NEAR(bdtrc(0, 5, 0.001), 1 - std::pow(0.999, 5), 1e-16);
    EXPECT_NEAR(fdtri(3, 10, 0.05), 3.7082648190468444854, 1e-14);  // mpmath findroot (f.isf is 1.5e-10 off)
    EXPECT_EQ(igamc(3, 800), 0.0);
    EXPECT_EQ(expm1(-INFINITY), -1.0);
    EXPECT_EQ(log1p(1e-20), 1e-20);
    EXPECT_EQ(polevl(2, std::array<double, 3>{1, 0, -3}), 1.0);
    EXPECT_EQ(p1evl(2, std::array<double, 2>{0, -3}), 1.0);
    EXPECT_EQ(take_math_error(), 0);
}

TEST(SpecialFunctionLibraryTest, InverseIncompleteBetaInTheFarTails) {
    take_math_error();  // a report an earlier test left pending is not this test's
    // R 4.2 qbeta(y, a, b), sprintf("%.17g"). Before, incbi(5e4, 0.5, 2e-10) turned to the upper tail
    // (y = 1 - 2e-10), took any x whose integral was within 1e-6 of 1 and gave 0.9375, without a report;
    // Student's quantile at 1e5 degrees of freedom and 1e-10 was 81.65 for 6.362.
    const struct {
        double a, b, y, x;
    } cases[] = {
        {5e4, 0.5, 2e-10, 0.9995954132632604},
        {5e5, 0.5, 2e-10, 0.99995953414045513},
        {5e3, 0.5, 2e-8, 0.99685534159660627},
        {0.5, 5e4, 1 - 2e-10, 0.00040458673512360746},
        {2, 3, 1e-12, 4.0824840157503239e-07},
        {0.01, 0.02, 0.3, 2.0289416312650376e-35},
        {3, 1e4, 1e-100, 8.4334833327930531e-38},
    };
    for (const auto& c : cases) {
        // incbet itself, far in the tail of a large shape, is within about 4e-10 of R's pbeta there.
        EXPECT_NEAR(incbi(c.a, c.b, c.y), c.x, std::max(1e-8 * std::min(c.x, 1.0 - c.x), 4e-16 * c.x))
            << c.a << " " << c.b << " " << c.y;
        EXPECT_EQ(take_math_error(), 0) << c.a << " " << c.b << " " << c.y;
    }
    // Every answer gives back its probability, the smaller of y and 1 - y to 8 of its digits (incbet's own
    // accuracy at shapes of 1e6), or as nearly as the double x can: its neighbours differ in the probability
    // by the density times their spacing.
    for (const double a : {0.05, 0.5, 3.0, 40.0, 700.0, 3e4, 2e6})
        for (const double b : {0.05, 0.5, 3.0, 40.0, 700.0, 3e4, 2e6})
            for (const double y : {1e-200, 1e-30, 1e-8, 0.01, 0.3, 0.7, 0.99, 1 - 1e-8}) {
                const double x = incbi(a, b, y);
                const long report = take_math_error();
                if (x == 0.0 || x == 1.0) continue;  // below the smallest double, or 1 to working precision
                EXPECT_EQ(report, 0) << a << " " << b << " " << y;
                // The integral on the side of x where it is evaluated from x exactly.
                const double back = x <= 0.5 ? incbet(a, b, x) : incbet(b, a, 1.0 - x);
                const double wanted = x <= 0.5 ? y : 1.0 - y;
                const double density =
                    std::exp((a - 1.0) * std::log(x) + (b - 1.0) * std::log1p(-x) - lgam(a) - lgam(b) + lgam(a + b));
                const double spacing = 16.0 * (std::nextafter(x, 2.0) - x);
                EXPECT_NEAR(back, wanted, 1e-8 * std::min(y, 1.0 - y) + density * spacing + 4e-16 * wanted)
                    << a << " " << b << " " << y << " " << x;
            }
    take_math_error();
}

TEST(SpecialFunctionLibraryTest, ReportsKindsLogLinesAndFallbacks) {
    LogCapture log;
    take_math_error();
    EXPECT_EQ(lgam(-2), INFINITY);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "lgam ");
    EXPECT_EQ(log.lines[1], "singularity error (arg = -2)\n");
    EXPECT_EQ(take_math_error(), kSingularity);
    EXPECT_EQ(take_math_error(), 0);

    const struct {
        std::function<double()> call;
        double fallback;
        long kind;
        const char* name;
    } reports[] = {
        {[] { return ndtri(0); }, -MAXNUM, kDomain, "ndtri "},
        {[] { return ndtri(1); }, MAXNUM, kDomain, "ndtri "},
        {[] { return incbet(-1, 2, 0.5); }, 0.0, kDomain, "incbet "},
        {[] { return igam(3, 1e-300); }, 0.0, kUnderflow, "igam "},
        {[] { return psi(-3); }, MAXNUM, kSingularity, "psi "},
        {[] { return stdtr(0, 1); }, 0.0, kDomain, "stdtr "},
        {[] { return stdtri(10, 1); }, 0.0, kDomain, "stdtri "},
        {[] { return bdtr(4, 3, 0.2); }, 0.0, kDomain, "bdtr "},
        {[] { return pdtr(2, 0); }, 0.0, kDomain, "pdtr "},
        {[] { return pdtri(2, 1); }, 0.0, kDomain, "pdtri "},
        {[] { return fdtri(3, 10, 0); }, 0.0, kDomain, "fdtri "},
        {[] { return chdtr(0.5, 1); }, 0.0, kDomain, "chdtr "},
        {[] { return nbdtrc(-1, 3, 0.5); }, 0.0, kDomain, "nbdtr "},
    };
    for (const auto& r : reports) {
        log.lines.clear();
        EXPECT_EQ(r.call(), r.fallback) << r.name;
        EXPECT_EQ(take_math_error(), r.kind) << r.name;
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines[0], r.name);
    }
    EXPECT_TRUE(std::isnan(gamma(-3)));
    EXPECT_EQ(take_math_error(), kDomain);
}

TEST(SpecialFunctionLibraryTest, ErrorFlagKindsAndQuietHook) {
    LogCapture log;
    take_math_error();
    for (long kind : {0L, 8L, -1L}) {
        log.lines.clear();
        mtherr_no_arg("test", kind);
        EXPECT_EQ(log.lines.at(1), "unknown error\n");
        EXPECT_EQ(take_math_error(), kUnknown);
    }
    mtherr_no_arg("first", kDomain);
    mtherr_no_arg("second", kOverflow);
    EXPECT_EQ(take_math_error(), kOverflow);

    int token = 0;
    mtherr(nullptr, 0, false, &token, 0.0);  // installs the quiet hook
    log.lines.clear();
    lgam(-2);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(take_math_error(), 0);
    set_math_error_hook(nullptr);
    lgam(-2);
    EXPECT_EQ(take_math_error(), kSingularity);
}

}  // namespace
}  // namespace norvatek
