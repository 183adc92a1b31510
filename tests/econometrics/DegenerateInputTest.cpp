// Degenerate input to the estimators: infinite values, regressors exactly collinear with others, outcomes
// that one value or a regressor predicts perfectly, series numbers the dataset does not have (also for the
// descriptive calls); and what the dispatcher reports when a fit fails. The data are quine.csv (MASS::quine
// as dummies) with a few columns made from it.

#include <gtest/gtest.h>

#include <fmt/printf.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ReferenceData.h"
#include "ReferenceFiles.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_driver.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "econometrics/estimators/VozazovStat_DIZO_interval.h"
#include "econometrics/estimators/VozazovStat_DIZO_poisson.h"
#include "econometrics/estimators/VozazovStat_DIZO_quantreg.h"
#include "matrix/Matrix.h"
#include "platform/Alert.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace norvatek {
namespace {

// quine: 1 Days, 2 EthN, 3 SexM, 4 AgeF1, 5 AgeF2, 6 AgeF3, 7 LrnSL; then 8 x (a real-valued regressor),
// 9 x2 = 2 x, 10 c = 0.3 everywhere, 11 age (0 to 3), 12 Days + 1, 13 xpos = (x > 0.5), 14 two = 2,
// 15 big = 1000 + 400 cos(0.7 t), 16 mix = 2 big + x, 17 zero = 0, 18 wt (a weight), and an event log:
// 19 start (a timestamp), 20 end = start + dur, 21 dur (10 to 150 seconds).
enum SeriesId : std::int64_t {
    kDays = 1, kEth, kSex, kAge1, kAge2, kAge3, kLrn, kX, kX2, kConst, kAge, kDays1, kXpos, kTwo, kBig, kMix,
    kZero, kWt, kStart, kEnd, kDur
};

// With ys, Days and days1 are in other units; with xs, EthN and x (the regressors the estimators share);
// with shift, EthN and x are counted from -shift (EthN of 0 and 1 becomes shift and shift + 1), and with
// back, the shift is taken off again (the values as the shifted data hold them).
std::unique_ptr<VozazovStat_DIZO_dataset> quine(double ys = 1, double xs = 1, double shift = 0, bool back = false) {
    auto c = testing::readCsvColumns("quine.csv");
    const std::size_t n = c.columns[0].size();
    std::vector<double> x(n), x2(n), k(n, 0.3), age(n), days1(n), xpos(n), two(n, 2.0), big(n), mix(n), wt(n),
        start(n), end(n), dur(n);
    for (std::size_t t = 0; t < n; ++t) {
        x[t] = std::sin(1.3 * static_cast<double>(t)) + static_cast<double>(t) / 50;
        x2[t] = 2 * x[t];
        xpos[t] = x[t] > 0.5 ? 1 : 0;
        age[t] = c.columns[3][t] + 2 * c.columns[4][t] + 3 * c.columns[5][t];
        days1[t] = c.columns[0][t] + 1;
        big[t] = 1000 + 400 * std::cos(0.7 * static_cast<double>(t));
        mix[t] = 2 * big[t] + x[t];
        wt[t] = 0.5 + static_cast<double>(t % 7) / 7;
        start[t] = 1.7e9 + static_cast<double>((t * 7919) % 3607);
        dur[t] = static_cast<double>(10 + (t * 37) % 141);
        end[t] = start[t] + dur[t];
    }
    for (std::size_t t = 0; t < n; ++t) {
        c.columns[0][t] *= ys, days1[t] *= ys;
        c.columns[1][t] *= xs, x[t] *= xs;
        if (shift != 0) {
            c.columns[1][t] += shift, x[t] += shift;
            if (back) c.columns[1][t] -= shift, x[t] -= shift;
        }
    }
    std::vector<NamedColumn> named;
    for (std::size_t j = 0; j < c.names.size(); ++j) named.push_back({c.names[j], c.columns[j]});
    named.push_back({"x", x});
    named.push_back({"x2", x2});
    named.push_back({"c", k});
    named.push_back({"age", age});
    named.push_back({"days1", days1});
    named.push_back({"xpos", xpos});
    named.push_back({"two", two});
    named.push_back({"big", big});
    named.push_back({"mix", mix});
    const std::vector<double> zero(n, 0.0);
    named.push_back({"zero", zero});
    named.push_back({"wt", wt});
    named.push_back({"start", start});
    named.push_back({"end", end});
    named.push_back({"dur", dur});
    return dataset_from_columns(named);
}

using Fit = std::function<VozazovStat_DIZO_model(RozivList, VozazovStat_DIZO_dataset&, EngineContext&)>;

// A discrete-choice estimator object set up as the dispatcher sets it (optM 1 BFGS, 2 Newton-Raphson).
template <typename F>
VozazovStat_DIZO_model discrete(EngineContext& context, std::int32_t optM, F&& fit) {
    VozazovStat_DIZO_discrete dc(context);
    dc.createParameters();
    dc.optM = optM;
    return fit(dc);
}

// The estimators of the library, each with a dependent variable and regressors of quine that it fits.
struct Estimator {
    const char* what;
    std::int64_t y;
    RozivList regressors;
    Fit fit;
};

const std::vector<Estimator>& estimators() {
    static const std::vector<Estimator> table = {
        {"OLS", kDays, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
             return VozazovStat_DIZO_estimate(c).lsq(l, d, 84, 0);
         }},
        {"WLS", kDays, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
             l.insert(l.begin(), kWt);
             return VozazovStat_DIZO_estimate(c).lsq(l, d, 131, 0);
         }},
        {"LOGISTIC", kDays1, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
             return discrete(c, 2, [&](auto& dc) { return dc.logistic_model(l, NA, d); });
         }},
        {"POISSON", kDays, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
             return discrete(c, 2, [&](auto& dc) { return dc.count_model(l, 93, d, 0); });
         }},
        {"NEGBIN-2", kDays, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
             return discrete(c, 2, [&](auto& dc) { return dc.count_model(l, 80, d, 0); });
         }},
        {"NEGBIN-1", kDays, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
             return discrete(c, 1, [&](auto& dc) { return dc.count_model(l, 80, d, CNT_OPT_M); });
         }},
        {"binary LOGIT", kSex, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
             return discrete(c, 2, [&](auto& dc) { return dc.binary_logit(l, d, DC_OPT_P); });
         }},
        {"binary PROBIT", kSex, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
             return discrete(c, 2, [&](auto& dc) { return dc.binary_probit(l, d, DC_OPT_P); });
         }},
        {"ordered PROBIT", kAge, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
             return discrete(c, 1, [&](auto& dc) { return dc.ordered_probit(l, d, 0); });
         }},
        {"ordered LOGIT", kAge, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
             return discrete(c, 1, [&](auto& dc) { return dc.ordered_logit(l, d, 0); });
         }},
        {"multinomial LOGIT", kAge, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
             return discrete(c, 1, [&](auto& dc) { return dc.multinomial_logit(l, d, 0); });
         }},
        {"TOBIT", kDays, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
             // A lower limit of 2 days, in the data's units (days1 is one day where Days is 0).
             double day = 1;
             for (std::int64_t t = 0; t < d.n; ++t)
                 if (d.value(kDays, t) == 0) day = d.value(kDays1, t);
             return discrete(c, 1, [&](auto& dc) { return dc.tobit_model(l, 2.0 * day, NA, d, IV_OPT_L); });
         }},
        {"QUANTREG", kDays, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
             return VozazovStat_DIZO_estimate(c).quantreg({0.5}, l, d, 0);
         }},
        {"QUANTREG robust", kDays, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
             return VozazovStat_DIZO_estimate(c).quantreg({0.5}, l, d, RQ_OPT_R);
         }},
        {"LAD", kDays, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
             return VozazovStat_DIZO_estimate(c).lad(l, d);
         }},
        {"INTREG", kDays, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
             // Days and Days + 1 as the bounds of the interval.
             l.insert(l.begin() + 1, kDays1);
             return discrete(c, 0, [&](auto& dc) { return dc.interval_model(l, d, 0); });
         }},
    };
    return table;
}

TEST(Collinearity, EveryEstimatorDropsWhatLeastSquaresDrops) {
    // A regressor and twice it, or a constant column beside the intercept: the preliminary least squares
    // drops the later one (as R's lm leaves it NA), and the estimate is the one without it, whatever the
    // estimator. Before, the Cholesky route let both pass and "fitted" them with standard errors of 1e7.
    // x = mix - 2 big after the two larger columns: the factor of X'X left a rest of x above the test in
    // this order (a fit with standard errors near 1e5, or errors 45 and 33) and caught it in the others.
    const struct {
        const char* what;
        RozivList regressors;  // in place of the estimator's own when given
        std::int64_t extra;
    } extras[] = {{"twice x", {}, kX2},
                  {"a constant beside the intercept", {}, kConst},
                  {"x = mix - 2 big after them", {0, kEth, kBig, kMix}, kX},
                  // Measured against its length, a timestamp's length is its origin: end after start was taken
                  // for collinear (its rest, dur, is 1e-8 of it), and dur, tested against both, went with it.
                  {"dur = end - start after them", {0, kEth, kStart, kEnd}, kDur}};
    for (const auto& e : estimators())
        for (const auto& x : extras) {
            const std::string what = std::string(e.what) + " with " + x.what;
            auto d = quine();
            RozivList reduced{e.y}, full{e.y};
            for (auto v : x.regressors.empty() ? e.regressors : x.regressors) reduced.push_back(v), full.push_back(v);
            full.push_back(x.extra);
            EngineContext c1, c2;
            platform::random::seed(7);
            const auto m = e.fit(full, *d, c1);
            platform::random::seed(7);
            const auto r = e.fit(reduced, *d, c2);
            ASSERT_EQ(m.errcode, 0) << what;
            ASSERT_EQ(r.errcode, 0) << what;
            const auto dropped = roziv_model_get_list(&m, "droplist");
            ASSERT_TRUE(dropped) << what;
            EXPECT_EQ(*dropped, RozivList{x.extra}) << what;
            ASSERT_EQ(m.ncoeff, r.ncoeff) << what;
            for (std::size_t i = 0; i < r.coeff.size(); ++i) {
                EXPECT_NEAR(m.coeff[i], r.coeff[i], 1e-7 * (std::fabs(r.coeff[i]) + r.sderr[i])) << what << " " << i;
                EXPECT_NEAR(m.sderr[i], r.sderr[i], 1e-7 * r.sderr[i]) << what << " " << i;
            }
        }
}

TEST(Collinearity, EveryEstimatorLeavesOutAnAllZeroRegressor) {
    // A regressor that is 0 over the sample is left out ("Deleting var ... all zero") and the fit is the one
    // without it, first or last among the regressors. Before, the ordered models and INTREG kept it in
    // their own list and failed with error 45 ("Matrix is not positive definite").
    for (const auto& e : estimators())
        for (const bool first : {true, false}) {
            const std::string what = std::string(e.what) + (first ? " with zero first" : " with zero last");
            auto d = quine();
            RozivList reduced{e.y}, full{e.y};
            for (auto v : e.regressors) reduced.push_back(v), full.push_back(v);
            full.insert(first ? full.begin() + 2 : full.end(), kZero);
            EngineContext c1, c2;
            platform::random::seed(7);
            const auto m = e.fit(full, *d, c1);
            platform::random::seed(7);
            const auto r = e.fit(reduced, *d, c2);
            ASSERT_EQ(m.errcode, 0) << what;
            ASSERT_EQ(r.errcode, 0) << what;
            ASSERT_EQ(m.ncoeff, r.ncoeff) << what;
            for (std::size_t i = 0; i < r.coeff.size(); ++i) {
                EXPECT_NEAR(m.coeff[i], r.coeff[i], 1e-7 * (std::fabs(r.coeff[i]) + r.sderr[i])) << what << " " << i;
                EXPECT_NEAR(m.sderr[i], r.sderr[i], 1e-7 * r.sderr[i]) << what << " " << i;
            }
        }
}

// ---- Units ------------------------------------------------------------------------------------------

TEST(Units, EveryEstimatorGivesTheFitInOtherUnits) {
    // Days (the bounds and the tobit limit with it) times 10^k for the estimators of a continuous
    // dependent variable, and the regressors EthN and x times 10^k for every estimator: the fit is the one
    // in the original units rescaled (slopes over the factor, the constant, cut points and dispersion as
    // they were), and data whose squares leave the range of double precision (|k| >= 200) are refused as
    // such. Steps of numerical derivatives fixed in absolute terms gave negative binomial standard errors
    // 0.4 % off at X x 1e4 and refused X x 1e-12 (error 33), and ordered probit standard errors 20 % off at
    // X x 1e-8, refusing X x 1e-12 (error 33, then 45); its slopes started at 1e-4 whatever the units, so
    // that from X x 1e8 the likelihood had no value at the start (error 36).
    const std::set<std::string> continuous = {"OLS", "TOBIT", "QUANTREG", "QUANTREG robust", "LAD", "INTREG"};
    for (const auto& e : estimators()) {
        RozivList list{e.y};
        for (auto v : e.regressors) list.push_back(v);
        auto d0 = quine();
        EngineContext c0;
        platform::random::seed(7);
        const auto r = e.fit(list, *d0, c0);
        ASSERT_EQ(r.errcode, 0) << e.what;
        // Ordered probit has no constant: its slopes come first, then the cut points; the others have the
        // constant first in each block of three (multinomial logit's outcomes, then a dispersion).
        const auto slope = [&](std::size_t i) {
            return std::string(e.what).starts_with("ordered") ? i < 2 : i % 3 != 0;
        };
        for (const bool ofY : {true, false}) {
            if (ofY && !continuous.count(e.what)) continue;
            for (const int k : {-300, -200, -100, -50, -16, -12, -8, -4, 4, 8, 12, 16, 50, 100, 200, 300}) {
                const double s = std::pow(10.0, k);
                auto d = ofY ? quine(s, 1) : quine(1, s);
                EngineContext c;
                platform::random::seed(7);
                const auto m = e.fit(list, *d, c);
                const std::string what = fmt::sprintf("%s, %s x 1e%d", e.what, ofY ? "y" : "X", k);
                if (std::abs(k) >= 200) {
                    // The refusal names the column and its scale (interval regression its lower bound, not
                    // the midpoints it fits, which it named "").
                    EXPECT_EQ(m.errcode, E_DATA) << what;
                    ASSERT_TRUE(m.outputResults) << what;
                    const std::string& text = *m.outputResults;
                    EXPECT_NE(text.find(fmt::sprintf("The largest value of %s is ", ofY ? "Days" : "EthN")),
                              std::string::npos) << what << ": " << text;
                    EXPECT_NE(text.find(k > 0 ? "its square exceeds the range" : "its square falls below the range"),
                              std::string::npos) << what << ": " << text;
                    continue;
                }
                ASSERT_EQ(m.errcode, 0) << what;
                ASSERT_EQ(m.ncoeff, r.ncoeff) << what;
                // LAD's bootstrap standard errors move by up to 0.45 % between units: held to 1 %.
                const double seTolerance = std::string(e.what) == "LAD" ? 1e-2 : 1e-6;
                for (std::size_t i = 0; i < r.coeff.size(); ++i) {
                    const double f = ofY ? s : (slope(i) ? 1 / s : 1.0);
                    EXPECT_NEAR(m.coeff[i] / f, r.coeff[i], 1e-6 * (std::fabs(r.coeff[i]) + r.sderr[i])) << what << " " << i;
                    EXPECT_NEAR(m.sderr[i] / f, r.sderr[i], seTolerance * r.sderr[i]) << what << " " << i;
                }
            }
        }
    }
}

// ---- Origins -------------------------------------------------------------------------------------------

TEST(Origins, EveryEstimatorGivesTheFitOfRegressorsCountedFromElsewhere) {
    // EthN and x counted from -10^k (EthN's 0 and 1 become 1000 and 1001, x a year or a timestamp): the
    // slopes, their standard errors, the likelihood, the dispersion and sigma are those of the data counted
    // from 0 (the shifted values with the shift taken off again, as the data hold them), and the constant
    // (each outcome's, in a multinomial logit) gives up the shift times the slopes, which the cut points of
    // an ordered model take instead. Before, the numerical Hessian of NEGBIN-2 moved its standard errors in
    // the fourth digit at x + 1000; ordered logit and probit dropped regressors far from 0 as "making up the
    // constant" (an absolute bound on a sum of squares); tobit's Newton steps refused EthN + 2019; least
    // squares dropped x + 1e9 as collinear with the constant.
    // Quantile regression's interior point and LAD's fits (its bootstrap's too) take the regressors about
    // their means as well: before, x + 1e6 moved quantile regression's standard errors in the fourth digit
    // and x + 1e9 was refused (code 45); LAD's bootstrap standard errors moved at x + 1000.
    for (const auto& e : estimators()) {
        const std::string what = e.what;
        RozivList list{e.y};
        for (auto v : e.regressors) list.push_back(v);
        const bool ordered = what.starts_with("ordered"), multinomial = what.starts_with("multinomial");
        // Each coefficient's part: a slope of EthN or x, the constant of its block (shift times the slopes
        // of the block come off it), a cut point (they come on), or another parameter (a dispersion).
        enum class Part { Slope, Constant, Cut, Other };
        const auto part = [&](std::size_t i) {
            if (ordered) return i < 2 ? Part::Slope : Part::Cut;
            if (i % 3 != 0) return Part::Slope;
            return i == 0 || multinomial ? Part::Constant : Part::Other;
        };
        for (const double shift : {1e3, 1e6, 1e9}) {
            auto d0 = quine(1, 1, shift, true), d = quine(1, 1, shift);
            EngineContext c0, c;
            platform::random::seed(7);
            const auto r = e.fit(list, *d0, c0);
            platform::random::seed(7);
            const auto m = e.fit(list, *d, c);
            const std::string at = fmt::sprintf("%s, x + %g", e.what, shift);
            EXPECT_EQ(r.errcode, 0) << at;
            EXPECT_EQ(m.errcode, 0) << at;
            EXPECT_EQ(m.ncoeff, r.ncoeff) << at;
            if (m.errcode || r.errcode || m.ncoeff != r.ncoeff) continue;
            // The means of a count model hold x'b, whose terms x b near 1e9 b carry its rounding.
            EXPECT_NEAR(m.lnL, r.lnL, 1e-8 * std::fabs(r.lnL)) << at;
            if (!na(r.sigma)) {
                EXPECT_NEAR(m.sigma, r.sigma, 1e-7 * r.sigma) << at;
            }
            for (std::size_t i = 0; i < r.coeff.size(); ++i) {
                double want = r.coeff[i];
                if (part(i) == Part::Constant)
                    for (std::size_t j = i + 1; j < i + 3; ++j) want -= shift * r.coeff[j];
                if (part(i) == Part::Cut) want += shift * (r.coeff[0] + r.coeff[1]);
                const double size = std::fabs(want) + (part(i) == Part::Slope || part(i) == Part::Other ? r.sderr[i] : 0);
                EXPECT_NEAR(m.coeff[i], want, 1e-6 * size) << at << " " << i;
                if (part(i) == Part::Slope || part(i) == Part::Other) {
                    // LAD's bootstrap fits resamples whose optimum is often not unique: the vertex taken moves
                    // with the rounding of the data, and the standard errors by up to 0.2 % (1 %, as in units).
                    const double seTolerance = what == "LAD" ? 1e-2 : 1e-6;
                    EXPECT_NEAR(m.sderr[i], r.sderr[i], seTolerance * r.sderr[i]) << at << " " << i;
                }
            }
        }
    }
}

TEST(Origins, AYearOrATimestampFitsAsThePeersFitIt) {
    // The cases the sweep above holds, against peers on the data as given (origins_reference.R, .py):
    // ordered probit and logit of the age group on EthN and a timestamp spanning an hour, which they refused
    // (the timestamp purged as "making up the constant"); tobit on EthN + 2019 and x + 2019, which Newton's
    // steps refused; NEGBIN-2 on EthN + 1000 and x + 1000, whose standard errors moved in the fourth digit.
    const auto R = testing::readTaggedValues("origins_reference.txt");
    const auto find = [](const char* what) {
        // Tobit by Newton-Raphson, the window's default, beside the table's BFGS.
        if (what == std::string("TOBIT Newton"))
            return Estimator{what, kDays, {}, [](RozivList l, auto& d, auto& c) {
                                 return discrete(c, 2, [&](auto& dc) { return dc.tobit_model(l, 2.0, NA, d, IV_OPT_L); });
                             }};
        for (const auto& e : estimators())
            if (e.what == std::string(what)) return e;
        throw std::logic_error(what);
    };
    const struct {
        const char* estimator;
        const char* tag;
        RozivList regressors;
        double shift;
    } cases[] = {{"ordered PROBIT", "ordered_probit", {0, kEth, kStart}, 0},
                 {"ordered LOGIT", "ordered_logit", {0, kEth, kStart}, 0},
                 {"TOBIT", "tobit", {0, kEth, kX}, 2019},
                 {"TOBIT Newton", "tobit", {0, kEth, kX}, 2019},
                 {"NEGBIN-2", "negbin2", {0, kEth, kX}, 1000}};
    for (const auto& c : cases) {
        const auto e = find(c.estimator);
        RozivList list{e.y};
        list.insert(list.end(), c.regressors.begin(), c.regressors.end());
        auto d = quine(1, 1, c.shift);
        EngineContext context;
        const auto m = e.fit(list, *d, context);
        ASSERT_EQ(m.errcode, 0) << c.tag;
        const auto& coef = R.at(std::string(c.tag) + " coef");
        const auto& se = R.at(std::string(c.tag) + " se");
        ASSERT_GE(m.coeff.size(), coef.size()) << c.tag;
        for (std::size_t i = 0; i < coef.size(); ++i)
            EXPECT_NEAR(m.coeff[i], coef[i], 1e-6 * (std::fabs(coef[i]) + (i < se.size() ? se[i] : 0))) << c.tag << " " << i;
        for (std::size_t i = 0; i < se.size(); ++i) EXPECT_NEAR(m.sderr[i], se[i], 1e-6 * se[i]) << c.tag << " " << i;
        if (const auto sigma = R.find(std::string(c.tag) + " sigma"); sigma != R.end()) {
            EXPECT_NEAR(m.sigma, sigma->second[0], 1e-6 * m.sigma) << c.tag;
        }
    }
}

// ---- Series the dataset does not have -------------------------------------------------------------

// A list naming a series beyond the dataset's (quine's are 0 to 14) or below 0 is refused with error 15
// before any series is read, as the dependent variable or as a regressor. Before, least squares died in its
// search for missing values, and so did every estimator that starts from it; AR1 died in its estimate of
// rho, the binary, count, ordered and interval models in their checks of the dependent; LOGISTIC took a
// member one past the dataset for the transformed dependent it adds as the next series.
TEST(UnknownSeries, EveryEstimatorRefusesWithCode15) {
    std::vector<Estimator> all = estimators();
    all.push_back({"AR1", kDays, {0, kEth, kX}, [](RozivList l, auto& d, auto& c) {
                       return VozazovStat_DIZO_estimate(c).ar1_model(l, d, 0);
                   }});
    all.push_back({"INTREG", kDays, {kDays1, 0, kEth}, [](RozivList l, auto& d, auto& c) {
                       return discrete(c, 1, [&](auto& dc) { return dc.interval_model(l, d, 0); });
                   }});
    auto d = quine();
    for (const auto& e : all)
        for (const std::int64_t bad : {d->v, std::int64_t{-1}}) {
            RozivList regressor{e.y}, dependent{bad};
            for (auto v : e.regressors) regressor.push_back(v), dependent.push_back(v);
            regressor.push_back(bad);
            for (const RozivList& list : {regressor, dependent}) {
                EngineContext context;
                EXPECT_EQ(e.fit(list, *d, context).errcode, E_UNKNOWN_VARIABLE) << e.what << " " << list[0];
            }
        }
}

// The descriptive calls likewise (a correlogram of order 5 of series 3 threw std::bad_alloc).
TEST(UnknownSeries, EveryDescriptiveCallRefusesWithCode15) {
    // The columns view the values: they must outlive the record's construction.
    std::vector<std::vector<double>> values;
    values.reserve(3);
    std::vector<NamedColumn> columns;
    for (const char* name : {"a", "b", "c"}) {
        std::vector<double>& x = values.emplace_back(20);
        for (std::size_t t = 0; t < x.size(); ++t) x[t] = static_cast<double>((t * (name[0] - 'a' + 3)) % 7);
        columns.push_back({name, x});
    }
    auto dset = dataset_from_columns(columns);
    ASSERT_EQ(dset->v, 4);
    using Call =
        std::function<std::int64_t(VozazovStat_DIZO_describe&, VozazovStat_DIZO_dataset&, std::int64_t)>;
    const std::vector<std::pair<const char*, Call>> calls = {
        {"corrgram", [](auto& d, auto& s, auto v) { return d.corrgram(v, 5, 0, s, 0).code(); }},
        {"xcorrgram", [](auto& d, auto& s, auto v) { return d.xcorrgram({1, v}, 0, s, 0).code(); }},
        {"freqdist", [](auto& d, auto& s, auto v) { return d.freqdist(v, s, nullptr, 0).code(); }},
        {"gini", [](auto& d, auto& s, auto v) { return d.gini(v, s, 0); }},
        {"crosstab", [](auto& d, auto& s, auto v) { return d.crosstab({1, v}, s, 0).code(); }},
        {"means_test", [](auto& d, auto& s, auto v) { return d.means_test({1, v}, s, 0).code(); }},
        {"vars_test", [](auto& d, auto& s, auto v) { return d.vars_test({v, 1}, s).code(); }},
        {"periodogram", [](auto& d, auto& s, auto v) { return d.periodogram(v, 0, s, 0).code(); }},
        {"list_summary", [](auto& d, auto& s, auto v) { return d.list_summary({1, v}, s, 0); }},
        {"dizo_corrmx", [](auto& d, auto& s, auto v) {
             RozivList list{1, 2, v};
             return d.dizo_corrmx(list, s, 0).code();
         }},
        {"mahalanobis", [](auto& d, auto& s, auto v) { return d.mahalanobis_distance({1, v}, s, 0).code(); }},
        {"fractint", [](auto& d, auto& s, auto v) { return d.fractint(v, 0, s, 0).code(); }},
    };
    for (const auto& [what, call] : calls)
        for (const std::int64_t bad : {std::int64_t{4}, std::int64_t{-1}}) {
            VozazovStat_DIZO_describe d;
            EXPECT_EQ(call(d, *dset, bad), E_UNKNOWN_VARIABLE) << what << " " << bad;
        }
}

// ---- Through the dispatcher -------------------------------------------------------------------------------------

struct Request {
    std::shared_ptr<Matrix> X, y, w;
    DriverRequest req;
};

// The dependent series and the regressors (by series) of quine as a request for `word`.
Request request(const std::string& word, std::int32_t index, std::int64_t dep, const RozivList& regressors) {
    auto d = quine();
    const long n = static_cast<long>(d->n);
    Request r;
    r.X = std::make_shared<Matrix>(n, static_cast<long>(regressors.size()) + 1, 1.0);
    r.y = std::make_shared<Matrix>(n, 1L, 0.0);
    r.req.fixed = {"Intercept"};
    for (long t = 0; t < n; ++t) {
        r.y->set(t, 0, d->value(dep, t));
        for (std::size_t j = 0; j < regressors.size(); ++j)
            r.X->set(t, static_cast<long>(j) + 1, d->value(regressors[j], t));
    }
    for (auto v : regressors) r.req.fixed.push_back(d->name(v));
    r.req.dimensions = r.X.get();
    r.req.dependent = r.y.get();
    r.req.response = d->name(dep);
    r.req.nobs = n;
    r.req.model = word;
    r.req.modelIndex = index;
    r.req.algorithm = "Newton-Raphson";
    if (word == "QUANTREG") r.req.desiredQuantile = 0.5;
    return r;
}

std::pair<std::int64_t, std::string> run(const DriverRequest& req) {
    EngineContext context;
    VozazovStat_DIZO_driver driver(context);
    driver.clock = [] { return 1.7e9; };
    platform::random::seed(11);
    const auto rc = driver.run(req);
    return {rc, *driver.outputResults};
}

TEST(Dispatcher, AnInfiniteValueIsMissing) {
    // One infinite dependent value or regressor is a missing value: the same report as with NaN there (a
    // quantile regression refuses a gap inside its sample with the engine's data error). Before, OLS printed
    // NaN statistics, POISSON failed with error 36 on a table of zeros and QUANTREG reported a solver's code
    // ("Unknown error -7").
    platform::RecordingAlerts alerts;
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* word;
        std::int32_t index;
        bool inRegressor;
        std::int64_t rc;
        const char* text;
    } cases[] = {
        {"OLS", 84, false, 0, "Missing or incomplete observations dropped: 1"},
        {"OLS", 84, true, 0, "Missing or incomplete observations dropped: 1"},
        {"POISSON", 93, false, 0, "Missing or incomplete observations dropped: 1"},
        {"NEGBIN-2", 80, false, 0, "Missing or incomplete observations dropped: 1"},
        {"LAD", 62, false, 0, "Missing or incomplete observations dropped: 1"},
        {"QUANTREG", 98, false, -1, "Missing value encountered for variable 1, obs 6\nmodel->errcode: 2\n"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.word) + (c.inRegressor ? " (regressor)" : "");
        auto withInf = request(c.word, c.index, kDays, {kEth, kSex});
        auto withNaN = request(c.word, c.index, kDays, {kEth, kSex});
        (c.inRegressor ? withInf.X->set(5, 2, -inf) : withInf.y->set(5, 0, inf));
        (c.inRegressor ? withNaN.X->set(5, 2, nan) : withNaN.y->set(5, 0, nan));
        alerts.clear();
        const auto [rc, text] = run(withInf.req);
        const auto [rcNaN, textNaN] = run(withNaN.req);
        EXPECT_EQ(rc, c.rc) << what << "\n" << text;
        EXPECT_EQ(rcNaN, c.rc) << what;
        EXPECT_EQ(text, textNaN) << what;
        EXPECT_NE(text.find(c.text), std::string::npos) << what << "\n" << text;
        EXPECT_EQ(alerts.count(), c.rc == 0 ? 0u : 2u) << what;
    }
}

TEST(Dispatcher, TheHeadingCountsEveryRowLeftOut) {
    // Rows without a value at the start and the end of the data are left out as one in the middle is: the
    // heading counted only those between the first and the last row used.
    const long last = static_cast<long>(quine()->n) - 1;
    const struct {
        std::vector<long> missing;
        const char* line;
    } gaps[] = {{{0}, "Missing or incomplete observations dropped: 1\n"},
                {{0, last}, "Missing or incomplete observations dropped: 2\n"},
                {{0, 1, 40, last}, "Missing or incomplete observations dropped: 4\n"}};
    const struct {
        const char* word;
        std::int32_t index;
        std::int64_t dep;
    } fits[] = {{"OLS", 84, kDays},  {"POISSON", 93, kDays}, {"LOGIT", 68, kSex},
                {"PROBIT", 96, kSex}, {"NEGBIN-2", 80, kDays}, {"LAD", 62, kDays}};
    for (const auto& fit : fits)
        for (const auto& gap : gaps) {
            auto r = request(fit.word, fit.index, fit.dep, {kEth, kX});
            for (const long t : gap.missing) r.y->set(t, 0, std::numeric_limits<double>::quiet_NaN());
            const auto [rc, text] = run(r.req);
            EXPECT_EQ(rc, 0) << fit.word << text;
            EXPECT_NE(text.find(gap.line), std::string::npos) << fit.word << " " << gap.missing.size() << "\n" << text;
        }
}

TEST(Dispatcher, CollinearityDiagnosticsGoToTheLog) {
    // The report names what was omitted; the decomposition's and the drop's diagnostics go to the log, also
    // for an estimator that runs least squares at every iteration.
    for (const char* word : {"OLS", "POISSON"}) {
        auto r = request(word, word == std::string("OLS") ? 84 : 93, kDays, {kEth, kX, kX2});
        platform::RecordingLog log;
        const auto [rc, text] = run(r.req);
        EXPECT_EQ(rc, 0) << word << text;
        EXPECT_NE(text.find("Omitted due to exact collinearity: x2"), std::string::npos) << word << text;
        EXPECT_EQ(text.find("cholbeta"), std::string::npos) << word << text;
        EXPECT_EQ(text.find("drop redundant variable"), std::string::npos) << word << text;
        EXPECT_TRUE(log.contains("drop redundant variable 4 (x2)")) << word;
    }
}

TEST(Dispatcher, AFailedFitReportsItsErrorAlone) {
    // The estimator's message ends its line, the code and its text follow, and no model is printed; the
    // count and logistic branches included.
    platform::RecordingAlerts alerts;
    const struct {
        const char* what;
        const char* word;
        std::int32_t index;
        const char* countModel;
        std::int64_t dep;
        RozivList regressors;
        const char* tail;
    } cases[] = {
        {"binary logit separated", "LOGIT", 68, "", kXpos, {kX},
         "Perfect prediction obtained: no MLE exists\nmodel->errcode: 33\nerror message: The convergence criterion "
         "was not met\n"},
        {"multinomial logit with one outcome", "LOGIT", 68, "Multinomial", kTwo, {kEth},
         "logit: the dependent variable takes a single value: no MLE exists\nmodel->errcode: 33\n"},
        {"multinomial logit separated", "LOGIT", 68, "Multinomial", kAge, {kAge1, kAge2, kAge3},
         "Perfect prediction obtained: no MLE exists\nmodel->errcode: 33\n"},
        {"POISSON on a fraction", "POISSON", 93, "", kX, {kEth},
         "the dependent variable must be count data\nmodel->errcode: 2\nerror message: Data error\n"},
    };
    for (const auto& c : cases) {
        auto r = request(c.word, c.index, c.dep, c.regressors);
        r.req.countModel = c.countModel;
        alerts.clear();
        const auto [rc, text] = run(r.req);
        EXPECT_EQ(rc, -1) << c.what << "\n" << text;
        EXPECT_NE(text.find(c.tail), std::string::npos) << c.what << "\n" << text;
        EXPECT_EQ(text.find("Model 1:"), std::string::npos) << c.what << "\n" << text;
        EXPECT_EQ(alerts.count(), 1u) << c.what;
    }
}

// ---- Samples that no fit can answer ----------------------------------------------------------------------------

// A request of `word` on the dependent y and the regressors xs beside the intercept; for WLS the weights are
// 1, for INTREG the bounds are y and y + 1, for TOBIT the lower limit is 0.
Request small_request(const std::string& word, std::int32_t index, const std::vector<double>& y,
                      const std::vector<std::vector<double>>& xs) {
    const long n = static_cast<long>(y.size());
    Request r;
    r.X = std::make_shared<Matrix>(n, static_cast<long>(xs.size()) + 1, 1.0);
    r.y = std::make_shared<Matrix>(n, 2L, 0.0);
    r.req.fixed = {"Intercept"};
    for (long t = 0; t < n; ++t) {
        r.y->set(t, 0, y[static_cast<std::size_t>(t)]);
        r.y->set(t, 1, y[static_cast<std::size_t>(t)] + 1);
        for (std::size_t j = 0; j < xs.size(); ++j) r.X->set(t, static_cast<long>(j) + 1, xs[j][static_cast<std::size_t>(t)]);
    }
    for (std::size_t j = 0; j < xs.size(); ++j) r.req.fixed.push_back("x" + std::to_string(j + 1));
    r.req.dimensions = r.X.get();
    r.req.dependent = r.y.get();
    r.req.response = "y";
    r.req.nobs = n;
    r.req.model = word;
    r.req.modelIndex = index;
    r.req.algorithm = "Newton-Raphson";
    if (word == "QUANTREG") r.req.desiredQuantile = 0.5;
    if (word == "TOBIT") r.req.lowerValue = 0.0;
    if (word == "WLS") {
        r.w = std::make_shared<Matrix>(n, 1L, 1.0);
        r.req.weights = r.w.get();
        r.req.weightVariable = "w";
    }
    if (word == "INTREG") {
        r.req.lowerVariable = "lo";
        r.req.upperVariable = "hi";
    }
    return r;
}

TEST(Dispatcher, RefusesSamplesNoFitCanAnswer) {
    // No more rows than parameters (sigma and the dispersion count too), or a dependent with one value: each
    // estimator refuses with the reason and prints no model. Before, OLS, WLS and LOGISTIC printed standard
    // errors 0 and R-squared 1, LAD t-ratios of 1e17, TOBIT "Not a Number in calculation" or a fit of 5 rows
    // and 5 parameters, the count models "The convergence criterion was not met".
    platform::RecordingAlerts alerts;
    const std::vector<double> x1{0.3, 1.2, 2.5, 0.7, 0.1}, x2{4, 1, 3, 2, 5}, x3{1, 1, 0, 2, 3};
    const auto first4 = [](const std::vector<double>& v) { return std::vector<double>(v.begin(), v.begin() + 4); };
    const std::vector<std::vector<double>> four{first4(x1), first4(x2), first4(x3)}, five{x1, x2, x3};
    std::vector<double> z1(20), z2(20);
    for (std::size_t t = 0; t < 20; ++t) {
        z1[t] = std::sin(1.3 * static_cast<double>(t));
        z2[t] = static_cast<double>(t % 3);
    }
    const std::vector<std::vector<double>> twenty{z1, z2};
    const std::string equal = "No. of obs (%d) equals the no. of parameters (%d): no degrees of freedom are left\n";
    const std::string fixed = "The dependent variable %s does not vary: it is %g at every observation\n";
    const std::string missing = "The dependent variable %s is missing at every observation: no row can be used\n";
    const std::vector<double> y4{1, 3, 2, 5}, y5{0, 3, 2, 5, 1}, fives(20, 5.0),
        none(20, std::numeric_limits<double>::quiet_NaN());
    std::vector<double> below(20);
    for (std::size_t t = 0; t < 20; ++t) below[t] = -1 - z1[t] * z1[t];
    const struct {
        const char* word;
        std::int32_t index;
        std::vector<double> y;
        const std::vector<std::vector<double>>& xs;
        std::int64_t code;
        std::string reason;
    } cases[] = {
        {"OLS", 84, y4, four, 4, fmt::sprintf(equal, 4, 4)},
        {"WLS", 131, y4, four, 4, fmt::sprintf(equal, 4, 4)},
        {"LOGISTIC", 67, y4, four, 4, fmt::sprintf(equal, 4, 4)},
        {"LAD", 62, y4, four, 4, fmt::sprintf(equal, 4, 4)},
        {"QUANTREG", 98, y4, four, 4, fmt::sprintf(equal, 4, 4)},
        {"LOGIT", 68, {0, 1, 0, 1}, four, 4, fmt::sprintf(equal, 4, 4)},
        {"POISSON", 93, y4, four, 4, fmt::sprintf(equal, 4, 4)},
        {"TOBIT", 124, y5, five, 4, fmt::sprintf(equal, 5, 5)},
        {"INTREG", 57, y5, five, 4, fmt::sprintf(equal, 5, 5)},
        {"NEGBIN-2", 80, y5, five, 4, fmt::sprintf(equal, 5, 5)},
        {"OLS", 84, fives, twenty, 2, fmt::sprintf(fixed, "y", 5.0)},
        {"WLS", 131, fives, twenty, 2, fmt::sprintf(fixed, "y", 5.0)},
        {"LOGISTIC", 67, fives, twenty, 2, fmt::sprintf(fixed, "y", 5.0)},
        {"LAD", 62, fives, twenty, 2, fmt::sprintf(fixed, "y", 5.0)},
        {"QUANTREG", 98, fives, twenty, 2, fmt::sprintf(fixed, "y", 5.0)},
        {"TOBIT", 124, fives, twenty, 2, fmt::sprintf(fixed, "y", 5.0)},
        {"PROBIT", 96, std::vector<double>(20, 1.0), twenty, 2, fmt::sprintf(fixed, "y", 1.0)},
        {"POISSON", 93, fives, twenty, 2, fmt::sprintf(fixed, "y", 5.0)},
        {"INTREG", 57, fives, twenty, 2, fmt::sprintf(fixed, "(the midpoint of lo and hi)", 5.5)},
        // No row has the dependent: that is the reason, not "not discrete", "must be count data" or a row
        // of the search for missing values.
        {"OLS", 84, none, twenty, 35, fmt::sprintf(missing, "y")},
        {"WLS", 131, none, twenty, 35, fmt::sprintf(missing, "y")},
        {"LAD", 62, none, twenty, 35, fmt::sprintf(missing, "y")},
        {"QUANTREG", 98, none, twenty, 35, fmt::sprintf(missing, "y")},
        {"LOGIT", 68, none, twenty, 35, fmt::sprintf(missing, "y")},
        {"PROBIT", 96, none, twenty, 35, fmt::sprintf(missing, "y")},
        {"POISSON", 93, none, twenty, 35, fmt::sprintf(missing, "y")},
        {"NEGBIN-2", 80, none, twenty, 35, fmt::sprintf(missing, "y")},
        {"TOBIT", 124, none, twenty, 35, fmt::sprintf(missing, "y")},
        {"INTREG", 57, none, twenty, 35, fmt::sprintf(missing, "(the midpoint of lo and hi)")},
        // Tobit with every observation censored: below the lower limit 0 everywhere.
        {"TOBIT", 124, below, twenty, 2,
         "Every observation is censored (20 at the lower limit, 0 at the upper): the model has no estimate "
         "without observations between the limits\n"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.word) + " on " + std::to_string(c.y.size()) + " rows";
        const auto r = small_request(c.word, c.index, c.y, c.xs);
        alerts.clear();
        const auto [rc, text] = run(r.req);
        EXPECT_EQ(rc, -1) << what << "\n" << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << what << "\n" << text;
        EXPECT_NE(text.find(fmt::sprintf("model->errcode: %d\n", c.code)), std::string::npos) << what << "\n" << text;
        EXPECT_EQ(text.find("Model 1:"), std::string::npos) << what << "\n" << text;
        EXPECT_EQ(alerts.count(), 1u) << what;
    }
}

TEST(Dispatcher, RefusesFitsWithoutAMaximum) {
    using testing::kCyl, testing::kMpg, testing::kQsec, testing::kWt;
    // Outcomes that the regressors separate, one from the others (not every outcome at once): the likelihood
    // rises without end. Before, multinomial logit reported "Convergence achieved" with standard errors near
    // 1e15 and ordered logit a log-likelihood of -1e-10. mtcars: gear by wt and qsec (gear 5 lies apart),
    // cyl by wt and qsec. R 4.2 with them: nnet::multinom stops at a coefficient of 246 (standard error 199),
    // ordinal::clm at a log-likelihood of -1.25e-08 with "Hessian is numerically singular". A tobit whose
    // limits are crossed leaves no observation between them. Neither prints a model.
    platform::RecordingAlerts alerts;
    const std::vector<double> gear{4, 4, 4, 3, 3, 3, 3, 4, 4, 4, 4, 3, 3, 3, 3, 3,
                                   3, 4, 4, 4, 3, 3, 3, 3, 3, 4, 5, 5, 5, 5, 5, 4};
    const std::vector<std::vector<double>> wtQsec{kWt, kQsec};
    const struct {
        const char* what;
        const char* word;
        std::int32_t index;
        const char* count;
        const char* algorithm;
        const std::vector<double>& y;
        std::optional<double> lower, upper;
        const char* tail;
    } cases[] = {
        {"multinomial, BFGS", "LOGIT", 68, "Multinomial", "BFGS", gear, {}, {},
         "Perfect prediction obtained: no MLE exists\nmodel->errcode: 33\n"},
        {"multinomial, Newton-Raphson", "LOGIT", 68, "Multinomial", "Newton-Raphson", gear, {}, {},
         "Perfect prediction obtained: no MLE exists\nmodel->errcode: 33\n"},
        {"ordered logit", "LOGIT", 68, "", "BFGS", kCyl, {}, {},
         "Perfect prediction obtained: no MLE exists\nmodel->errcode: 33\n"},
        // (The probit's climb stops short of the separated region, at a point that is no maximum.)
        {"ordered probit", "PROBIT", 96, "", "BFGS", kCyl, {}, {}, "model->errcode: 33\n"},
        {"tobit, lower limit above the upper", "TOBIT", 124, "", "BFGS", kMpg, 30.0, 20.0,
         "The lower censoring limit (30) is above the upper one (20): every observation would be censored\n"
         "model->errcode: 2\n"},
        {"tobit, equal limits", "TOBIT", 124, "", "Newton-Raphson", kMpg, 20.0, 20.0,
         "Every observation is censored (18 at the lower limit, 14 at the upper)"},
    };
    for (const auto& c : cases) {
        auto r = small_request(c.word, c.index, c.y, wtQsec);
        r.req.fixed = {"Intercept", "wt", "qsec"};
        r.req.countModel = c.count;
        r.req.algorithm = c.algorithm;
        r.req.lowerValue = c.lower;
        r.req.upperValue = c.upper;
        alerts.clear();
        const auto [rc, text] = run(r.req);
        EXPECT_EQ(rc, -1) << c.what << "\n" << text;
        EXPECT_NE(text.find(c.tail), std::string::npos) << c.what << "\n" << text;
        EXPECT_EQ(text.find("Model 1:"), std::string::npos) << c.what << "\n" << text;
        EXPECT_EQ(alerts.count(), 1u) << c.what;
    }
}

}  // namespace
}  // namespace norvatek
