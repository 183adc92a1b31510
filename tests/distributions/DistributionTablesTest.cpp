// The distribution explorer's tables: density or mass and P(X <= v) of the 21 named distributions against
// scipy, the interval probabilities, the checks and alerts, the grid, and the refusals of ranges and
// parameters that have no table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "DistributionsTestSupport.h"
#include "LocaleFree.h"
#include "distributions/ZoridStatDistributions.h"
#include "platform/Alert.h"
#include "platform/Log.h"

namespace norvatek {
namespace {

using test::relativelyClose;
using Params = ZoridStatDistributions::DistributionParameters;

// NaN marks a grid end that the row leaves open. It compares unequal even to itself, so the marker
// has to be tested with std::isnan, not with ==.
constexpr double kSinglePoint = std::numeric_limits<double>::quiet_NaN();

// Takes the map by value, so the caller's parameters stay as they are and only the copy gains the
// three range keys. That lets a row's params go unchanged into the interval request, which takes
// its bounds as separate arguments. A key that is already present is overwritten.
Params with(Params p, double min, double max, double x) {
    p["minrange"] = min;
    p["maxrange"] = max;
    p["x"] = x;
    return p;
}

::testing::AssertionResult close(double actual, double expected, double rel = 1e-9) {
    // A relative error has no meaning against 0, so an expected 0 gets a fixed bound of 1e-15 and
    // ignores rel. A NaN result fails here too, because its comparison with the bound is false.
    if (expected == 0.0) {
        if (std::fabs(actual) <= 1e-15) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "actual " << actual << " expected 0";
    }
    // Any other expectation goes to the shared helper, with a tolerance of 1e-9 unless the caller
    // passes its own.
    return relativelyClose(actual, expected, rel);
}

// One scipy reference value together with the table range needed to reach it. Most rows leave lo
// and hi open and get a one-point grid at v. The Pareto rows start at 1.0 because the minimum has
// to lie below alpha = 1.5 while v lies above it. The continuous uniform rows give 0 and 2, since
// the table request wants a range that covers the whole of [a, b].
struct PeerRow {
    const char* name;
    // Only the distribution's own parameters; the range keys are added by with() when the table is
    // requested.
    Params params;
    double lo;  // start of the grid when the row's checks need one below v (else v itself)
    double hi;  // end of the grid when the checks need one above v (else v itself)
    double v;
    double density;     // pdf, or pmf at floor(v)
    double cumulative;  // cdf at v, or at floor(v)
};

// Expected values: the scipy.stats call named above each group (scipy 1.10), under the explorer's
// parameterisation of each distribution.
const PeerRow kPeerRows[] = {
    // scipy.stats.beta(2, 3)
    {"Beta", {{"alpha", 2}, {"beta", 3}}, kSinglePoint, kSinglePoint, 0.1, 0.972, 0.05230000000000001},
    {"Beta", {{"alpha", 2}, {"beta", 3}}, kSinglePoint, kSinglePoint, 0.25, 1.6875, 0.26171875},
    {"Beta", {{"alpha", 2}, {"beta", 3}}, kSinglePoint, kSinglePoint, 0.5, 1.5000000000000004, 0.6875},
    {"Beta", {{"alpha", 2}, {"beta", 3}}, kSinglePoint, kSinglePoint, 0.75, 0.5624999999999999, 0.94921875},
    {"Beta", {{"alpha", 2}, {"beta", 3}}, kSinglePoint, kSinglePoint, 0.9, 0.108, 0.9963},
    // scipy.stats.cauchy(loc=1, scale=2)
    {"Cauchy",
     {{"theta", 1}, {"sigma", 2}},
     kSinglePoint,
     kSinglePoint,
     -3,
     0.03183098861837907,
     0.14758361765043326},
    {"Cauchy", {{"theta", 1}, {"sigma", 2}}, kSinglePoint, kSinglePoint, -1, 0.07957747154594767, 0.25},
    {"Cauchy",
     {{"theta", 1}, {"sigma", 2}},
     kSinglePoint,
     kSinglePoint,
     0.5,
     0.1497928876159015,
     0.4220208696226307},
    {"Cauchy", {{"theta", 1}, {"sigma", 2}}, kSinglePoint, kSinglePoint, 1, 0.15915494309189535, 0.5},
    {"Cauchy",
     {{"theta", 1}, {"sigma", 2}},
     kSinglePoint,
     kSinglePoint,
     4,
     0.04897075172058318,
     0.8128329581890013},
    // scipy.stats.chi2(3)
    {"Chisquared", {{"nu", 3}}, kSinglePoint, kSinglePoint, 0.5, 0.2196956447338612, 0.08110858834532418},
    {"Chisquared", {{"nu", 3}}, kSinglePoint, kSinglePoint, 1, 0.2419707245191434, 0.19874804309879915},
    {"Chisquared", {{"nu", 3}}, kSinglePoint, kSinglePoint, 2.5, 0.1807223926681813, 0.5247089166569795},
    {"Chisquared", {{"nu", 3}}, kSinglePoint, kSinglePoint, 5, 0.07322491280963243, 0.8282028557032665},
    {"Chisquared", {{"nu", 3}}, kSinglePoint, kSinglePoint, 9, 0.013295545235814032, 0.9707091134651118},
    // scipy.stats.laplace(loc=1, scale=2)
    {"DoubleExponential",
     {{"mean", 1}, {"sigma", 2}},
     kSinglePoint,
     kSinglePoint,
     -3,
     0.03383382080915317,
     0.06766764161830634},
    {"DoubleExponential",
     {{"mean", 1}, {"sigma", 2}},
     kSinglePoint,
     kSinglePoint,
     0,
     0.15163266492815836,
     0.3032653298563167},
    {"DoubleExponential", {{"mean", 1}, {"sigma", 2}}, kSinglePoint, kSinglePoint, 1, 0.25, 0.5},
    {"DoubleExponential",
     {{"mean", 1}, {"sigma", 2}},
     kSinglePoint,
     kSinglePoint,
     2,
     0.15163266492815836,
     0.6967346701436833},
    {"DoubleExponential",
     {{"mean", 1}, {"sigma", 2}},
     kSinglePoint,
     kSinglePoint,
     6,
     0.0205212496559747,
     0.9589575006880506},
    // scipy.stats.expon(scale=1/1.5)
    {"Exponential",
     {{"lambda", 1.5}},
     kSinglePoint,
     kSinglePoint,
     0.1,
     1.2910619646375867,
     0.1392920235749422},
    {"Exponential",
     {{"lambda", 1.5}},
     kSinglePoint,
     kSinglePoint,
     0.5,
     0.7085498291115221,
     0.5276334472589853},
    {"Exponential",
     {{"lambda", 1.5}},
     kSinglePoint,
     kSinglePoint,
     1,
     0.33469524022264474,
     0.7768698398515702},
    {"Exponential", {{"lambda", 1.5}}, kSinglePoint, kSinglePoint, 2, 0.07468060255179591, 0.950212931632136},
    {"Exponential",
     {{"lambda", 1.5}},
     kSinglePoint,
     kSinglePoint,
     4,
     0.0037181282649995377,
     0.9975212478233336},
    // scipy.stats.f(4, 7)
    {"F", {{"nu1", 4}, {"nu2", 7}}, kSinglePoint, kSinglePoint, 0.2, 0.5672223851086204, 0.0694851825241943},
    {"F", {{"nu1", 4}, {"nu2", 7}}, kSinglePoint, kSinglePoint, 0.5, 0.6454756793035707, 0.26231350936734876},
    {"F", {{"nu1", 4}, {"nu2", 7}}, kSinglePoint, kSinglePoint, 1, 0.42813813455400407, 0.5327857658636865},
    {"F", {{"nu1", 4}, {"nu2", 7}}, kSinglePoint, kSinglePoint, 2, 0.15551480913584326, 0.8009780716416288},
    {"F", {{"nu1", 4}, {"nu2", 7}}, kSinglePoint, kSinglePoint, 5, 0.015336031160546191, 0.9681229638020076},
    // scipy.stats.gamma(2.5, scale=1.5)
    {"Gamma",
     {{"alpha", 2.5}, {"beta", 1.5}},
     kSinglePoint,
     kSinglePoint,
     0.3,
     0.036724732264339775,
     0.00467040676412957},
    {"Gamma",
     {{"alpha", 2.5}, {"beta", 1.5}},
     kSinglePoint,
     kSinglePoint,
     1,
     0.14015416167047012,
     0.06853538286653442},
    {"Gamma",
     {{"alpha", 2.5}, {"beta", 1.5}},
     kSinglePoint,
     kSinglePoint,
     2.5,
     0.20380814168623307,
     0.3512576413324066},
    {"Gamma",
     {{"alpha", 2.5}, {"beta", 1.5}},
     kSinglePoint,
     kSinglePoint,
     4,
     0.15174242533170468,
     0.6234323552910233},
    {"Gamma",
     {{"alpha", 2.5}, {"beta", 1.5}},
     kSinglePoint,
     kSinglePoint,
     8,
     0.02982176861964932,
     0.9415954532579861},
    // scipy.stats.logistic(loc=1, scale=2*sqrt(3)/pi)
    {"Logistic",
     {{"mu", 1}, {"beta", 2}},
     kSinglePoint,
     kSinglePoint,
     -3,
     0.022873235297744127,
     0.025891732937355364},
    {"Logistic",
     {{"mu", 1}, {"beta", 2}},
     kSinglePoint,
     kSinglePoint,
     0,
     0.18582462414585452,
     0.2876346769008822},
    {"Logistic", {{"mu", 1}, {"beta", 2}}, kSinglePoint, kSinglePoint, 1, 0.22672492052927723, 0.5},
    {"Logistic",
     {{"mu", 1}, {"beta", 2}},
     kSinglePoint,
     kSinglePoint,
     2.5,
     0.147364486565242,
     0.7958164985175289},
    {"Logistic",
     {{"mu", 1}, {"beta", 2}},
     kSinglePoint,
     kSinglePoint,
     5,
     0.022873235297744127,
     0.9741082670626448},
    // scipy.stats.logistic(loc=-1, scale=0.5*sqrt(3)/pi)
    {"Logistic",
     {{"mu", -1}, {"beta", 0.5}},
     kSinglePoint,
     kSinglePoint,
     -2,
     0.0914929411909765,
     0.025891732937355364},
    {"Logistic", {{"mu", -1}, {"beta", 0.5}}, kSinglePoint, kSinglePoint, -1, 0.9068996821171089, 0.5},
    {"Logistic",
     {{"mu", -1}, {"beta", 0.5}},
     kSinglePoint,
     kSinglePoint,
     -0.5,
     0.437231770190227,
     0.8598204351462735},
    {"Logistic",
     {{"mu", -1}, {"beta", 0.5}},
     kSinglePoint,
     kSinglePoint,
     0,
     0.0914929411909765,
     0.9741082670626448},
    {"Logistic",
     {{"mu", -1}, {"beta", 0.5}},
     kSinglePoint,
     kSinglePoint,
     1,
     0.0025592551453076685,
     0.9992940059161711},
    // scipy.stats.lognorm(s=0.8, scale=exp(0.5))
    {"Lognormal",
     {{"mean", 0.5}, {"sigma", 0.8}},
     kSinglePoint,
     kSinglePoint,
     0.2,
     0.0770957356838012,
     0.004184640164162842},
    {"Lognormal",
     {{"mean", 0.5}, {"sigma", 0.8}},
     kSinglePoint,
     kSinglePoint,
     1,
     0.41020121068796883,
     0.26598552904870054},
    {"Lognormal",
     {{"mean", 0.5}, {"sigma", 0.8}},
     kSinglePoint,
     kSinglePoint,
     1.65,
     0.3022288583813425,
     0.5003866188492031},
    {"Lognormal",
     {{"mean", 0.5}, {"sigma", 0.8}},
     kSinglePoint,
     kSinglePoint,
     3,
     0.1256370862713478,
     0.7728499431612219},
    {"Lognormal",
     {{"mean", 0.5}, {"sigma", 0.8}},
     kSinglePoint,
     kSinglePoint,
     6,
     0.022568922609091425,
     0.9468120893473577},
    // scipy.stats.norm(1, 2)
    {"Normal",
     {{"mean", 1}, {"sigma", 2}},
     kSinglePoint,
     kSinglePoint,
     -3,
     0.026995483256594024,
     0.022750131948179195},
    {"Normal",
     {{"mean", 1}, {"sigma", 2}},
     kSinglePoint,
     kSinglePoint,
     -1,
     0.12098536225957168,
     0.15865525393145707},
    {"Normal", {{"mean", 1}, {"sigma", 2}}, kSinglePoint, kSinglePoint, 1, 0.19947114020071635, 0.5},
    {"Normal",
     {{"mean", 1}, {"sigma", 2}},
     kSinglePoint,
     kSinglePoint,
     2.5,
     0.15056871607740221,
     0.7733726476231317},
    {"Normal",
     {{"mean", 1}, {"sigma", 2}},
     kSinglePoint,
     kSinglePoint,
     5,
     0.026995483256594024,
     0.9772498680518208},
    // scipy.stats.pareto(b=3, scale=1.5)
    {"Pareto", {{"alpha", 1.5}, {"beta", 3}}, 1.0, kSinglePoint, 1.6, 1.544952392578125, 0.176025390625},
    {"Pareto", {{"alpha", 1.5}, {"beta", 3}}, 1.0, kSinglePoint, 2, 0.6328125000000001, 0.578125},
    {"Pareto", {{"alpha", 1.5}, {"beta", 3}}, 1.0, kSinglePoint, 3, 0.125, 0.875},
    {"Pareto", {{"alpha", 1.5}, {"beta", 3}}, 1.0, kSinglePoint, 5, 0.016199999999999996, 0.973},
    {"Pareto", {{"alpha", 1.5}, {"beta", 3}}, 1.0, kSinglePoint, 10, 0.0010124999999999997, 0.996625},
    // scipy.stats.t(5)
    {"t", {{"nu", 5}}, kSinglePoint, kSinglePoint, -3, 0.017292578800222967, 0.015049623948731284},
    {"t", {{"nu", 5}}, kSinglePoint, kSinglePoint, -1, 0.21967979735098062, 0.18160873382456127},
    {"t", {{"nu", 5}}, kSinglePoint, kSinglePoint, 0, 0.37960668982249446, 0.5},
    {"t", {{"nu", 5}}, kSinglePoint, kSinglePoint, 1.5, 0.12451734464635515, 0.9030481598787634},
    {"t", {{"nu", 5}}, kSinglePoint, kSinglePoint, 4, 0.005123727051917914, 0.9948382922595843},
    // scipy.stats.uniform(0, 2)
    {"UniformContinuous", {{"a", 0}, {"b", 2}}, 0.0, 2.0, 0.25, 0.5, 0.125},
    {"UniformContinuous", {{"a", 0}, {"b", 2}}, 0.0, 2.0, 0.5, 0.5, 0.25},
    {"UniformContinuous", {{"a", 0}, {"b", 2}}, 0.0, 2.0, 1, 0.5, 0.5},
    {"UniformContinuous", {{"a", 0}, {"b", 2}}, 0.0, 2.0, 1.5, 0.5, 0.75},
    {"UniformContinuous", {{"a", 0}, {"b", 2}}, 0.0, 2.0, 1.75, 0.5, 0.875},
    // scipy.stats.weibull_min(1.5, scale=2**(1/1.5))
    {"Weibull",
     {{"gamma", 1.5}, {"lambda", 2}},
     kSinglePoint,
     kSinglePoint,
     0.2,
     0.320740662226996,
     0.0437361014828506},
    {"Weibull",
     {{"gamma", 1.5}, {"lambda", 2}},
     kSinglePoint,
     kSinglePoint,
     0.5,
     0.4443990504018825,
     0.1620331144212442},
    {"Weibull",
     {{"gamma", 1.5}, {"lambda", 2}},
     kSinglePoint,
     kSinglePoint,
     1,
     0.45489799478447507,
     0.3934693402873666},
    {"Weibull",
     {{"gamma", 1.5}, {"lambda", 2}},
     kSinglePoint,
     kSinglePoint,
     2,
     0.2578642373075429,
     0.7568832655657858},
    {"Weibull",
     {{"gamma", 1.5}, {"lambda", 2}},
     kSinglePoint,
     kSinglePoint,
     4,
     0.027473458333101268,
     0.9816843611112658},
    // scipy.stats.bernoulli(0.3) at floor(v)
    {"Bernoulli", {{"p", 0.3}}, kSinglePoint, kSinglePoint, 0, 0.7, 0.7},
    {"Bernoulli", {{"p", 0.3}}, kSinglePoint, kSinglePoint, 0.5, 0.7, 0.7},
    {"Bernoulli", {{"p", 0.3}}, kSinglePoint, kSinglePoint, 1, 0.3, 1.0},
    {"Bernoulli", {{"p", 0.3}}, kSinglePoint, kSinglePoint, 1.5, 0.3, 1.0},
    // scipy.stats.binom(10, 0.35)
    {"Binomial",
     {{"n", 10}, {"p", 0.35}},
     kSinglePoint,
     kSinglePoint,
     0,
     0.013462743344628911,
     0.013462743344628913},
    {"Binomial",
     {{"n", 10}, {"p", 0.35}},
     kSinglePoint,
     kSinglePoint,
     2,
     0.1756529531059572,
     0.2616073913832032},
    {"Binomial",
     {{"n", 10}, {"p", 0.35}},
     kSinglePoint,
     kSinglePoint,
     3,
     0.2522196249726564,
     0.5138270163558594},
    {"Binomial",
     {{"n", 10}, {"p", 0.35}},
     kSinglePoint,
     kSinglePoint,
     5,
     0.15357041070820307,
     0.9050659198267579},
    {"Binomial", {{"n", 10}, {"p", 0.35}}, kSinglePoint, kSinglePoint, 10, 2.7585473535156234e-05, 1.0},
    {"Binomial", {{"n", 10}, {"p", 0.35}}, kSinglePoint, kSinglePoint, 11, 0.0, 1.0},
    // scipy.stats.geom(0.3)
    {"Geometric", {{"p", 0.3}}, kSinglePoint, kSinglePoint, 1, 0.3, 0.3},
    {"Geometric", {{"p", 0.3}}, kSinglePoint, kSinglePoint, 2, 0.21, 0.51},
    {"Geometric", {{"p", 0.3}}, kSinglePoint, kSinglePoint, 4, 0.10289999999999998, 0.7599},
    {"Geometric", {{"p", 0.3}}, kSinglePoint, kSinglePoint, 7, 0.035294699999999984, 0.9176457},
    {"Geometric", {{"p", 0.3}}, kSinglePoint, kSinglePoint, 12, 0.005931980228999995, 0.986158712799},
    // scipy.stats.hypergeom(M=20, n=7, N=5)
    {"Hypergeometric",
     {{"N", 20}, {"M", 7}, {"K", 5}},
     kSinglePoint,
     kSinglePoint,
     0,
     0.0830108359133127,
     0.0830108359133127},
    {"Hypergeometric",
     {{"N", 20}, {"M", 7}, {"K", 5}},
     kSinglePoint,
     kSinglePoint,
     1,
     0.32281991744066046,
     0.4058307533539731},
    {"Hypergeometric",
     {{"N", 20}, {"M", 7}, {"K", 5}},
     kSinglePoint,
     kSinglePoint,
     2,
     0.38738390092879255,
     0.7932146542827657},
    {"Hypergeometric",
     {{"N", 20}, {"M", 7}, {"K", 5}},
     kSinglePoint,
     kSinglePoint,
     3,
     0.17608359133126936,
     0.9692982456140351},
    {"Hypergeometric",
     {{"N", 20}, {"M", 7}, {"K", 5}},
     kSinglePoint,
     kSinglePoint,
     5,
     0.0013544891640866873,
     1.0},
    // scipy.stats.nbinom(3, 0.4)
    {"NegativeBinomial",
     {{"r", 3}, {"p", 0.4}},
     kSinglePoint,
     kSinglePoint,
     0,
     0.06399999999999999,
     0.06400000000000002},
    {"NegativeBinomial",
     {{"r", 3}, {"p", 0.4}},
     kSinglePoint,
     kSinglePoint,
     1,
     0.11520000000000004,
     0.17920000000000003},
    {"NegativeBinomial",
     {{"r", 3}, {"p", 0.4}},
     kSinglePoint,
     kSinglePoint,
     3,
     0.1382399999999999,
     0.45568000000000003},
    {"NegativeBinomial", {{"r", 3}, {"p", 0.4}}, kSinglePoint, kSinglePoint, 6, 0.083607552, 0.768212992},
    {"NegativeBinomial",
     {{"r", 3}, {"p", 0.4}},
     kSinglePoint,
     kSinglePoint,
     10,
     0.02554091274240001,
     0.9420975898624},
    // scipy.stats.poisson(3.5)
    {"Poisson", {{"lambda", 3.5}}, kSinglePoint, kSinglePoint, 0, 0.0301973834223185, 0.0301973834223185},
    {"Poisson", {{"lambda", 3.5}}, kSinglePoint, kSinglePoint, 1, 0.10569084197811475, 0.13588822540043327},
    {"Poisson", {{"lambda", 3.5}}, kSinglePoint, kSinglePoint, 3, 0.215785469038651, 0.536632667900785},
    {"Poisson", {{"lambda", 3.5}}, kSinglePoint, kSinglePoint, 5, 0.13216859978617376, 0.8576135530957782},
    {"Poisson", {{"lambda", 3.5}}, kSinglePoint, kSinglePoint, 9, 0.006558713791472459, 0.9966850557353676},
    // scipy.stats.randint(1, 7) at floor(v)
    {"UniformDiscrete", {{"n", 6}}, kSinglePoint, kSinglePoint, 1, 0.16666666666666666, 0.16666666666666666},
    {"UniformDiscrete", {{"n", 6}}, kSinglePoint, kSinglePoint, 2, 0.16666666666666666, 0.3333333333333333},
    {"UniformDiscrete", {{"n", 6}}, kSinglePoint, kSinglePoint, 3.5, 0.16666666666666666, 0.5},
    {"UniformDiscrete", {{"n", 6}}, kSinglePoint, kSinglePoint, 6, 0.16666666666666666, 1.0},
    {"UniformDiscrete", {{"n", 6}}, kSinglePoint, kSinglePoint, 7, 0.0, 1.0},
};

// Each row is checked along two paths that must agree with scipy: the table request, through its
// points and probabilityX, and then the interval request ending at v. A failed ASSERT leaves the
// whole test, so the rows after it do not run.
TEST(DistributionTables, DensityAndCumulativeAgreeWithScipy) {
    for (const PeerRow& row : kPeerRows) {
        // The loop runs the same checks for every row, so the trace is what tells which
        // distribution and value a failure belongs to.
        SCOPED_TRACE(std::string(row.name) + " at " + testing::fixedText(row.v));
        // The recorder is not handed to the distribution object, so it has to be alive before the
        // requests whose alerts it is to collect. Declaring it inside the loop also gives each row
        // an empty record.
        platform::RecordingAlerts alerts;
        ZoridStatDistributions d;
        // An open lo makes min, max and x all equal to v, which gives a single point. Otherwise
        // the grid has to walk up to v: for Pareto at v = 1.6 it starts at 1.0 and ends at
        // max(1.6, 1.605) = 1.605. The extra 0.005 is half of the 0.01 step, enough to absorb
        // rounding in the steps without adding another point.
        const double min = std::isnan(row.lo) ? row.v : row.lo;
        // A grid started below v runs a little past it, so that v is one of its values.
        const double max =
            std::isnan(row.lo) ? row.v : std::max(std::isnan(row.hi) ? row.v : row.hi, row.v + 0.005);
        // x is passed as v, so that probabilityX can be compared with the same expected value as
        // the table's cumulative point.
        d.calculateProbabilities(row.name, with(row.params, min, max, row.v));
        // The streamed text is evaluated only when the assertion fails, so last() is not called on
        // an empty record.
        ASSERT_TRUE(alerts.empty()) << alerts.last().title << " / " << alerts.last().informativeText;
        EXPECT_FALSE(d.errorFlag());
        const auto& density = d.pointsForProbabilityDensity();
        const auto& cumulative = d.pointsForCumulativeDensity();
        // Both tables are read with one index below, which is valid only if they have the same
        // length.
        ASSERT_EQ(density.size(), cumulative.size());
        // Stays empty when no grid value matches v, which keeps a missing point apart from a match
        // at index 0.
        std::optional<std::size_t> at;
        // Grid values are reached by repeated steps and may differ from v in the last digits,
        // hence the tolerance of 1e-9. It is far below the step of 0.01 or 1, so no neighbouring
        // point can match as well.
        for (std::size_t i = 0; i < density.size(); ++i)
            if (std::fabs(density[i].x - row.v) < 1e-9) at = i;
        // Has to come before the two dereferences of the index below.
        ASSERT_TRUE(at.has_value());
        // For a discrete distribution the point keeps the grid value but holds the mass at
        // floor(v): the Bernoulli row at 0.5 expects 0.7, the mass at 0.
        EXPECT_TRUE(close(density[*at].y, row.density));
        EXPECT_TRUE(close(cumulative[*at].y, row.cumulative));
        // probabilityX is P(X <= x) for the requested x, so it must equal the cumulative point
        // found at v.
        EXPECT_TRUE(close(d.probabilityX(), row.cumulative));

        // The interval up to v gives the same cumulative value.
        d.calculateCDFProbabilities(row.name, min, row.v, row.params);
        // The same recorder is still in use, so this covers the interval request as well. For rows
        // with an open lo that request was [v, v], which is accepted although its bounds are
        // equal.
        ASSERT_TRUE(alerts.empty()) << alerts.last().title << " / " << alerts.last().informativeText;
        const auto& interval = d.intervalProbabilities();
        EXPECT_TRUE(close(interval.at("cdfHigh"), row.cumulative));
        // Ties the three entries together without another reference value. For a discrete [v, v]
        // the difference is the mass at v, for a continuous one it is 0.
        EXPECT_DOUBLE_EQ(interval.at("probLowHigh"), interval.at("cdfHigh") - interval.at("cdfLow"));
    }
}

// One discrete cumulative value. The cases combine large parameters with values of k deep in a
// tail, where the result is tiny or rounds to 1.
struct TailCase {
    const char* name;
    Params params;
    // An integer count, converted to double for the request because the interval bounds are
    // doubles.
    long k;
    double cumulative;  // P(X <= k)
};

// scipy.stats cdf(k): poisson(mu), binom(n, p), nbinom(r, p), geom(p), hypergeom(N, M, K) for the
// population N, the M successes in it and K draws.
const TailCase kTailCases[] = {
    {"Poisson", {{"lambda", 4}}, 0, 0.018315638888734182},
    {"Poisson", {{"lambda", 4}}, 5, 0.78513038703040516},
    {"Poisson", {{"lambda", 4}}, 20, 0.99999999807694151},
    {"Poisson", {{"lambda", 4}}, 50, 1},
    {"Poisson", {{"lambda", 4}}, 241, 1},
    {"Poisson", {{"lambda", 4}}, 1000, 1},
    {"Poisson", {{"lambda", 1000}}, 800, 3.2298887227290244e-11},
    {"Poisson", {{"lambda", 1000}}, 1000, 0.50840936716850604},
    {"Poisson", {{"lambda", 1000}}, 1200, 0.9999999996115061},
    {"Poisson", {{"lambda", 1000}}, 5000, 1},
    {"Binomial", {{"n", 1000}, {"p", 0.3}}, 200, 4.9862589321573222e-13},
    {"Binomial", {{"n", 1000}, {"p", 0.3}}, 300, 0.51559351981410639},
    {"Binomial", {{"n", 1000}, {"p", 0.3}}, 400, 0.99999999999296985},
    {"Binomial", {{"n", 10000}, {"p", 0.5}}, 4800, 3.2967577993361707e-05},
    {"Binomial", {{"n", 10000}, {"p", 0.5}}, 5200, 0.99996970539118601},
    {"Binomial", {{"n", 10000}, {"p", 0.5}}, 9000, 1},
    {"NegativeBinomial", {{"r", 3}, {"p", 0.4}}, 50, 0.99999999886730695},
    {"NegativeBinomial", {{"r", 3}, {"p", 0.4}}, 200, 1},
    {"NegativeBinomial", {{"r", 500}, {"p", 0.5}}, 400, 0.00047822206845946866},
    {"NegativeBinomial", {{"r", 500}, {"p", 0.5}}, 600, 0.99884499969796503},
    {"Geometric", {{"p", 0.001}}, 1, 0.001},
    {"Geometric", {{"p", 0.001}}, 1000, 0.63230457522903583},
    {"Geometric", {{"p", 0.001}}, 100000, 1},
    {"Geometric", {{"p", 0.5}}, 60, 1},
    {"Hypergeometric", {{"N", 2000}, {"M", 900}, {"K", 700}}, 250, 5.0188623053978722e-10},
    {"Hypergeometric", {{"N", 2000}, {"M", 900}, {"K", 700}}, 315, 0.51897635660412345},
    {"Hypergeometric", {{"N", 2000}, {"M", 900}, {"K", 700}}, 400, 0.99999999999999978},
    {"Hypergeometric", {{"N", 2000}, {"M", 900}, {"K", 700}}, 700, 1},
};

// Checks cumulative values from about 5e-13 up to exactly 1. The tolerance is relative, so the
// small ones count too: a result of 0 for Binomial(1000, 0.3) at 200, where 4.986e-13 is expected,
// would fail here but would pass an absolute tolerance of 1e-7.
TEST(DistributionTables, DiscreteCumulativesFarIntoBothTails) {
    for (const TailCase& c : kTailCases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.k));
        platform::RecordingAlerts alerts;
        ZoridStatDistributions d;
        // None of these distributions has mass below 0, so an interval starting at 0 takes in the
        // whole lower tail and its probability is P(X <= k) itself.
        d.calculateCDFProbabilities(c.name, 0, static_cast<double>(c.k), c.params);
        ASSERT_TRUE(alerts.empty()) << alerts.last().title << " / " << alerts.last().informativeText;
        EXPECT_TRUE(close(d.intervalProbabilities().at("cdfHigh"), c.cumulative, 1e-7));
        // Must equal cdfHigh here because nothing is subtracted for the lower bound. A lower term
        // other than 0 would show up most clearly in the tiny left-tail values.
        EXPECT_TRUE(close(d.intervalProbabilities().at("probLowHigh"), c.cumulative, 1e-7));
    }
}

// A table reaching far into a tail writes nothing to the log: the underflow of each point there is its
// exact 0 or 1 (ppois(190000, 1000) = 1 in R), not a fault to report 190,000 times.
TEST(DistributionTables, AWideTableWritesNothingToTheLog) {
    // Has to exist before the request, so that lines written while the table is being built are
    // caught.
    platform::RecordingLog log;
    ZoridStatDistributions d;
    // The range stays just under the limit of 200000 points for one table, and x = 1000 sits at
    // the mean, far from the end of the grid.
    d.calculateProbabilities("Poisson", with({{"lambda", 1000}}, 0, 190000, 1000));
    // A discrete grid steps by 1 and includes both ends, so 0 to 190000 makes 190001 points.
    ASSERT_EQ(d.pointsForCumulativeDensity().size(), 190001u);
    // Exact equality is meant: this far above the mean of 1000 the cumulative value must be 1
    // itself, not a number close to it.
    EXPECT_EQ(d.pointsForCumulativeDensity().back().y, 1.0);
    EXPECT_TRUE(close(d.probabilityX(), 0.50840936716850604));
    // front() is evaluated only if the check fails, and then there is at least one line to show.
    EXPECT_TRUE(log.lines().empty()) << log.lines().size() << " lines, the first " << log.lines().front();
}

// An interval request and its three expected entries. For a discrete distribution the lower bound
// belongs to the interval, so cdfLow is P(X <= low - 1). Binomial(4, 0.5) on [2, 2] gives cdfLow =
// 5/16 = 0.3125, cdfHigh = 11/16 = 0.6875 and probLowHigh = 6/16 = 0.375, the mass at 2. For a
// continuous distribution cdfLow is simply the cumulative value at low.
struct IntervalCase {
    const char* name;
    Params params;
    double low, high;
    double cdfLow, cdfHigh, probLowHigh;
};

// Covers intervals of one value, of several values and of zero width. The discrete cases with low
// == high are the ones that would come out as 0 if the lower bound were left out of the interval.
TEST(DistributionTables, IntervalProbabilities) {
    // P(X = 0) for Poisson with lambda = 2, which is the whole probability of the interval [0, 0].
    const double e2 = std::exp(-2.0);
    // Many of the expected values can be worked out by hand. Geometric(0.5) starts at 1, so [1, 2]
    // holds 0.5 + 0.25 = 0.75 with nothing below it. Weibull uses 1 - exp(-x^gamma / lambda), so
    // gamma = 2, lambda = 4 and x = 2 give 1 - exp(-1). The uniform on 1..6 over [2, 4] has 1/6
    // below it and 4/6 up to its end, which leaves 0.5.
    const IntervalCase cases[] = {
        // R: pnorm(1.96) - pnorm(-1.96), pnorm(1.96)
        {"Normal",
         {{"mean", 0}, {"sigma", 1}},
         -1.96,
         1.96,
         0.024997895148220435,
         0.97500210485177963,
         0.95000420970355925},
        {"Normal", {{"mean", 0}, {"sigma", 1}}, 0.5, 0.5, 0.69146246127401312, 0.69146246127401312, 0.0},
        {"Cauchy", {{"theta", 0}, {"sigma", 1}}, -1, 1, 0.25, 0.75, 0.5},
        {"Binomial", {{"n", 4}, {"p", 0.5}}, 2, 2, 0.3125, 0.6875, 0.375},
        {"Poisson", {{"lambda", 2}}, 0, 0, 0.0, e2, e2},
        {"Bernoulli", {{"p", 0.3}}, 1, 1, 0.7, 1.0, 0.3},
        {"Bernoulli", {{"p", 0.3}}, 0, 0, 0.0, 0.7, 0.7},
        {"Bernoulli", {{"p", 0.3}}, 0, 1, 0.0, 1.0, 1.0},
        {"Geometric", {{"p", 0.5}}, 1, 2, 0.0, 0.75, 0.75},
        {"UniformDiscrete", {{"n", 6}}, 2, 4, 1.0 / 6.0, 4.0 / 6.0, 0.5},
        // Bounds are truncated toward zero: [2.7, 4.2] is {2, 3, 4}.
        {"UniformDiscrete", {{"n", 6}}, 2.7, 4.2, 1.0 / 6.0, 4.0 / 6.0, 0.5},
        {"Weibull", {{"gamma", 2}, {"lambda", 4}}, 0, 2, 0.0, 1.0 - std::exp(-1.0), 1.0 - std::exp(-1.0)},
        // The interval lies inside [a, b].
        {"UniformContinuous", {{"a", 0}, {"b", 4}}, 1, 3, 0.25, 0.75, 0.5},
        // scipy.stats.hypergeom(20, 7, 5).cdf([0, 2])
        {"Hypergeometric",
         {{"N", 20}, {"M", 7}, {"K", 5}},
         1,
         2,
         0.0830108359133127,
         0.7932146542827657,
         0.7102038183694530},
    };
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingAlerts alerts;
        // A new object for each case, so entries left by an earlier request cannot satisfy the
        // checks.
        ZoridStatDistributions d;
        d.calculateCDFProbabilities(c.name, c.low, c.high, c.params);
        // Stops before the at() lookups, which need the entries that a refused request on a new
        // object does not produce.
        ASSERT_TRUE(alerts.empty()) << alerts.last().title;
        EXPECT_FALSE(d.errorFlag());
        // The tolerance of 1e-12 is tighter than the default. Where 0 is expected, as for Poisson
        // on [0, 0], close() applies its fixed bound of 1e-15 instead.
        EXPECT_TRUE(close(d.intervalProbabilities().at("cdfLow"), c.cdfLow, 1e-12));
        EXPECT_TRUE(close(d.intervalProbabilities().at("cdfHigh"), c.cdfHigh, 1e-12));
        EXPECT_TRUE(close(d.intervalProbabilities().at("probLowHigh"), c.probLowHigh, 1e-12));
    }
}

// A request whose range is refused must leave the object as it was apart from the error flag: both
// the points and probabilityX of the last good request stay readable. This differs from an unknown
// name, which empties the tables.
TEST(DistributionTables, RangeFaultKeepsThePreviousTables) {
    platform::RecordingAlerts alerts;
    ZoridStatDistributions d;
    const Params normal = {{"mean", 0}, {"sigma", 1}};
    d.calculateProbabilities("Normal", with(normal, -1, 1, 0));
    // Has to be a copy. A reference to the object's own table would compare equal to itself
    // whatever the later requests did.
    const auto before = d.pointsForProbabilityDensity();
    const double probabilityX = d.probabilityX();
    // With an empty table the equality checks below would hold without proving that anything was
    // kept.
    ASSERT_FALSE(before.empty());
    EXPECT_DOUBLE_EQ(probabilityX, 0.5);

    // x above the maximum, x below the minimum, and x as NaN. NaN makes every ordered comparison
    // false, so the range check must require min <= x <= max to hold; looking for x < min or x >
    // max would let NaN through.
    for (const Params& bad : {with(normal, -1, 1, 2), with(normal, -1, 1, -1.5),
                              with(normal, -1, 1, std::numeric_limits<double>::quiet_NaN())}) {
        // The record is shared by the whole test, and the count of 1 below is meant for this
        // request alone.
        alerts.clear();
        d.calculateProbabilities("Normal", bad);
        ASSERT_EQ(alerts.count(), 1u);
        // Compares the whole request: title, text and the list of buttons.
        EXPECT_EQ(alerts.last(), (platform::AlertRequest{
                                     "Bad Range Values in Distribution", "Min must be <= x <= Max", {"Ok"}}));
        EXPECT_TRUE(d.errorFlag());
        // Exact comparison of every point, since a kept table is the same data and not a
        // recomputed one.
        EXPECT_EQ(d.pointsForProbabilityDensity(), before);
        EXPECT_EQ(d.probabilityX(), probabilityX);
    }

    // A grid of more points than a table holds (or an endless one) is refused the same way.
    for (double max : {3000.0, std::numeric_limits<double>::infinity()}) {
        alerts.clear();
        // x = 0 lies inside the range, so the width is the only fault. From -1 to 3000 in steps of
        // 0.01 there would be about 300,100 points, over the limit of 200000, and with an infinite
        // maximum the grid would have no end.
        d.calculateProbabilities("Normal", with(normal, -1, max, 0));
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, "Bad Range Values in Distribution");
        // The text quotes the limit, so changing the limit means changing this string too.
        EXPECT_EQ(alerts.last().informativeText,
                  "Max - Min is too wide: a table holds at most 200000 points");
        EXPECT_EQ(d.pointsForProbabilityDensity(), before);
    }
    // Discrete grids step by 1, so the same range is fine for them.
    alerts.clear();
    // Steps of 1 from 0 to 3000 give 3001 points, well under the limit. The request also replaces
    // the Normal table that the refused ones left in place.
    d.calculateProbabilities("Poisson", with({{"lambda", 3}}, 0, 3000, 0));
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(d.pointsForProbabilityDensity().size(), 3001u);
}

// The interval counterpart of the range test: bounds in the wrong order raise one alert, set the
// error flag and leave the earlier entries alone.
TEST(DistributionTables, IntervalBoundsFaultKeepsThePreviousEntries) {
    platform::RecordingAlerts alerts;
    ZoridStatDistributions d;
    d.calculateCDFProbabilities("Normal", -1, 1, {{"mean", 0}, {"sigma", 1}});
    // A copy again, so that the comparison at the end is with the old values and not with the
    // object's current ones.
    const auto before = d.intervalProbabilities();
    // The three entries are cdfLow, cdfHigh and probLowHigh; having them here makes the later
    // equality meaningful.
    ASSERT_EQ(before.size(), 3u);
    // Only low above high is refused here. Equal bounds are accepted, as the [0.5, 0.5] case in
    // the interval test shows, although the alert text speaks of less than.
    d.calculateCDFProbabilities("Normal", 2, 1, {{"mean", 0}, {"sigma", 1}});
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last(),
              (platform::AlertRequest{"Bad Covariate values", "Min must be less than Max", {"Ok"}}));
    EXPECT_TRUE(d.errorFlag());
    EXPECT_EQ(d.intervalProbabilities(), before);
}

// Names are matched with regard to case, so "normal" is unknown while "Normal" is not. Such a
// request is not treated as an error: it shows no alert and leaves the flag unset, but it does
// clear what was there.
TEST(DistributionTables, UnknownNameEmptiesTheTablesSilently) {
    platform::RecordingAlerts alerts;
    ZoridStatDistributions d;
    // Both kinds of result are filled first; otherwise the emptiness checked at the end would be
    // that of a new object.
    d.calculateProbabilities("Normal", with({{"mean", 0}, {"sigma", 1}}, 0, 1, 0));
    d.calculateCDFProbabilities("Normal", 0, 1, {{"mean", 0}, {"sigma", 1}});
    // The same parameters and range as the valid request, so the name is the only difference.
    d.calculateProbabilities("normal", with({{"mean", 0}, {"sigma", 1}}, 0, 1, 0));
    d.calculateCDFProbabilities("normal", 0, 1, {{"mean", 0}, {"sigma", 1}});
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(d.errorFlag());
    EXPECT_TRUE(d.pointsForProbabilityDensity().empty());
    EXPECT_TRUE(d.pointsForCumulativeDensity().empty());
    EXPECT_TRUE(d.intervalProbabilities().empty());
}

// One set of faulty input with the alert expected from each of the two requests. They are listed
// separately because the table and the interval check different things and word their alerts
// differently.
struct FaultCase {
    const char* name;
    Params params;
    double min, max, x;  // table request; the interval request uses [min, max]
    // Null when the table request passes; the test then expects no alert from it.
    const char* tableTitle;
    const char* tableText;
    const char* intervalTitle;  // null: the interval request passes
    const char* intervalText;
};

// Sends each row through the table request and then the interval request on one new object. Most
// rows fail in both, but the two continuous uniform rows fail in one each. For a = 0 and b = 2 the
// table refuses 0 to 1, which does not cover [a, b], while the interval accepts it as lying
// inside; with -1 to 3 it is the other way round.
TEST(DistributionTables, ParameterFaultsShowTheRowsAlert) {
    // The strings are compared character for character, including leading and trailing spaces and
    // the spelling, so they have to change together with the alerts. Several rows sit exactly on a
    // limit: Pareto has alpha = 1 with a minimum of 1, Hypergeometric has M equal to N, and
    // Bernoulli has p = 1. The Exponential row has a valid lambda; its table request fails only
    // when the point x = -1 is evaluated, hence its different title.
    const FaultCase cases[] = {
        {"Beta",
         {{"alpha", 0}, {"beta", 2}},
         0.1,
         0.9,
         0.5,
         "Bad value of alpha or beta in Beta Distribution",
         " alpha and beta must be greater than 0",
         "Bad value of alpha or beta in Beta Distribution",
         "alpha and beta must be greater than 0"},
        // The interval checks its bounds before the parameters.
        {"Beta",
         {{"alpha", 0}, {"beta", 2}},
         0.1,
         1.5,
         0.5,
         "Bad value of alpha or beta in Beta Distribution",
         " alpha and beta must be greater than 0",
         "Bad Covariate values in Beta Distribution",
         "Min must be less than Max, Min must >=0, and Max <=1"},
        {"Cauchy",
         {{"theta", 0}, {"sigma", 0}},
         -1,
         1,
         0,
         "Bad Covariate values in Cauchy Distribution",
         "sigma must be >=0",
         "Bad Covariate values in Cauchy Distribution",
         "sigma must >=0"},
        // A zero scale has no density: refused by both.
        {"DoubleExponential",
         {{"mean", 0}, {"sigma", 0}},
         -1,
         1,
         0,
         "Bad sigma value in Double Exponential distribution",
         "sigma must be >=0",
         "Bad sigma value in Double Exponential Distribution",
         "sigma must > 0"},
        {"Exponential",
         {{"lambda", 1}},
         -1,
         1,
         0,
         "Review Input Parameters",
         "bad x in Expondist",
         "Bad cavariate values in Exponential Distribution",
         "min must be less than Max, Min must >=0"},
        {"F",
         {{"nu1", 0.5}, {"nu2", 3}},
         0.5,
         1,
         0.6,
         "Bad Covariate values in F Distribution",
         "Min must be less than Max, Min must > 0, nu1 and nu2 >=1",
         "Bad cavariate values in F Distribution",
         "Min must be less than Max, Min must > 0, nu1 and nu2 >=1"},
        {"Gamma",
         {{"alpha", 1}, {"beta", -1}},
         0,
         1,
         0,
         "Bad parameters in Gamma",
         "alpha and beta must be >0",
         "Bad parameters in Gamma",
         "alpha and beta must be >0"},
        {"Lognormal",
         {{"mean", 0}, {"sigma", 1}},
         -1,
         1,
         0,
         "Bad value of mean and sigma in LogNormal Distribution",
         " sigma must be greater than 0",
         "Bad Covariate values in LogNormal Distribution",
         "Min must be less than Max, Min must >=0"},
        {"Normal",
         {{"mean", 0}, {"sigma", -1}},
         -1,
         1,
         0,
         "Bad value of sigma in Normal Distribution",
         " sigma must be greater than 0",
         "Bad value of sigma in Normal Distribution",
         "sigma must be greater than 0"},
        {"Pareto",
         {{"alpha", 1}, {"beta", 2}},
         1,
         3,
         2,
         "Bad value of alpha or beta in Pareto Distribution",
         " alpha and beta must be greater than 0 and alpha > the minimum value",
         "Bad value of alpha or beta in Pareto Distribution",
         "alpha and beta must be greater than 0 and alpha > the minimum value"},
        {"t",
         {{"nu", 0.5}},
         -1,
         1,
         0,
         "Bad covariate values in Sudent's t Distribution",
         "Covariate values must be >0",
         "Bad covariate values in Sudent's t Distribution",
         "Covariate values must be >0"},
        {"UniformContinuous",
         {{"a", 0}, {"b", 2}},
         0,
         1,
         0.5,
         "Bad range values in Uniform Distribution",
         "Min must be less than Max",
         nullptr,
         nullptr},
        {"UniformContinuous",
         {{"a", 0}, {"b", 2}},
         -1,
         3,
         0.5,
         nullptr,
         nullptr,
         "Bad covariate values in Uniform Distribution",
         "Covariate values must be between Min and  Max"},
        {"Weibull",
         {{"gamma", 0}, {"lambda", 1}},
         0,
         1,
         0,
         "Bad value of gamma or lambda in Weibull Distribution",
         "gamma and lambda must be greater than 0",
         "Bad value of gamma or lambda in Weibull Distribution",
         "gamma and lambda must be greater than 0"},
        {"Bernoulli",
         {{"p", 1}},
         0,
         1,
         0,
         "Bad value of p in Bernouilli Distribution",
         " p must be greater than 0 and less than 1.0",
         "Bad value of p in Bernoulli Distribution",
         "p must be greater than 0 and less than 1.0"},
        {"Binomial",
         {{"n", 3}, {"p", 0}},
         0,
         3,
         0,
         "Bad value of p in Binomial Distribution",
         " p must be greater than 0 and less than 1.0",
         "Bad value of p in Binomial Distribution",
         " p must be greater than 0 and less than 1.0"},
        {"Geometric",
         {{"p", 0}},
         1,
         3,
         1,
         "Bad value of p in Geometric Distribution",
         " p must be greater than 0",
         "Bad value of p in Geometric Distribution",
         " p must be greater than 0"},
        {"Hypergeometric",
         {{"N", 10}, {"M", 10}, {"K", 3}},
         0,
         3,
         0,
         "Bad value of N, M, K",
         "must be: N>=0,M>=0, K>=0 and N>K, N>M",
         "Bad value of N, M, K ",
         "must be: N>=0,M>=0, K>=0 and N>K, N>M"},
        {"NegativeBinomial",
         {{"r", 2}, {"p", 1.5}},
         0,
         3,
         0,
         "Bad value of p in Negative Binomial Distribution",
         "p must be greater than 0 and less tha 1.0",
         "Bad value of p in Negative Binomial Distribution",
         "p must be greater than 0 and less tha 1.0"},
        {"Poisson",
         {{"lambda", 0}},
         0,
         3,
         0,
         "Bad value of lambda in Poisson distribution",
         "lambda must be greater than 0",
         "Bad value of lambda in Poisson distribution",
         "lambda must be greater than 0"},
        // The support is 1..n: n below 1 has no distribution.
        {"UniformDiscrete",
         {{"n", 0}},
         1,
         3,
         1,
         "Bad value of x or in Uniform Distribution",
         "must be: x>=0 and n>0",
         "Bad value of x or in Uniform Distribution",
         "must be: x>=0 and n>0"},
    };
    for (const FaultCase& c : cases) {
        // A null title is replaced by an empty string, because appending a null pointer to a
        // std::string is undefined.
        SCOPED_TRACE(std::string(c.name) + " " + (c.tableTitle ? c.tableTitle : "") + " " +
                     (c.intervalTitle ? c.intervalTitle : ""));
        platform::RecordingAlerts alerts;
        // New for each row, so the empty tables and the probabilityX of 0 checked below show that
        // the refused request stored nothing.
        ZoridStatDistributions d;
        d.calculateProbabilities(c.name, with(c.params, c.min, c.max, c.x));
        if (c.tableTitle) {
            ASSERT_EQ(alerts.count(), 1u);
            EXPECT_EQ(alerts.last(), (platform::AlertRequest{c.tableTitle, c.tableText, {"Ok"}}));
            EXPECT_TRUE(d.errorFlag());
            // Also holds for the Exponential row, which is stopped at its first grid point, before
            // anything is added.
            EXPECT_TRUE(d.pointsForProbabilityDensity().empty());
            EXPECT_EQ(d.probabilityX(), 0.0);
        } else {
            EXPECT_TRUE(alerts.empty());
        }
        // Drops the table's alert so that the count below belongs to the interval request only.
        alerts.clear();
        d.calculateCDFProbabilities(c.name, c.min, c.max, c.params);
        if (c.intervalTitle) {
            ASSERT_EQ(alerts.count(), 1u);
            EXPECT_EQ(alerts.last(), (platform::AlertRequest{c.intervalTitle, c.intervalText, {"Ok"}}));
            EXPECT_TRUE(d.errorFlag());
            // No interval request has succeeded on this object before, so any entry here would
            // come from the refused one.
            EXPECT_TRUE(d.intervalProbabilities().empty());
        } else {
            EXPECT_TRUE(alerts.empty());
        }
    }
}

// Covers faults that surface as a thrown text while the distribution is being evaluated, not in
// the checks made beforehand. Each one must end in a single alert with a common title and the
// thrown text as its message. One object serves all requests, so the test also shows what such a
// stop leaves behind for the next one.
TEST(DistributionTables, ThrownTextsEndTheRequestWithReviewInputParameters) {
    platform::RecordingAlerts alerts;
    ZoridStatDistributions d;
    // Only the title is compared; the message differs from request to request and is passed to the
    // helper.
    const platform::AlertRequest review{"Review Input Parameters", "", {"Ok"}};
    // Checks one failed request and then clears the record, so the next call can again expect
    // exactly one alert. The ASSERT returns from the lambda only: if the count is wrong, the
    // record is not cleared and the test goes on with the following requests.
    auto expectReview = [&](const char* text) {
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, review.title);
        EXPECT_EQ(alerts.last().informativeText, text);
        EXPECT_TRUE(d.errorFlag());
        alerts.clear();
    };
    // nu = 0 passes the row's check; the record refuses it before any point.
    d.calculateProbabilities("Chisquared", with({{"nu", 0}}, 0, 1, 0.5));
    expectReview("bad nu in Chisqdist");
    // The stop comes before the first point, so not even a partial table is left.
    EXPECT_TRUE(d.pointsForProbabilityDensity().empty());

    // The Beta grid runs into 1: the points before it stay; probabilityX keeps its value.
    d.calculateProbabilities("Beta", with({{"alpha", 2}, {"beta", 2}}, 0.5, 1.5, 0.6));
    expectReview("bad x in Betadist");
    // The grid runs 0.50, 0.51, up to 0.99, which is 50 points, and the next value, 1, is refused.
    EXPECT_EQ(d.pointsForProbabilityDensity().size(), 50u);
    EXPECT_EQ(d.pointsForCumulativeDensity().size(), 50u);
    // The grid had already passed x = 0.6 when it stopped, yet probabilityX is still 0: a request
    // cut short by a thrown text does not set it.
    EXPECT_EQ(d.probabilityX(), 0.0);

    // lambda is valid here; the first grid value, -1, is what gets refused.
    d.calculateProbabilities("Exponential", with({{"lambda", 1}}, -1, 1, 0));
    expectReview("bad x in Expondist");
    // The 50 Beta points of the earlier request are gone. Unlike a range fault, a request that
    // gets as far as evaluation has already dropped the old tables.
    EXPECT_TRUE(d.pointsForProbabilityDensity().empty());

    // The logistic scale must be positive; its location may be anything.
    d.calculateProbabilities("Logistic", with({{"mu", 1}, {"beta", 0}}, 0, 1, 0));
    expectReview("bad sig in Logisticdist");
    // The interval request must end with the same text as the table request, here for a negative
    // scale where the one above used 0.
    d.calculateCDFProbabilities("Logistic", 0, 1, {{"mu", 1}, {"beta", -2}});
    expectReview("bad sig in Logisticdist");

    // p = 0.5 passes the check on p, so the request gets as far as the evaluation, which refuses
    // n.
    d.calculateProbabilities("Binomial", with({{"n", 0.5}, {"p", 0.5}}, 0, 1, 0));
    expectReview("bad args in Binomialdist");
    d.calculateCDFProbabilities("NegativeBinomial", 0, 1, {{"r", 0}, {"p", 0.5}});
    expectReview("bad args in NegativeBinomialdist");
    // None of the interval requests so far has succeeded, so there must be no entries.
    EXPECT_TRUE(d.intervalProbabilities().empty());
    // nu is valid this time; the lower bound of -1 lies outside the support and is refused when
    // the cumulative value there is needed.
    d.calculateCDFProbabilities("Chisquared", -1, 1, {{"nu", 2}});
    expectReview("bad x2 in Chisqdist");
}

// Pins down which values a table visits and how it treats special points. All requests share one
// object and each must replace the tables of the one before. The record is not cleared between
// them, so the single check at the end covers them all.
TEST(DistributionTables, Grid) {
    platform::RecordingAlerts alerts;
    ZoridStatDistributions d;
    // min = x = max: one point in each table.
    d.calculateProbabilities("Normal", with({{"mean", 0}, {"sigma", 1}}, 0.3, 0.3, 0.3));
    ASSERT_EQ(d.pointsForProbabilityDensity().size(), 1u);
    EXPECT_EQ(d.pointsForCumulativeDensity().size(), 1u);

    // The Beta grid moves off 0 and goes on from there.
    d.calculateProbabilities("Beta", with({{"alpha", 0.5}, {"beta", 0.5}}, 0, 0.05, 0.02));
    // Guards the reads of the first two points below.
    ASSERT_GE(d.pointsForProbabilityDensity().size(), 2u);
    // With alpha = beta = 0.5 the density grows without limit towards 0, so the first point sits
    // at 0.00001 instead of 0.
    EXPECT_EQ(d.pointsForProbabilityDensity()[0].x, 0.00001);
    EXPECT_EQ(d.pointsForCumulativeDensity()[0].x, 0.00001);
    // The step is added to the shifted start: 0.00001 + 0.01 = 0.01001. The grid does not return
    // to multiples of 0.01.
    EXPECT_DOUBLE_EQ(d.pointsForProbabilityDensity()[1].x, 0.01001);
    EXPECT_TRUE(std::isfinite(d.pointsForProbabilityDensity()[0].y));

    // Densities without a finite value at 0 show 0 for both points there.
    d.calculateProbabilities("Gamma", with({{"alpha", 0.5}, {"beta", 1}}, 0, 0.02, 0.01));
    // The grid values are 0, 0.01 and 0.02.
    ASSERT_EQ(d.pointsForProbabilityDensity().size(), 3u);
    // With alpha = 0.5 the Gamma density is unbounded at 0, so the point shows 0 as a placeholder
    // that a chart can draw.
    EXPECT_EQ(d.pointsForProbabilityDensity()[0], (ChartPoint{0.0, 0.0}));
    EXPECT_EQ(d.pointsForCumulativeDensity()[0], (ChartPoint{0.0, 0.0}));
    // The placeholder affects the point at 0 only; P(X <= 0.01) is still worked out.
    EXPECT_GT(d.probabilityX(), 0.0);

    // A discrete grid from 0.5 evaluates k = 0, 1, 2 and keeps the grid values in the points.
    d.calculateProbabilities("Poisson", with({{"lambda", 2}}, 0.5, 2.5, 0.5));
    ASSERT_EQ(d.pointsForProbabilityDensity().size(), 3u);
    // The point keeps 1.5 as its x although the mass shown there is the one at floor(1.5) = 1.
    EXPECT_EQ(d.pointsForProbabilityDensity()[1].x, 1.5);
    // The Poisson mass at 1 is lambda * exp(-lambda), which is 2 * exp(-2) for lambda = 2.
    EXPECT_TRUE(close(d.pointsForProbabilityDensity()[1].y, 2.0 * std::exp(-2.0)));
    // P(X <= 0) at the first point.
    EXPECT_TRUE(close(d.pointsForCumulativeDensity()[0].y, std::exp(-2.0)));
    // x = 0.5 is floored like the grid values, which again gives P(X <= 0).
    EXPECT_TRUE(close(d.probabilityX(), std::exp(-2.0)));

    // Hypergeometric tables end at the number drawn.
    d.calculateProbabilities("Hypergeometric", with({{"N", 10}, {"M", 5}, {"K", 3}}, 0, 10, 1));
    // K = 3 cuts the requested range of 0 to 10 down to k = 0, 1, 2, 3.
    ASSERT_EQ(d.pointsForProbabilityDensity().size(), 4u);
    EXPECT_EQ(d.pointsForProbabilityDensity().back().x, 3.0);
    // scipy.stats.hypergeom(10, 5, 3).cdf([0, 1, 2, 3])
    const double hyper[] = {10.0 / 120.0, 60.0 / 120.0, 110.0 / 120.0, 1.0};
    // There are C(10, 3) = 120 possible draws, of which 10, 50, 50 and 10 hold 0, 1, 2 and 3
    // successes. Summed up that is 10, 60, 110 and 120.
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_TRUE(close(d.pointsForCumulativeDensity()[k].y, hyper[k], 1e-12)) << k;

    // A long hypergeometric table builds its cumulative values along the grid.
    d.calculateProbabilities("Hypergeometric", with({{"N", 2000}, {"M", 900}, {"K", 700}}, 0, 700, 315));
    // The grid starts at 0 and steps by 1, so the index of a point is also its k, which the
    // lookups at 300 and 315 depend on.
    ASSERT_EQ(d.pointsForCumulativeDensity().size(), 701u);
    // scipy.stats.hypergeom(2000, 900, 700).cdf(300), .cdf(315), .pmf(315)
    EXPECT_TRUE(close(d.pointsForCumulativeDensity()[300].y, 0.08583293855096083, 1e-9));
    EXPECT_TRUE(close(d.pointsForCumulativeDensity()[315].y, 0.5189763566041234, 1e-9));
    // The mass at the same k is checked next to the running sum, so an error in a single term can
    // be told from one that builds up along the grid.
    EXPECT_TRUE(close(d.pointsForProbabilityDensity()[315].y, 0.037577678525579465, 1e-9));
    // Must match the table's value at k = 315, the x of this request.
    EXPECT_TRUE(close(d.probabilityX(), 0.5189763566041234, 1e-9));

    // Binomial n = 3: P(X <= 0) = (1 - p)^3, 1 from n on, no mass above n.
    d.calculateProbabilities("Binomial", with({{"n", 3}, {"p", 0.4}}, 0, 4, 0));
    // Unlike the hypergeometric table, this one goes on past the largest possible value: k = 4
    // gets a point although n is 3.
    ASSERT_EQ(d.pointsForProbabilityDensity().size(), 5u);
    // 0.6 cubed is 0.216.
    EXPECT_TRUE(close(d.pointsForCumulativeDensity()[0].y, 0.216));
    // Exactly 1, as P(X <= k) must be from k = n on, with no rounding left over from a sum.
    EXPECT_EQ(d.pointsForCumulativeDensity()[4].y, 1.0);
    EXPECT_EQ(d.pointsForProbabilityDensity()[4].y, 0.0);
    EXPECT_TRUE(close(d.probabilityX(), 0.216));

    // Bernoulli: P(X <= k).
    d.calculateProbabilities("Bernoulli", with({{"p", 0.3}}, 0, 1, 1));
    EXPECT_TRUE(close(d.pointsForCumulativeDensity()[0].y, 0.7));
    EXPECT_EQ(d.pointsForCumulativeDensity()[1].y, 1.0);
    // Covers every request of this test, because the record was not cleared on the way.
    EXPECT_TRUE(alerts.empty());
}

// Asking for values outside a distribution's support is allowed here. It must give zero mass or
// density and a cumulative value of 0 below the support, or 1 above it, without an alert.
TEST(DistributionTables, SupportsOutsideTheirRangeHoldNoProbability) {
    platform::RecordingAlerts alerts;
    ZoridStatDistributions d;
    // Uniform on 1..6: no mass outside, the cumulative value stays within [0, 1].
    d.calculateProbabilities("UniformDiscrete", with({{"n", 6}}, -1, 8, 3));
    const auto& mass = d.pointsForProbabilityDensity();
    const auto& cumulative = d.pointsForCumulativeDensity();
    // From -1 to 8 in steps of 1 there are ten points, two of them below the support and two above
    // it.
    ASSERT_EQ(mass.size(), 10u);
    double total = 0.0;
    for (std::size_t i = 0; i < mass.size(); ++i) {
        const double k = mass[i].x;
        // Exact comparison: a point inside the support holds 1/6 as computed here, and one outside
        // holds a true 0.
        EXPECT_EQ(mass[i].y, k >= 1 && k <= 6 ? 1.0 / 6.0 : 0.0) << k;
        // Clamping k gives the expected value on both sides: k = -1 becomes 0 / 6 = 0, k = 4 gives
        // 4/6, and k = 8 becomes 6 / 6 = 1.
        EXPECT_TRUE(close(cumulative[i].y, std::clamp(k, 0.0, 6.0) / 6.0)) << k;
        total += mass[i].y;
    }
    // The range contains the whole support, so the masses have to add up to 1. Summing six rounded
    // sixths may miss it by a few last digits, hence close().
    EXPECT_TRUE(close(total, 1.0));
    // x = 3 gives 3/6.
    EXPECT_DOUBLE_EQ(d.probabilityX(), 0.5);

    // Weibull below 0: no density, no probability.
    d.calculateProbabilities("Weibull", with({{"gamma", 2}, {"lambda", 4}}, -0.05, -0.001, -0.02));
    // The points are -0.05, -0.04, -0.03, -0.02 and -0.01. Ending at -0.001 keeps the next step,
    // at about 0, out of the table, so every point lies below the support.
    ASSERT_EQ(d.pointsForProbabilityDensity().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(d.pointsForProbabilityDensity()[i].y, 0.0);
        EXPECT_EQ(d.pointsForCumulativeDensity()[i].y, 0.0);
    }
    // x = -0.02 is below the support as well.
    EXPECT_EQ(d.probabilityX(), 0.0);
    // The interval starts below the support and ends inside it. For Weibull this is accepted,
    // whereas Exponential and Lognormal refuse a negative minimum with an alert.
    d.calculateCDFProbabilities("Weibull", -1, 2, {{"gamma", 2}, {"lambda", 4}});
    EXPECT_EQ(d.intervalProbabilities().at("cdfLow"), 0.0);
    EXPECT_TRUE(alerts.empty());
}

}  // namespace
}  // namespace norvatek
