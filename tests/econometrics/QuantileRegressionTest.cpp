// Quantile regression, its two kernels and LAD. Reference values: tests/fixtures/econometrics/
// quantreg_reference.R (R quantreg rq / summary.rq on quantreg::engel), output in quantreg_reference.txt; the
// data in engel.csv.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "ReferenceData.h"
#include "ReferenceFiles.h"
#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_options.h"
#include "econometrics/estimators/VozazovStat_DIZO_driver.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "econometrics/estimators/VozazovStat_DIZO_quantreg.h"
#include "matrix/Matrix.h"
#include "numerics/QuantileKernels.h"
#include "platform/Alert.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace norvatek {
namespace {

std::map<std::string, std::vector<double>> reference() { return testing::readTaggedValues("quantreg_reference.txt"); }

std::vector<std::vector<double>> engelColumns() { return testing::readCsvColumns("engel.csv").columns; }

std::unique_ptr<VozazovStat_DIZO_dataset> engel() {
    const auto cols = engelColumns();
    return dataset_from_columns({{"foodexp", cols[0]}, {"income", cols[1]}});
}

void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tol, const std::string& what) {
    ASSERT_GE(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol * std::max(1.0, std::fabs(want[i]))) << what << " " << i;
}

void expectRelative(const std::vector<double>& got, const std::vector<double>& want, double tol,
                    const std::string& what) {
    ASSERT_GE(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol * std::fabs(want[i])) << what << " " << i;
}

std::string tag(double tau) { return tau == 0.25 ? "t25" : tau == 0.5 ? "t50" : "t75"; }

// ---- One quantile ---------------------------------------------------------------------------------------------

TEST(QuantileRegression, EngelMatchesReference) {
    const auto R = reference();
    for (double tau : {0.25, 0.5, 0.75}) {
        const std::string t = tag(tau);
        for (std::int32_t opt : {0, RQ_OPT_R}) {
            EngineContext context;
            VozazovStat_DIZO_estimate est(context);
            auto d = engel();
            auto m = est.quantreg({tau}, {1, 0, 2}, *d, opt);
            ASSERT_EQ(m.errcode, 0) << *est.outputResults;
            EXPECT_EQ(m.ci, CI_LAD);
            EXPECT_EQ(roziv_model_get_int(&m, "rq"), 1);
            EXPECT_EQ(roziv_model_get_double(&m, "tau"), tau);
            // The interior point stops at a duality gap of 1e-7; its solution goes on to the vertex next to
            // it, the simplex's.
            expectNear(m.coeff, R.at(t + " br_coef"), 1e-9, t + " fn");
            expectNear(m.sderr, R.at(t + (opt ? " nid_se" : " iid_se")), 1e-5, t + " se");
            const double ladsum = roziv_model_get_double(&m, "ladsum");
            EXPECT_NEAR(ladsum, R.at(t + " br_ladsum")[0], 1e-6 * ladsum);
            EXPECT_NEAR(m.sigma, ladsum / 235, 1e-12);
            EXPECT_TRUE(na(m.rsq) && na(m.fstt));
            EXPECT_EQ(roziv_model_get_int(&m, "rq_nid"), opt ? 1 : 0);
        }
        // With intervals: the simplex coefficients and residuals replace the interior-point ones. In other
        // units (foodexp x 1e6, income x 1e-12) the rank intervals are the same in those units (before, at
        // y x 1e6 they were not the intervals x 1e6: the simplex's tolerances are absolute).
        for (std::int32_t opt : {RQ_OPT_I, RQ_OPT_I | RQ_OPT_R})
            for (const auto& [cy, cx] : {std::pair{1.0, 1.0}, std::pair{1e6, 1.0}, std::pair{1.0, 1e-12}}) {
                EngineContext context;
                VozazovStat_DIZO_estimate est(context);
                auto cols = engelColumns();
                for (double& v : cols[0]) v *= cy;
                for (double& v : cols[1]) v *= cx;
                auto d = dataset_from_columns({{"foodexp", cols[0]}, {"income", cols[1]}});
                auto m = est.quantreg({tau}, {1, 0, 2}, *d, opt);
                ASSERT_EQ(m.errcode, 0) << *est.outputResults;
                const auto& br = R.at(t + " br_coef");
                expectRelative(m.coeff, {br[0] * cy, br[1] * cy / cx}, 1e-9, t + " br");
                const auto& res = R.at(t + " br_resid");
                expectRelative({m.uhat[0], m.uhat[1], m.uhat[2], m.uhat[3], m.uhat[4]},
                               {res[0] * cy, res[1] * cy, res[2] * cy, res[3] * cy, res[4] * cy}, 1e-8, t + " resid");
                const auto ci = roziv_model_get_matrix(&m, "coeff_intervals");
                ASSERT_NE(ci, nullptr);
                const auto& want = R.at(t + (opt & RQ_OPT_R ? " rank_nid_ci" : " rank_ci"));
                expectRelative({ci->get(0, 0), ci->get(1, 0), ci->get(0, 1), ci->get(1, 1)},
                               {want[0] * cy, want[1] * cy / cx, want[2] * cy, want[3] * cy / cx}, 1e-6,
                               t + " intervals");
                EXPECT_EQ(roziv_model_get_double(&m, "qr_alpha"), 0.1);
            }
    }
}

TEST(QuantileRegression, SeveralQuantiles) {
    const auto R = reference();
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    auto d = engel();
    auto ols = est.lsq({1, 0, 2}, *d, 84, 0);
    auto m = est.quantreg({0.25, 0.5, 0.75}, {1, 0, 2}, *d, 0);
    ASSERT_EQ(m.errcode, 0) << *est.outputResults;
    const auto seq = roziv_model_get_matrix(&m, "rq_sequence");
    ASSERT_NE(seq, nullptr);
    ASSERT_EQ(seq->getRowDimension(), 6);
    ASSERT_EQ(seq->getColumnDimension(), 2);
    // Rows coefficient by coefficient: the constant at the three quantiles, then the slope.
    for (int i = 0; i < 3; ++i) {
        const std::string t = tag(0.25 * (i + 1));
        for (int j = 0; j < 2; ++j) {
            EXPECT_NEAR(seq->get(i + 3 * j, 0), R.at(t + " fn_coef")[static_cast<std::size_t>(j)],
                        1e-6 * std::max(1.0, std::fabs(R.at(t + " fn_coef")[static_cast<std::size_t>(j)])));
            EXPECT_NEAR(seq->get(i + 3 * j, 1), R.at(t + " iid_se")[static_cast<std::size_t>(j)],
                        1e-5 * R.at(t + " iid_se")[static_cast<std::size_t>(j)]);
        }
    }
    EXPECT_EQ(m.coeff, ols.coeff);
    EXPECT_TRUE(m.uhat.empty() && m.yhat.empty() && m.vcv.empty());
    EXPECT_TRUE(na(m.lnL) && na(m.sigma));
    EXPECT_NE(roziv_model_get_matrix(&m, "rq_tauvec"), nullptr);
}

TEST(QuantileRegression, RefusalsAndLimits) {
    const struct {
        const char* what;
        std::vector<double> tau;
        std::int32_t opt;
        RozivList list;
        std::int64_t rmax;
        std::int64_t err;
        const char* text;
    } cases[] = {
        {"no quantile", {}, 0, {1, 0, 2}, 1000, 2, ""},
        {"quantiles out of range", {0.005, 0.5, 0.995}, 0, {1, 0, 2}, 1000, 2,
         " quantreg: tau must be >= .01 and <= .99\n quantreg: tau must be >= .01 and <= .99\n"},
        {"intervals with one regressor", {0.5}, RQ_OPT_I, {1, 2}, 1000, 2,
         "quantreg: can't do confidence intervals with only one regressor"},
        {"one simplex solution allowed", {0.5}, RQ_OPT_I, {1, 0, 2}, 1, 33, "Maximum number of iterations (1) exceeded"},
    };
    for (const auto& c : cases) {
        EngineContext context;
        VozazovStat_DIZO_estimate est(context);
        context.settingsStack.back()->rq_maxiter = c.rmax;
        auto d = engel();
        auto m = est.quantreg(c.tau, c.list, *d, c.opt);
        EXPECT_EQ(m.errcode, c.err) << c.what;
        EXPECT_NE(est.outputResults->find(c.text), std::string::npos) << c.what << ": " << *est.outputResults;
        if (c.tau.empty()) {
            EXPECT_TRUE(est.outputResults->empty()) << *est.outputResults;
        }
    }
    // The confidence level: a percentage, a fraction, or refused.
    const struct {
        std::string value;
        double alpha;
        int err;
    } levels[] = {{"95", 0.05, 0}, {"0.9", 0.1, 0}, {"0.05", 0, 2}, {"1", 0, 2}, {"100", 0, 2}};
    for (const auto& l : levels) {
        EngineContext context;
        VozazovStat_DIZO_options options(context);
        options.push_option_param(CI_QUANTREG, RQ_OPT_I, l.value);
        VozazovStat_DIZO_quantreg rq(context);
        double alpha = 0;
        EXPECT_EQ(rq.get_ci_alpha(&alpha), l.err) << l.value;
        if (l.err == 0) {
            EXPECT_NEAR(alpha, l.alpha, 1e-15) << l.value;
        }
    }
}

TEST(QuantileRegression, IidStandardErrorsAreThePeersInEveryUnit) {
    // 24 random data sets (half rounded to one decimal: ties and solutions that are not unique) at tau 0.25,
    // 0.5 and 0.75, against summary(rq(y ~ x1 + x2, tau), se = "iid") (quantreg_iid_reference.R), and mtcars
    // mpg ~ wt + hp, whose solutions at 0.25 and 0.75 are not unique (quantreg 5.94: standard errors
    // 1.602164946, 0.6340701319, 0.009048784766 and 2.157827875, 0.8539783674, 0.01218708476). The same
    // with y times 0.1 and 1e6 and with the regressors times 1e-12: every figure in the new units. Before,
    // the interior point's residuals at the observations the fit passes through were near 1e-9 rather than
    // 0, the zero count missed them (pz = 0), and the sparsity's median line was the interior point's: 13 of
    // 27 such sets at 0.25 and 0.75 had standard errors 0.3-40 % off, mtcars at 0.25 7 times too small,
    // and y x 0.1 gave other standard errors than y.
    const auto data = testing::readCsvColumns("rq_iid_sweep.csv");
    std::map<std::pair<int, double>, std::vector<double>> want;
    {
        std::ifstream in(testing::econometricsFixture("quantreg_iid_reference.txt"));
        int set = 0;
        double tau = 0;
        while (in >> set >> tau) {
            std::vector<double> v(6);
            for (double& x : v) in >> x;
            want[{set, tau}] = v;
        }
    }
    ASSERT_EQ(want.size(), 72u);
    want[{0, 0.25}] = {33.9097561, -3.81097561, -0.0243902439, 1.602164946, 0.6340701319, 0.009048784766};
    want[{0, 0.75}] = {38.43913987, -4.148392824, -0.02575933579, 2.157827875, 0.8539783674, 0.01218708476};
    const struct {
        double cy, cx;
    } units[] = {{1, 1}, {0.1, 1}, {1e6, 1}, {1, 1e-12}};
    for (const auto& [key, ref] : want) {
        const auto [set, tau] = key;
        std::vector<double> y, x1, x2;
        if (set == 0) {
            y = testing::kMpg, x1 = testing::kWt, x2 = testing::kHp;
        } else {
            for (std::size_t i = 0; i < data.columns[0].size(); ++i)
                if (data.columns[0][i] == set) {
                    y.push_back(data.columns[1][i]);
                    x1.push_back(data.columns[2][i]);
                    x2.push_back(data.columns[3][i]);
                }
        }
        // The mtcars figures have 10 digits.
        const double tol = set == 0 ? 1e-9 : 1e-8;
        for (const auto& u : units) {
            std::vector<double> ys = y, a = x1, b = x2;
            for (double& v : ys) v *= u.cy;
            for (double& v : a) v *= u.cx;
            for (double& v : b) v *= u.cx;
            auto d = dataset_from_columns({{"y", ys}, {"x1", a}, {"x2", b}});
            EngineContext context;
            VozazovStat_DIZO_estimate est(context);
            const auto m = est.quantreg({tau}, {1, 0, 2, 3}, *d, 0);
            const std::string what = fmt::format("set {} tau {} y x {} X x {}", set, tau, u.cy, u.cx);
            ASSERT_EQ(m.errcode, 0) << what << *est.outputResults;
            for (std::size_t i = 0; i < 3; ++i) {
                const double unit = u.cy / (i == 0 ? 1.0 : u.cx);
                EXPECT_NEAR(m.coeff[i], unit * ref[i], tol * unit * (std::fabs(ref[i]) + ref[i + 3])) << what << " " << i;
                EXPECT_NEAR(m.sderr[i], unit * ref[i + 3], tol * unit * ref[i + 3]) << what << " se " << i;
            }
        }
    }
}

TEST(QuantileRegression, NidStandardErrorsAreThePeers) {
    // quantreg_nid.R: summary(rq(y ~ x, tau), se = "nid") on mtcars mpg ~ wt + hp at tau 0.1 to 0.9 and on 16
    // random designs whose refits at tau - h and tau + h share a vertex. The refits stopped 1e-10 short of
    // an observation both pass through, and 2h over that (above the absolute cut of 3.7e-11) gave it a
    // weight near 5e9: mtcars at 0.25 had 0.375, 0.531, 0.00546 for 1.25, 0.582, 0.0153. At 0.1 and 0.9 the
    // bandwidth takes a refit out of (0, 1) and is halved, where it was refused. mtcars also in other units.
    const auto R = testing::readTaggedValues("quantreg_nid.txt");
    struct Case {
        std::string tag;
        double tau;
        std::vector<std::vector<double>> cols;  // y, then the regressors
    };
    std::vector<Case> cases;
    for (const double tau : {0.1, 0.25, 0.5, 0.75, 0.9})
        cases.push_back({fmt::format("mtcars_{}", tau), tau, {testing::kMpg, testing::kWt, testing::kHp}});
    for (int i = 1; R.count(fmt::format("d{} size", i)); ++i) {
        const std::string tag = fmt::format("d{}", i);
        const auto& size = R.at(tag + " size");
        const auto n = static_cast<std::size_t>(size[0]), k = static_cast<std::size_t>(size[1]);
        Case c{tag, size[2], std::vector<std::vector<double>>(k + 1)};
        const auto& data = R.at(tag + " data");
        for (std::size_t r = 0; r < n; ++r)
            for (std::size_t j = 0; j <= k; ++j) c.cols[j].push_back(data[r * (k + 1) + j]);
        cases.push_back(c);
    }
    ASSERT_EQ(cases.size(), 21u);
    for (const auto& c : cases) {
        const auto& coef = R.at(c.tag + " coef");
        const auto& se = R.at(c.tag + " se");
        const bool mtcars = c.tag.rfind("mtcars", 0) == 0;
        for (const double unit : mtcars ? std::vector<double>{1, 1e-6, 1e6} : std::vector<double>{1}) {
            const std::string what = fmt::format("{} y x {}", c.tag, unit);
            std::vector<double> y = c.cols[0];
            for (double& v : y) v *= unit;
            std::vector<NamedColumn> cols{{"y", y}};
            RozivList list{1, 0};
            for (std::size_t j = 1; j < c.cols.size(); ++j) {
                cols.push_back({fmt::format("x{}", j), c.cols[j]});
                list.push_back(static_cast<std::int64_t>(j + 1));
            }
            auto d = dataset_from_columns(cols);
            EngineContext context;
            VozazovStat_DIZO_estimate est(context);
            const auto m = est.quantreg({c.tau}, list, *d, RQ_OPT_R);
            ASSERT_EQ(m.errcode, 0) << what << *est.outputResults;
            for (std::size_t i = 0; i < coef.size(); ++i) {
                EXPECT_NEAR(m.coeff[i], unit * coef[i], 1e-8 * unit * (std::fabs(coef[i]) + se[i])) << what << " " << i;
                EXPECT_NEAR(m.sderr[i], unit * se[i], 1e-6 * unit * se[i]) << what << " se " << i;
            }
        }
    }
}

TEST(QuantileRegression, DesignsWrittenTwiceAreThePeers) {
    // quantreg_doubled.R: 32 random designs with every row written twice, summary(rq(y ~ X, tau)) with se =
    // "iid" and "nid". The fit passes through observations that have a twin whose residual is a rounding
    // from 0: the optimality check counted the twin as a residual of a sign and found the point not
    // optimal, and the simplex's solution, not lower, was no answer ("rqfn: the solution at tau = ... is not
    // optimal"; 4 of 32 with iid errors, 13 of 32 with nid). A copy of a fitted observation is that
    // observation with a weight of 2, and a point that fails the check is the simplex's.
    const auto R = testing::readTaggedValues("quantreg_doubled.txt");
    int designs = 0;
    for (int i = 1; R.count(fmt::format("d{} size", i)); ++i, ++designs) {
        const std::string tag = fmt::format("d{}", i);
        const auto& size = R.at(tag + " size");
        const auto n = static_cast<std::size_t>(size[0]), k = static_cast<std::size_t>(size[1]);
        const double tau = size[2];
        const auto& data = R.at(tag + " data");
        std::vector<std::vector<double>> cols(k + 1);
        for (int copy = 0; copy < 2; ++copy)
            for (std::size_t r = 0; r < n; ++r)
                for (std::size_t j = 0; j <= k; ++j) cols[j].push_back(data[r * (k + 1) + j]);
        std::vector<NamedColumn> named{{"y", cols[0]}};
        RozivList list{1, 0};
        for (std::size_t j = 1; j <= k; ++j) {
            named.push_back({fmt::format("x{}", j), cols[j]});
            list.push_back(static_cast<std::int64_t>(j + 1));
        }
        const auto& coef = R.at(tag + " coef");
        for (const auto& [opt, se] : {std::pair{0, R.at(tag + " iid")}, std::pair{RQ_OPT_R, R.at(tag + " nid")}}) {
            const std::string what = fmt::format("{} tau {}{}", tag, tau, opt ? " nid" : " iid");
            auto d = dataset_from_columns(named);
            EngineContext context;
            VozazovStat_DIZO_estimate est(context);
            const auto m = est.quantreg({tau}, list, *d, opt);
            ASSERT_EQ(m.errcode, 0) << what << *est.outputResults;
            for (std::size_t j = 0; j <= k; ++j) {
                EXPECT_NEAR(m.coeff[j], coef[j], 1e-8 * (std::fabs(coef[j]) + se[j])) << what << " " << j;
                EXPECT_NEAR(m.sderr[j], se[j], 1e-6 * se[j]) << what << " se " << j;
            }
        }
    }
    EXPECT_EQ(designs, 32);
}

TEST(QuantileRegression, SparsityWindowStaysInsideTheResiduals) {
    // Most residuals exactly 0: the window of sorted residuals after them is cut at the last one.
    std::vector<double> y(30), x(30);
    for (int i = 0; i < 30; ++i) {
        x[static_cast<std::size_t>(i)] = i;
        y[static_cast<std::size_t>(i)] = 2 + 0.5 * i + (i % 10 == 0 ? 1.0 + 0.1 * i : 0.0);
    }
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    auto d = dataset_from_columns({{"y", y}, {"x", x}});
    auto m = est.quantreg({0.5}, {1, 0, 2}, *d, 0);
    EXPECT_TRUE(m.errcode == 0 || m.errcode == 2) << m.errcode << *est.outputResults;
}

TEST(QuantileRegression, OutliersDoNotLeaveTheFitAboveTheOptimum) {
    // quantreg_outliers.R: 48 observations, a constant and 9 regressors, a response with outliers of up to
    // 1e7, R's simplex at tau 0.5. The interior point stopped at its duality gap of 1e-7 in the scaled data,
    // far from the optimum at the size of the ordinary residuals: coefficients up to 72 % off and an
    // objective above the optimum, with no word. The solution is now checked and the simplex's taken.
    const auto R = testing::readTaggedValues("quantreg_outliers.txt");
    const auto& size = R.at("outliers size");
    const auto n = static_cast<std::size_t>(size[0]), k = static_cast<std::size_t>(size[1]);
    const auto& data = R.at("outliers data");
    std::vector<std::vector<double>> cols(k + 1);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j <= k; ++j) cols[j].push_back(data[i * (k + 1) + j]);
    std::vector<NamedColumn> named;
    RozivList list{1, 0};
    for (std::size_t j = 0; j <= k; ++j) {
        named.push_back({j == 0 ? std::string("y") : fmt::format("x{}", j), cols[j]});
        if (j > 0) list.push_back(static_cast<std::int64_t>(j + 1));
    }
    const double tau = R.at("outliers tau")[0];
    for (std::int32_t opt : {0, RQ_OPT_R}) {
        EngineContext context;
        VozazovStat_DIZO_estimate est(context);
        auto d = dataset_from_columns(named);
        auto m = est.quantreg({tau}, list, *d, opt);
        ASSERT_EQ(m.errcode, 0) << *est.outputResults;
        expectNear(m.coeff, R.at("outliers coef"), 1e-9, "coef");
        double objective = 0;
        for (std::int64_t t = m.t1; t <= m.t2; ++t) {
            const double u = m.uhat[static_cast<std::size_t>(t)];
            objective += u * (u < 0 ? tau - 1 : tau);
        }
        EXPECT_NEAR(objective, R.at("outliers objective")[0], 1e-12 * objective);
    }
}

// ---- Kernels -----------------------------------------------------------------------------------------------------

TEST(QuantileKernels, SimplexEdgeCases) {
    const auto cols = engelColumns();
    const std::int64_t n = 235;
    // A copied column is set aside: its coefficient is 0 and the others are the fit without it.
    std::vector<double> X, X2;
    for (std::int64_t i = 0; i < n; ++i) {
        X.insert(X.end(), {1.0, cols[1][static_cast<std::size_t>(i)], cols[1][static_cast<std::size_t>(i)]});
        X2.insert(X2.end(), {1.0, cols[1][static_cast<std::size_t>(i)]});
    }
    auto fit = [&](const std::vector<double>& A, std::int64_t p, const std::vector<double>& yv, double tau,
                   std::vector<double>& coeff, std::int64_t rmax = 1000) {
        const std::int64_t m = static_cast<std::int64_t>(yv.size());
        std::vector<double> resid(static_cast<std::size_t>(m)), wa(static_cast<std::size_t>((m + 5) * (p + 4))),
            wb(static_cast<std::size_t>(m)), sol(static_cast<std::size_t>((p + 3) * 2)),
            dsol(static_cast<std::size_t>(m * 2)), qn(static_cast<std::size_t>(p), 1.0);
        std::vector<std::int64_t> s(static_cast<std::size_t>(m)), h(static_cast<std::size_t>(2 * p));
        coeff.assign(static_cast<std::size_t>(p), 0.0);
        return ZoridStatDistributions().rqbr_(m, p, A.data(), yv.data(), tau, 3.666857212021562e-11, coeff.data(),
                                              resid.data(), s.data(), wa.data(), wb.data(), sol.data(), dsol.data(),
                                              h.data(), qn.data(), 0, nullptr, nullptr, 1.7976931348623156e306,
                                              rmax, 0);
    };
    std::vector<double> b3, b2;
    EXPECT_EQ(fit(X, 3, cols[0], 0.5, b3), RQBR_OK);
    EXPECT_EQ(fit(X2, 2, cols[0], 0.5, b2), RQBR_OK);
    EXPECT_NEAR(b3[0], b2[0], 1e-9 * std::fabs(b2[0]));
    EXPECT_NEAR(b3[1] + b3[2], b2[1], 1e-9 * std::fabs(b2[1]));
    EXPECT_TRUE(b3[1] == 0 || b3[2] == 0);
    // The median of four values is any point between the middle two: a non-unique optimum, still a fit.
    std::vector<double> ones(4, 1.0), b;
    EXPECT_EQ(fit(ones, 1, {1, 2, 3, 4}, 0.5, b), RQBR_NONUNIQUE);
    EXPECT_GE(b[0], 2.0);
    EXPECT_LE(b[0], 3.0);

    // The iteration limit: the solver's line reaches the log, since the bridge's context has no output.
    std::vector<std::string> logged;
    const auto previous =
        platform::setLogSink([&](platform::LogLevel, std::string_view line) { logged.emplace_back(line); });
    const int limited = fit(X2, 2, cols[0], 0.5, b2, 0);
    platform::setLogSink(previous);
    EXPECT_EQ(limited, RQBR_MAXIT);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("max=", 0), 0u) << logged[0];
    EXPECT_NE(logged[0].find(", tol=3.66686e-11, rcount=0: stopping"), std::string::npos) << logged[0];
}

TEST(QuantileKernels, InteriorPointNoConvergenceIsAFailure) {
    const auto cols = engelColumns();
    const std::int64_t n = 235, p = 2;
    std::vector<double> A(static_cast<std::size_t>(p * n));
    for (std::int64_t i = 0; i < n; ++i) {
        A[static_cast<std::size_t>(i)] = 1;
        A[static_cast<std::size_t>(n + i)] = cols[1][static_cast<std::size_t>(i)];
    }
    std::vector<double> rhs(2), d(n), u(n, 1.0), wn(static_cast<std::size_t>(10 * n)), wp(static_cast<std::size_t>(p * (p + 3)));
    std::array<std::int64_t, 3> nit{};
    std::int64_t info = 0;
    auto run = [&](double eps) {
        for (std::int64_t i = 0; i < p; ++i) {
            double s = 0;
            for (std::int64_t j = 0; j < n; ++j) s += A[static_cast<std::size_t>(i * n + j)];
            rhs[static_cast<std::size_t>(i)] = 0.5 * s;
        }
        std::fill(wn.begin(), wn.end(), 0.0);
        std::fill(wn.begin(), wn.begin() + n, 0.5);
        std::fill(u.begin(), u.end(), 1.0);
        return ZoridStatDistributions().rqfnb_(n, p, A.data(), cols[0].data(), rhs.data(), d.data(), u.data(),
                                               0.99995, eps, wn.data(), wp.data(), nit.data(), &info);
    };
    EXPECT_EQ(run(1e-7), 0);
    const std::vector<double> residuals(wn.begin(), wn.begin() + n), coefficients(wp.begin(), wp.begin() + p);
    const std::int64_t iterations = nit[0];

    // The kernel's own bridge on the same arrays split as rqfnb_ splits them gives the same fit.
    std::fill(wn.begin(), wn.end(), 0.0);
    std::fill(wn.begin(), wn.begin() + n, 0.5);
    std::fill(wp.begin(), wp.end(), 0.0);
    std::fill(u.begin(), u.end(), 1.0);
    double* w = wn.data();
    EXPECT_EQ(ZoridStatDistributions().lpfnb_(n, p, A.data(), cols[0].data(), rhs.data(), d.data(), u.data(), 0.99995,
                                              1e-7, w, w + n, wp.data(), w + 2 * n, w + 3 * n, w + 4 * n, w + 5 * n,
                                              wp.data() + p, w + 6 * n, w + 7 * n, w + 8 * n, wp.data() + 2 * p,
                                              wp.data() + 3 * p, nit.data(), &info),
              0);
    EXPECT_EQ(nit[0], iterations);
    EXPECT_EQ(std::vector<double>(wn.begin(), wn.begin() + n), residuals);
    EXPECT_EQ(std::vector<double>(wp.begin(), wp.begin() + p), coefficients);
    EXPECT_EQ(run(1e-7), 0);
    EXPECT_LT(nit[0], 50);
    EXPECT_EQ(nit[2], n);
    EXPECT_LE(nit[1], nit[0]);
    // A gap that can never be reached: 50 iterations, then a failure, not the last iterate as an optimum.
    EXPECT_EQ(run(1e-300), RQFN_NO_CONVERGENCE);
    EXPECT_EQ(nit[0], 50);
}

TEST(QuantileRegression, AFailedInteriorPointIsAnsweredByTheSimplex) {
    // A gap the interior point never reaches (it stops after 50 iterations with a failure): the simplex
    // answers the same problem, R's rq(foodexp ~ income, tau = 0.5) on engel (quantreg_reference.R). The
    // failure was the fit's end, with the simplex at hand.
    const auto R = reference();
    const auto cols = engelColumns();
    const std::int64_t n = static_cast<std::int64_t>(cols[0].size()), p = 2;
    std::vector<double> XT(static_cast<std::size_t>(p * n), 1.0);
    std::copy(cols[1].begin(), cols[1].end(), XT.begin() + n);
    EngineContext context;
    VozazovStat_DIZO_quantreg q(context);
    fn_info rq;
    q.fn_info_alloc(rq, n, p, 0.5, 0);
    rq.eps = 1e-300;
    ASSERT_EQ(q.rq_call_FN(n, p, XT.data(), cols[0].data(), rq, 0.5), RQFN_NO_CONVERGENCE);
    ASSERT_EQ(q.rq_solve(cols[0], XT, p, rq, 0.5), 0);
    expectNear(std::vector<double>(rq.wp.begin(), rq.wp.begin() + p), R.at("t50 br_coef"), 1e-12, "simplex");
    double ladsum = 0;
    for (std::int64_t i = 0; i < n; ++i) ladsum += std::fabs(rq.wn[static_cast<std::size_t>(i)]);
    EXPECT_NEAR(ladsum, R.at("t50 br_ladsum")[0], 1e-9 * ladsum);
}

// ---- Least absolute deviation ------------------------------------------------------------------------------------

TEST(LeastAbsoluteDeviation, BootstrapCovariance) {
    const auto R = reference();
    auto run = [&](std::uint64_t seed, VozazovStat_DIZO_dataset& d) {
        platform::random::seed(seed);
        EngineContext context;
        VozazovStat_DIZO_estimate est(context);
        return est.lad({1, 0, 2}, d);
    };
    auto d = engel();
    // The resamples come from the engine's seed setting, not from the process's generator: two runs give
    // one covariance whatever was drawn before them (before, 2.53179 and then 2.57316).
    const auto a = run(7, *d), b = run(8, *d);
    ASSERT_EQ(a.errcode, 0);
    EXPECT_EQ(a.vcv, b.vcv);
    expectNear(a.coeff, R.at("t50 br_coef"), 1e-9, "LAD");
    const auto& boot = R.at("lad boot_se");
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(a.sderr[i], boot[i], 0.15 * boot[i]) << i;

    // Rows the least squares could not use are never drawn: with a missing income the estimates do not
    // depend on the value left in its place.
    auto cols = engelColumns();
    cols[1][10] = NA;
    auto holed = dataset_from_columns({{"foodexp", cols[0]}, {"income", cols[1]}});
    const auto h1 = run(3, *holed);
    ASSERT_EQ(h1.errcode, 0);
    EXPECT_EQ(h1.nobs, 234);
    for (double se : h1.sderr) EXPECT_TRUE(std::isfinite(se));

    // A median that is not unique: the warning and "nonunique", and a fit all the same.
    auto four = dataset_from_columns({{"y", std::vector<double>{1, 2, 3, 4, 1, 2, 3, 4}}});
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    auto m = est.lad({1, 0}, *four);
    EXPECT_EQ(m.errcode, 0);
    EXPECT_EQ(roziv_model_get_int(&m, "nonunique"), 1);
    EXPECT_NE(est.outputResults->find("Warning: solution may be non-unique\n"), std::string::npos);
}

TEST(LeastAbsoluteDeviation, EveryFitIsTheSimplexOptimum) {
    // The median fits of LAD and of its bootstrap come from the interior point where the check shows its
    // vertex to be the only optimum, and from the simplex otherwise: on random designs (spread values,
    // values rounded to one decimal, rows drawn with replacement as the bootstrap draws them, a constant
    // and one to three regressors) every fit is the simplex's, coefficients and objective, and most are
    // answered without it.
    std::mt19937_64 draw(192);
    std::normal_distribution<double> normal(0, 1);
    std::student_t_distribution<double> heavy(3);
    int designs = 0, withoutSimplex = 0;
    for (int design = 0; design < 120; ++design) {
        const std::int64_t n = 20 + static_cast<std::int64_t>(draw() % 380), k = 1 + static_cast<std::int64_t>(draw() % 3);
        const std::int64_t p = k + 1;
        const bool rounded = design % 3 == 1, resampled = design % 3 == 2;
        std::vector<double> baseY(static_cast<std::size_t>(n)), baseX(static_cast<std::size_t>(n * p));
        for (std::int64_t i = 0; i < n; ++i) {
            double fit = 1.5;
            baseX[static_cast<std::size_t>(i * p)] = 1;
            for (std::int64_t j = 1; j < p; ++j) {
                double x = 3 * normal(draw);
                if (rounded) x = std::round(10 * x) / 10;
                baseX[static_cast<std::size_t>(i * p + j)] = x;
                fit += 0.7 * static_cast<double>(j) * x;
            }
            double yi = fit + heavy(draw);
            if (rounded) yi = std::round(10 * yi) / 10;
            baseY[static_cast<std::size_t>(i)] = yi;
        }
        std::vector<double> y = baseY, X = baseX;
        if (resampled)
            for (std::int64_t i = 0; i < n; ++i) {
                const auto from = static_cast<std::int64_t>(draw() % static_cast<std::uint64_t>(n));
                y[static_cast<std::size_t>(i)] = baseY[static_cast<std::size_t>(from)];
                std::copy_n(baseX.begin() + from * p, p, X.begin() + i * p);
            }
        EngineContext context;
        VozazovStat_DIZO_quantreg q(context);
        std::vector<double> XT = X;
        VozazovStat_DIZO_quantreg::rq_transpose_X(XT, n, p);
        q.rq_scale_data(y, XT, n, p, true);
        std::vector<double> Xs = XT;
        VozazovStat_DIZO_quantreg::rq_transpose_X(Xs, p, n);

        br_info reference;
        q.br_info_alloc(reference, n, p, 0.5, 0.0, RQ_OPT_L);
        ASSERT_EQ(q.real_br_calc(y, Xs, 0.5, reference, false, false), 0) << design;
        fn_info fn;
        q.fn_info_alloc(fn, n, p, 0.5, RQ_OPT_R);
        br_info simplex;
        std::vector<double> b, u;
        ASSERT_EQ(q.lad_solve(y, XT, p, fn, simplex, false, b, u), 0) << design;
        withoutSimplex += simplex.n == 0;
        ++designs;
        double ours = 0, theirs = 0;
        for (std::int64_t i = 0; i < n; ++i) {
            ours += std::fabs(u[static_cast<std::size_t>(i)]);
            theirs += std::fabs(reference.resid[static_cast<std::size_t>(i)]);
        }
        EXPECT_NEAR(ours, theirs, 1e-12 * theirs) << design;
        for (std::int64_t j = 0; j < p; ++j)
            EXPECT_NEAR(b[static_cast<std::size_t>(j)], reference.coeff[static_cast<std::size_t>(j)],
                        1e-9 * (1 + std::fabs(reference.coeff[static_cast<std::size_t>(j)])))
                << "design " << design << " (" << (rounded ? "rounded" : resampled ? "resampled" : "spread")
                << ", n " << n << ") coefficient " << j;
    }
    EXPECT_EQ(designs, 120);
    EXPECT_GT(withoutSimplex, 60);
}

// ---- Through the dispatcher -----------------------------------------------------------------------------------

TEST(QuantileRegression, ThroughTheDispatcher) {
    platform::RecordingAlerts alerts;
    const auto cols = engelColumns();
    auto X = std::make_shared<Matrix>(235, 2, 1.0);
    auto y = std::make_shared<Matrix>(235, 1, 0.0);
    for (long t = 0; t < 235; ++t) {
        y->set(t, 0, cols[0][static_cast<std::size_t>(t)]);
        X->set(t, 1, cols[1][static_cast<std::size_t>(t)]);
    }
    DriverRequest req;
    req.dimensions = X.get();
    req.dependent = y.get();
    req.response = "foodexp";
    req.fixed = {"Intercept", "income"};
    req.nobs = 235;
    req.model = "QUANTREG";
    req.modelIndex = 98;
    req.desiredQuantile = 0.5;
    EngineContext context;
    VozazovStat_DIZO_driver driver(context);
    EXPECT_EQ(driver.run(req), 0) << *driver.outputResults;
    EXPECT_EQ(alerts.count(), 0u);
    // The simplex finds engel's median regression unique (as R's rq.fit.br does): no warning in the heading.
    const std::string nonunique = "Warning: solution is probably not unique";
    EXPECT_EQ(driver.outputResults->find(nonunique), std::string::npos) << *driver.outputResults;
    // No usable quantile: Cancel ends the run; Ok runs the quartiles.
    req.desiredQuantile = 1.5;
    alerts.scriptAnswer(1);
    EXPECT_EQ(driver.run(req), 1);
    alerts.clear();
    EXPECT_EQ(driver.run(req), 0) << *driver.outputResults;
    EXPECT_EQ(alerts.count(), 2u);
    EXPECT_TRUE(alerts.contains("Model Specification Warning", "\n Using 0.25, 0.50, and 0.75"));
    req.model = "LAD";
    req.modelIndex = 62;
    platform::random::seed(1);
    EXPECT_EQ(driver.run(req), 0) << *driver.outputResults;
    EXPECT_EQ(driver.outputResults->find(nonunique), std::string::npos) << *driver.outputResults;
    // A median that is not unique (R warns too): the simplex's warning once and the heading's, however
    // often the bootstrap's replications meet the same.
    auto ones = std::make_shared<Matrix>(8, 1, 1.0);
    auto four = std::make_shared<Matrix>(8, 1, 0.0);
    for (long t = 0; t < 8; ++t) four->set(t, 0, static_cast<double>(t % 4 + 1));
    req.dimensions = ones.get();
    req.dependent = four.get();
    req.fixed = {"Intercept"};
    req.nobs = 8;
    EXPECT_EQ(driver.run(req), 0) << *driver.outputResults;
    const std::string& text = *driver.outputResults;
    const auto simplex = text.find("Warning: solution may be non-unique\n");
    ASSERT_NE(simplex, std::string::npos) << text;
    EXPECT_EQ(text.find("Warning: solution may be non-unique\n", simplex + 1), std::string::npos) << text;
    EXPECT_NE(text.find(nonunique), std::string::npos) << text;
}

}  // namespace
}  // namespace norvatek
