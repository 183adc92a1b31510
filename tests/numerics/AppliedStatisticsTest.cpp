#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "NumericsTestSupport.h"
#include "numerics/AppliedStatistics.h"

namespace norvatek {
namespace {

TEST(AppliedStatisticsTest, NormalTailAndQuantile) {
    EXPECT_EQ(as::alnorm(0, true), 0.5);
    EXPECT_EQ(as::alnorm(0, false), 0.5);
    EXPECT_EQ(as::alnorm(8, false), 1.0);
    EXPECT_EQ(as::alnorm(-8, true), 1.0);
    EXPECT_NEAR(as::alnorm(8, true), 6.22e-16, 1e-17);
    EXPECT_EQ(as::alnorm(19, true), 0.0);
    // R: qnorm(0.975), qnorm(0.05), qnorm(0.001); the published rational tail fit loses accuracy further out
    // (about 1e-4 at 1e-10)
    EXPECT_NEAR(as::ppnd(0.975), 1.9599639845400536, 1e-7);
    EXPECT_NEAR(as::ppnd(0.05), -1.6448536269514726, 1e-7);
    EXPECT_NEAR(as::ppnd(0.001), -3.090232306167813, 1e-6);
    EXPECT_NEAR(as::ppnd(1e-10), -6.3613409024040557, 2e-4);
    EXPECT_EQ(as::ppnd(0.5), 0.0);
}

TEST(AppliedStatisticsTest, GammaFamily) {
    // R: lgamma, pgamma(x, shape), pchisq(x, df, ncp)
    EXPECT_EQ(as::alngam(1.0), 0.0);
    EXPECT_NEAR(as::alngam(2.0), 0.0, 1e-15);
    const struct {
        double x, expected;
    } lgammas[] = {{0.3, 1.0957979948180756},
                   {7.7, 7.9265413562690048},
                   {55.5, 166.32150615984037},
                   {1e6, 12815504.569147611}};
    for (const auto& c : lgammas) EXPECT_NEAR(as::alngam(c.x), c.expected, 1e-9 * std::max(1.0, c.expected));
    EXPECT_NEAR(as::gammad(3.5, 2.5), 0.77935969206328926, 1e-9);
    EXPECT_NEAR(as::gammad(0.5, 3), 0.014387677966970687, 1e-10);
    EXPECT_NEAR(as::gammad(1200, 1100), 0.99834981456611693, 1e-3);  // normal approximation above p = 1000
    EXPECT_EQ(as::gammad(0, 4), 0.0);
    EXPECT_EQ(as::gammad(2e8, 5), 1.0);
    EXPECT_EQ(as::chi2nc(0.0f, 3.0f, 1.0f), 0.0f);
    EXPECT_NEAR(as::chi2nc(5.0f, 3.0f, 2.0f), 0.59340518008315557, 2e-6);
    EXPECT_NEAR(as::chi2nc(20.0f, 10.0f, 4.5f), 0.82439914488761057, 2e-6);
}

// R: ptukey(q, nmeans = r, df = v) on a grid. The published cut-offs of the integration (3e-5 per node,
// 1e-4 per row) leave out up to about 3.5e-4 for small v; without them the same sums agree with R to
// 1e-6, so the tolerance here is that of the algorithm, not a fault of this code.
TEST(AppliedStatisticsTest, StudentizedRangeAgainstRPtukey) {
    const struct {
        double q, v, r, expected;
    } grid[] = {
        {1, 2, 2, 0.4472265937},   {3, 2, 2, 0.8320893664},   {5, 2, 2, 0.9285420729},
        {1, 2, 3, 0.2158180093},   {3, 2, 3, 0.7116500172},   {5, 2, 3, 0.8725765973},
        {1, 2, 6, 0.0365847811},   {3, 2, 6, 0.5053595272},   {5, 2, 6, 0.7639121070},
        {1, 2, 10, 0.0062302209},  {3, 2, 10, 0.3737481703},  {5, 2, 10, 0.6811595783},
        {1, 5, 2, 0.4889159196},   {3, 5, 2, 0.9126406919},   {5, 5, 2, 0.9833585566},
        {1, 5, 3, 0.2298507849},   {3, 5, 3, 0.8201077477},   {5, 5, 3, 0.9628173078},
        {1, 5, 6, 0.0272115021},   {3, 5, 6, 0.6007971569},   {5, 5, 6, 0.9014257066},
        {1, 5, 10, 0.0023349334},  {3, 5, 10, 0.4238760624},  {5, 5, 10, 0.8333484977},
        {1, 10, 2, 0.5043524956},  {3, 10, 2, 0.9401096756},  {5, 10, 2, 0.9946032182},
        {1, 10, 3, 0.2351091894},  {3, 10, 3, 0.8650165848},  {5, 10, 3, 0.9863843191},
        {1, 10, 6, 0.0232710140},  {3, 10, 6, 0.6512280863},  {5, 10, 6, 0.9545162167},
        {1, 10, 10, 0.0013008162}, {3, 10, 10, 0.4491376697}, {5, 10, 10, 0.9083519168},
        {1, 30, 2, 0.5150430313},  {3, 30, 2, 0.9577305497},  {5, 30, 2, 0.9986563416},
        {1, 30, 3, 0.2388040767},  {3, 30, 3, 0.8975534133},  {5, 30, 3, 0.9962659961},
        {1, 30, 6, 0.0203745926},  {3, 30, 6, 0.6960884313},  {5, 30, 6, 0.9846148918},
        {1, 30, 10, 0.0007467189}, {3, 30, 10, 0.4722985995}, {5, 30, 10, 0.9625770171},
    };
    for (const auto& c : grid)
        EXPECT_NEAR(as::prtrng(c.q, c.v, c.r), c.expected, 4e-4) << c.q << " " << c.v << " " << c.r;
    // Above 120 degrees of freedom the variance is taken as known: R ptukey(3, 6, df = 1e7).
    EXPECT_NEAR(as::prtrng(3, 121, 6), 0.7239006207, 1e-5);
    EXPECT_EQ(as::prtrng(0, 5, 3), 0.0);
    EXPECT_EQ(as::prtrng(-1, 5, 3), 0.0);
}

// R: qtukey(p, nmeans = r, df = v). The search stops within 0.005 of p, so the quantile is good to a
// few per cent of itself.
TEST(AppliedStatisticsTest, StudentizedRangeQuantileAgainstRQtukey) {
    const struct {
        double p, v, r, expected;
    } grid[] = {{0.9, 5, 4, 4.2635927292},   {0.95, 5, 4, 5.2183248746},   {0.99, 5, 4, 7.8041556657},
                {0.9, 10, 10, 4.9132108489}, {0.95, 10, 10, 5.5983864621}, {0.99, 10, 10, 7.2133491829},
                {0.95, 30, 2, 2.8882094058}, {0.99, 30, 4, 4.7992164175},  {0.95, 2, 4, 9.7990106005}};
    for (const auto& c : grid) {
        const double q = as::qtrng(c.p, c.v, c.r);
        EXPECT_NEAR(q, c.expected, 0.03 * c.expected) << c.p << " " << c.v << " " << c.r;
        EXPECT_NEAR(as::prtrng(q, c.v, c.r), c.p, 0.006);
    }
}

TEST(ThrownTextsTest, AppliedStatistics) {
    auto textOf = [](const std::function<void()>& call) -> std::string {
        try {
            call();
        } catch (const NumericsError& e) {
            return e.what();
        } catch (const AppliedStatisticsTextError& e) {
            return std::string("text object: ") + e.what();
        }
        return "<no throw>";
    };
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { as::alngam(0); }, "text object: x must satisfy 0 < x < 1e+305\n"},
        {[] { as::alngam(1e305); }, "text object: x must satisfy 0 < x < 1e+305\n"},
        {[] { as::ppnd(0); }, "text object: Invalid p value: 0\n"},
        {[] { as::ppnd(1.5); }, "text object: Invalid p value: 1.5\n"},
        {[] { as::gammad(-1, 0); }, "p must be > 0"},
        {[] { as::gammad(-1, 2); }, "x must be >= 0"},
        {[] { as::chi2nc(1, 0, 1); }, "f must be > 0"},
        {[] { as::chi2nc(1, 1, -1); }, "theta must be >= 0"},
        {[] { as::chi2nc(-1, 1, 1); }, "x must be >= 0"},
        {[] { as::chi2nc(5000, 1, 1); }, "Maximum iterations hit"},
        {[] { as::prtrng(1, 0.5, 1.5); }, "Degrees of freedom must be >= 1."},
        {[] { as::prtrng(1, 5, 1.5); }, "Number of samples must be >= 2."},
        {[] { as::qtrng(0.899, 5, 3); }, "P-value must be in range [0.9,0.99]."},
        {[] { as::qtrng(0.991, 5, 3); }, "P-value must be in range [0.9,0.99]."},
    };
    for (const auto& [call, text] : cases) EXPECT_EQ(textOf(call), text);
    EXPECT_NO_THROW(as::alngam(9.9e304));
    EXPECT_NO_THROW(as::qtrng(0.9, 5, 3));
    EXPECT_NO_THROW(as::qtrng(0.99, 5, 3));
}

}  // namespace
}  // namespace norvatek
