// Count models, the logistic curve and Fisher's exact test. Reference values:
// tests/fixtures/econometrics/count_reference.R (R glm poisson, sandwich, MASS::glm.nb) and count_reference.py
// (statsmodels NegativeBinomial nb2 / nb1), output in count_reference.txt; logistic_reference.R (R lm);
// fisher_reference.R (R fisher.test); the data in warpbreaks.csv, insurance.csv and quine.csv.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <tuple>

#include "LocaleFree.h"
#include "ReferenceFiles.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_driver.h"
#include "econometrics/estimators/VozazovStat_DIZO_poisson.h"
#include "matrix/Matrix.h"
#include "platform/Alert.h"

namespace norvatek {
namespace {

std::map<std::string, std::vector<double>> reference(const std::string& file) { return testing::readTaggedValues(file); }

std::unique_ptr<VozazovStat_DIZO_dataset> csv(const std::string& name) { return testing::readCsvDataset(name); }

RozivList regressors(RozivList list, std::int64_t from, std::int64_t to) {
    list.push_back(0);
    for (std::int64_t i = from; i <= to; ++i) list.push_back(i);
    return list;
}

void expectRelativeAll(const std::vector<double>& got, const std::vector<double>& want, double tol, const std::string& what) {
    ASSERT_GE(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol * std::fabs(want[i])) << what << " " << i;
}

// ---- Poisson ---------------------------------------------------------------------------------------------------

TEST(Poisson, WarpbreaksAndInsuranceMatchGlm) {
    const auto R = reference("count_reference.txt");
    for (std::int32_t opt : {0, CNT_OPT_R}) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        auto d = csv("warpbreaks.csv");
        const std::int64_t v = d->v;
        auto m = dc.count_model(regressors({1}, 2, 4), CI_POISSON, *d, opt);
        ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
        EXPECT_EQ(m.ci, CI_POISSON);
        expectRelativeAll(m.coeff, R.at("poisson coef"), 1e-9, "coef");
        expectRelativeAll(m.sderr, R.at(opt ? "poisson sandwich_se" : "poisson se"), 1e-9, "se");
        EXPECT_NEAR(m.lnL, R.at("poisson lnL")[0], 1e-6 * std::fabs(m.lnL));
        EXPECT_NEAR(m.rsq, R.at("poisson rsq")[0], 1e-6 * m.rsq);
        EXPECT_GT(roziv_model_get_double(&m, "overdisp"), 0.0);
        EXPECT_GT(roziv_model_get_int(&m, "iters"), 0);
        EXPECT_TRUE(na(m.chisq));
        EXPECT_EQ(d->v, v);
    }
    // Claims with Holders as the exposure: the pair (separator, series) ends the list.
    EngineContext context;
    VozazovStat_DIZO_discrete dc(context);
    dc.createParameters();
    auto d = csv("insurance.csv");
    RozivList list = regressors({1}, 3, 11);
    list.push_back(LISTSEP);
    list.push_back(2);
    auto m = dc.count_model(list, CI_POISSON, *d, 0);
    ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
    // The iterations go on until the step of every coefficient, the constant's too, is below 1e-10 of its
    // size: before, they stopped one step short (n R-squared of the step regression does not see the
    // constant's step), with the covariance of the weights before that step, 7e-6 from glm's.
    expectRelativeAll(m.coeff, R.at("offset coef"), 1e-9, "offset coef");
    expectRelativeAll(m.sderr, R.at("offset se"), 1e-9, "offset se");
    EXPECT_NEAR(m.lnL, R.at("offset lnL")[0], 1e-6 * std::fabs(m.lnL));
    EXPECT_NEAR(m.rsq, R.at("offset rsq")[0], 1e-6 * m.rsq);
    EXPECT_EQ(roziv_model_get_int(&m, "offset_var"), 2);
}

// The Poisson maximum likelihood estimate, its standard errors and the sandwich's (H^-1 G'G H^-1, as R's
// sandwich::sandwich(glm) and statsmodels' HC0 give them), by Newton's method in extended precision until
// the step is below 1e-15 of each coefficient.
struct PoissonFit {
    std::vector<double> coef, se, qml;
};
PoissonFit poisson_oracle(const std::vector<std::vector<double>>& X, const std::vector<double>& y) {
    using L = long double;
    const std::size_t n = y.size(), k = X.size() + 1;
    auto x = [&](std::size_t t, std::size_t j) -> L { return j == 0 ? 1.0L : X[j - 1][t]; };
    std::vector<L> b(k, 0.0L), g(k), H(k * k), Hi(k * k);
    L ybar = 0;
    for (double v : y) ybar += v;
    b[0] = std::log(ybar / static_cast<L>(n));
    auto invert = [&](std::vector<L> A) {
        std::vector<L> I(k * k, 0.0L);
        for (std::size_t i = 0; i < k; ++i) I[i * k + i] = 1;
        for (std::size_t p = 0; p < k; ++p) {
            const L piv = A[p * k + p];
            for (std::size_t j = 0; j < k; ++j) A[p * k + j] /= piv, I[p * k + j] /= piv;
            for (std::size_t i = 0; i < k; ++i)
                if (i != p) {
                    const L f = A[i * k + p];
                    for (std::size_t j = 0; j < k; ++j) A[i * k + j] -= f * A[p * k + j], I[i * k + j] -= f * I[p * k + j];
                }
        }
        return I;
    };
    for (int it = 0; it < 100; ++it) {
        std::fill(g.begin(), g.end(), 0.0L);
        std::fill(H.begin(), H.end(), 0.0L);
        for (std::size_t t = 0; t < n; ++t) {
            L eta = 0;
            for (std::size_t j = 0; j < k; ++j) eta += x(t, j) * b[j];
            const L mu = std::exp(eta);
            for (std::size_t i = 0; i < k; ++i) {
                g[i] += x(t, i) * (y[t] - mu);
                for (std::size_t j = 0; j < k; ++j) H[i * k + j] += mu * x(t, i) * x(t, j);
            }
        }
        Hi = invert(H);
        L largest = 0;
        for (std::size_t i = 0; i < k; ++i) {
            L d = 0;
            for (std::size_t j = 0; j < k; ++j) d += Hi[i * k + j] * g[j];
            b[i] += d;
            largest = std::max(largest, std::fabs(d) / (std::fabs(b[i]) + 1e-3L));
        }
        if (largest < 1e-15L) break;
    }
    // The information and the score's outer products at the estimate.
    std::vector<L> GG(k * k, 0.0L);
    std::fill(H.begin(), H.end(), 0.0L);
    for (std::size_t t = 0; t < n; ++t) {
        L eta = 0;
        for (std::size_t j = 0; j < k; ++j) eta += x(t, j) * b[j];
        const L mu = std::exp(eta), r = y[t] - mu;
        for (std::size_t i = 0; i < k; ++i)
            for (std::size_t j = 0; j < k; ++j) {
                H[i * k + j] += mu * x(t, i) * x(t, j);
                GG[i * k + j] += r * r * x(t, i) * x(t, j);
            }
    }
    Hi = invert(H);
    PoissonFit fit;
    for (std::size_t i = 0; i < k; ++i) {
        L q = 0;
        for (std::size_t a = 0; a < k; ++a)
            for (std::size_t c = 0; c < k; ++c) q += Hi[i * k + a] * GG[a * k + c] * Hi[c * k + i];
        fit.coef.push_back(static_cast<double>(b[i]));
        fit.se.push_back(static_cast<double>(std::sqrt(Hi[i * k + i])));
        fit.qml.push_back(static_cast<double>(std::sqrt(q)));
    }
    return fit;
}

TEST(Poisson, RandomFitsReachTheMaximumAndItsStandardErrors) {
    // 40 random count data sets (2 or 3 regressors, 30 to 80 rows): every coefficient, standard error and
    // sandwich standard error within 1e-9 of the exact fit's. Before, 54 of 60 such fits printed a standard
    // error that differed from R glm's (up to 1.9e-3 relative, the sandwich's up to 3.3 %).
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    auto uniform = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * 0x1.0p-53;
    };
    for (int design = 0; design < 40; ++design) {
        const std::size_t n = 30 + static_cast<std::size_t>(uniform() * 50), p = 2 + (design % 2);
        std::vector<std::vector<double>> X(p, std::vector<double>(n));
        std::vector<double> y(n);
        for (std::size_t t = 0; t < n; ++t) {
            double eta = 0.5 + uniform();
            for (std::size_t j = 0; j < p; ++j) {
                X[j][t] = 2 * uniform() - 1 + (j == 1 ? 3 : 0);
                eta += (0.6 - 0.4 * static_cast<double>(j)) * X[j][t] * (j == 1 ? 0.3 : 1.0);
            }
            // A count near exp(eta): the integer part of exp(eta) times a uniform factor.
            y[t] = std::floor(std::exp(eta) * (0.3 + 1.4 * uniform()));
        }
        const auto want = poisson_oracle(X, y);
        std::vector<NamedColumn> cols{{"y", y}};
        RozivList list{1, 0};
        for (std::size_t j = 0; j < p; ++j) {
            cols.push_back({"x" + std::to_string(j), X[j]});
            list.push_back(static_cast<std::int64_t>(j + 2));
        }
        for (const std::int32_t opt : {0, CNT_OPT_R}) {
            auto d = dataset_from_columns(cols);
            EngineContext context;
            VozazovStat_DIZO_discrete dc(context);
            dc.createParameters();
            const auto m = dc.count_model(list, CI_POISSON, *d, opt);
            ASSERT_EQ(m.errcode, 0) << design << *dc.outputResults;
            for (std::size_t i = 0; i <= p; ++i) {
                EXPECT_NEAR(m.coeff[i], want.coef[i], 1e-9 * (std::fabs(want.coef[i]) + want.se[i])) << design << " " << i;
                const double se = opt ? want.qml[i] : want.se[i];
                EXPECT_NEAR(m.sderr[i], se, 1e-9 * se) << design << (opt ? " sandwich " : " ") << i;
            }
        }
    }
}

TEST(CountModels, SkewedRegressorsFitAsGlmFitsThem) {
    // count_skewed.csv: y1 on a lognormal x1 (up to 23) and z1, y2 on a t(2) regressor x2 (up to 20 in
    // size). From the mean of y, full Newton steps overshoot: the means of the largest x1 leave the range
    // where the next weighted regression can work, and POISSON, NEGBIN-1 and NEGBIN-2 refused both sets
    // ("poisson_estimate: lsq returned 3", then "The convergence criterion was not met"). A step that does
    // not raise the likelihood is halved. R glm poisson, MASS::glm.nb; statsmodels NegativeBinomial
    // (count_skewed.R, count_skewed.py).
    const auto R = reference("count_skewed.txt");
    const struct {
        const char* tag;
        RozivList list;
    } designs[] = {{"d1", {1, 0, 2, 3}}, {"d2", {4, 0, 5}}};
    for (const auto& design : designs) {
        const std::string tag = design.tag;
        for (const auto& [ci, opt, peer] :
             {std::tuple{CI_POISSON, 0, std::string("poisson")}, std::tuple{CI_NEGBIN, 0, std::string("sm_nb2")},
              std::tuple{CI_NEGBIN, CNT_OPT_M, std::string("sm_nb1")}}) {
            for (const std::int32_t optM : {1, 2}) {
                EngineContext context;
                VozazovStat_DIZO_discrete dc(context);
                dc.createParameters();
                dc.optM = optM;
                auto d = csv("count_skewed.csv");
                const std::string what = tag + " " + peer + (optM == 1 ? " BFGS" : " Newton");
                const auto m = dc.count_model(design.list, ci, *d, opt);
                ASSERT_EQ(m.errcode, 0) << what << *dc.outputResults;
                expectRelativeAll(m.coeff, R.at(tag + "_" + peer + " coef"), 1e-6, what + " coef");
                expectRelativeAll(m.sderr, R.at(tag + "_" + peer + " se"), 1e-5, what + " se");
                if (peer == "sm_nb2") expectRelativeAll(m.coeff, R.at(tag + "_nb2 coef"), 1e-6, what + " glm.nb");
            }
        }
    }
}

TEST(Poisson, Refusals) {
    const std::vector<double> x{0.3, 1.2, 2.2, 0.1, 4.0, 1.7, 0.5, 2.9};
    const struct {
        const char* what;
        std::vector<double> y, offset;
        std::int64_t err;
        const char* text;
    } cases[] = {
        {"a fraction", {1, 2, 2.5, 0, 3, 1, 4, 2}, {}, 2, "the dependent variable must be count data"},
        {"a negative value", {1, 2, -1, 0, 3, 1, 4, 2}, {}, 2, "the dependent variable must be count data"},
        {"only 0 and 1", {1, 0, 1, 0, 1, 1, 0, 1}, {}, 2, "the dependent variable must be count data"},
        {"a negative exposure", {1, 2, 2, 0, 3, 1, 4, 2}, {1, 1, -1, 1, 1, 1, 1, 1}, 2, ""},
        {"a missing exposure", {1, 2, 2, 0, 3, 1, 4, 2}, {1, 1, NA, 1, 1, 1, 1, 1}, 35, ""},
        // Exposure 0 on all but one observation: the weighted regression has no degrees of freedom.
        {"weighted regression fails", {1, 2, 2, 0, 3, 1, 4, 2}, {0, 0, 0, 0, 0, 0, 0, 8}, 33,
         "poisson_estimate: lsq returned "},
    };
    for (const auto& c : cases) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        std::vector<NamedColumn> cols{{"y", c.y}, {"x", x}};
        if (!c.offset.empty()) cols.push_back({"exposure", c.offset});
        auto d = dataset_from_columns(cols);
        RozivList list{1, 0, 2};
        if (!c.offset.empty()) list.insert(list.end(), {LISTSEP, 3});
        auto m = dc.count_model(list, CI_POISSON, *d, 0);
        EXPECT_EQ(m.errcode, c.err) << c.what;
        EXPECT_NE(dc.outputResults->find(c.text), std::string::npos) << c.what << ": " << *dc.outputResults;
        EXPECT_EQ(d->v, static_cast<std::int64_t>(cols.size()) + 1) << c.what;
    }
}

// ---- Negative binomial ----------------------------------------------------------------------------------------

TEST(NegativeBinomial, QuineMatchesPeers) {
    const auto R = reference("count_reference.txt");
    const struct {
        const char* tag;
        std::int32_t opt, optM;
    } cases[] = {{"nb2", 0, 2}, {"nb1", CNT_OPT_M, 2}, {"nb2", 0, 1}, {"nb2", CNT_OPT_R, 2}, {"nb2", CNT_OPT_R, 1},
                 {"nb1", CNT_OPT_M | CNT_OPT_R, 2}};
    for (const auto& c : cases) {
        const std::string tag = c.tag;
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        dc.optM = c.optM;
        auto d = csv("quine.csv");
        const RozivList list = regressors({1}, 2, 7);
        auto ols = dc.count_model(list, CI_POISSON, *d, 0);
        auto m = dc.count_model(list, CI_NEGBIN, *d, c.opt);
        ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
        EXPECT_EQ(m.ci, CI_NEGBIN);
        EXPECT_EQ(m.ncoeff, 8);
        EXPECT_EQ(m.params.back(), "alpha");
        EXPECT_EQ(m.dfd, ols.dfd - 1);
        // BFGS stops at a relative gain of 1e-7 in the criterion, estimates 4e-3 short; the Newton steps
        // after it reach the optimum as Newton-Raphson does.
        const double tol = 1e-6, setol = 1e-5;
        if (tag == "nb2") expectRelativeAll(m.coeff, R.at("nb2 coef"), tol, "glm.nb");
        expectRelativeAll(m.coeff, R.at("sm_" + tag + " coef"), tol, tag + " coef");
        // The sandwich (statsmodels HC0) from the score rows at the estimates: they were taken at the last
        // probe of the Hessian, and the standard errors were off in their fifth or sixth digit.
        if (c.opt & CNT_OPT_R)
            expectRelativeAll(m.sderr, R.at("sm_" + tag + " hc0"), 1e-7, tag + " sandwich se");
        else
            expectRelativeAll(m.sderr, R.at("sm_" + tag + " se"), setol, tag + " se");
        EXPECT_NEAR(m.lnL, R.at("sm_" + tag + " lnL")[0], 1e-6 * std::fabs(m.lnL)) << tag;
        EXPECT_EQ((m.opt & CNT_OPT_M) != 0, tag == "nb1");
        EXPECT_GT(roziv_model_get_int(&m, "iters"), 0) << tag;
        EXPECT_EQ(c.optM == 1, roziv_model_get_int(&m, "grcount") > 0) << tag;
        EXPECT_EQ(d->v, 8);
    }
}

TEST(NegativeBinomial, DispersionAtOrBelowZeroHasNoLikelihood) {
    EngineContext context;
    VozazovStat_DIZO_poisson p(context);
    negbin_info nb;
    nb.k = 1;
    nb.T = 3;
    nb.y = {1, 2, 3};
    nb.X = {1, 1, 1};
    nb.mu.assign(3, 0);
    nb.llt.assign(3, 0);
    nb.G.assign(6, 0);
    for (double alpha : {0.0, -0.5}) EXPECT_TRUE(na(p.negbin_loglik({std::log(2.0), alpha}, nb))) << alpha;
    EXPECT_TRUE(std::isfinite(p.negbin_loglik({std::log(2.0), 0.5}, nb)));
    // Under-dispersed counts drive alpha towards 0: the fit never takes a log of a negative number.
    EngineContext ctx;
    VozazovStat_DIZO_discrete dc(ctx);
    dc.createParameters();
    dc.optM = 2;
    auto d = dataset_from_columns({{"y", std::vector<double>{2, 3, 2, 3, 2, 3, 2, 3, 2, 3}}});
    auto m = dc.count_model({1, 0}, CI_NEGBIN, *d, 0);
    if (m.errcode == 0) {
        for (double b : m.coeff) EXPECT_TRUE(std::isfinite(b));
    } else {
        EXPECT_TRUE(m.errcode == 33 || m.errcode == 36 || m.errcode == 45) << m.errcode;
    }
}

// ---- Logistic curve --------------------------------------------------------------------------------------------

TEST(Logistic, CurveAndLimits) {
    const auto R = reference("logistic_reference.txt");
    std::vector<double> x(10);
    for (int i = 0; i < 10; ++i) x[static_cast<std::size_t>(i)] = i + 1;
    const std::vector<double> y{2, 4, 8, 15, 27, 43, 60, 73, 82, 88};
    EngineContext context;
    VozazovStat_DIZO_discrete dc(context);
    dc.createParameters();
    auto d = dataset_from_columns({{"y", y}, {"x", x}});
    auto m = dc.logistic_model({1, 0, 2}, NA, *d);
    ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
    EXPECT_EQ(m.ci, 67);
    expectRelativeAll(m.coeff, R.at("logistic coef"), 1e-10, "coef");
    expectRelativeAll(m.sderr, R.at("logistic se"), 1e-10, "se");
    expectRelativeAll(std::vector<double>(m.yhat.begin(), m.yhat.end()), R.at("logistic yhat"), 1e-10, "yhat");
    EXPECT_NEAR(m.uhat[9], 88 - R.at("logistic yhat")[9], 1e-9);
    EXPECT_NEAR(roziv_model_get_double(&m, "ess_orig"), R.at("logistic ess_orig")[0], 1e-9);
    EXPECT_EQ(roziv_model_get_double(&m, "lmax"), 100.0);
    EXPECT_EQ(m.list[0], 1);
    EXPECT_EQ(d->v, 3);

    // The default lmax by the largest value; a value at or below 0 is refused.
    const struct {
        double ymax, lmax;
    } limits[] = {{0.5, 1}, {1, 100}, {99.9, 100}, {200, 220}};
    for (const auto& c : limits) {
        auto s = dataset_from_columns({{"y", std::vector<double>{c.ymax / 4, c.ymax, c.ymax / 2}}});
        double ymax = 0, lmax = 0;
        EXPECT_EQ(dc.logistic_ymax_lmax(s->series(1), *s, &ymax, &lmax), 0);
        EXPECT_NEAR(lmax, c.lmax, 1e-12) << c.ymax;
    }
    auto zero = dataset_from_columns({{"y", std::vector<double>{1, 0, 3}}, {"x", std::vector<double>{1, 2, 3}}});
    dc.outputResults->clear();
    auto refused = dc.logistic_model({1, 0, 2}, NA, *zero);
    EXPECT_EQ(refused.errcode, 2);
    EXPECT_NE(dc.outputResults->find("Illegal non-positive value of the dependent variable \n"), std::string::npos);
    dc.outputResults->clear();
    EXPECT_EQ(dc.logistic_model({1, 0, 2}, 50, *d).errcode, 2);
    EXPECT_NE(dc.outputResults->find("Invalid value for the maximum of the dependent variable"), std::string::npos);
}

// ---- Fisher's exact test --------------------------------------------------------------------------------------

// Only what the test reads: the dimensions, totals, cells and the number of pairs.
cross_table table2x2(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
    cross_table t;
    t.rows = t.cols = 2;
    t.counts = {{a, b}, {c, d}};
    t.rowtotals = {a + b, c + d};
    t.coltotals = {a + c, b + d};
    t.n = a + b + c + d;
    return t;
}

TEST(FisherExactTest, TailsOfTwoByTwoTables) {
    EngineContext context;
    VozazovStat_DIZO_discrete dc(context);
    ASSERT_EQ(dc.fishers_exact_test(table2x2(3, 1, 1, 3)), 0);
    EXPECT_EQ(*dc.outputResults,
              "\nFisher's Exact Test:\n  Left:   P-value = 0.985714\n  Right:  P-value = 0.242857\n"
              "  2-Tail: P-value = 0.485714\n\n");
    // E0 = 20 / 7 is above a = 2, so every table to the right counts (an integer E0 of 2 would give 0.428571).
    dc.outputResults->clear();
    ASSERT_EQ(dc.fishers_exact_test(table2x2(2, 3, 2, 0)), 0);
    EXPECT_NE(dc.outputResults->find("  Right:  P-value = 1\n"), std::string::npos) << *dc.outputResults;

    // 5000 observations: finite, and R's fisher.test to 1e-10.
    const auto R = reference("fisher_reference.txt");
    for (const auto& [key, p] : R) {
        std::vector<std::int64_t> cells;
        std::istringstream s(key.substr(7));
        std::string cell;
        while (std::getline(s, cell, '_')) cells.push_back(std::stoll(cell));
        dc.outputResults->clear();
        ASSERT_EQ(dc.fishers_exact_test(table2x2(cells[0], cells[1], cells[2], cells[3])), 0);
        double left = 0, two = 0;
        const std::string& text = *dc.outputResults;
        static const std::regex printed(
            "\nFisher's Exact Test:\n  Left:   P-value = *(\\S+)\n  Right:  P-value = *(\\S+)\n"
            "  2-Tail: P-value = *(\\S+)");
        std::smatch values;
        if (std::regex_search(text, values, printed, std::regex_constants::match_continuous)) {
            left = testing::toDouble(values[1].str());
            two = testing::toDouble(values[3].str());
        }
        // The printed values keep 6 digits: compare the exact sums through a second, unprinted route.
        const auto exact = dc.fisher_tails(table2x2(cells[0], cells[1], cells[2], cells[3]));
        EXPECT_NEAR(exact[0], p[0], 1e-10 * p[0]) << key;
        EXPECT_NEAR(exact[1], p[1], 1e-10 * p[1]) << key;
        EXPECT_NEAR(exact[2], p[2], 1e-10 * p[2]) << key;
        EXPECT_NEAR(left, p[0], 1e-5 * p[0]) << key;
        EXPECT_NEAR(two, p[2], 1e-5 * p[2]) << key;
    }
    // Not 2 x 2: 2 and nothing printed.
    cross_table t = table2x2(1, 2, 3, 4);
    t.cols = 3;
    dc.outputResults->clear();
    EXPECT_EQ(dc.fishers_exact_test(t), 2);
    EXPECT_TRUE(dc.outputResults->empty());
    EXPECT_EQ(VozazovStat_DIZO_discrete::choose(7, 0), 1.0);
}

// ---- Through the dispatcher -----------------------------------------------------------------------------------

TEST(CountModels, ThroughTheDispatcher) {
    platform::RecordingAlerts alerts;
    auto d = csv("quine.csv");
    const long n = static_cast<long>(d->n);
    auto X = std::make_shared<Matrix>(n, 7, 1.0);
    auto y = std::make_shared<Matrix>(n, 1, 0.0);
    for (long t = 0; t < n; ++t) {
        y->set(t, 0, d->series(1)[static_cast<std::size_t>(t)]);
        for (long j = 1; j < 7; ++j) X->set(t, j, d->series(j + 1)[static_cast<std::size_t>(t)]);
    }
    DriverRequest req;
    req.dimensions = X.get();
    req.dependent = y.get();
    req.response = "Days";
    req.fixed = {"Intercept", "EthN", "SexM", "AgeF1", "AgeF2", "AgeF3", "LrnSL"};
    req.nobs = n;
    const struct {
        const char* word;
        std::int32_t index;
        const char* text;
    } cases[] = {{"POISSON", 93, "McFadden R-squared"}, {"NEGBIN-1", 80, "alpha"}, {"NEGBIN-2", 80, "alpha"},
                 {"LOGISTIC", 67, "logistic model: lmax = NA\n"}};
    for (const auto& c : cases) {
        EngineContext context;
        VozazovStat_DIZO_driver driver(context);
        req.model = c.word;
        req.modelIndex = c.index;
        alerts.clear();
        // Days has zeros: the logistic curve asks first, and Ok raises the run's copy by 1.
        EXPECT_EQ(driver.run(req), 0) << c.word << *driver.outputResults;
        EXPECT_NE(driver.outputResults->find(c.text), std::string::npos) << c.word << "\n" << *driver.outputResults;
        EXPECT_NE(driver.outputResults->find("Model 1: "), std::string::npos) << c.word;
    }
    // An error is reported with its text, the estimator's message ending its line, and nothing else is
    // printed: a failed fit leaves no model.
    auto flat = std::make_shared<Matrix>(n, 1, 0.5);
    req.dependent = flat.get();
    req.model = "POISSON";
    req.modelIndex = 93;
    EngineContext context;
    VozazovStat_DIZO_driver driver(context);
    alerts.clear();
    EXPECT_EQ(driver.run(req), -1);
    EXPECT_TRUE(driver.outputResults->ends_with("the dependent variable must be count data\nmodel->errcode: 2\n"
                                                "error message: Data error\n"))
        << *driver.outputResults;
    EXPECT_EQ(driver.outputResults->find("Model 1"), std::string::npos) << *driver.outputResults;
    EXPECT_TRUE(alerts.contains("Error in Model Specification, failed to converge, or warnigs: Please see the output",
                                "Model unsuccessful or Warnings"));
}

}  // namespace
}  // namespace norvatek
