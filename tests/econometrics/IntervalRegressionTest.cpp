// Interval regression and tobit. Reference values: tests/fixtures/econometrics/interval_reference.R (AER::tobit
// on AER::Affairs, survival::survreg on bounds cut from cars), its output beside it; affairs.csv is the data.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "ReferenceFiles.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_driver.h"
#include "econometrics/estimators/VozazovStat_DIZO_interval.h"
#include "matrix/Matrix.h"
#include "platform/Alert.h"

namespace norvatek {
namespace {

std::map<std::string, std::vector<double>> intervalReference() { return testing::readTaggedValues("interval_reference.txt"); }

std::unique_ptr<VozazovStat_DIZO_dataset> affairs() { return testing::readCsvDataset("affairs.csv"); }

const std::vector<double> kSpeed = {4,  4,  7,  7,  8,  9,  10, 10, 10, 11, 11, 12, 12, 12, 12, 13, 13,
                                    13, 13, 14, 14, 14, 14, 15, 15, 15, 16, 16, 17, 17, 17, 18, 18, 18,
                                    18, 19, 19, 19, 20, 20, 20, 20, 20, 22, 23, 24, 24, 24, 24, 25};
const std::vector<double> kDist = {2,  10, 4,  22, 16, 10, 18, 26, 34, 17, 28, 14, 20, 24, 28, 26, 34,
                                   34, 46, 26, 36, 60, 80, 20, 26, 54, 32, 40, 32, 40, 50, 42, 56, 76,
                                   84, 36, 46, 68, 32, 48, 52, 56, 64, 66, 54, 70, 92, 93, 120, 85};

void expectRelativeEach(const std::vector<double>& got, const std::vector<double>& want, double tol, const std::string& what) {
    ASSERT_GE(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol * std::fabs(want[i])) << what << " " << i;
}

// ---- Likelihood ---------------------------------------------------------------------------------------------

int_container rows(const std::vector<double>& lo, const std::vector<double>& hi, const std::vector<double>& x,
                   std::vector<double> theta) {
    int_container IC;
    IC.nobs = static_cast<std::int64_t>(lo.size());
    IC.nx = 2;
    IC.k = 3;
    IC.lo = lo;
    IC.hi = hi;
    for (std::size_t j = 0; j < lo.size(); ++j) {
        IC.obstype.push_back(na(lo[j]) ? INT_LOW : na(hi[j]) ? INT_HIGH : lo[j] == hi[j] ? INT_POINT : INT_MID);
        IC.X.push_back(1.0);
        IC.X.push_back(x[j]);
    }
    IC.theta = std::move(theta);
    for (auto* v : {&IC.ndx, &IC.uhat, &IC.dP, &IC.f0, &IC.f1}) v->assign(lo.size(), 0.0);
    IC.G.assign(lo.size() * 3, 0.0);
    IC.g.assign(3, 0.0);
    return IC;
}

TEST(IntervalLikelihood, AnalyticHessianMatchesCentralDifferences) {
    EngineContext context;
    VozazovStat_DIZO_interval iv(context);
    // Rows of all four kinds: left-unbounded, bounded, right-unbounded and exact.
    int_container IC = rows({NA, 1.0, 2.5, 0.4, NA, -0.3, 3.1, 1.7}, {0.5, 2.0, NA, 0.4, 1.2, 0.9, NA, 1.7},
                            {0.2, 1.1, 2.3, 0.1, 0.9, -0.4, 1.8, 1.4}, {0.3, 0.8, std::log(0.9)});
    std::vector<double> V;
    ASSERT_EQ(iv.interval_hessian(IC.theta, V, IC), 0);
    const double h = 1e-5;
    for (std::size_t a = 0; a < 3; ++a) {
        for (std::size_t b = 0; b < 3; ++b) {
            auto f = [&](double da, double db) {
                auto t = IC.theta;
                t[a] += da;
                t[b] += db;
                return iv.interval_loglik(t, IC);
            };
            const double d2 = (f(h, h) - f(h, -h) - f(-h, h) + f(-h, -h)) / (4 * h * h);
            EXPECT_NEAR(V[a * 3 + b], -d2, 1e-6 * std::max(1.0, std::fabs(d2))) << a << "," << b;
        }
    }
    // The score is the gradient of the log-likelihood.
    iv.interval_loglik(IC.theta, IC);
    const auto g = IC.g;
    for (std::size_t a = 0; a < 3; ++a) {
        auto t = IC.theta;
        t[a] += h;
        const double up = iv.interval_loglik(t, IC);
        t[a] -= 2 * h;
        const double down = iv.interval_loglik(t, IC);
        EXPECT_NEAR(g[a], (up - down) / (2 * h), 1e-7) << a;
    }
    // One right-censored row at z0 = 1.125 with sigma 0.8: the log-sigma element is 2.861 (e (e + 1) would
    // give 4.690).
    int_container one = rows({0.9}, {NA}, {0.0}, {0.0, 0.0, std::log(0.8)});
    ASSERT_EQ(iv.interval_hessian(one.theta, V, one), 0);
    EXPECT_NEAR(V[8], 2.861, 5e-4);
}

// ---- Tobit ------------------------------------------------------------------------------------------------------

TEST(Tobit, AffairsMatchesReference) {
    const auto R = intervalReference();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* tag;
        double llim, rlim;
        std::int32_t optM;
    } cases[] = {{"tobit0", 0.0, NA, 2}, {"tobit04", 0.0, 4.0, 2}, {"tobit04", 0.0, 4.0, 1}};
    for (const auto& c : cases) {
        const std::string tag = c.tag;
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        dc.optM = c.optM;
        auto d = affairs();
        const std::int64_t v = d->v;
        auto m = dc.tobit_model({1, 0, 2, 3, 4, 5, 6}, c.llim, c.rlim, *d, IV_OPT_L | IV_OPT_M);
        ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
        EXPECT_EQ(m.ci, CI_TOBIT);
        // BFGS stops once a step gains less than 1e-7 of the criterion, 1% short of AER::tobit's constant;
        // Newton steps from there reach the optimum, as Newton-Raphson does from the start.
        const double tol = 1e-6, lnLtol = 1e-9;
        expectRelativeEach(m.coeff, R.at(tag + " coef"), tol, tag + " coef");
        expectRelativeEach(m.sderr, R.at(tag + " se"), tol, tag + " se");
        EXPECT_NEAR(m.lnL, R.at(tag + " lnL")[0], lnLtol * std::fabs(m.lnL)) << tag;
        EXPECT_NEAR(m.sigma, R.at(tag + " sigma")[0], tol * m.sigma) << tag;
        EXPECT_NEAR(roziv_model_get_double(&m, "se_sigma"), R.at(tag + " se_sigma")[0], tol * m.sigma) << tag;
        EXPECT_NEAR(m.chisq, R.at(tag + " wald")[0], tol * m.chisq) << tag;
        EXPECT_EQ(roziv_model_get_int(&m, "n_left"), R.at(tag + " counts")[0]) << tag;
        EXPECT_EQ(roziv_model_get_int(&m, "n_right"), R.at(tag + " counts")[1]) << tag;
        EXPECT_EQ(roziv_model_get_double(&m, "llimit"), 0.0);
        EXPECT_EQ(na(roziv_model_get_double(&m, "rlimit")), na(c.rlim));
        // The iterations shown are the total: BFGS steps and the Newton steps after them.
        EXPECT_EQ(c.optM == 1, roziv_model_get_int(&m, "fncount") > 0) << tag;
        EXPECT_GT(roziv_model_get_int(&m, "iters"), 0) << tag;
        if (c.optM == 1) {
            EXPECT_GT(roziv_model_get_int(&m, "iters"), roziv_model_get_int(&m, "grcount") - 1) << tag;
        }
        EXPECT_EQ(m.ntests(), 1);
        EXPECT_EQ(d->v, v);  // the bound series are gone again
    }
    // An upper limit alone censors nothing on the left.
    EngineContext context;
    VozazovStat_DIZO_discrete dc(context);
    dc.createParameters();
    auto d = affairs();
    auto upper = dc.tobit_model({1, 0, 2, 3, 4, 5, 6}, -inf, 4.0, *d, IV_OPT_L);
    ASSERT_EQ(upper.errcode, 0);
    EXPECT_EQ(roziv_model_get_int(&upper, "n_left"), 0);
    EXPECT_EQ(roziv_model_get_int(&upper, "n_right"), 80);
    EXPECT_EQ(roziv_model_get_item(&upper, "llimit"), nullptr);
}

TEST(Tobit, TheUnitsOfTheDataChangeOnlyTheUnitsOfTheFit) {
    // AER::tobit on affairs (lower limit 0) with the data in other units: affairs in dollars (x 3e4) or
    // times 1e15 or 1e-13, age in days. Every coefficient and standard error is the reference's in the new
    // units, sigma too, and the log-likelihood moves by the 150 uncensored densities' change of unit.
    // Before, BFGS stopped where its gradient bound was met, at a log-likelihood of -3796.8 with age in
    // days (error 45), and Newton-Raphson "converged" at y x 1e15 at a point that was no maximum.
    const auto R = intervalReference();
    const double lnL = R.at("tobit0 lnL")[0];
    const struct {
        double cy, cage;
    } units[] = {{3e4, 1}, {1, 365.25}, {1e15, 1}, {1e-13, 1}, {3e4, 365.25}};
    for (const auto& u : units)
        for (const std::int32_t optM : {1, 2}) {
            const std::string what = fmt::format("y x {}, age x {}, optM {}", u.cy, u.cage, optM);
            auto d = affairs();
            for (auto& v : d->Z[1]) v *= u.cy;
            for (auto& v : d->Z[2]) v *= u.cage;
            EngineContext context;
            VozazovStat_DIZO_discrete dc(context);
            dc.createParameters();
            dc.optM = optM;
            auto m = dc.tobit_model({1, 0, 2, 3, 4, 5, 6}, 0.0, NA, *d, 0);
            ASSERT_EQ(m.errcode, 0) << what << *dc.outputResults;
            for (std::size_t i = 0; i < 6; ++i) {
                const double unit = u.cy / (i == 1 ? u.cage : 1.0);
                EXPECT_NEAR(m.coeff[i], unit * R.at("tobit0 coef")[i], 1e-6 * unit * std::fabs(R.at("tobit0 coef")[i]))
                    << what << " " << i;
                EXPECT_NEAR(m.sderr[i], unit * R.at("tobit0 se")[i], 1e-6 * unit * R.at("tobit0 se")[i]) << what << " " << i;
            }
            EXPECT_NEAR(m.sigma, u.cy * R.at("tobit0 sigma")[0], 1e-6 * u.cy * R.at("tobit0 sigma")[0]) << what;
            EXPECT_NEAR(m.lnL, lnL - 150 * std::log(u.cy), 1e-9 * std::fabs(lnL - 150 * std::log(u.cy))) << what;
        }
}

// The columns and, last, a near copy of column `x` (x (1 + 1e-6 z), z a fixed pattern of -5 .. 5) or its
// difference from x, exact in doubles.
std::unique_ptr<VozazovStat_DIZO_dataset> withNearCopy(const std::vector<NamedColumn>& columns, std::size_t x,
                                                       bool difference) {
    const auto& base = columns[x].values;
    std::vector<double> extra(base.size());
    for (std::size_t i = 0; i < base.size(); ++i) {
        const double copy = base[i] * (1.0 + 1e-6 * (static_cast<double>((7 * i) % 11) - 5.0));
        extra[i] = difference ? copy - base[i] : copy;
    }
    std::vector<NamedColumn> all = columns;
    all.push_back({"copy", extra});
    return dataset_from_columns(all);
}

TEST(IntervalLikelihood, NearlyCollinearRegressorsKeepTheirStandardErrors) {
    // A tobit on affairs with age's near copy, and an interval regression on cars with speed's (condition near
    // 1e6). With the copy's difference d from x in its place the fit is well conditioned and the same model:
    // the copy's coefficient is d's, x's is x's less d's, their covariance mapped alike. Before, the negative
    // Hessian formed as sum q x x' and then inverted lost the fourth digit of the pair's standard errors.
    const auto R = intervalReference();
    const auto check = [](const VozazovStat_DIZO_model& near, const VozazovStat_DIZO_model& split, std::int64_t ix,
                          std::int64_t ic, const char* what) {
        const auto k = static_cast<std::int64_t>(split.coeff.size());
        const auto X = static_cast<std::size_t>(ix), C = static_cast<std::size_t>(ic);
        const auto V = [&](std::int64_t i, std::int64_t j) { return roziv_model_get_vcv_element(split, i, j, k); };
        const double bx = split.coeff[X] - split.coeff[C];
        const double sx = std::sqrt(V(ix, ix) + V(ic, ic) - 2 * V(ix, ic));
        EXPECT_NEAR(near.coeff[C], split.coeff[C], 1e-6 * std::fabs(split.coeff[C])) << what;
        EXPECT_NEAR(near.coeff[X], bx, 1e-6 * std::fabs(bx)) << what;
        EXPECT_NEAR(near.sderr[C], split.sderr[C], 1e-6 * split.sderr[C]) << what;
        EXPECT_NEAR(near.sderr[X], sx, 1e-6 * sx) << what;
        for (std::size_t i = 0; i < split.sderr.size(); ++i) {
            if (i == X || i == C) continue;
            EXPECT_NEAR(near.sderr[i], split.sderr[i], 1e-6 * split.sderr[i]) << what << " " << i;
        }
    };
    const auto a = affairs();
    std::vector<NamedColumn> affairsColumns;
    for (std::int64_t v = 1; v < a->v; ++v) affairsColumns.push_back({a->name(v), a->Z[static_cast<std::size_t>(v)]});
    VozazovStat_DIZO_model tobit[2];
    for (const bool difference : {false, true}) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        auto d = withNearCopy(affairsColumns, 1, difference);  // age
        tobit[difference] = dc.tobit_model({1, 0, 2, 3, 4, 5, 6, 7}, 0.0, NA, *d, 0);
        ASSERT_EQ(tobit[difference].errcode, 0) << *dc.outputResults;
    }
    check(tobit[0], tobit[1], 1, 6, "tobit");
    const std::vector<NamedColumn> carsColumns = {{"lo", R.at("cars lo")}, {"hi", R.at("cars hi")}, {"speed", kSpeed}};
    VozazovStat_DIZO_model intreg[2];
    for (const bool difference : {false, true}) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        auto d = withNearCopy(carsColumns, 2, difference);
        intreg[difference] = dc.interval_model({1, 2, 0, 3, 4}, *d, 0);
        ASSERT_EQ(intreg[difference].errcode, 0) << *dc.outputResults;
    }
    check(intreg[0], intreg[1], 1, 2, "intreg");
}

TEST(Tobit, BoundsFromLimits) {
    // A value at a limit is censored there; NA stays NA; no limit censors nothing on its side.
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> y{-1, 0, 0.5, 4, 5, NA};
    const struct {
        double llim, rlim;
        std::vector<double> lo, hi;
    } cases[] = {
        {0, 4, {NA, NA, 0.5, 4, 4, NA}, {0, 0, 0.5, NA, NA, NA}},
        {0, NA, {NA, NA, 0.5, 4, 5, NA}, {0, 0, 0.5, 4, 5, NA}},
        {-inf, 4, {-1, 0, 0.5, 4, 4, NA}, {-1, 0, 0.5, NA, NA, NA}},
    };
    for (const auto& c : cases) {
        auto d = dataset_from_columns({{"y", y}});
        VozazovStat_DIZO_model model;
        model.list = {1, 0};
        model.t1 = 0;
        model.t2 = 5;
        EngineContext context;
        VozazovStat_DIZO_interval iv(context);
        RozivList list;
        ASSERT_EQ(iv.tobit_add_lo_hi(model, c.llim, c.rlim, *d, list), 0);
        EXPECT_EQ(list, (RozivList{2, 3, 0}));
        EXPECT_EQ(std::vector<double>(d->series(2).begin(), d->series(2).end()), c.lo) << c.llim << " " << c.rlim;
        EXPECT_EQ(std::vector<double>(d->series(3).begin(), d->series(3).end()), c.hi) << c.llim << " " << c.rlim;
    }
}

// ---- Interval regression --------------------------------------------------------------------------------------

TEST(IntervalRegression, CarsMatchesReference) {
    const auto R = intervalReference();
    const std::vector<double>& lo = R.at("cars lo");
    const std::vector<double>& hi = R.at("cars hi");
    // The constant listed last is moved first.
    for (const RozivList& list : {RozivList{1, 2, 0, 3}, RozivList{1, 2, 3, 0}}) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        auto d = dataset_from_columns({{"lo", lo}, {"hi", hi}, {"speed", kSpeed}});
        auto m = dc.interval_model(list, *d, 0);
        ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
        EXPECT_EQ(m.ci, CI_INTREG);
        expectRelativeEach(m.coeff, R.at("intreg coef"), 1e-6, "coef");
        expectRelativeEach(m.sderr, R.at("intreg se"), 1e-6, "se");
        EXPECT_NEAR(m.lnL, R.at("intreg lnL")[0], 1e-6 * std::fabs(m.lnL));
        EXPECT_NEAR(m.sigma, R.at("intreg sigma")[0], 1e-6 * m.sigma);
        EXPECT_NEAR(roziv_model_get_double(&m, "se_sigma"), R.at("intreg se_sigma")[0], 1e-6);
        const auto& counts = R.at("intreg counts");
        EXPECT_EQ(roziv_model_get_int(&m, "n_left"), counts[0]);
        EXPECT_EQ(roziv_model_get_int(&m, "n_both"), counts[1]);
        EXPECT_EQ(roziv_model_get_int(&m, "n_right"), counts[2]);
        EXPECT_EQ(roziv_model_get_int(&m, "n_point"), counts[3]);
        EXPECT_GT(roziv_model_get_int(&m, "iters"), 0);
        EXPECT_EQ(m.list[0], 0);
        EXPECT_EQ(d->v, 4);
    }
}

TEST(IntervalRegression, PointRowsRefusalsAndTheNormalityTest) {
    // Exact values only: the least-squares coefficients and sigma^2 = ESS / n.
    EngineContext context;
    VozazovStat_DIZO_discrete dc(context);
    dc.createParameters();
    auto d = dataset_from_columns({{"lo", kDist}, {"hi", kDist}, {"speed", kSpeed}});
    auto m = dc.interval_model({1, 2, 0, 3}, *d, 0);
    ASSERT_EQ(m.errcode, 0);
    // lm(dist ~ speed, cars): -17.579094919; 3.932408791; ESS 11353.52105.
    EXPECT_NEAR(m.coeff[0], -17.579094918, 1e-6);
    EXPECT_NEAR(m.coeff[1], 3.932408791, 1e-7);
    EXPECT_NEAR(m.sigma * m.sigma, 11353.52105 / 50, 1e-5);
    EXPECT_EQ(roziv_model_get_int(&m, "n_point"), 50);

    // A lower bound above the upper one.
    std::vector<double> lo = kDist, hi = kDist;
    lo[2] = 5;
    hi[2] = 4;
    auto bad = dataset_from_columns({{"lo", lo}, {"hi", hi}, {"speed", kSpeed}});
    dc.outputResults->clear();
    auto refused = dc.interval_model({1, 2, 0, 3}, *bad, 0);
    EXPECT_EQ(refused.errcode, 2);
    EXPECT_EQ(*dc.outputResults, " Obs 3: lower bound (5)  exceeds upper (4)\n");
    EXPECT_EQ(bad->v, 4);

    // Three exact values and the constant: the moment matrix (3 rows, 4 columns) cannot be inverted, so the
    // model has no normality test and no error.
    auto few = dataset_from_columns({{"lo", std::vector<double>{1, 2, 4}}, {"hi", std::vector<double>{1, 2, 4}}});
    auto small = dc.interval_model({1, 2, 0}, *few, 0);
    ASSERT_EQ(small.errcode, 0);
    EXPECT_EQ(small.ntests(), 0);
    EXPECT_NEAR(small.coeff[0], 7.0 / 3, 1e-9);
    EXPECT_TRUE(na(small.chisq));
}

// ---- Through the dispatcher -----------------------------------------------------------------------------------

TEST(IntervalRegression, ThroughTheDispatcher) {
    platform::RecordingAlerts alerts;
    auto d = affairs();
    const long n = static_cast<long>(d->n);
    auto X = std::make_shared<Matrix>(n, 6, 1.0);
    auto y = std::make_shared<Matrix>(n, 1, 0.0);
    for (long t = 0; t < n; ++t) {
        y->set(t, 0, d->series(1)[static_cast<std::size_t>(t)]);
        for (long j = 1; j < 6; ++j) X->set(t, j, d->series(j + 1)[static_cast<std::size_t>(t)]);
    }
    DriverRequest req;
    req.dimensions = X.get();
    req.dependent = y.get();
    req.response = "affairs";
    req.fixed = {"Intercept", "age", "yearsmarried", "religiousness", "occupation", "rating"};
    req.nobs = n;
    req.model = "TOBIT";
    req.modelIndex = 124;
    const struct {
        std::optional<double> lower, upper;
        std::int64_t result;
        const char* text;
    } cases[] = {
        {0.0, std::nullopt, 0, "Left-censored observations: 451\nRight-censored observations: 0\n"},
        {std::nullopt, 4.0, 0, "Left-censored observations: 0\nRight-censored observations: 80\n"},
        {std::nullopt, std::nullopt, 1, ""},
    };
    for (const auto& c : cases) {
        EngineContext context;
        VozazovStat_DIZO_driver driver(context);
        req.lowerValue = c.lower;
        req.upperValue = c.upper;
        alerts.clear();
        EXPECT_EQ(driver.run(req), c.result);
        EXPECT_NE(driver.outputResults->find(c.text), std::string::npos) << *driver.outputResults;
        EXPECT_EQ(alerts.count(), c.result == 0 ? 0u : 1u);
    }
    EXPECT_TRUE(alerts.contains("Model Specification Error", "\n Tobit needs a lower or an upper censoring limit"));

    // Interval regression needs at least one bound variable.
    EngineContext context;
    VozazovStat_DIZO_driver driver(context);
    auto bounds = std::make_shared<Matrix>(n, 2, 1.0);
    req.dependent = bounds.get();
    req.model = "INTREG";
    req.modelIndex = 57;
    alerts.clear();
    EXPECT_EQ(driver.run(req), 1);
    EXPECT_TRUE(alerts.contains("Model Specification Error",
                                "\n Interval regression needs a lower or an upper bound variable"));
}

TEST(DurationModel, Precheck) {
    const std::vector<double> dur{3, 5, 2, 8, 6, 4, 7, 9}, x{1, 2, 1, 3, 2, 2, 3, 4}, cens{1, 0, 1, 1, 0, 1, 1, 0},
        zero{3, 0, 2, 8, 6, 4, 7, 9};
    auto d = dataset_from_columns({{"d", dur}, {"x", x}, {"c", cens}, {"z", zero}});
    const struct {
        RozivList list;
        std::int64_t err;
        const char* text;
    } cases[] = {
        {{1, 2}, 30, ""},
        {{1, 0, LISTSEP, 2, 3}, 19, ""},
        {{1, 0, 2, LISTSEP, 2}, 2, "The variable 'x' is not a 0/1 variable"},
        {{1, 0, 2, LISTSEP, 3}, 0, ""},
        {{4, 0, 2}, 2, "Durations must be positive"},
    };
    for (const auto& c : cases) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        auto m = dc.duration_model(c.list, *d, 0);
        EXPECT_EQ(m.errcode, c.err);
        EXPECT_NE(dc.outputResults->find(c.text), std::string::npos) << *dc.outputResults;
    }
}

}  // namespace
}  // namespace norvatek
