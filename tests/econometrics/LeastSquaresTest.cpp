// Least squares (Cholesky route and statistics), the run dispatcher, analysis of variance, series
// statistics and Wald tests. Reference values: tests/fixtures/econometrics/least_squares_reference.R
// (its output beside it), NIST StRD certified values, scipy where named.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <regex>
#include <sstream>

#include "../matrix/NistFixture.h"
#include "Golden.h"
#include "ReferenceData.h"
#include "ReferenceFiles.h"
#include "ReportMask.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "econometrics/estimators/VozazovStat_DIZO_anova.h"
#include "econometrics/estimators/VozazovStat_DIZO_driver.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "matrix/Matrix.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"

namespace norvatek {
namespace {

using namespace testing;

const std::vector<double> kPlantWeight = {4.17, 5.58, 5.18, 6.11, 4.50, 4.61, 5.17, 4.53, 5.33, 5.14, 4.81, 4.17, 4.41, 3.59, 5.87, 3.83, 6.03, 4.89, 4.32, 4.69, 6.31, 5.12, 5.54, 5.50, 5.37, 5.29, 4.92, 6.15, 5.80, 5.26};
const std::vector<double> kPlantGroup = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
const std::vector<double> kNpkYield = {49.5, 62.8, 46.8, 57.0, 59.8, 58.5, 55.5, 56.0, 62.8, 55.8, 69.5, 55.0, 62.0, 48.8, 45.5, 44.2, 52.0, 51.5, 49.8, 48.8, 57.2, 59.0, 53.2, 56.0};
const std::vector<double> kNpkBlock = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6};
const std::vector<double> kNpkN = {0, 1, 0, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0};

void expectRel(double actual, double expected, double tol, const std::string& what) {
    EXPECT_LE(std::fabs(actual - expected), tol * std::max(1.0, std::fabs(expected))) << what << ": " << actual
                                                                                    << " vs " << expected;
}

// mtcars: series 1 mpg, 2 wt, 3 hp, 4 qsec, 5 disp / 100.
std::unique_ptr<VozazovStat_DIZO_dataset> mtcars() {
    static std::vector<double> w;
    w.clear();
    for (double d : kDisp) w.push_back(d / 100);
    auto dset = dataset_from_columns({{"mpg", kMpg}, {"wt", kWt}, {"hp", kHp}, {"qsec", kQsec}, {"w", w}});
    dset->structure = TIME_SERIES;
    return dset;
}

struct Fitted {
    std::vector<double> coef, se;
    double r2, adjr2, F;
};

void expectFit(const VozazovStat_DIZO_model& m, const Fitted& r, double tol, const std::string& what) {
    ASSERT_EQ(m.errcode, 0) << what;
    for (std::size_t i = 0; i < r.coef.size(); ++i) {
        expectRel(m.coeff[i], r.coef[i], tol, what + " coefficient " + std::to_string(i));
        expectRel(m.sderr[i], r.se[i], tol, what + " standard error " + std::to_string(i));
    }
    expectRel(m.rsq, r.r2, tol, what + " R-squared");
    expectRel(m.adjrsq, r.adjr2, tol, what + " adjusted R-squared");
    expectRel(m.fstt, r.F, tol, what + " F");
}

TEST(LeastSquares, MatchesReferenceFits) {
    auto dset = mtcars();
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    auto ols = est.lsq({1, 0, 2, 3, 4}, *dset, 84, 0);
    expectFit(ols,
              {{27.610526858204928, -4.3587972001626856, -0.017822271605542471, 0.51083369424505798},
               {8.4199284765393045, 0.75270039223473884, 0.014981168848936282, 0.43922153203755271},
               0.83476776170582978, 0.81706430760288296, 47.152818701457782},
              1e-10, "OLS");
    expectRel(ols.lnL, -73.571305419999192, 1e-10, "lnL");
    expectRel(ols.sigma, 2.5777848825208172, 1e-10, "sigma");
    expectRel(ols.dw, 1.4224211065359729, 1e-10, "Durbin-Watson");
    EXPECT_EQ(ols.ID, 1);

    auto wls = est.lsq({5, 1, 0, 2, 3, 4}, *dset, 131, 0);
    expectFit(wls,
              {{24.912809160565445, -3.5904830694701881, -0.016971357934437964, 0.49657073884759295},
               {8.9199755116493424, 0.64103756375749954, 0.013918943487527842, 0.46650108132218893},
               0.80408634372415944, 0.78309559483746227, 38.306701112209744},
              1e-10, "WLS");

    // Without a constant R-squared is 1 - ESS / sum of y^2, the centred value kept aside; the adjusted
    // value keeps the form 1 - (n - 1)(1 - R^2) / dfd.
    auto nocons = est.lsq({1, 2, 3}, *dset, 84, 0);
    const double r2 = 0.72642594659534265;
    expectFit(nocons,
              {{6.8404499708353015, -0.033935259906657696}, {1.8942476381929725, 0.039398115004847807}, r2,
               1 - 31 * (1 - r2) / 30, 39.829761131669656},
              1e-10, "no constant");
    EXPECT_NE(roziv_model_get_item(&nocons, "centered-R2"), nullptr);

    // The Wald F of every slope is the regression F; makevcv serves the covariance on demand.
    VozazovStat_DIZO_describe describe(context);
    expectRel(describe.wald_omit_F(nullptr, ols), 47.152818701457782, 1e-10, "Wald F");
    const RozivList wt{2, 2};  // one regressor named twice: k = 1, F = b^2 / v
    expectRel(describe.wald_omit_F(&wt, ols), std::pow(-4.3587972001626856 / 0.75270039223473884, 2), 1e-10,
              "Wald of one coefficient");
    const RozivList stranger{5};
    EXPECT_TRUE(na(describe.wald_omit_F(&stranger, ols)));
    auto constant = est.lsq({1, 0}, *dset, 84, 0);
    EXPECT_EQ(constant.rsq, 0.0);
    EXPECT_TRUE(na(constant.fstt));
    EXPECT_TRUE(na(describe.wald_omit_F(nullptr, constant)));
}

// NIST StRD: log relative errors reached by the Cholesky route on the normal equations (measured: Norris
// 12.3 digits at least, Longley 7.2 for the coefficients, 8.3 for the standard errors, 12.3 for sigma).
TEST(LeastSquares, NistCertifiedValues) {
    const struct {
        const char* file;
        double digits;
    } cases[] = {{"norris.txt", 12}, {"longley.txt", 7}};
    for (const auto& c : cases) {
        const auto d = testing::readNist(c.file);
        std::vector<NamedColumn> cols;
        std::vector<std::vector<double>> data;
        for (const auto& name : d.columns) data.push_back(d.column(name));
        for (std::size_t i = 0; i < d.columns.size(); ++i) cols.push_back({d.columns[i], data[i]});
        auto dset = dataset_from_columns(cols);
        RozivList list{1, 0};
        for (std::int64_t i = 2; i < dset->v; ++i) list.push_back(i);
        EngineContext context;
        VozazovStat_DIZO_estimate est(context);
        auto m = est.lsq(list, *dset, 84, 0);
        ASSERT_EQ(m.errcode, 0) << c.file;
        auto lre = [](double x, double c) { return -std::log10(std::fabs(x - c) / std::fabs(c)); };
        for (std::size_t i = 0; i < d.estimates.size(); ++i) {
            EXPECT_GE(std::min(lre(m.coeff[i], d.estimates[i]), 15.0), c.digits) << c.file << " b" << i;
            EXPECT_GE(std::min(lre(m.sderr[i], d.deviations[i]), 15.0), c.digits) << c.file << " se" << i;
        }
        EXPECT_GE(std::min(lre(m.sigma, d.residualSd), 15.0), c.digits) << c.file;
        EXPECT_GE(std::min(lre(m.rsq, d.rSquared), 15.0), c.digits) << c.file;
    }
}

TEST(LeastSquares, RefusalsAndEdgeCases) {
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    auto run = [&](std::vector<std::vector<double>> cols, RozivList list, std::int64_t ci, std::int32_t opt,
                   double rho = 0) {
        std::vector<NamedColumn> named;
        for (std::size_t i = 0; i < cols.size(); ++i) named.push_back({"v" + std::to_string(i + 1), cols[i]});
        auto dset = dataset_from_columns(named);
        est.outputResults->clear();
        auto m = est.ar1_lsq(list, *dset, ci, opt, rho);
        return std::make_pair(m, *est.outputResults);
    };
    const std::vector<double> y{1, 3, 2, 5, 4, 6}, x{1, 2, 3, 4, 5, 6}, flat{2, 2, 2, 2, 2, 2};
    std::vector<double> exact;
    for (double xi : {1.1, 2.3, 2.9, 4.7, 5.3, 6.1, 7.7}) exact.push_back(1e7 * (0.37 + 1.3 * xi));
    const struct {
        const char* what;
        std::vector<std::vector<double>> cols;
        RozivList list;
        std::int64_t ci;
        std::int32_t opt;
        double rho;
        std::int64_t err;
        const char* text;
    } cases[] = {
        {"dependent alone", {y, x}, {1}, 84, 0, 0, 2, "E_DATA: lsq: list count = 1, dset->v = 3\n"},
        {"all-zero dependent", {{0, 0, 0, 0, 0, 0}, x}, {1, 0, 2}, 84, 0, 0, 5, ""},
        {"negative weight", {y, x, {1, 1, -1, 1, 1, 1}}, {3, 1, 0, 2}, 131, 0, 0, 2,
         "Error in the Data: Weight variable contains negative values\n"},
        {"zero weights", {y, x, {0, 0, 0, 0, 0, 0}}, {3, 1, 0, 2}, 131, 0, 0, 2,
         "Error in the Data: Weight variable is all zeros, aborting regression\n"},
        // The Cholesky route fails on collinear regressors; the QR route then drops the redundant one (the
        // two diagnostics go to the log).
        {"collinear", {y, x, x}, {1, 0, 2, 3}, 84, 0, 0, 0, ""},
        {"missing inside", {y, {1, 2, NA, 4, 5, 6}}, {1, 0, 2}, 84, LSQ_M, 0, 2,
         "Missing value encountered for variable 2, obs 3"},
        // A constant dependent quasi-differenced with rho 1 has nothing left to fit.
        {"no variation after differencing", {flat, x}, {1, 0, 2}, 6, 0, 1.0, 5, ""},
        // An exact fit of large values: y'y - b'X'y rounds below 0, a failure and never a fit.
        {"negative error sum of squares", {exact, {1.1, 2.3, 2.9, 4.7, 5.3, 6.1, 7.7}}, {1, 0, 2}, 6, 0, 0.5, 7,
         "Error sum of squares (-2) is not > 0"},
        // A column holding 1e300 and 1e-300: refused naming the column and its scale, by either route.
        {"values of 1e300 and 1e-300", {y, {1e300, 1e-300, 3e300, 1e-300, 2e300, 1e-300}}, {1, 0, 2}, 84, 0, 0, 2,
         "The largest value of v2 is 3e+300: its square exceeds the range of double precision"},
        {"values of 1e300 and 1e-300, robust", {y, {1e300, 1e-300, 3e300, 1e-300, 2e300, 1e-300}}, {1, 0, 2}, 84,
         LSQ_R, 0, 2, "The largest value of v2 is 3e+300: its square exceeds the range of double precision"},
    };
    for (const auto& c : cases) {
        const auto [m, text] = run(c.cols, c.list, c.ci, c.opt, c.rho);
        EXPECT_EQ(m.errcode, c.err) << c.what;
        EXPECT_NE(text.find(c.text), std::string::npos) << c.what << ": " << text;
    }
    // 12 observations, 13 coefficients.
    std::vector<std::vector<double>> wide;
    RozivList list{1, 0};
    for (int j = 0; j < 13; ++j) {
        std::vector<double> col(12);
        for (int t = 0; t < 12; ++t) col[static_cast<std::size_t>(t)] = std::sin(t * (j + 1) + j);
        wide.push_back(col);
        if (j > 0) list.push_back(j + 1);
    }
    const auto [few, fewText] = run(wide, list, 84, 0);
    EXPECT_EQ(few.errcode, 4);
    EXPECT_NE(fewText.find("\n No. of obs (12) is less than no. of parameters (13)\n"), std::string::npos);

    // A 0/1 weight counts its ones; the null model fits nothing.
    const auto [dummy, dummyText] = run({y, x, {1, 0, 1, 1, 0, 1}}, {3, 1, 0, 2}, 131, 0);
    EXPECT_EQ(dummy.errcode, 0);
    EXPECT_EQ(roziv_model_get_int(&dummy, "wt_dummy"), 1);
    EXPECT_EQ(dummy.nobs, 4);
    EXPECT_TRUE(na(dummy.uhat[1]));
    const auto [null, nullText] = run({y, x}, {1}, 84, LSQ_U);
    EXPECT_EQ(null.errcode, 0);
    EXPECT_EQ(null.yhat[2], 0.0);
    EXPECT_EQ(null.uhat[2], 2.0);
    expectRel(null.sigma, std::sqrt(91.0 / 5.0), 1e-15, "null sigma");

    // Nearly collinear: a warning item, no error; a zero regressor is dropped and reported.
    std::vector<double> near = x;
    near[3] += 1e-5;
    const auto [ns, nsText] = run({y, x, near}, {1, 0, 2, 3}, 84, 0);
    EXPECT_EQ(ns.errcode, 0);
    EXPECT_EQ(roziv_model_get_int(&ns, "near-singular"), 1);
    const auto [zero, zeroText] = run({y, x, {0, 0, 0, 0, 0, 0}}, {1, 0, 2, 3}, 84, 0);
    EXPECT_EQ(zero.ncoeff, 2);
    EXPECT_EQ(zeroText, "Deleting var 3 (v3) at list pos 3: all zero\n");
    ASSERT_TRUE(roziv_model_get_list(&zero, "zerolist"));
    EXPECT_EQ(*roziv_model_get_list(&zero, "zerolist"), RozivList{3});

    // No constant, but x and y both sum to 0: the residuals sum to 0 and the fit has an effective
    // constant; the test measures the difference against the sum of |y| instead of dividing by 0.
    const auto [eff, effText] = run({{-2, 1, 1, -1, 0.5, 0.5}, {-1, 0, 1, -1, 0, 1}}, {1, 2}, 84, 0);
    EXPECT_EQ(eff.errcode, 0);
    EXPECT_EQ(roziv_model_get_int(&eff, "effconst"), 1);
    EXPECT_EQ(eff.dfn, 0);
    EXPECT_TRUE(std::isfinite(eff.rsq));

    // Quasi-differencing drops the first observation; Prais-Winsten keeps it.
    const auto [co, coText] = run({y, x}, {1, 0, 2}, 6, 0, 0.5);
    EXPECT_EQ(co.t1, 1);
    const auto [pw, pwText] = run({y, x}, {1, 0, 2}, 6, LSQ_P, 0.5);
    EXPECT_EQ(pw.t1, 0);
    EXPECT_EQ(pw.errcode, 0);
}

TEST(LeastSquares, TheScaleOfTheDataChangesOnlyTheUnits) {
    // mpg ~ wt + hp of mtcars with its columns times powers of ten: a regressor's coefficient and standard
    // error scale with it, every other figure stays; values whose squares leave the range of doubles are
    // refused with the reason. Before, wt times 1e-150 was dropped as "all zero" (R-squared 0.602), every
    // value times 1e-100 had R-squared NA and a mean of 0, times 1e-300 "Dependent variable is all zeros",
    // times 1e300 both regressors dropped as redundant and a constant of inf.
    // R 4.2: m <- lm(mpg ~ I(wt * 1e-150) + I(hp * 1e150), mtcars); s <- summary(m);
    // sprintf("%.17g", c(coef(m), s$coefficients[, 2], s$r.squared, s$sigma)).
    const auto fit = [](double cy, double cw, double ch) {
        std::vector<double> mpg = kMpg, wt = kWt, hp = kHp;
        for (auto& v : mpg) v *= cy;
        for (auto& v : wt) v *= cw;
        for (auto& v : hp) v *= ch;
        auto dset = dataset_from_columns({{"mpg", mpg}, {"wt", wt}, {"hp", hp}});
        EngineContext context;
        VozazovStat_DIZO_estimate est(context);
        auto m = est.lsq({1, 0, 2, 3}, *dset, 84, 0);
        return std::make_pair(m, *est.outputResults);
    };
    const auto [mixed, mixedText] = fit(1, 1e-150, 1e150);
    ASSERT_EQ(mixed.errcode, 0) << mixedText;
    const std::vector<double> coef{37.22727011644718, -3.8778307424046779e+150, -3.1772946982161002e-152},
        se{1.5987875379993937, 6.3273349437739493e+149, 9.0297096758557244e-153};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(mixed.coeff[i], coef[i], 1e-10 * std::fabs(coef[i])) << i;
        EXPECT_NEAR(mixed.sderr[i], se[i], 1e-10 * se[i]) << i;
    }
    EXPECT_NEAR(mixed.rsq, 0.82678545188279118, 1e-12);
    EXPECT_NEAR(mixed.sigma, 2.5934117772265668, 1e-10);

    const auto [plain, plainText] = fit(1, 1, 1);
    for (const double c : {1e-100, 1e100, 1e-150, 1e150}) {
        const auto [m, text] = fit(c, c, c);
        ASSERT_EQ(m.errcode, 0) << c << text;
        for (std::size_t i = 0; i < 3; ++i) {
            const double unit = i == 0 ? c : 1;
            EXPECT_NEAR(m.coeff[i], unit * plain.coeff[i], 1e-10 * std::fabs(unit * plain.coeff[i]))
                << c << " " << i;
            EXPECT_NEAR(m.sderr[i], unit * plain.sderr[i], 1e-10 * unit * plain.sderr[i]) << c << " " << i;
        }
        EXPECT_NEAR(m.rsq, plain.rsq, 1e-12) << c;
        EXPECT_NEAR(m.adjrsq, plain.adjrsq, 1e-12) << c;
        EXPECT_NEAR(m.fstt, plain.fstt, 1e-9 * plain.fstt) << c;
        EXPECT_NEAR(m.ybar, c * plain.ybar, 1e-12 * c * plain.ybar) << c;
        EXPECT_NEAR(m.sdy, c * plain.sdy, 1e-12 * c * plain.sdy) << c;
        EXPECT_NEAR(m.sigma, c * plain.sigma, 1e-10 * c * plain.sigma) << c;
    }
    const struct {
        double c;
        const char* text;
    } refused[] = {
        {1e-300,
         "The largest value of mpg is 3.39e-299: its square falls below the range of double precision"},
        {1e300, "The largest value of mpg is 3.39e+301: its square exceeds the range of double precision"},
    };
    for (const auto& r : refused) {
        const auto [m, text] = fit(r.c, r.c, r.c);
        EXPECT_EQ(m.errcode, E_DATA) << r.c;
        EXPECT_NE(text.find(r.text), std::string::npos) << r.c << ": " << text;
    }
    // Estimates that a double cannot hold: y near 1e150 on a regressor near 1e-150 has variances near 1e600.
    const auto [wide, wideText] = fit(1e150, 1e-150, 1);
    EXPECT_EQ(wide.errcode, E_DATA);
    EXPECT_NE(wideText.find("The estimate of wt or its variance lies beyond the range of double precision"),
              std::string::npos)
        << wideText;
}

// The least-squares solution of y on [1 X] (rows weighted by w when given) in 113-bit arithmetic: the
// products of doubles are exact there and the normal equations keep 30 digits past a condition number of
// 1e8, so its coefficients and standard errors are exact to the digits a report prints.
struct ExactFit {
    std::vector<double> coef, se;
    double rsq = 0;  // unweighted fits
};
ExactFit exact_least_squares(const std::vector<std::vector<double>>& X, const std::vector<double>& y,
                             const std::vector<double>& w) {
    using Q = __float128;
    const std::size_t n = y.size(), k = X.size() + 1;
    auto x = [&](std::size_t t, std::size_t j) { return j == 0 ? 1.0 : X[j - 1][t]; };
    std::vector<Q> A(k * k, 0), b(k, 0);
    for (std::size_t t = 0; t < n; ++t) {
        const Q wt = w.empty() ? 1 : w[t];
        for (std::size_t i = 0; i < k; ++i) {
            b[i] += wt * Q(x(t, i)) * Q(y[t]);
            for (std::size_t j = 0; j < k; ++j) A[i * k + j] += wt * Q(x(t, i)) * Q(x(t, j));
        }
    }
    // Gauss-Jordan with partial pivoting on [A | b | I].
    const std::size_t c = 2 * k + 1;
    std::vector<Q> M(k * c, 0);
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < k; ++j) M[i * c + j] = A[i * k + j];
        M[i * c + k] = b[i];
        M[i * c + k + 1 + i] = 1;
    }
    auto fabsq = [](Q v) { return v < 0 ? -v : v; };
    for (std::size_t p = 0; p < k; ++p) {
        std::size_t best = p;
        for (std::size_t i = p + 1; i < k; ++i)
            if (fabsq(M[i * c + p]) > fabsq(M[best * c + p])) best = i;
        for (std::size_t j = 0; j < c; ++j) std::swap(M[p * c + j], M[best * c + j]);
        const Q piv = M[p * c + p];
        for (std::size_t j = 0; j < c; ++j) M[p * c + j] /= piv;
        for (std::size_t i = 0; i < k; ++i)
            if (i != p) {
                const Q f = M[i * c + p];
                for (std::size_t j = 0; j < c; ++j) M[i * c + j] -= f * M[p * c + j];
            }
    }
    Q rss = 0;
    std::size_t used = 0;
    for (std::size_t t = 0; t < n; ++t) {
        if (!w.empty() && w[t] == 0) continue;
        ++used;
        Q e = y[t];
        for (std::size_t j = 0; j < k; ++j) e -= M[j * c + k] * Q(x(t, j));
        rss += (w.empty() ? 1 : Q(w[t])) * e * e;
    }
    const double s2 = static_cast<double>(rss / Q(static_cast<double>(used - k)));
    ExactFit fit;
    Q mean = 0, tss = 0;
    for (std::size_t t = 0; t < n; ++t) mean += Q(y[t]) / Q(static_cast<double>(n));
    for (std::size_t t = 0; t < n; ++t) tss += (Q(y[t]) - mean) * (Q(y[t]) - mean);
    fit.rsq = static_cast<double>(1 - rss / tss);
    for (std::size_t j = 0; j < k; ++j) {
        fit.coef.push_back(static_cast<double>(M[j * c + k]));
        fit.se.push_back(std::sqrt(s2 * static_cast<double>(M[j * c + k + 1 + j])));
    }
    return fit;
}

TEST(LeastSquares, NearlyCollinearRegressorsGetTheExactSolutionsDigits) {
    // mtcars with n5 = wt + 1e-5 N(0, 1). Before, the factor of X'X formed from X'X lost the digits that
    // the cross-products square away: OLS printed wt -83887.5 and n5 83882.1, "Robust SE" (through the QR
    // route) R's figures, so the coefficients changed with the choice of standard errors.
    // R 4.2: set.seed(1); d <- mtcars; d$n5 <- d$wt + 1e-5 * rnorm(32); s <- summary(lm(mpg ~ wt + n5, d));
    // sprintf("%.17g", coef(s)[, 1:2]); the same with weights = disp / 100.
    const std::vector<double> n5{
        2.6199937354618901, 2.8750018364332401, 2.3199916437138799, 3.2150159528080202, 3.44000329507772,
        3.4599917953161601, 3.5700048742905199, 3.1900073832470501, 3.1500057578135201, 3.4399969461161302,
        3.4400151178116798, 4.0700038984323603, 3.7299937875941902, 3.7799778530011299, 5.2500112493091802,
        5.4239995506639103, 5.3449998380973698, 2.2000094383621098, 1.61500821221195,   1.8350059390132101,
        2.4650091897737201, 3.5200078213630102, 3.4350007456498299, 3.8399801064830399, 3.8450061982574799,
        1.9349994387125999, 2.1399984420449298, 1.51298529247616,   3.1699952184994502, 2.7700041794155998,
        3.5700135867955201, 2.7799989721227298};
    std::vector<double> w;
    for (double d : kDisp) w.push_back(d / 100);
    const struct {
        std::int64_t ci;
        std::vector<double> coef, se;
    } refs[] = {
        {84, {37.274247875887937, -83885.847078153878, 83880.475600482503},
         {1.8450119226044155, 58293.184524617704, 58293.165754002403}},
        {131, {33.130201769838834, -64708.314235744787, 64704.016647317418},
         {1.9686541398807313, 53097.832067374678, 53097.800634712839}},
    };
    for (const auto& r : refs) {
        auto dset = dataset_from_columns({{"mpg", kMpg}, {"wt", kWt}, {"n5", n5}, {"w", w}});
        const RozivList list = r.ci == 131 ? RozivList{4, 1, 0, 2, 3} : RozivList{1, 0, 2, 3};
        for (const std::int32_t opt : {0, LSQ_R}) {
            EngineContext context;
            VozazovStat_DIZO_estimate est(context);
            const auto m = est.lsq(list, *dset, r.ci, opt);
            ASSERT_EQ(m.errcode, 0);
            for (std::size_t i = 0; i < 3; ++i) {
                expectRel(m.coeff[i], r.coef[i], 1e-9, fmt::format("{} {} coefficient {}", r.ci, opt, i));
                if (opt == 0) expectRel(m.sderr[i], r.se[i], 1e-9, fmt::format("{} standard error {}", r.ci, i));
            }
        }
    }

    // Random designs whose condition numbers run from 1e4 to 1e8 (columns of different units, two of
    // them nearly the same): every coefficient and standard error of OLS and WLS within 1e-8 of the exact
    // solution (of the coefficient and its standard error), and the coefficients of the robust route the
    // same. Before, 12 of 150 printed a wrong sixth
    // digit.
    std::mt19937_64 gen(20240611);
    auto uniform = [&] { return static_cast<double>(gen() >> 11) * 0x1.0p-53; };
    auto normal = [&] { return std::sqrt(-2 * std::log(1 - uniform())) * std::cos(6.283185307179586 * uniform()); };
    for (int design = 0; design < 150; ++design) {
        const std::size_t n = 20 + static_cast<std::size_t>(uniform() * 40);
        const std::size_t p = 2 + static_cast<std::size_t>(uniform() * 3);
        const double closeness = std::pow(10.0, -2 - 2 * uniform());
        std::vector<std::vector<double>> X(p, std::vector<double>(n));
        std::vector<double> y(n), weight(n);
        for (std::size_t j = 0; j < p; ++j) {
            const double unit = std::pow(10.0, 4 * uniform() - 2), centre = 10 * normal();
            for (std::size_t t = 0; t < n; ++t)
                X[j][t] = j == 1 ? X[0][t] + closeness * normal() * X[0][t] : unit * (centre + normal());
        }
        for (std::size_t t = 0; t < n; ++t) {
            y[t] = 3 + normal();
            for (std::size_t j = 0; j < p; ++j) y[t] += X[j][t] / (X[j][0] + 1e-3) * (0.5 + uniform());
            weight[t] = 0.2 + uniform();
        }
        std::vector<NamedColumn> cols{{"y", y}};
        RozivList list{1, 0};
        for (std::size_t j = 0; j < p; ++j) {
            cols.push_back({"x" + std::to_string(j), X[j]});
            list.push_back(static_cast<std::int64_t>(j + 2));
        }
        cols.push_back({"w", weight});
        auto dset = dataset_from_columns(cols);
        for (const bool weighted : {false, true}) {
            const auto want = exact_least_squares(X, y, weighted ? weight : std::vector<double>{});
            RozivList l = list;
            if (weighted) l.insert(l.begin(), static_cast<std::int64_t>(p + 2));
            EngineContext context;
            VozazovStat_DIZO_estimate est(context);
            const auto m = est.lsq(l, *dset, weighted ? 131 : 84, 0);
            const auto robust = est.lsq(l, *dset, weighted ? 131 : 84, LSQ_R);
            ASSERT_EQ(m.errcode, 0) << design;
            for (std::size_t i = 0; i <= p; ++i) {
                const std::string what = fmt::format("design {} {} {}", design, weighted ? "WLS" : "OLS", i);
                // A coefficient far inside its standard error has no sixth digit that rounding leaves alone.
                const double scale = std::fabs(want.coef[i]) + want.se[i];
                EXPECT_NEAR(m.coeff[i], want.coef[i], 1e-8 * scale) << what;
                EXPECT_NEAR(m.sderr[i], want.se[i], 1e-8 * want.se[i]) << what;
                EXPECT_NEAR(robust.coeff[i], m.coeff[i], 1e-8 * scale) << what;
            }
        }
    }
}

TEST(LeastSquares, AnAliasedColumnLeavesTheFitOfTheOthers) {
    // Random event logs: start (a timestamp counted from 1.7e9), end = start + dur and dur (whole seconds,
    // or milliseconds, so that end holds start + dur rounded), in a random order among a constant and a
    // regressor z. Of start, end and dur the one listed last is aliased with the others and is the only
    // column dropped; every other coefficient and standard error, and R-squared, are those of the exact
    // least-squares fit of the columns kept, by the Cholesky route and by the QR route ("Robust SE").
    // Before, the test of a column measured its rest against its length (for a timestamp, its origin):
    // end after start was flagged (its rest, dur, is 1e-8 of its length) and dur, tested against the
    // decomposition that still held end, went too: R-squared 0.018 where the fit without end gives 0.84.
    std::mt19937_64 gen(20260139);
    auto uniform = [&] { return static_cast<double>(gen() >> 11) * 0x1.0p-53; };
    auto normal = [&] { return std::sqrt(-2 * std::log(1 - uniform())) * std::cos(6.283185307179586 * uniform()); };
    for (int design = 0; design < 60; ++design) {
        const std::size_t n = 15 + static_cast<std::size_t>(uniform() * 60);
        const double span = std::pow(10.0, 1 + 6 * uniform());  // ten seconds to a month
        const bool millis = design % 3 == 0;
        std::vector<double> start(n), end(n), dur(n), z(n), y(n);
        for (std::size_t t = 0; t < n; ++t) {
            start[t] = 1.7e9 + std::floor(span * uniform());
            dur[t] = millis ? std::floor(10000 + 140000 * uniform()) / 1000 : std::floor(10 + 141 * uniform());
            end[t] = start[t] + dur[t];
            z[t] = normal();
            y[t] = 5 + 0.05 * dur[t] + 3 * (start[t] - 1.7e9) / span + 0.5 * z[t] + normal();
        }
        // The three event columns in one of their six orders, z before, between or after them.
        std::vector<std::pair<std::string, const std::vector<double>*>> event{
            {"start", &start}, {"end", &end}, {"dur", &dur}};
        for (int swaps = design % 6; swaps > 0; --swaps) std::swap(event[swaps % 3], event[(swaps + 1) % 3]);
        std::vector<std::pair<std::string, const std::vector<double>*>> columns = event;
        columns.insert(columns.begin() + design % 4, {"z", &z});
        std::vector<NamedColumn> named{{"y", y}};
        for (const auto& [name, values] : columns) named.push_back({name, *values});
        auto dset = dataset_from_columns(named);
        RozivList list{1, 0};
        std::vector<std::vector<double>> kept;
        std::int64_t aliased = 0;
        for (std::size_t j = 0; j < columns.size(); ++j) {
            list.push_back(static_cast<std::int64_t>(j + 2));
            if (columns[j].first == event[2].first)
                aliased = static_cast<std::int64_t>(j + 2);
            else
                kept.push_back(*columns[j].second);
        }
        const auto want = exact_least_squares(kept, y, {});
        for (const std::int32_t opt : {0, LSQ_R}) {
            EngineContext context;
            VozazovStat_DIZO_estimate est(context);
            const auto m = est.lsq(list, *dset, 84, opt);
            const std::string what = fmt::format("design {} ({} listed last), opt {}", design, event[2].first, opt);
            ASSERT_EQ(m.errcode, 0) << what << *est.outputResults;
            const auto dropped = roziv_model_get_list(&m, "droplist");
            ASSERT_TRUE(dropped) << what;
            EXPECT_EQ(*dropped, RozivList{aliased}) << what;
            ASSERT_EQ(m.coeff.size(), want.coef.size()) << what;
            for (std::size_t i = 0; i < want.coef.size(); ++i) {
                EXPECT_NEAR(m.coeff[i], want.coef[i], 1e-7 * (std::fabs(want.coef[i]) + want.se[i])) << what << " " << i;
                if (opt == 0) {
                    EXPECT_NEAR(m.sderr[i], want.se[i], 1e-7 * want.se[i]) << what << " " << i;
                }
            }
            EXPECT_NEAR(m.rsq, want.rsq, 1e-9) << what;
        }
    }
}

TEST(LeastSquares, AWeightedFitCountsTheObservationsOfPositiveWeight) {
    // mpg ~ wt + hp of mtcars weighted by disp / 100, with weight 0 at every fifth car. Before, a weight that
    // was not 0/1 kept the zero-weight cars in sigma's degrees of freedom (standard errors 1.79414 where lm
    // gives 2.05989, adjusted R-squared 0.695838), "Robust SE" printed the classical F beside the robust
    // standard errors, and three cars of weight 2 (as many as the parameters) printed a fit with SEs of 0.
    // R 4.2: w <- mtcars$disp / 100; w[seq(1, 32, 5)] <- 0; s <- summary(lm(mpg ~ wt + hp, mtcars,
    // weights = w)); statsmodels 0.13: WLS(mpg, X, weights = w).fit(cov_type = "HC0") on the cars of w > 0.
    std::vector<double> w, w3(32, 0.0);
    for (double d : kDisp) w.push_back(d / 100);
    for (std::size_t t = 0; t < 32; t += 5) w[t] = 0;
    w3[0] = w3[5] = w3[9] = 2;
    auto dset = dataset_from_columns({{"mpg", kMpg}, {"wt", kWt}, {"hp", kHp}, {"w", w}, {"w3", w3}});
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    const auto m = est.lsq({4, 1, 0, 2, 3}, *dset, 131, 0);
    expectFit(m,
              {{35.037319629233068, -2.7616628640735716, -0.042067971567970923},
               {2.0598913114442463, 0.67424289484769251, 0.010670382168911113},
               0.78414280264509362, 0.76451942106737492, 39.959616518665818},
              1e-10, "WLS with zero weights");
    EXPECT_EQ(m.nobs, 25);
    EXPECT_EQ(m.dfd, 22);
    expectRel(m.sigma, 3.7152056217301745, 1e-10, "WLS sigma");
    const auto robust = est.lsq({4, 1, 0, 2, 3}, *dset, 131, LSQ_R);
    ASSERT_EQ(robust.errcode, 0);
    const double hc0[] = {2.6208059743847123, 0.81869544575330999, 0.0052299612140983181};
    for (std::size_t i = 0; i < 3; ++i) expectRel(robust.sderr[i], hc0[i], 1e-9, "HC0 " + std::to_string(i));
    expectRel(robust.fstt, 53.628310809452231, 1e-9, "robust F");
    est.outputResults->clear();
    const auto three = est.lsq({5, 1, 0, 2, 3}, *dset, 131, 0);
    EXPECT_EQ(three.errcode, 4);
    EXPECT_NE(est.outputResults->find("No. of obs (3) equals the no. of parameters (3)"), std::string::npos)
        << *est.outputResults;
}

TEST(LeastSquares, CovarianceAndScreening) {
    auto dset = mtcars();
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    auto m = est.lsq({1, 0, 2}, *dset, 84, 0);
    ASSERT_EQ(est.makevcv(m, m.sigma), 0);
    // The diagonal of sigma^2 (X'X)^-1 is the squared standard errors; a second call keeps the first.
    expectRel(m.vcv[0], m.sderr[0] * m.sderr[0], 1e-12, "vcv[0,0]");
    expectRel(m.vcv[2], m.sderr[1] * m.sderr[1], 1e-12, "vcv[1,1]");
    const double first = m.vcv[1];
    EXPECT_EQ(est.makevcv(m, 99.0), 0);
    EXPECT_EQ(m.vcv[1], first);
    auto logit = est.lsq({1, 0, 2}, *dset, 84, 0);
    logit.ci = 68;
    est.makevcv(logit, logit.sigma);
    expectRel(logit.vcv[2] * logit.sigma * logit.sigma, m.vcv[2], 1e-12, "unscaled for a logit");
    VozazovStat_DIZO_model none;
    EXPECT_EQ(est.makevcv(none, 1.0), 31);

    // A lagged dependent variable is found only under its name and when the data agree.
    const std::vector<double> y{1, 2, 3, 4, 5}, y1{0, 1, 2, 3, 4}, other{0, 1, 2, 9, 4};
    auto lagged = dataset_from_columns({{"y", y}, {"y_1", y1}, {"y_x", y1}, {"y_2", other}});
    EXPECT_EQ(est.lagdepvar({1, 0, 3, 2}, *lagged), 3);
    EXPECT_EQ(est.lagdepvar({1, 0, 3, 4}, *lagged), 0);
    EXPECT_EQ(est.lagdepvar({1, 0, LISTSEP, 2}, *lagged), 0);
}

TEST(SeriesStatistics, EdgeCases) {
    EngineContext context;
    VozazovStat_DIZO_describe d(context);
    const std::vector<double> nas{NA, NA}, one{NA, 4.0, NA}, flat{3, 3, 3}, withNaN{1, NAN, 3};
    const std::vector<double> mpg(kMpg.begin(), kMpg.begin() + 10);
    double lo = 0, hi = 0;
    EXPECT_EQ(d.dizo_minmax(0, 1, nas, &lo, &hi), 0);
    EXPECT_TRUE(na(lo) && na(hi));
    const struct {
        const char* what;
        double value;
        double expected;
    } cases[] = {
        {"mean of NA only", d.dizo_mean(0, 1, nas), NA},
        {"sum of NA only", d.dizo_sum(0, 1, nas), NA},
        {"variance of empty range", d.dizo_variance(1, 0, one), NA},
        {"sst of NA only", d.dizo_sst(0, 1, nas), NA},
        {"mean of one value", d.dizo_mean(0, 2, one), 4.0},
        {"variance of one value", d.dizo_variance(0, 2, one), 0.0},
        {"asymptotic variance of one value", d.real_dizo_variance(0, 2, one, 1), 0.0},
        {"covariance of one pair", d.dizo_covar(0, 2, one, one, nullptr), NA},
        {"correlation with a constant", d.dizo_corr(0, 2, flat, mpg, nullptr), NA},
        {"skewness of a constant", d.dizo_skewness(0, 2, flat), NA},
        {"variance with a NaN", d.dizo_variance(0, 2, withNaN), NA},
        {"unknown operator", d.dizo_restricted_mean(0, 2, flat, flat, 99, 3.0), NA},
        // scipy.stats.skew / kurtosis (population forms) and numpy.var of the first ten mpg values.
        {"skewness", d.dizo_skewness(0, 9, mpg), -0.6953489604885077},
        {"kurtosis", d.dizo_kurtosis(0, 9, mpg), -0.01190737128568653},
        {"long-run variance, no lags", d.dizo_long_run_variance(0, 9, mpg, 0), 7.606099999999998},
        {"restricted mean", d.dizo_restricted_mean(0, 9, mpg, mpg, OP_GT, 21.0), (22.8 + 21.4 + 24.4 + 22.8) / 4},
    };
    for (const auto& c : cases) {
        if (na(c.expected))
            EXPECT_TRUE(na(c.value)) << c.what << ": " << c.value;
        else
            expectRel(c.value, c.expected, 1e-14, c.what);
    }
    EXPECT_TRUE(std::isnan(d.dizo_mean(0, 2, withNaN)));
    // Centred cross-products summing to exactly 0 give a correlation of 0; the pairs left out are counted.
    const std::vector<double> a{1, 2, 3, NA}, b{1, 0, 1, 5};
    std::int64_t missing = -1;
    EXPECT_EQ(d.dizo_corr(0, 3, a, b, &missing), 0.0);
    EXPECT_EQ(missing, 1);
    // Bandwidth of 8 observations: the cube root truncated, 2; an NA inside the range gives NA.
    const std::vector<double> s8{1, 3, 2, 5, 4, 6, 5, 8};
    EXPECT_EQ(d.dizo_long_run_variance(0, 7, s8, -1), d.dizo_long_run_variance(0, 7, s8, 2));
    const std::vector<double> holed{NA, 1, 3, NA, 2, NA};
    EXPECT_TRUE(na(d.dizo_long_run_variance(0, 5, holed, 1)));
}

// ---- Analysis of variance and the dispatcher -------------------------------------------------------------------

std::shared_ptr<Matrix> column(const std::vector<std::vector<double>>& cols) {
    auto m = std::make_shared<Matrix>(static_cast<long>(cols[0].size()), static_cast<long>(cols.size()), 0.0);
    for (std::size_t j = 0; j < cols.size(); ++j)
        for (std::size_t i = 0; i < cols[j].size(); ++i) m->set(static_cast<long>(i), static_cast<long>(j), cols[j][i]);
    return m;
}



TEST(Dispatcher, RunsNumbersAndRefusals) {
    platform::RecordingAlerts alerts;
    platform::setDefaultTimeZone("UTC");
    EngineContext context;
    VozazovStat_DIZO_driver driver(context);
    driver.clock = [] { return 1.7e9; };
    auto X = column({{1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6}});
    auto y = column({{1, 3, 2, 5, 4, 6}});
    DriverRequest ols;
    ols.dimensions = X.get();
    ols.dependent = y.get();
    ols.response = "y";
    ols.fixed = {"Intercept", "x"};
    ols.nobs = 6;
    ols.model = "OLS";
    ols.modelIndex = 84;
    EXPECT_EQ(driver.run(ols), 0);
    const std::string& text = *driver.outputResults;
    EXPECT_EQ(text.rfind("Date: ", 0), 0u);
    testing::expectGolden("dispatcher_ols.txt", testing::maskMeasured(text));
    EXPECT_NE(text.find("Regression Model: OLS\n"), std::string::npos);
    EXPECT_NE(text.find("Model 1: "), std::string::npos);

    auto trt = column({{1, 1, 2, 2, 3, 3}});
    auto resp = column({{1, 2, 3, 4, 5, 6}});
    DriverRequest anova;
    anova.dimensions = trt.get();
    anova.dependent = resp.get();
    anova.response = "y";
    anova.fixed = {"Intercept", "trt"};  // a constant means nothing to an analysis of variance
    anova.nobs = 6;
    anova.model = "ANOVA";
    anova.modelIndex = 3;
    EXPECT_EQ(driver.run(anova), 0);
    testing::expectGolden("dispatcher_anova.txt", testing::maskMeasured(*driver.outputResults));
    for (const char* s : {"Anova Model: 2\n", "  F(2, 3) = 8 / 0.5 = 16 [p-value 0.0251]\n", "0.707107"})
        EXPECT_NE(driver.outputResults->find(s), std::string::npos) << s;
    EXPECT_EQ(driver.run(ols), 0);
    EXPECT_NE(driver.outputResults->find("Model 3: "), std::string::npos);

    // Weighted least squares: the caller's names stay as given; without weights the run is refused.
    DriverRequest wls = ols;
    wls.model = "WLS";
    wls.modelIndex = 131;
    EXPECT_EQ(driver.run(wls), 1);
    EXPECT_TRUE(alerts.contains("Model Specification Error", "\n Weighted least squares needs a weight variable"));
    auto w = column({{1, 2, 1, 2, 1, 2}});
    wls.weights = w.get();
    wls.weightVariable = "wts";
    // The weight's name among the regressors as well asks for a column the data matrix lacks: refused,
    // never read past the matrix; so is a data matrix shorter than the sample.
    wls.fixed = {"Intercept", "x", "wts"};
    alerts.clear();
    EXPECT_EQ(driver.run(wls), 1);
    EXPECT_TRUE(alerts.contains("Model Specification Error", "\n Data Set not properly allocated"));
    DriverRequest longer = ols;
    longer.nobs = 7;
    EXPECT_EQ(driver.run(longer), 1);
    wls.fixed = {"Intercept", "x"};
    EXPECT_EQ(driver.run(wls), 0);
    EXPECT_NE(driver.outputResults->find("Model 4: "), std::string::npos);

    // The logistic curve's zero values: "Cancel" ends the run; "Ok" raises the run's copy by one (the
    // request itself is read-only) and goes on.
    auto withZero = column({{0, 3, 2, 5, 4, 6}});
    DriverRequest logistic = ols;
    logistic.dependent = withZero.get();
    logistic.model = "LOGISTIC";
    logistic.modelIndex = 67;
    alerts.clear();
    alerts.scriptAnswer(1);
    EXPECT_EQ(driver.run(logistic), 1);
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().buttons, (std::vector<std::string>{"Ok", "Cancel"}));
    std::vector<double> seen;
    auto ownLogistic = VozazovStat_DIZO_driver::set_branch("LOGISTIC", [&](VozazovStat_DIZO_driver::Run& run) {
        seen.assign(run.dset.Z[1].begin(), run.dset.Z[1].end());
        VozazovStat_DIZO_driver::Outcome refused;
        refused.refused = true;
        return refused;
    });
    EXPECT_EQ(driver.run(logistic), 1);
    EXPECT_EQ(seen, (std::vector<double>{1, 4, 3, 6, 5, 7}));
    EXPECT_EQ(withZero->get(0, 0), 0.0);
    VozazovStat_DIZO_driver::set_branch("LOGISTIC", std::move(ownLogistic));

    // Sizes no dataset can have: refused with their own reason before anything is allocated.
    DriverRequest negative = ols;
    negative.nobs = -5;
    alerts.clear();
    EXPECT_EQ(driver.run(negative), 1);
    EXPECT_TRUE(alerts.contains("Model Specification Error", "\n The number of observations (-5) cannot be negative"));
    DriverRequest noFactor = anova;
    noFactor.fixed = {"Intercept"};
    noFactor.dimensions = nullptr;
    EXPECT_EQ(driver.run(noFactor), 1);
    EXPECT_TRUE(alerts.contains("Model Specification Error", "\n An analysis of variance needs a factor"));

    DriverRequest unknown = ols;
    unknown.model = "ols";
    EXPECT_EQ(driver.run(unknown), 1);
    EXPECT_TRUE(alerts.contains("Model Specification Error", "\n Model not implemented"));

    // A NaN cell is a missing value: the sample starts after it.
    auto yNaN = column({{std::numeric_limits<double>::quiet_NaN(), 3, 2, 5, 4, 6}});
    DriverRequest gap = ols;
    gap.dependent = yNaN.get();
    EXPECT_EQ(driver.run(gap), 0);
    EXPECT_NE(driver.outputResults->find("Mean dependent var   4.000000"), std::string::npos) << *driver.outputResults;

    // An estimator error: code and text, the alert, nothing printed.
    auto flat = column({{0, 0, 0, 0, 0, 0}});
    DriverRequest zero = ols;
    zero.dependent = flat.get();
    EXPECT_EQ(driver.run(zero), -1);
    EXPECT_NE(driver.outputResults->find("model->errcode: 5\nerror message: Dependent variable is all zeros, "
                                         "aborting regression\n"),
              std::string::npos);
    EXPECT_TRUE(alerts.contains("Error in Model Specification or failed to converge", "Model unsuccessful"));
    for (std::int64_t code : {0, 1, 51, 60})
        EXPECT_EQ(VozazovStat_DIZO_driver::error_text(code), "Unknown error " + std::to_string(code));
    platform::setDefaultTimeZone("");
}

TEST(Dispatcher, ACoefficientFarBelowOneKeepsItsDigits) {
    // A rate against GDP in dollars: the slope is 3e-14 and highly significant. Machine noise is judged
    // against the coefficient's standard error, not against 1, which printed it as 0.00000 (0.00000).
    // R: x <- c(1.52e14, 1.61e14, 1.70e14, 1.75e14, 1.83e14, 1.91e14, 1.98e14, 2.05e14)
    //    y <- c(5.1, 4.6, 4.8, 4.1, 3.9, 3.6, 3.8, 3.2); summary(lm(y ~ x))$coefficients
    //    x: -3.3383066020141660e-14, 4.650737522121004e-15, t -7.1780154999839807, p 3.6942308294977798e-04
    platform::RecordingAlerts alerts;
    EngineContext context;
    VozazovStat_DIZO_driver driver(context);
    driver.clock = [] { return 1.7e9; };
    auto X = column({{1, 1, 1, 1, 1, 1, 1, 1}, {1.52e14, 1.61e14, 1.70e14, 1.75e14, 1.83e14, 1.91e14, 1.98e14, 2.05e14}});
    auto y = column({{5.1, 4.6, 4.8, 4.1, 3.9, 3.6, 3.8, 3.2}});
    DriverRequest ols;
    ols.dimensions = X.get();
    ols.dependent = y.get();
    ols.response = "y";
    ols.fixed = {"Intercept", "x"};
    ols.nobs = 8;
    ols.model = "OLS";
    ols.modelIndex = 84;
    ASSERT_EQ(driver.run(ols), 0);
    const std::string& text = *driver.outputResults;
    EXPECT_NE(text.find("x             -3.33831e-14    4.65074e-15    -7.178     0.0004"), std::string::npos) << text;
}

TEST(Dispatcher, AnEventLogDropsTheColumnTheOthersMakeUp) {
    // event_log.csv: start (a timestamp), end = start + dur, dur. The report omits dur alone and prints the
    // fit of y on start and end (event_log_reference.R, lm on the columns counted from 1.7e9); before, it
    // omitted end and dur, with R-squared 0.012.
    platform::RecordingAlerts alerts;
    const auto data = testing::readCsvColumns("event_log.csv");
    const auto R = testing::readTaggedValues("event_log_reference.txt");
    const long n = static_cast<long>(data.columns[0].size());
    Matrix X(n, 4L, 1.0), y(n, 1L, 0.0);
    for (long t = 0; t < n; ++t) {
        const auto row = static_cast<std::size_t>(t);
        y.set(t, 0, data.columns[0][row]);
        for (std::size_t j = 1; j <= 3; ++j) X.set(t, static_cast<long>(j), data.columns[j][row]);
    }
    DriverRequest ols;
    ols.dimensions = &X;
    ols.dependent = &y;
    ols.response = "y";
    ols.fixed = {"Intercept", "start", "end", "dur"};
    ols.nobs = n;
    ols.model = "OLS";
    ols.modelIndex = 84;
    for (const char* method : {"", "Robust SE"}) {
        ols.method = method;
        EngineContext context;
        VozazovStat_DIZO_driver driver(context);
        driver.clock = [] { return 1.7e9; };
        ASSERT_EQ(driver.run(ols), 0) << *driver.outputResults;
        const std::string& text = *driver.outputResults;
        EXPECT_NE(text.find("Omitted due to exact collinearity: dur \n"), std::string::npos) << text;
        // The coefficient lines of the report: name, coefficient, standard error (robust ones differ).
        const std::regex line(R"(\n  (const|start|end) +(\S+) +(\S+) )");
        std::vector<double> coef, se;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
            coef.push_back(testing::toDouble((*it)[2].str()));
            se.push_back(testing::toDouble((*it)[3].str()));
        }
        ASSERT_EQ(coef.size(), 3u) << text;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(coef[i], R.at("event_log coef")[i], 1e-5 * std::fabs(R.at("event_log coef")[i])) << method << " " << i;
            if (*method == 0) {
                EXPECT_NEAR(se[i], R.at("event_log se")[i], 1e-5 * R.at("event_log se")[i]) << i;
            }
        }
        EXPECT_NE(text.find(fmt::format("R-squared            {:.6f}", R.at("event_log r2")[0])), std::string::npos) << text;
    }
}

TEST(Anova, MatchesReferenceTables) {
    EngineContext context;
    VozazovStat_DIZO_anova anova(context);
    auto run = [&](std::vector<NamedColumn> cols, RozivList list) {
        auto dset = dataset_from_columns(cols);
        anova.outputResults->clear();
        return anova.dizo_anova(list, *dset, 0);
    };
    // anova(lm(weight ~ group, PlantGrowth)): 3.76634, 10.49209, F 4.8460878623801333, p 0.015909958325622947.
    ASSERT_EQ(run({{"weight", kPlantWeight}, {"group", kPlantGroup}}, {1, 2}), 0);
    EXPECT_NE(anova.outputResults->find("3.766340"), std::string::npos);
    EXPECT_NE(anova.outputResults->find("10.492090"), std::string::npos);
    expectRel(context.lastTest.test, 4.8460878623801333, 1e-12, "PlantGrowth F");
    expectRel(context.lastTest.pval, 0.015909958325622947, 1e-10, "PlantGrowth p");

    // anova(lm(yield ~ block + N, npk)), balanced and without rows 1, 5 and 10.
    const struct {
        std::vector<std::size_t> drop;
        double ssb, sstr, sse, F, p;
    } npk[] = {{{}, 343.29499999999979, 189.2816666666665, 343.78833333333336, 9.3597950289179792,
                0.0070954988059073595},
               {{0, 4, 9}, 356.94738095238114, 210.3842222222226, 255.02077777777828, 11.549565242396369,
                0.0043260790492763582}};
    for (const auto& c : npk) {
        std::vector<double> yv, bv, nv;
        for (std::size_t i = 0; i < kNpkYield.size(); ++i) {
            if (std::find(c.drop.begin(), c.drop.end(), i) != c.drop.end()) continue;
            yv.push_back(kNpkYield[i]);
            bv.push_back(kNpkBlock[i]);
            nv.push_back(kNpkN[i]);
        }
        ASSERT_EQ(run({{"yield", yv}, {"N", nv}, {"block", bv}}, {1, 2, 3}), 0);
        expectRel(context.lastTest.test, c.F, 1e-10, "npk F");
        expectRel(context.lastTest.pval, c.p, 1e-10, "npk p");
        for (double ss : {c.ssb, c.sstr, c.sse})
            EXPECT_NE(anova.outputResults->find(fmt::format("{:.6f}", ss)), std::string::npos) << ss;
        EXPECT_NE(anova.outputResults->find("  Block  "), std::string::npos);
        EXPECT_EQ(anova.outputResults->find("Grand mean"), std::string::npos);
    }

    // A perfect fit, one level, a treatment that is not discrete, a lone observation.
    EXPECT_EQ(run({{"y", std::vector<double>{1, 1, 2, 2}}, {"t", std::vector<double>{1, 1, 2, 2}}}, {1, 2}), 0);
    EXPECT_NE(anova.outputResults->find("  F(1, 2) = 1 / 0 (undefined)\n\n"), std::string::npos) << *anova.outputResults;
    EXPECT_EQ(run({{"y", std::vector<double>{1, 2, 3}}, {"t", std::vector<double>{1, 1, 1}}}, {1, 2}), 2);
    EXPECT_EQ(*anova.outputResults, "Insufficient observations\n");
    std::vector<double> wide(40), cont(40);
    for (int i = 0; i < 40; ++i) {
        wide[static_cast<std::size_t>(i)] = i;
        cont[static_cast<std::size_t>(i)] = std::sqrt(i + 0.5);
    }
    EXPECT_EQ(run({{"y", wide}, {"t", cont}}, {1, 2}), 2);
    EXPECT_EQ(*anova.outputResults, "anova: the treatment variable must be discrete\n");
    EXPECT_EQ(run({{"y", std::vector<double>{1, NA}}, {"t", std::vector<double>{1, 2}}}, {1, 2}), 47);
}

}  // namespace
}  // namespace norvatek
