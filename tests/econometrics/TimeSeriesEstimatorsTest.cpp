// Text plots, the exact Durbin-Watson p-value, AR error corrections, heteroskedasticity and ARCH tests and the
// bivariate probit. Reference values: tests/fixtures/econometrics/autocorrelation_reference.R (lmtest::dwtest
// and Cochrane-Orcutt written out with lm), dw_exact_reference.R (lmtest::dwtest far in the tail),
// heteroskedasticity_reference.py (statsmodels het_white, het_arch) and .R (lmtest::bptest),
// biprobit_reference.py (a scipy likelihood oracle); outputs beside them.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <numbers>
#include <numeric>
#include <sstream>

#include "Golden.h"
#include "ReferenceData.h"
#include "ReferenceFiles.h"
#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/ModelPrinting.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/estimators/VozazovStat_DIZO_ascii.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "econometrics/estimators/VozazovStat_DIZO_negbin.h"
#include "econometrics/estimators/VozazovStat_DIZO_qrregress.h"
#include "matrix/Matrix.h"

namespace norvatek {
namespace {

using testing::readTaggedValues;

std::unique_ptr<VozazovStat_DIZO_dataset> freenyData() { return testing::freenyDataset(); }

const RozivList kFreenyList{1, 0, 2, 3, 4, 5};

void expectNearAll(const std::vector<double>& got, const std::vector<double>& want, double tol, const std::string& what) {
    ASSERT_GE(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol * std::max(1.0, std::fabs(want[i]))) << what << " " << i;
}

// ---- Text plots ------------------------------------------------------------------------------------------------

TEST(TextPlots, GridsAndBars) {
    EngineContext context;
    VozazovStat_DIZO_ascii plot(context);
    // y from -1 to 1 against x 0..10: 18 rows, the zero row 9 labelled "0.0"; the constant series lies on row 9.
    std::vector<double> x(11), y(11), flat(11, 3.0), twin(11);
    for (int i = 0; i <= 10; ++i) {
        x[static_cast<std::size_t>(i)] = i;
        y[static_cast<std::size_t>(i)] = -1 + 0.2 * i;
        twin[static_cast<std::size_t>(i)] = i == 5 ? y[5] : -y[static_cast<std::size_t>(i)];
    }
    ASSERT_EQ(plot.graphyx(y, x, 11, "y", "x"), 0);
    testing::expectGolden("plot_xy_zero_row.txt", *plot.outputResults);
    EXPECT_NE(plot.outputResults->find("\n        0.0  | - - -"), std::string::npos);
    plot.outputResults->clear();
    ASSERT_EQ(plot.graphyx(flat, x, 11, "flat", "x"), 0);
    std::istringstream rows(*plot.outputResults);
    std::string line;
    std::vector<int> marked;
    for (int r = 0; std::getline(rows, line); ++r)
        if (line.find('o') != std::string::npos && line.find("flat") == std::string::npos) marked.push_back(r);
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0], 1 + 18 - 9);  // heading line, then rows 18 down to 9
    // Two series equal at one point: "+" there.
    plot.outputResults->clear();
    ASSERT_EQ(plot.graphyzx(y, twin, x, 11, "y", "twin", "x", 0), 0);
    testing::expectGolden("plot_xy_two_series.txt", *plot.outputResults);
    EXPECT_NE(plot.outputResults->find('+', plot.outputResults->find("\n") + 1), std::string::npos);
    // Nothing to plot: 35 and nothing drawn.
    plot.outputResults->clear();
    const std::vector<double> none(3, NA);
    EXPECT_EQ(plot.graphyx(none, none, 3, "y", "x"), 35);
    EXPECT_TRUE(plot.outputResults->empty());

    // Time-series bars of -5..15: the zero marker after 24 blanks and a "|" in cell 18 of every row.
    std::vector<double> s(21);
    for (int i = 0; i <= 20; ++i) s[static_cast<std::size_t>(i)] = -5 + i;
    auto d = dataset_from_columns({{"s", s}});
    d->structure = TIME_SERIES;
    plot.outputResults->clear();
    ASSERT_EQ(plot.textplot({1}, *d, PLOT_OPT_S), 0);
    testing::expectGolden("plot_time_series.txt", *plot.outputResults);
    EXPECT_NE(plot.outputResults->find("\n" + std::string(24, ' ') + "0.0\n"), std::string::npos);
    EXPECT_EQ(plot.textplot({1}, *d, 0), 16);
}

// ---- Durbin-Watson p-value --------------------------------------------------------------------------------------

TEST(DurbinWatson, ImhofAndTheExactPvalue) {
    EngineContext context;
    VozazovStat_DIZO_qrregress qr(context);
    int err = 0;
    EXPECT_EQ(qr.imhof({1, -1}, 2, 1, 0, &err), 0.5);
    EXPECT_EQ(err, 0);
    // Sums of chi-square(1) variables whose distribution is known in closed form (R: pchisq, pgamma, atan),
    // down to tail probabilities of a few millionths: each to 1e-6 of its own size.
    const struct {
        std::vector<double> lambda;
        double x, p;
    } exact[] = {
        {{1, 1}, 2, 0.63212055882855767},                               // 1 - exp(-1)
        {{1}, 1, 0.68268949213708596},                                  // pchisq(1, 1)
        {{2, -1}, 0, 0.39182655203060723},                              // 1 - 2 atan(sqrt(2)) / pi
        {{1, 1}, 6e-6, 2.9999955000045001e-06},                         // -expm1(-3e-6)
        {std::vector<double>(10, 1.0), 0.5, 6.6117105610342458e-06},   // pgamma(0.25, 5)
        {{1}, 0, 0.0},
    };
    for (const auto& c : exact) {
        const double p = qr.imhof(c.lambda, static_cast<std::int64_t>(c.lambda.size()), 1, c.x, &err);
        EXPECT_EQ(err, 0);
        EXPECT_NEAR(p, c.p, 1e-6 * c.p + 1e-13) << c.lambda.size() << " weights at " << c.x;
    }
    const struct {
        std::vector<double> m;
        std::int64_t rows, cols;
        const char* text;
    } failures[] = {
        {{1e-5, -2e-5}, 2, 1, "imhof_bound: got no non-zero eigenvalues\n"},
        {{1, 2, 3, 4, 5, 6}, 2, 3, ""},
    };
    for (const auto& f : failures) {
        qr.outputResults->clear();
        EXPECT_TRUE(na(qr.imhof(f.m, f.rows, f.cols, 0, &err)));
        EXPECT_EQ(err, 2);
        EXPECT_NE(qr.outputResults->find(f.text), std::string::npos) << *qr.outputResults;
    }
    // An integral cut off inside its first swing overshoots: a negative probability is an error, not 0.
    qr.outputResults->clear();
    err = 0;
    EXPECT_TRUE(na(qr.imhof_integral(-1, {1}, 2 * std::numbers::pi, 1e-6, &err)));
    EXPECT_EQ(err, 2);
    EXPECT_TRUE(qr.outputResults->ends_with("\nImhof integral gave negative value\n")) << *qr.outputResults;

    // lmtest::dwtest(alternative = "greater", exact = TRUE): freeny (autocorrelation_reference.R) and, far
    // in the tail, the first 32 years of LakeHuron on a trend (dw_exact_reference.R), each to 1e-4 relative.
    const auto R = readTaggedValues("autocorrelation_reference.txt");
    auto d = freenyData();
    VozazovStat_DIZO_estimate est(context);
    auto m = est.lsq(kFreenyList, *d, 84, LSQ_I);
    ASSERT_EQ(m.errcode, 0);
    EXPECT_NEAR(m.dw, R.at("dw stat")[0], 1e-10);
    EXPECT_NEAR(roziv_model_get_double(&m, "dw_pval"), R.at("dw pvalue")[0], 1e-4 * R.at("dw pvalue")[0]);
    const auto L = readTaggedValues("dw_exact_reference.txt");
    const std::vector<double>& lake = L.at("lakehuron y");
    std::vector<double> trend;
    for (std::size_t t = 1; t <= lake.size(); ++t) trend.push_back(static_cast<double>(t));
    auto huron = dataset_from_columns({{"y", lake}, {"t", trend}});
    huron->structure = TIME_SERIES;
    auto tail = est.lsq({1, 0, 2}, *huron, 84, LSQ_I);
    ASSERT_EQ(tail.errcode, 0);
    EXPECT_NEAR(tail.dw, L.at("lakehuron stat")[0], 1e-10);
    EXPECT_NEAR(roziv_model_get_double(&tail, "dw_pval"), L.at("lakehuron pvalue")[0],
                1e-4 * L.at("lakehuron pvalue")[0]);
    // The n x n forms are refused above the cap.
    qr.outputResults->clear();
    const std::int64_t big = VozazovStat_DIZO_qrregress::kDwMaxObs + 1;
    EXPECT_TRUE(na(qr.dw_pval(std::vector<double>(static_cast<std::size_t>(big), 1.0),
                              std::vector<double>(static_cast<std::size_t>(big), 1.0), big, 1, nullptr, &err)));
    EXPECT_EQ(err, 18);
    EXPECT_NE(qr.outputResults->find("exceed the limit"), std::string::npos);
}

// ---- AR errors --------------------------------------------------------------------------------------------------

TEST(AutoregressiveErrors, CorrectionsMatchQuasiDifferencedFits) {
    const auto R = readTaggedValues("autocorrelation_reference.txt");
    const struct {
        const char* tag;
        std::int32_t opt;
    } cases[] = {{"co", 0}, {"pw", 0x8000}, {"hilu", 0x80}};
    for (const auto& c : cases) {
        const std::string tag = c.tag;
        EngineContext context;
        VozazovStat_DIZO_estimate est(context);
        auto d = freenyData();
        auto m = est.ar1_model(kFreenyList, *d, c.opt);
        ASSERT_EQ(m.errcode, 0) << tag << *est.outputResults;
        ASSERT_NE(m.arinfo, nullptr);
        // The normal equations of freeny's regressors (condition number 4.5e4) keep about 8 digits: the final
        // rho agrees to 4e-10 and the coefficients to 1.3e-8 of their size (lm at this very rho differs as much).
        EXPECT_NEAR(m.arinfo->rho[0], R.at(tag + " rho")[0], 1e-9) << tag;
        expectNearAll(m.coeff, R.at(tag + " coef"), 2e-8, tag);
        EXPECT_EQ(d->t1, 0);
        EXPECT_EQ(d->t2, 38);
        if (tag == "hilu") {
            const std::string& out = *est.outputResults;
            const auto from = out.find("\n RHO"), to = out.find("\n\nESS is minimum for rho = 0.16\n");
            ASSERT_NE(from, std::string::npos);
            ASSERT_NE(to, std::string::npos);
            testing::expectGolden("hilu_grid.txt", out.substr(from, to - from));
        }
    }
    // Quiet: no text, the same estimate.
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    auto d = freenyData();
    int err = 0;
    const double rho = est.estimate_rho(kFreenyList, *d, 0x10000, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(rho, R.at("co rho")[0], 1e-9);
    EXPECT_TRUE(est.outputResults->empty());
    // A model starting at the first observation: the residuals start there too, never one before.
    auto ols = est.lsq(kFreenyList, *d, 84, 0);
    ASSERT_EQ(ols.t1, 0);
    EXPECT_TRUE(std::isfinite(est.autores(ols, *d, 0)));

    // AR errors at lags 1 and 4.
    RozivList arlist{1, 4, LISTSEP};
    arlist.insert(arlist.end(), kFreenyList.begin(), kFreenyList.end());
    auto ar = est.ar_model(arlist, *d, 0);
    ASSERT_EQ(ar.errcode, 0) << *est.outputResults;
    EXPECT_EQ(ar.ci, 5);
    expectNearAll(ar.coeff, R.at("ar coef"), 1e-8, "AR(1, 4)");
    ASSERT_NE(ar.arinfo, nullptr);
    expectNearAll(ar.arinfo->rho, R.at("ar rho"), 1e-8, "AR rho");
    EXPECT_EQ(VozazovStat_DIZO_estimate::ar_list_max({1, 4, 2}), 4);
    EXPECT_EQ(d->v, 6);
}

// ---- Heteroskedasticity -------------------------------------------------------------------------------------------

TEST(Heteroskedasticity, WhiteAndBreuschPagan) {
    const auto R = readTaggedValues("heteroskedasticity_reference.txt");
    auto d = dataset_from_columns({{"mpg", testing::kMpg}, {"wt", testing::kWt}, {"hp", testing::kHp}});
    const struct {
        const char* what;
        std::int32_t opt;
        const char* key;
    } cases[] = {{"White", 0x10000, "white lm"}, {"Breusch-Pagan", 0x10002, "bp lm"}, {"Koenker", 0x30002, "koenker lm"}};
    for (const auto& c : cases) {
        EngineContext context;
        VozazovStat_DIZO_estimate est(context);
        auto m = est.lsq({1, 0, 2, 3}, *d, 84, 0);
        est.outputResults->clear();
        ASSERT_EQ(est.whites_test(m, *d, c.opt | 0x40000), 0) << c.what;
        EXPECT_NEAR(context.lastTest.test, R.at(c.key)[0], 1e-10 * R.at(c.key)[0]) << c.what;
        testing::expectGolden(std::string("het_") + c.what + ".txt", *est.outputResults);
        ASSERT_EQ(m.ntests(), 1);
        EXPECT_EQ(m.tests[0].type, std::string(c.what) == "White" ? 12 : 20);
        EXPECT_EQ(d->v, 4);
    }
    // The full White printout names the cross-product X1_X2 beside the squares.
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    auto m = est.lsq({1, 0, 2, 3}, *d, 84, 0);
    est.outputResults->clear();
    ASSERT_EQ(est.whites_test(m, *d, 0), 0);
    EXPECT_NE(est.outputResults->find("X1_X2"), std::string::npos) << *est.outputResults;
    EXPECT_NE(est.outputResults->find("sq_wt"), std::string::npos) << *est.outputResults;
    m.ci = 67;
    EXPECT_EQ(est.whites_test(m, *d, 0), 8);
}

// ---- Durbin's h ------------------------------------------------------------------------------------------------

TEST(DurbinsH, TakesTheLaggedDependentsStandardError) {
    // Lake Huron's level on its level a year before and the year: h = rho sqrt(T / (1 - T s^2)) with T =
    // nobs - 1 and s the standard error of y_1. Before, s was the constant's (one list place off), and h was
    // NA here (T s^2 > 1), -1.178373 where the right s gave -1.171012 on another series.
    // statsmodels 0.13: r = OLS(y[1:], add_constant(column_stack([y[:-1], arange(2, 99)]))).fit(); u =
    // r.resid; rho = sum(u[1:] u[:-1]) / sum(u[:-1]^2); T = 96; rho sqrt(T / (1 - T r.bse[1]^2)), y =
    // R's datasets::LakeHuron.
    const std::vector<double> level{580.38, 581.86000000000001, 580.97000000000003, 580.79999999999995, 579.78999999999996, 580.38999999999999, 580.41999999999996, 580.82000000000005, 581.39999999999998, 581.32000000000005, 581.44000000000005, 581.67999999999995, 581.16999999999996, 580.52999999999997, 580.00999999999999, 579.90999999999997, 579.13999999999999, 579.15999999999997, 579.54999999999995, 579.66999999999996, 578.44000000000005, 578.24000000000001, 579.10000000000002, 579.09000000000003, 579.35000000000002, 578.82000000000005, 579.32000000000005, 579.00999999999999, 579, 579.79999999999995, 579.83000000000004, 579.72000000000003, 579.88999999999999, 580.00999999999999, 579.37, 578.69000000000005, 578.19000000000005, 578.66999999999996, 579.54999999999995, 578.91999999999996, 578.09000000000003, 579.37, 580.13, 580.13999999999999, 579.50999999999999, 579.24000000000001, 578.65999999999997, 578.86000000000001, 578.04999999999995, 577.78999999999996, 576.75, 576.75, 577.82000000000005, 578.63999999999999, 580.58000000000004, 579.48000000000002, 577.38, 576.89999999999998, 576.94000000000005, 576.24000000000001, 576.84000000000003, 576.85000000000002, 576.89999999999998, 577.78999999999996, 578.17999999999995, 577.50999999999999, 577.23000000000002, 578.41999999999996, 579.61000000000001, 579.04999999999995, 579.25999999999999, 579.22000000000003, 579.38, 579.10000000000002, 577.95000000000005, 578.12, 579.75, 580.85000000000002, 580.40999999999997, 579.96000000000004, 579.61000000000001, 578.75999999999999, 578.17999999999995, 577.21000000000004, 577.13, 579.10000000000002, 578.25, 577.90999999999997, 576.88999999999999, 575.96000000000004, 576.79999999999995, 577.67999999999995, 578.38, 578.51999999999998, 579.74000000000001, 579.30999999999995, 579.88999999999999, 579.96000000000004};
    std::vector<double> y(level.begin() + 1, level.end()), y1(level.begin(), level.end() - 1), year;
    for (std::size_t t = 0; t < y.size(); ++t) year.push_back(static_cast<double>(t + 2));
    auto d = dataset_from_columns({{"y", y}, {"y_1", y1}, {"year", year}});
    d->structure = TIME_SERIES;
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    const auto m = est.lsq({1, 0, 2, 3}, *d, 84, 0);
    ASSERT_EQ(m.errcode, 0);
    EXPECT_EQ(roziv_model_get_int(&m, "ldepvar"), 2);
    EXPECT_NEAR(m.rho, 0.20951869044834331, 1e-12);
    EXPECT_NEAR(m.sderr[1], 0.06621542296023503, 1e-12);
    EXPECT_NEAR(durbins_h(m), 2.697649147912415, 1e-9);
}

// ---- ARCH ---------------------------------------------------------------------------------------------------------

TEST(Arch, TestOrdersTextsAndModel) {
    const auto R = readTaggedValues("heteroskedasticity_reference.txt");
    auto d = freenyData();
    for (std::int64_t order : {1, 2, 4}) {
        EngineContext context;
        VozazovStat_DIZO_estimate est(context);
        auto m = est.lsq(kFreenyList, *d, 84, 0);
        ASSERT_EQ(est.arch_test(m, order, *d, 0), 0);
        const std::string key = "arch" + std::to_string(order);
        // The squared residuals of an ill-conditioned regression: 1.3e-10 apart at order 4.
        EXPECT_NEAR(context.lastTest.test, R.at(key + " lm")[0], 1e-9 * R.at(key + " lm")[0]) << order;
        EXPECT_NEAR(context.lastTest.pval, R.at(key + " pvalue")[0], 1e-10) << order;
    }
    // Of 6 residuals, order 2 leaves 4 rows for 3 coefficients and passes; order 3 or more leaves no more
    // rows than coefficients and is refused, as the ARCH model refuses it (before, order 5 printed a fit from
    // a singular cross-product). The option texts.
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    const std::vector<double> u{0.5, -1.2, 0.3, 2.0, -0.7, 1.1};
    for (const std::int64_t order : {3, 5, 6}) {
        est.outputResults->clear();
        EXPECT_EQ(est.array_arch_test(u, order, 0), 2) << order;
        EXPECT_EQ(*est.outputResults, fmt::format("Invalid lag order for arch ({})\n", order));
    }
    est.outputResults->clear();
    EXPECT_NE(est.array_arch_test(u, 2, 0x10000), 2);
    EXPECT_EQ(est.outputResults->find("Invalid lag order"), std::string::npos);
    auto m = est.lsq(kFreenyList, *d, 84, 0);
    const struct {
        const char* name;
        std::int32_t opt;
        std::int64_t tests;
    } texts[] = {{"arch_quiet.txt", 0x10000, 0}, {"arch_quiet_saved.txt", 0x50000, 1}, {"arch_system.txt", 0x11000, 0},
                 {"arch_full.txt", 0, 0}};
    for (const auto& t : texts) {
        VozazovStat_DIZO_model copy = m;
        est.outputResults->clear();
        ASSERT_EQ(est.arch_test(copy, 2, *d, t.opt), 0);
        testing::expectGolden(t.name, *est.outputResults);
        EXPECT_EQ(copy.ntests(), t.tests) << t.name;
    }
    // The model: a fitted variance at or below 0 falls back on the squared residual, and an observation with
    // neither has no weight rather than 1 / 0.
    auto arch = est.arch_model(kFreenyList, 1, *d, 0);
    ASSERT_EQ(arch.errcode, 0) << *est.outputResults;
    EXPECT_EQ(arch.ci, 8);
    EXPECT_EQ(roziv_model_get_int(&arch, "arch_order"), 1);
    for (double b : arch.coeff) EXPECT_TRUE(std::isfinite(b));
    EXPECT_EQ(d->v, 6);
}

// ---- Bivariate probit -------------------------------------------------------------------------------------------

TEST(BivariateProbit, BirthweightAgainstTheOracle) {
    const auto R = readTaggedValues("biprobit_reference.txt");
    auto d = testing::readCsvDataset("birthwt.csv");  // low 1, age 2, lwt 3, smoke 6, ui 9
    EngineContext context;
    VozazovStat_DIZO_discrete dc(context);
    dc.createParameters();
    auto m = dc.biprobit_model({1, 9, 0, 2, 3, 6}, *d, 0);
    ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
    EXPECT_EQ(m.ci, CI_BIPROBIT);
    const auto& theta = R.at("bp theta");
    expectNearAll(m.coeff, std::vector<double>(theta.begin(), theta.begin() + 8), 1e-5, "beta, gamma");
    expectNearAll(m.sderr, R.at("bp se"), 1e-5, "se");
    EXPECT_NEAR(m.rho, R.at("bp rho")[0], 1e-5);
    EXPECT_NEAR(m.lnL, R.at("bp lnL")[0], 1e-5 * std::fabs(m.lnL));
    ASSERT_EQ(m.ntests(), 1);
    EXPECT_EQ(m.tests[0].type, 23);
    EXPECT_NEAR(m.tests[0].value, R.at("bp LR")[0], 1e-5 * R.at("bp LR")[0]);
    const auto yhat = roziv_model_get_matrix(&m, "bp_yhat");
    ASSERT_NE(yhat, nullptr);
    EXPECT_EQ(yhat->getColumnDimension(), 4);
    // Too few list members.
    for (const RozivList& list : {RozivList{1, 9}, RozivList{1, 9, 2, LISTSEP}})
        EXPECT_EQ(dc.biprobit_model(list, *d, 0).errcode, 16);
}

TEST(BivariateProbit, HessianLimitsAndIndependentCells) {
    auto d = testing::readCsvDataset("birthwt.csv");
    EngineContext context;
    VozazovStat_DIZO_negbin nb(context);
    bp_container bp;
    bp.list = {1, 9, 0, 2, 3, 6};
    auto pmod = nb.bp_preliminary_ols(bp.list, *d);
    ASSERT_EQ(nb.bp_container_fill(bp, pmod, *d, false), 0);
    std::vector<double> theta = VozazovStat_DIZO_negbin::make_bp_theta(bp);
    theta.back() = 0.4;
    theta[2] = 0.002;  // away from the start, where everything is already balanced
    // The analytic negative Hessian = central differences of the analytic score.
    std::vector<double> H;
    ASSERT_EQ(nb.biprobit_hessian(theta, H, bp), 0);
    const std::size_t np = theta.size();
    for (std::size_t j = 0; j < np; ++j) {
        const double h = 1e-6 * std::max(1.0, std::fabs(theta[j]));
        std::vector<double> up = theta, down = theta, gu(np), gd(np);
        up[j] += h;
        down[j] -= h;
        nb.biprob_score(up, &gu, bp);
        nb.biprob_score(down, &gd, bp);
        for (std::size_t l = 0; l < np; ++l) {
            const double num = -(gu[l] - gd[l]) / (2 * h);
            EXPECT_NEAR(H[j * np + l], num, 1e-5 * std::max(1.0, std::fabs(num))) << j << "," << l;
        }
    }
    // |alpha| above 18 has no likelihood; at 18 it has.
    theta.back() = 18.5;
    EXPECT_TRUE(na(nb.biprob_loglik(theta, bp)));
    EXPECT_EQ(VozazovStat_DIZO_negbin::biprob_prelim(theta, bp), 1);
    theta.back() = 18;
    EXPECT_EQ(VozazovStat_DIZO_negbin::biprob_prelim(theta, bp), 0);
    // At alpha = 0 the cell probabilities are products of the marginals.
    theta.back() = 0;
    nb.biprob_loglik(theta, bp);
    VozazovStat_DIZO_model m = pmod;
    ASSERT_EQ(nb.bp_add_hat_matrices(m, bp, 0), 0);
    const auto yhat = roziv_model_get_matrix(&m, "bp_yhat");
    const auto& z = nb.zoridStat();
    const double a = bp.fitted1[0], b = bp.fitted2[0];
    EXPECT_NEAR(yhat->get(0, 0), z.normal_cdf(a) * z.normal_cdf(b), 1e-12);
    EXPECT_NEAR(yhat->get(0, 3), z.normal_cdf(-a) * z.normal_cdf(-b), 1e-12);
    ASSERT_EQ(nb.bp_add_hat_matrices(m, bp, BP_OPT_X), 0);
    EXPECT_EQ(roziv_model_get_matrix(&m, "bp_yhat")->getColumnDimension(), 2);
}

}  // namespace
}  // namespace norvatek
