// Maximisers and binary logit/probit. Reference values: tests/fixtures/econometrics/binary_choice_reference.R
// (R glm, sandwich) and binary_choice_reference.py (statsmodels Logit/Probit, observed-Hessian SEs), with
// their output beside them; birthwt.csv is MASS::birthwt with race as two dummies; binary_optimum.R and
// binary_collinear.R (R glm). Ordered models: ordered_clm_reference.R, ordered_reference.R,
// ordered_wine_reference.R, ordered_conditioned.R and ordered_strong.R (ordinal::clm, MASS::polr); binary_alias.R
// (R glm) with its data in binary_alias_<d>.csv.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <fmt/format.h>
#include <fmt/printf.h>

#include "LocaleFree.h"
#include "ReferenceData.h"
#include "ReferenceFiles.h"
#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/ModelPrinting.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_options.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/VozazovStat_DIZO_bfgs.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_driver.h"
#include "matrix/Matrix.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"

namespace norvatek {
namespace {

std::string fixture(const std::string& name) { return std::string(NORVATEK_FIXTURES_DIR) + "/econometrics/" + name; }

// "<tag> <what> v1 v2 ..." lines -> values by "tag what".
std::map<std::string, std::vector<double>> readReference(const std::string& file) {
    std::map<std::string, std::vector<double>> out;
    std::ifstream in(fixture(file));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag, what, word;
        s >> tag >> what;
        std::vector<double> v;
        while (s >> word) {
            try {
                v.push_back(testing::toDouble(word));
            } catch (...) {
                out[tag + " " + what] = v;  // "lnL x llr y ..." lines: keyed pieces
                out[tag + " " + word] = {};
                v.clear();
                what = word;
                continue;
            }
        }
        out[tag + " " + what] = v;
    }
    return out;
}

struct Birthwt {
    std::vector<std::string> names;
    std::vector<std::vector<double>> cols;
};

Birthwt readBirthwt() {
    Birthwt b;
    std::ifstream in(fixture("birthwt.csv"));
    std::string line, cell;
    std::getline(in, line);
    std::istringstream head(line);
    while (std::getline(head, cell, ',')) b.names.push_back(cell.substr(1, cell.size() - 2));
    b.cols.resize(b.names.size());
    while (std::getline(in, line)) {
        std::istringstream row(line);
        for (std::size_t j = 0; std::getline(row, cell, ','); ++j)
            b.cols[j].push_back(testing::toDouble(cell));
    }
    return b;
}

std::unique_ptr<VozazovStat_DIZO_dataset> dataset(const Birthwt& b) {
    std::vector<NamedColumn> cols;
    for (std::size_t j = 0; j < b.names.size(); ++j) cols.push_back({b.names[j], b.cols[j]});
    return dataset_from_columns(cols);
}

void expectRelative(const std::vector<double>& got, const std::vector<double>& want, double tol, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol * std::fabs(want[i])) << what << " " << i;
}

// ---- Maximisers -------------------------------------------------------------------------------------------

TEST(Maximisers, EdgeCases) {
    EngineContext context;
    VozazovStat_DIZO_bfgs m(context);
    const CritFunc flat = [](std::vector<double>&) { return 0.0; };
    const CritFunc missing = [](std::vector<double>&) { return NA; };
    auto constant_gradient = [](double value) {
        return GradFunc([value](std::vector<double>&, std::vector<double>& g, const CritFunc&) {
            g[0] = value;
            return EngineError(E_OK);
        });
    };
    struct Case {
        const char* what;
        CritFunc f;
        GradFunc g;
        std::int64_t maxit;
        int err;
        const char* text;
    } cases[] = {
        {"limit 0", flat, constant_gradient(1), 0, 0, ""},
        {"NA start", missing, constant_gradient(1), 100, 36, "BFGS: initial value of objective function is not finite\n"},
        // The flat criterion stops the search at once; the norm is sqrt(|b g|) with b = 1.
        {"gradient norm 3", flat, constant_gradient(9), 100, 0, "norm of gradient = 3\n"},
        {"gradient norm 6", flat, constant_gradient(36), 100, 33, ""},
    };
    for (const auto& c : cases) {
        m.outputResults->clear();
        std::vector<double> b{1.0};
        std::int64_t fn = -1, gr = -1;
        EXPECT_EQ(m.BFGS_max(b, 1, c.maxit, 1e-12, &fn, &gr, c.f, 0, c.g, nullptr, 0), c.err) << c.what;
        EXPECT_EQ(*m.outputResults, c.text) << c.what;
        if (c.maxit == 0) {
            EXPECT_EQ(fn, 1);
            EXPECT_EQ(gr, 1);
            EXPECT_EQ(b[0], 1.0);
        }
    }
    m.outputResults->clear();
    std::vector<double> b{2.0};
    EXPECT_EQ(m.newton_raphson_max(b, 1, 100, 1e-8, 1e-7, nullptr, 0, missing, nullptr, nullptr, 0), 36);
    EXPECT_EQ(*m.outputResults, "Initial value of objective function is not finite\n");
    EXPECT_EQ(b[0], 2.0);

    // Hessian fix-up: a zero diagonal gives 1 / (|h_ii| + 1); an indefinite one shrinks the off-diagonal
    // by 0.8 per round until it inverts (0.8^4: off-diagonal 0.8192).
    std::vector<double> H{0, 0, 0, 4};
    m.NR_invert_hessian(H, std::vector<double>(H));
    EXPECT_EQ(H, (std::vector<double>{1, 0, 0, 0.2}));
    H = {1, 2, 2, 1};
    m.NR_invert_hessian(H, std::vector<double>(H));
    const double o = 2 * std::pow(0.8, 4), det = 1 - o * o;
    EXPECT_NEAR(H[0], 1 / det, 1e-12);
    EXPECT_NEAR(H[1], -o / det, 1e-12);
}

TEST(Maximisers, ConvergeAndDerivatives) {
    EngineContext context;
    VozazovStat_DIZO_bfgs m(context);
    // Rosenbrock's valley, maximised with numerical gradients.
    const CritFunc rosen = [](std::vector<double>& b) {
        return -(100 * std::pow(b[1] - b[0] * b[0], 2) + std::pow(1 - b[0], 2));
    };
    std::vector<double> b{-1.2, 1.0};
    std::int64_t fn = 0, gr = 0;
    EXPECT_EQ(m.BFGS_max(b, 2, 1000, 1e-12, &fn, &gr, rosen, 0, nullptr, nullptr, 0), 0);
    EXPECT_NEAR(b[0], 1.0, 1e-4);
    EXPECT_NEAR(b[1], 1.0, 1e-4);

    // Newton-Raphson with numerical derivatives on a concave quadratic ends in one step.
    const CritFunc quad = [](std::vector<double>& x) {
        return -(2 * (x[0] - 1) * (x[0] - 1) + (x[0] - 1) * (x[1] + 2) + 3 * (x[1] + 2) * (x[1] + 2));
    };
    m.outputResults->clear();
    b = {5.0, 5.0};
    std::int64_t iters = 0;
    EXPECT_EQ(m.newton_raphson_max(b, 2, 100, 1e-12, 1e-5, &iters, 0, quad, nullptr, nullptr, 0), 0);
    EXPECT_NEAR(b[0], 1.0, 1e-6);
    EXPECT_NEAR(b[1], -2.0, 1e-6);

    std::vector<double> H;
    b = {0.0, 3.0};
    ASSERT_EQ(m.numerical_hessian(b, H, quad), 0);
    const std::vector<double> exact{4, 1, 1, 6};
    // Second differences at steps down to 1e-4 / 8 carry rounding of eps |f| / h^2.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(H[i], exact[i], 1e-4);

    // Gradients: central differences, Richardson at 0 and past 1e6 (where the simple step is lost).
    const CritFunc cubic = [](std::vector<double>& x) { return x[0] * x[0] * x[0] + 2 * x[1]; };
    const CritFunc logarithm = [](std::vector<double>& x) { return std::log(x[0]) + 2 * x[1]; };
    const struct {
        double x0;
        const CritFunc& f;
        double dx0;
    } grads[] = {{0.5, cubic, 0.75}, {0.0, cubic, 0.0}, {3e6, logarithm, 1 / 3e6}};
    for (const auto& c : grads) {
        std::vector<double> x{c.x0, 1.0}, g(2);
        ASSERT_EQ(numeric_gradient(x, g, c.f), 0);
        EXPECT_NEAR(g[0], c.dx0, 1e-6 * std::max(1e-6, c.dx0)) << c.x0;
        EXPECT_NEAR(g[1], 2.0, 1e-6) << c.x0;
        EXPECT_EQ(x[0], c.x0);
    }
}

// ---- Binary logit and probit ----------------------------------------------------------------------------------

RozivList fullList(const VozazovStat_DIZO_dataset& d) {
    RozivList list{1, 0};
    for (std::int64_t v = 2; v < d.v; ++v) list.push_back(v);
    return list;
}

TEST(BinaryChoice, BirthweightAgainstPeers) {
    const auto R = readReference("binary_choice_reference.txt");
    const auto S = readReference("binary_choice_statsmodels.txt");
    const Birthwt b = readBirthwt();
    for (const char* link : {"logit", "probit"}) {
        const std::string L = link;
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        auto d = dataset(b);
        const auto m = L == "logit" ? dc.binary_logit(fullList(*d), *d, 0) : dc.binary_probit(fullList(*d), *d, 0);
        ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
        EXPECT_EQ(m.ci, L == "logit" ? 68 : 96);
        expectRelative(m.coeff, S.at(L + " coef"), 1e-6, "coef");
        expectRelative(m.sderr, S.at(L + " se"), 1e-6, "se");
        if (L == "logit") expectRelative(m.coeff, R.at(L + " coef"), 1e-6, "coef R");
        EXPECT_NEAR(m.lnL, S.at(L + " lnL")[0], 1e-6 * std::fabs(m.lnL));
        EXPECT_NEAR(m.chisq, S.at(L + " llr")[0], 1e-6 * m.chisq);
        EXPECT_NEAR(m.rsq, S.at(L + " prsquared")[0], 1e-6 * m.rsq);
        const auto* slopes = roziv_model_get_item(&m, "slopes");
        ASSERT_NE(slopes, nullptr);
        auto s = std::get<std::vector<double>>(slopes->value);
        EXPECT_EQ(s[0], 0.0);  // the constant
        s.erase(s.begin());
        expectRelative(s, S.at(L + " slopes"), 1e-6, "slopes");
        const auto* ap = roziv_model_get_item(&m, "discrete_act_pred");
        ASSERT_NE(ap, nullptr);
        const auto& counts = std::get<std::vector<std::int64_t>>(ap->value);
        EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3], 189);
        EXPECT_EQ(counts[2] + counts[3], 59);
        EXPECT_NE(roziv_model_get_item(&m, "llt"), nullptr);
        EXPECT_EQ(L == "probit", m.ntests() == 1);
    }
    // Robust covariance of the logit = sandwich(glm).
    EngineContext context;
    VozazovStat_DIZO_discrete dc(context);
    dc.createParameters();
    auto d = dataset(b);
    const auto m = dc.binary_logit(fullList(*d), *d, DC_OPT_R | DC_OPT_P | DC_OPT_E);
    ASSERT_EQ(m.errcode, 0);
    expectRelative(m.sderr, R.at("logit sandwich_se"), 1e-6, "sandwich");
    EXPECT_EQ(roziv_model_get_item(&m, "slopes"), nullptr);
    EXPECT_NE(roziv_model_get_item(&m, "fXb"), nullptr);
    EXPECT_EQ(roziv_model_get_item(&m, "llt"), nullptr);
    EXPECT_TRUE(m.opt & DC_OPT_P);
}

TEST(BinaryChoice, NewtonRaphsonReachesTheOptimum) {
    // binary_optimum.R: a probit and a logit design on which Newton-Raphson, stopping once the
    // log-likelihood gained less than 1e-8, ended short of the optimum (R glm at 1e-15) by 2.2e-7 and 1.1e-7
    // of a coefficient; Newton steps now go on until the estimates change by less than 1e-8 relative.
    const auto R = readReference("binary_optimum.txt");
    for (const std::string L : {"probit", "logit"}) {
        const auto& size = R.at(L + " size");
        const auto n = static_cast<std::size_t>(size[0]), k = static_cast<std::size_t>(size[1]);
        const auto& data = R.at(L + " data");
        std::vector<std::vector<double>> cols(k + 1);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j <= k; ++j) cols[j].push_back(data[i * (k + 1) + j]);
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        auto d = dataset_from_columns({{"y", cols[0]}, {"x1", cols[1]}, {"x2", cols[2]}});
        const auto m = L == "logit" ? dc.binary_logit({1, 0, 2, 3}, *d, 0) : dc.binary_probit({1, 0, 2, 3}, *d, 0);
        ASSERT_EQ(m.errcode, 0) << L << *dc.outputResults;
        const auto& want = R.at(L + " coef");
        expectRelative(m.coeff, want, 1e-8, L.c_str());
        EXPECT_NEAR(m.lnL, R.at(L + " lnL")[0], 1e-12 * std::fabs(m.lnL)) << L;
    }
}

TEST(BinaryChoice, NearlyCollinearRegressorsKeepTheirStandardErrors) {
    // binary_collinear.R: x2 = x1 + 4e-7 z (condition 1.2e7); R glm, the standard errors from the observed
    // information by the QR decomposition of its rows. The information formed as sum w x x' and inverted
    // lost the fifth digit of the standard errors. The coefficients of x1 and x2 are determined to about
    // 1e-5 only: the log-likelihood is the same to its last digit over that range.
    const auto R = readReference("binary_collinear.txt");
    const auto& data = R.at("col data");
    std::vector<double> y, x1, x2, w;
    for (std::size_t r = 0; r + 3 < data.size(); r += 4) {
        y.push_back(data[r]);
        x1.push_back(data[r + 1]);
        x2.push_back(data[r + 2]);
        w.push_back(data[r + 3]);
    }
    for (const std::string L : {"logit", "probit"}) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        auto d = dataset_from_columns({{"y", y}, {"x1", x1}, {"x2", x2}, {"w", w}});
        const RozivList list{1, 0, 2, 3, 4};
        const auto m = L == "logit" ? dc.binary_logit(list, *d, 0) : dc.binary_probit(list, *d, 0);
        ASSERT_EQ(m.errcode, 0) << L << *dc.outputResults;
        expectRelative(m.coeff, R.at(L + " coef"), 1e-5, (L + " coef").c_str());
        expectRelative(m.sderr, R.at(L + " se"), 1e-6, (L + " se").c_str());
    }
}

TEST(BinaryChoice, AnAliasBesideNearlyCollinearRegressorsIsDropped) {
    // binary_alias.R: three designs whose x2 differs from x1 by 1e-6 to 1e-5 of its size, with a column a that
    // is an exact combination of the regressors, placed before, between and after them. The alias is left out
    // (or the later column of the identity), and every order gives R glm's fit of y on x1, x2 and w. The
    // Newton steps after convergence wandered along the direction the data hardly determine, and the fit
    // ended with code 33 in some orders (25 of 1200 fits of the random designs below).
    const auto R = readReference("binary_alias.txt");
    for (const int design : {4, 16, 27}) {
        const auto data = testing::readCsvColumns(fmt::format("binary_alias_{}.csv", design));
        const auto& c = data.columns;
        auto d = dataset_from_columns({{"y", c[0]}, {"x1", c[1]}, {"x2", c[2]}, {"w", c[3]}, {"a", c[4]}});
        for (const std::string L : {"logit", "probit"})
            for (int pos = 0; pos < 4; ++pos) {
                const std::string tag = fmt::format("d{}_{}", design, L);
                SCOPED_TRACE(fmt::format("{} alias at {}", tag, pos));
                RozivList list{1, 0, 2, 3, 4};
                list.insert(list.begin() + 2 + pos, 5);
                EngineContext context;
                VozazovStat_DIZO_discrete dc(context);
                dc.createParameters();
                const auto m = L == "logit" ? dc.binary_logit(list, *d, 0) : dc.binary_probit(list, *d, 0);
                ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
                ASSERT_EQ(m.ncoeff, 4);
                EXPECT_NEAR(m.lnL, R.at(tag + " lnL")[0], 1e-9 * std::fabs(m.lnL));
                if (m.list == RozivList{1, 0, 2, 3, 4}) {
                    expectRelative(m.coeff, R.at(tag + " coef"), 1e-5, "coef");
                    expectRelative(m.sderr, R.at(tag + " se"), 1e-5, "se");
                }
            }
    }
    // The class: random designs (x2 = x1 + delta z, delta 1e-6 to 1e-3 of the size of x1, above the 1e-7 at
    // which a column counts as collinear; the alias a sum of regressors or a multiple of one) with the alias
    // in each place: every order fits, and with the log-likelihood of the fit without the alias.
    std::uint64_t state = 7;
    const auto uniform = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * 0x1.0p-53;
    };
    const auto normal = [&] { return std::sqrt(-2 * std::log(uniform() + 1e-300)) * std::cos(6.283185307179586 * uniform()); };
    for (int design = 0; design < 60; ++design) {
        const std::size_t n = 50 + static_cast<std::size_t>(uniform() * 250);
        const double mu = (uniform() - 0.5) * 40, sd = 0.5 + 5 * uniform();
        const double delta = std::pow(10.0, -3 - 3 * uniform()) * (std::fabs(mu) + sd);
        std::vector<double> y(n), x1(n), x2(n), w(n), a(n);
        const int kind = static_cast<int>(uniform() * 4);
        const double c1 = std::round(10 * (uniform() - 0.5)) / 2, c2 = 1 + std::round(4 * uniform());
        for (std::size_t i = 0; i < n; ++i) {
            x1[i] = std::round(1000 * (mu + sd * normal())) / 1000;
            const double z = normal();
            x2[i] = x1[i] + delta * z;
            w[i] = std::round(1000 * normal()) / 1000;
            a[i] = kind == 0 ? x1[i] + x2[i] : kind == 1 ? c1 * x1[i] + c2 * w[i] : kind == 2 ? c2 * x2[i] : x2[i] - c2 * w[i];
            y[i] = 0.3 + 0.8 * (x1[i] - mu) / sd + 0.5 * z + 0.6 * w[i] + normal() > 0 ? 1 : 0;
        }
        auto d = dataset_from_columns({{"y", y}, {"x1", x1}, {"x2", x2}, {"w", w}, {"a", a}});
        for (const std::string L : {"logit", "probit"}) {
            const auto fit = [&](const RozivList& list) {
                EngineContext context;
                VozazovStat_DIZO_discrete dc(context);
                dc.createParameters();
                return L == "logit" ? dc.binary_logit(list, *d, 0) : dc.binary_probit(list, *d, 0);
            };
            const auto without = fit({1, 0, 2, 3, 4});
            ASSERT_EQ(without.errcode, 0) << design << " " << L;
            for (int pos = 0; pos < 4; ++pos) {
                RozivList list{1, 0, 2, 3, 4};
                list.insert(list.begin() + 2 + pos, 5);
                const auto m = fit(list);
                EXPECT_EQ(m.errcode, 0) << design << " " << L << " alias at " << pos;
                EXPECT_EQ(m.ncoeff, 4) << design << " " << L << " alias at " << pos;
                EXPECT_NEAR(m.lnL, without.lnL, 1e-8 * std::fabs(without.lnL)) << design << " " << L << " " << pos;
            }
        }
    }
}

TEST(BinaryChoice, SeparationAndRefusals) {
    const auto R = readReference("binary_choice_reference.txt");
    Birthwt b = readBirthwt();
    // ui = 1 only where low = 1: the dummy and its 28 observations go, the rest is the fit without them.
    std::vector<double>& low = b.cols[0];
    const std::vector<double>& ui = b.cols[8];
    for (std::size_t t = 0; t < low.size(); ++t)
        if (ui[t] == 1) low[t] = 1;
    EngineContext context;
    VozazovStat_DIZO_discrete dc(context);
    dc.createParameters();
    auto d = dataset(b);
    RozivList list{1, 0, 2, 3, 6, 9};  // low on const, age, lwt, smoke, ui
    const RozivList kept = list;
    auto m = dc.binary_logit(list, *d, 0);
    ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
    EXPECT_EQ(list, kept);
    EXPECT_NE(dc.outputResults->find("Note: ui != 0 predicts success perfectly\n28 observations not used\n"),
              std::string::npos);
    expectRelative(m.coeff, R.at("sep coef"), 1e-6, "coef");
    expectRelative(m.sderr, R.at("sep se"), 1e-6, "se");
    EXPECT_NEAR(m.lnL, R.at("sep lnL")[0], 1e-6 * std::fabs(m.lnL));
    EXPECT_EQ(m.nobs, 161);
    EXPECT_EQ(d->t1, 0);
    EXPECT_EQ(d->t2, 188);

    struct Case {
        const char* what;
        std::vector<double> y, x;
        RozivList list;
        std::int64_t err;
        const char* text;
    } cases[] = {
        {"separated", {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 0, 2}, 33,
         "Perfect prediction obtained: no MLE exists"},
        {"not binary", {0, 1, 2, 0, 1, 0, 1, 1, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 0, 2}, 2,
         " y is not a binary variable \n"},
        {"constant y", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 0, 2}, 2,
         " y is not a binary variable \n"},
    };
    for (const auto& c : cases) {
        EngineContext ctx;
        VozazovStat_DIZO_discrete e(ctx);
        e.createParameters();
        auto ds = dataset_from_columns({{"y", c.y}, {"x", c.x}});
        auto r = e.binary_probit(c.list, *ds, 0);
        EXPECT_EQ(r.errcode, c.err) << c.what;
        EXPECT_NE(e.outputResults->find(c.text), std::string::npos) << c.what << ": " << *e.outputResults;
    }
    // The constant alone: no test against itself.
    EngineContext ctx;
    VozazovStat_DIZO_discrete e(ctx);
    e.createParameters();
    const std::vector<double> yy{0, 1, 1, 0, 1, 0, 0, 1, 1, 1};
    auto ds = dataset_from_columns({{"y", yy}});
    auto r = e.binary_logit({1, 0}, *ds, 0);
    ASSERT_EQ(r.errcode, 0);
    EXPECT_TRUE(na(r.chisq));
    EXPECT_EQ(r.rsq, 0.0);
    EXPECT_NEAR(r.coeff[0], std::log(6.0 / 4.0), 1e-9);
}

TEST(BinaryChoice, ThroughTheDispatcher) {
    platform::RecordingAlerts alerts;
    platform::setDefaultTimeZone("UTC");
    const Birthwt b = readBirthwt();
    auto X = std::make_shared<Matrix>(189, 10, 1.0);
    auto y = std::make_shared<Matrix>(189, 1, 0.0);
    for (long t = 0; t < 189; ++t) {
        y->set(t, 0, b.cols[0][static_cast<std::size_t>(t)]);
        for (long j = 1; j < 10; ++j) X->set(t, j, b.cols[static_cast<std::size_t>(j)][static_cast<std::size_t>(t)]);
    }
    EngineContext context;
    VozazovStat_DIZO_driver driver(context);
    driver.clock = [] { return 1.7e9; };
    DriverRequest req;
    req.dimensions = X.get();
    req.dependent = y.get();
    req.response = "low";
    req.fixed = {"Intercept"};
    for (std::size_t j = 1; j < b.names.size(); ++j) req.fixed.push_back(b.names[j]);
    req.nobs = 189;
    req.model = "PROBIT";
    req.modelIndex = 96;
    EXPECT_EQ(driver.run(req), 0);
    const std::string& text = *driver.outputResults;
    EXPECT_NE(text.find("Log-likelihood      -100.5126"), std::string::npos) << text;
    EXPECT_NE(text.find("Likelihood ratio test: Chi-square(9) = 33.6468"), std::string::npos) << text;
    EXPECT_NE(text.find("Test for normality of residual"), std::string::npos) << text;
    EXPECT_EQ(alerts.count(), 0u);
}

// ---- Random-effects probit ----------------------------------------------------------------------------------

// bacteria_panel.csv: 50 units x 5 weeks, missing weeks NA (reprobit_reference.R); the oracle is the same
// 32-point quadrature likelihood maximised in reprobit_reference.py, and glmer (nAGQ 32) in reprobit_glmer.txt.
std::unique_ptr<VozazovStat_DIZO_dataset> bacteriaPanel() {
    std::ifstream in(fixture("bacteria_panel.csv"));
    std::string line, cell;
    std::getline(in, line);
    std::vector<std::vector<double>> cols(4);
    while (std::getline(in, line)) {
        std::istringstream row(line);
        for (std::size_t j = 0; std::getline(row, cell, ','); ++j)
            cols[j].push_back(cell == "NA" ? std::nan("") : testing::toDouble(cell));
    }
    auto d = dataset_from_columns({{"y", cols[0]}, {"drug", cols[1]}, {"drugp", cols[2]}, {"week", cols[3]}});
    d->structure = STACKED_TIME_SERIES;
    d->pd = 5;
    return d;
}

TEST(RandomEffectsProbit, BacteriaAgainstQuadratureOracle) {
    const auto P = readReference("reprobit_reference.txt");
    const auto G = readReference("reprobit_glmer.txt");
    // BFGS (optM 1). The root search of the gradient (optM 2) walks from this start to sigma_u -> 0, where the
    // Hessian is not negative definite, and the run ends with that error.
    for (std::int32_t optM : {1}) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        dc.optM = optM;
        auto d = bacteriaPanel();
        auto m = dc.reprobit_model({1, 0, 2, 3, 4}, *d, DC_OPT_E);
        ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
        EXPECT_EQ(m.ncoeff, 5);
        EXPECT_EQ(m.params.back(), "ln(sigma_u^2)");
        EXPECT_EQ(m.nobs, 220);
        EXPECT_EQ(roziv_model_get_int(&m, "n_included_units"), 50);
        EXPECT_EQ(roziv_model_get_int(&m, "Tmin"), 2);
        EXPECT_EQ(roziv_model_get_int(&m, "Tmax"), 5);
        expectRelative(m.coeff, P.at("re theta"), 1e-5, "theta");
        expectRelative(m.sderr, P.at("re se"), 1e-5, "se");
        EXPECT_NEAR(m.lnL, P.at("re lnL")[0], 1e-5 * std::fabs(m.lnL));
        ASSERT_EQ(m.ntests(), 1);
        EXPECT_EQ(m.tests[0].type, 24);
        EXPECT_EQ(m.tests[0].dfn, 1);
        EXPECT_NEAR(m.tests[0].value, P.at("re LR")[0], 1e-5 * P.at("re LR")[0]);
        EXPECT_NEAR(m.sigma, std::exp(0.5 * m.coeff[4]), 1e-12);
        EXPECT_TRUE(m.opt & DC_OPT_E);
        // Within 1e-3 of the adaptive quadrature of glmer.
        auto want = G.at("glmer coef");
        want.push_back(G.at("glmer lnsigma2")[0]);
        expectRelative(m.coeff, want, 1e-3, "glmer");
        EXPECT_NEAR(m.lnL, G.at("glmer lnL")[0], 1e-3);
    }
}

TEST(RandomEffectsProbit, UnitCountsAndRefusals) {
    // 5 units of 4 periods; units' counts as the observations left after missing values.
    const struct {
        std::vector<int> drop;  // observations made missing
        std::int64_t tmin, tmax;
    } cases[] = {{{}, 4, 4}, {{18, 19}, 2, 4}, {{3, 7, 11, 15}, 3, 4}};
    for (const auto& c : cases) {
        std::vector<double> y(20), x(20);
        for (int t = 0; t < 20; ++t) {
            y[static_cast<std::size_t>(t)] = (t * 7 + t / 4) % 3 == 0 ? 1 : 0;
            x[static_cast<std::size_t>(t)] = std::sin(t + 1.0);
        }
        for (int t : c.drop) y[static_cast<std::size_t>(t)] = std::nan("");
        auto d = dataset_from_columns({{"y", y}, {"x", x}});
        d->structure = STACKED_TIME_SERIES;
        d->pd = 4;
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        VozazovStat_DIZO_model pmod = dc.binary_probit({1, 0, 2}, *d, 0x808001);
        ASSERT_EQ(pmod.errcode, 0);
        auto C = VozazovStat_DIZO_reprobit::rep_container_new({1, 0, 2});
        ASSERT_EQ(VozazovStat_DIZO_reprobit::reprobit_obs_accounts(C, pmod, *d), 0);
        EXPECT_EQ(C.N, 5);
        EXPECT_EQ(C.Tmax, c.tmax);
        EXPECT_EQ(*std::min_element(C.unit_obs.begin(), C.unit_obs.end()), c.tmin);
        // A list longer than the pooled coefficients cannot be matched.
        auto wrong = VozazovStat_DIZO_reprobit::rep_container_new({1, 0, 2, 2});
        std::vector<double> theta;
        EXPECT_EQ(VozazovStat_DIZO_reprobit::params_init_from_pooled(pmod, wrong, theta), 37);
    }
    // Through the dispatcher a request is a cross-section: 11, nothing printed.
    platform::RecordingAlerts alerts;
    auto X = std::make_shared<Matrix>(6, 2, 1.0);
    auto y = std::make_shared<Matrix>(6, 1, 0.0);
    for (long t = 0; t < 6; ++t) {
        X->set(t, 1, static_cast<double>(t));
        y->set(t, 0, t % 2);
    }
    EngineContext context;
    VozazovStat_DIZO_driver driver(context);
    DriverRequest req;
    req.dimensions = X.get();
    req.dependent = y.get();
    req.response = "y";
    req.fixed = {"Intercept", "x"};
    req.nobs = 6;
    req.model = "PROBIT";
    req.modelIndex = 96;
    req.countModel = "Random Effects";
    EXPECT_EQ(driver.run(req), -1);
    EXPECT_NE(driver.outputResults->find("model->errcode: 11\nerror message: This command won't work with the "
                                         "current periodicity"),
              std::string::npos)
        << *driver.outputResults;
    EXPECT_EQ(driver.outputResults->find("Model 1"), std::string::npos);
}

TEST(RandomEffectsProbit, WhatTheRuleAndTheDataCannotTell) {
    // Every unit with one observation: sigma_u cannot be told from the observation's own error, and the
    // run is refused. Before, Newton reported ln(sigma_u^2) -6.9 with standard errors in the millions.
    {
        std::vector<double> y(24), x(24);
        for (std::size_t t = 0; t < 24; ++t) {
            x[t] = std::sin(1.7 * static_cast<double>(t));
            y[t] = x[t] + std::cos(3.1 * static_cast<double>(t)) > 0 ? 1 : 0;
        }
        auto d = dataset_from_columns({{"y", y}, {"x", x}});
        d->structure = STACKED_TIME_SERIES;
        d->pd = 1;
        for (std::int32_t optM : {1, 2}) {
            EngineContext context;
            VozazovStat_DIZO_discrete dc(context);
            dc.createParameters();
            dc.optM = optM;
            const auto m = dc.reprobit_model({1, 0, 2}, *d, DC_OPT_E);
            EXPECT_EQ(m.errcode, E_DATA) << optM;
            EXPECT_NE(
                dc.outputResults->find("reprobit: every unit has a single observation, so sigma_u is not "
                                       "identified\n"),
                std::string::npos)
                << *dc.outputResults;
        }
    }
    // 30 units of 4 periods with sigma_u near 4, 21 units all 0 or all 1 (reprobit_wide_effect.R): the
    // fixed 32-point rule is too coarse for so wide an effect, and 64 points move the estimates; the report
    // says so. The bacteria panel's estimates stand with twice the points, and its report says nothing.
    const std::string y =
        "0001111111110000011100001111111110110000000100001111111100000000000011010111111111111111111101111111"
        "00001011000001110000";
    const std::vector<double> x = {
        -1.5, -0.1, 0.4,  1.4,  -1.7, -0.1, -0.2, 1,    -1.4, -0.2, 0.3,  1.8,  -1.5, -1.2, 0.4,
        0.9,  -2.2, 0.7,  0.8,  1.7,  -2.2, -1.3, 0.3,  2.1,  -1.8, -0.8, 0.2,  1.8,  -1.7, -0.4,
        0.2,  2,    -0.9, -1.2, 1.1,  2.1,  -0.8, -0.4, 1.5,  1.2,  -1.5, -0.3, 1.5,  2.3,  -0.8,
        -1.7, 0.1,  1.8,  -1.7, -0.7, 0.1,  1.5,  -1.2, -0.5, 0.6,  1.7,  -1.7, -0.5, 0.3,  1.7,
        -2.1, -1,   0.6,  1.4,  -1.4, -0.6, -0.4, 0.5,  -1,   -0.9, 0.4,  1,    -1.8, -0.3, 0.5,
        1.8,  -1.4, -0.6, 0.4,  1.1,  -0.7, -0.6, 1.5,  2.4,  -1.2, -0.5, 0.7,  2,    -1.4, -0.5,
        0.4,  1.1,  -1.4, -0.6, 1,    0.8,  -2.9, -1,   1.1,  0.7,  -1.4, -0.2, -0.2, 1.6,  -1.3,
        -1.5, -0.4, 1,    -1.3, -0.8, 0.5,  1.6,  -2.1, -0.4, 0.8,  1.5,  -2.3, -0.7, 0.2,  1.8};
    std::vector<double> yv;
    for (char c : y) yv.push_back(c == '1' ? 1 : 0);
    auto wide = dataset_from_columns({{"y", yv}, {"x", x}});
    wide->structure = STACKED_TIME_SERIES;
    wide->pd = 4;
    const auto fit = [](VozazovStat_DIZO_dataset& d, const RozivList& list) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        dc.optM = 1;
        const auto m = dc.reprobit_model(list, d, DC_OPT_E);
        return std::make_pair(m, *dc.outputResults);
    };
    const auto [m, text] = fit(*wide, {1, 0, 2});
    ASSERT_EQ(m.errcode, 0) << text;
    // The model keeps the 32-point answer; the line gives both.
    const auto at =
        text.find("Warning: the estimates move with the number of quadrature points: with 64 points");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find(fmt::sprintf("with 32 points %g and %g; the digits printed are not reliable\n",
                                     m.coeff[2], m.lnL),
                        at),
              std::string::npos)
        << text;
    auto bacteria = bacteriaPanel();
    const auto [b, btext] = fit(*bacteria, {1, 0, 2, 3, 4});
    ASSERT_EQ(b.errcode, 0) << btext;
    EXPECT_EQ(btext.find("Warning"), std::string::npos) << btext;
}

// ---- Multinomial logit --------------------------------------------------------------------------------------

// housing_expanded.csv: MASS::housing by Freq, sat 1..3 (mnlogit_reference.R); statsmodels MNLogit in
// mnlogit_statsmodels.txt, nnet::multinom in mnlogit_multinom.txt.
std::unique_ptr<VozazovStat_DIZO_dataset> housing(std::vector<double>* sat = nullptr) {
    std::ifstream in(fixture("housing_expanded.csv"));
    std::string line, cell;
    std::getline(in, line);
    std::vector<std::vector<double>> cols(7);
    while (std::getline(in, line)) {
        std::istringstream row(line);
        for (std::size_t j = 0; std::getline(row, cell, ','); ++j) cols[j].push_back(testing::toDouble(cell));
    }
    if (sat) cols[0] = *sat;
    const char* names[] = {"sat", "inflM", "inflH", "apart", "atrium", "terrace", "contH"};
    std::vector<NamedColumn> named;
    for (std::size_t j = 0; j < 7; ++j) named.push_back({names[j], cols[j]});
    return dataset_from_columns(named);
}

TEST(MultinomialLogit, HousingAgainstPeers) {
    const auto S = readReference("mnlogit_statsmodels.txt");
    const auto N = readReference("mnlogit_multinom.txt");
    const struct {
        const char* tag;
        RozivList list;
        std::int32_t optM;
    } cases[] = {{"const", {1, 0, 2, 3, 4, 5, 6, 7}, 2}, {"const", {1, 0, 2, 3, 4, 5, 6, 7}, 1},
                 {"noconst", {1, 2, 3, 4, 5, 6, 7}, 2}};
    for (const auto& c : cases) {
        const std::string tag = c.tag;
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        dc.optM = c.optM;
        auto d = housing();
        const auto before = std::vector<double>(d->series(1).begin(), d->series(1).end());
        auto m = dc.multinomial_logit(c.list, *d, 0);
        ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
        // BFGS stops at the library tolerance on the criterion (1e-6), coefficients 4e-4 short; the Newton
        // steps after it reach the optimum as Newton-Raphson does.
        const double tol = 1e-6;
        expectRelative(m.coeff, S.at(tag + " coef"), tol, "coef");
        expectRelative(m.sderr, S.at(tag + " se"), tol, "se");
        if (tag == "const") expectRelative(m.coeff, N.at("multinom coef"), tol, "nnet");
        EXPECT_NEAR(m.lnL, S.at(tag + " lnL")[0], 1e-8 * std::fabs(m.lnL));
        EXPECT_NEAR(m.chisq, S.at(tag + " chisq")[0], 1e-6 * m.chisq);
        EXPECT_EQ(m.dfn, 12);  // 14 - 2 with the constant, 12 without
        EXPECT_EQ(m.ci, 68);
        EXPECT_TRUE(m.opt & DRIVER_OPT_M);
        const auto yv = roziv_model_get_matrix(&m, "yvals");
        ASSERT_NE(yv, nullptr);
        EXPECT_EQ(yv->elements(), (std::vector<double>{1, 2, 3}));
        for (std::int64_t t = 0; t < d->n; ++t) {
            const double y = m.yhat[static_cast<std::size_t>(t)];
            EXPECT_TRUE(y == 1 || y == 2 || y == 3) << t;
        }
        EXPECT_EQ(std::vector<double>(d->series(1).begin(), d->series(1).end()), before);
    }
}

// Flag c alone clusters the sandwich (as c with r would): 12 clusters of influence by type.
TEST(MultinomialLogit, ClusterImpliesSandwich) {
    const auto S = readReference("mnlogit_statsmodels.txt");
    auto d = housing();
    std::vector<double> g(static_cast<std::size_t>(d->n));
    for (std::int64_t t = 0; t < d->n; ++t) {
        auto x = [&](std::int64_t i) { return d->series(i)[static_cast<std::size_t>(t)]; };
        g[static_cast<std::size_t>(t)] = (x(2) + 2 * x(3)) * 4 + x(4) + 2 * x(5) + 3 * x(6);
    }
    std::vector<NamedColumn> cols;
    std::vector<std::vector<double>> keep;
    for (std::int64_t i = 1; i < d->v; ++i) keep.emplace_back(d->series(i).begin(), d->series(i).end());
    for (std::int64_t i = 1; i < d->v; ++i) cols.push_back({d->name(i), keep[static_cast<std::size_t>(i - 1)]});
    cols.push_back({"cell", g});
    auto withCell = dataset_from_columns(cols);
    for (std::int32_t opt : {DC_OPT_C, DC_OPT_C | DC_OPT_R}) {
        EngineContext context;
        VozazovStat_DIZO_options options(context);
        options.push_option_param(CI_LOGIT, DC_OPT_C, "cell");
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        dc.optM = 2;
        auto m = dc.multinomial_logit({1, 0, 2, 3, 4, 5, 6, 7}, *withCell, opt);
        ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
        expectRelative(m.sderr, S.at("cluster se"), 1e-6, "clustered se");
        EXPECT_EQ(roziv_model_get_int(&m, "n_clusters"), 12);
    }
}

// ---- Ordered logit and probit ---------------------------------------------------------------------------------

TEST(OrderedChoice, HousingAgainstClm) {
    // ordered_clm_reference.R: ordinal::clm on the same rows (analytic Hessian), and MASS::polr in
    // ordered_reference.R (its own tolerance stops it near 1e-4). BFGS stops at the library tolerance (1e-6
    // on the criterion), 5e-4 short of the optimum; the Newton steps after it reach clm's estimates and
    // standard errors to 1e-6.
    const auto C = readReference("ordered_clm_reference.txt");
    const auto R = readReference("ordered_reference.txt");
    for (const char* link : {"probit", "logit"}) {
        const std::string L = link;
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        auto d = housing();
        RozivList list{1, 0, 2, 3, 4, 5, 6, 7};
        auto m = L == "logit" ? dc.ordered_logit(list, *d, 0) : dc.ordered_probit(list, *d, 0);
        ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
        EXPECT_EQ(list, (RozivList{1, 2, 3, 4, 5, 6, 7}));  // the constant purged
        EXPECT_EQ(m.ncoeff, 8);
        EXPECT_EQ(m.params[6], "cut1");
        EXPECT_EQ(m.params[7], "cut2");
        EXPECT_NEAR(m.lnL, C.at(L + " clm_lnL")[0], 1e-6 * std::fabs(m.lnL));
        expectRelative(m.coeff, C.at(L + " clm_theta"), 1e-6, "theta");
        expectRelative(m.coeff, R.at(L + " theta"), 1e-3, "theta polr");
        expectRelative(m.sderr, C.at(L + " clm_se"), 1e-6, "se");
        // The null model's cuts use the link's own quantile: the LR statistic of clm(sat ~ 1).
        EXPECT_NEAR(m.chisq, C.at(L + " clm_chisq")[0], 1e-6 * m.chisq);
        EXPECT_EQ(m.ntests(), L == "probit" ? 1 : 0);  // the normality test, probit only
        EXPECT_EQ(std::vector<double>(d->series(1).begin(), d->series(1).begin() + 3), (std::vector<double>{1, 1, 1}));
        // Fitted indices at the estimates (not at the last probe of the Hessian).
        for (std::int64_t t = 0; t < d->n; t += 97) {
            double xb = 0;
            for (std::int64_t i = 0; i < 6; ++i) xb += m.coeff[static_cast<std::size_t>(i)] * d->series(i + 2)[static_cast<std::size_t>(t)];
            EXPECT_NEAR(m.yhat[static_cast<std::size_t>(t)], xb, 1e-13) << t;
        }
    }
}

TEST(OrderedChoice, FiveCategoriesAgainstClm) {
    // ordered_wine_reference.R: ordinal::clm on wine.csv, rating 1 to 5 on warm and contact. BFGS alone
    // stops in the 4th to 5th digit; with the Newton steps after it the estimates and standard errors agree
    // to 1e-6, and the report gives the total of the iterations.
    const auto C = readReference("ordered_wine_reference.txt");
    for (const char* link : {"probit", "logit"}) {
        const std::string L = link;
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        auto d = testing::readCsvDataset("wine.csv");
        RozivList list{1, 0, 2, 3};
        auto m = L == "logit" ? dc.ordered_logit(list, *d, 0) : dc.ordered_probit(list, *d, 0);
        ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
        ASSERT_EQ(m.ncoeff, 6);
        expectRelative(m.coeff, C.at(L + " theta"), 1e-6, "theta");
        expectRelative(m.sderr, C.at(L + " se"), 1e-6, "se");
        EXPECT_NEAR(m.lnL, C.at(L + " lnL")[0], 1e-9 * std::fabs(m.lnL));
        const auto iters = roziv_model_get_int(&m, "iters");
        EXPECT_GT(iters, roziv_model_get_int(&m, "grcount") - 1) << L;
        m.outputResults = dc.outputResults;
        print_model_iter_info(m, nullptr);
        EXPECT_NE(dc.outputResults->find(fmt::format("Convergence achieved after {} iterations\n", iters)),
                  std::string::npos)
            << *dc.outputResults;
    }
}

TEST(OrderedChoice, StandardErrorsOfAConditionedDesign) {
    // ordered_conditioned.R: five categories on two nearly collinear regressors off centre (clm's Hessian
    // condition 1.5e5), ordinal::clm with its analytic Hessian. The Hessian by differences of the score, one
    // step for every parameter whatever its size, gave standard errors wrong in their fifth digit.
    const auto C = readReference("ordered_conditioned.txt");
    const auto& size = C.at("cond size");
    const auto n = static_cast<std::size_t>(size[0]), k = static_cast<std::size_t>(size[1]);
    const auto& data = C.at("cond data");
    std::vector<std::vector<double>> cols(k + 1);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j <= k; ++j) cols[j].push_back(data[i * (k + 1) + j]);
    for (const std::string L : {"logit", "probit"}) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        auto d = dataset_from_columns({{"y", cols[0]}, {"x1", cols[1]}, {"x2", cols[2]}});
        RozivList list{1, 0, 2, 3};
        auto m = L == "logit" ? dc.ordered_logit(list, *d, 0) : dc.ordered_probit(list, *d, 0);
        ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
        expectRelative(m.coeff, C.at(L + " theta"), 1e-7, (L + " theta").c_str());
        expectRelative(m.sderr, C.at(L + " se"), 1e-7, (L + " se").c_str());
        EXPECT_NEAR(m.lnL, C.at(L + " lnL")[0], 1e-10 * std::fabs(m.lnL)) << L;
    }
}

TEST(OrderedChoice, StronglyPredictedProbitsReachTheOptimum) {
    // ordered_strong.R: ordinal::clm (probit) on mtcars am + 1 ~ wt + hp and vs + 1 ~ wt + hp and on twelve
    // random designs with strong slopes. The score took -z for the ratio of density to probability at a
    // bound past 6, wrong for the lowest category (a ratio near 0): BFGS stalled 14 to 30 log-likelihood
    // units short, "The convergence criterion was not met".
    const auto C = readReference("ordered_strong.txt");
    struct Design {
        std::string tag;
        std::vector<std::vector<double>> cols;  // y, then the regressors
    };
    std::vector<Design> designs{{"mtcars_am", {testing::kAm, testing::kWt, testing::kHp}},
                                {"mtcars_vs", {testing::kVs, testing::kWt, testing::kHp}}};
    for (auto& c : designs)
        for (double& v : c.cols[0]) v += 1;
    for (int i = 1; C.count(fmt::format("d{} size", i)); ++i) {
        const std::string tag = fmt::format("d{}", i);
        const auto n = static_cast<std::size_t>(C.at(tag + " size")[0]), k = static_cast<std::size_t>(C.at(tag + " size")[1]);
        const auto& data = C.at(tag + " data");
        Design d{tag, std::vector<std::vector<double>>(k + 1)};
        for (std::size_t r = 0; r < n; ++r)
            for (std::size_t j = 0; j <= k; ++j) d.cols[j].push_back(data[r * (k + 1) + j]);
        designs.push_back(d);
    }
    ASSERT_EQ(designs.size(), 14u);
    for (const auto& design : designs) {
        SCOPED_TRACE(design.tag);
        std::vector<NamedColumn> cols{{"y", design.cols[0]}};
        RozivList list{1, 0};
        for (std::size_t j = 1; j < design.cols.size(); ++j) {
            cols.push_back({fmt::format("x{}", j), design.cols[j]});
            list.push_back(static_cast<std::int64_t>(j + 1));
        }
        auto d = dataset_from_columns(cols);
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        const auto m = dc.ordered_probit(list, *d, 0);
        ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
        EXPECT_NEAR(m.lnL, C.at(design.tag + " lnL")[0], 1e-9 * std::fabs(m.lnL));
        expectRelative(m.coeff, C.at(design.tag + " theta"), 1e-6, "theta");
        expectRelative(m.sderr, C.at(design.tag + " se"), 1e-6, "se");
    }
}

TEST(OrderedChoice, RecodingPurgeAndFaults) {
    const std::vector<double> x{0.3, 1.2, 2.2, 0.1, 4.0, 1.7, 0.5, 2.9, 3.3, 1.1, 0.7, 2.4};
    const struct {
        const char* what;
        std::vector<double> y;
        bool discrete;
        std::int64_t err, ncoeff;
        const char* text;
    } cases[] = {
        {"2, 5, 7", {2, 5, 7, 2, 7, 5, 2, 5, 7, 7, 5, 2}, false, 0, 3, ""},
        {"marked discrete 0, 0.5, 1", {0, 0.5, 1, 0, 1, 0.5, 0, 1, 0, 0.5, 1, 0}, true, 0, 2, ""},
        {"negative", {0, -1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0}, false, 2, 0, "The variable 'y' is not discrete"},
    };
    for (const auto& c : cases) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        auto d = dataset_from_columns({{"y", c.y}, {"x", x}});
        if (c.discrete) series_set_discrete(*d, 1, true);
        RozivList list{1, 0, 2};
        auto m = dc.ordered_probit(list, *d, 0);
        EXPECT_EQ(m.errcode, c.err) << c.what << *dc.outputResults;
        EXPECT_NE(dc.outputResults->find(c.text), std::string::npos) << c.what;
        if (c.err == 0) {
            EXPECT_EQ(m.ncoeff, c.ncoeff) << c.what;
        }
        EXPECT_EQ(std::vector<double>(d->series(1).begin(), d->series(1).end()), c.y) << c.what;
    }
    // The constant only: no regressor, so no LR test.
    {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        auto d = dataset_from_columns({{"y", cases[0].y}});
        RozivList list{1, 0};
        auto m = dc.ordered_logit(list, *d, 0);
        ASSERT_EQ(m.errcode, 0);
        EXPECT_EQ(m.ncoeff, 2);
        EXPECT_EQ(roziv_model_get_int(&m, "lr_df"), 0);
    }
    // Purge: the constant goes, a later multiple of it goes, the first regressor stays; with nothing to
    // drop the purge stops and keeps the list.
    const std::vector<double> twos(12, 2.0), other{1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 1};
    std::vector<double> comp(12);
    for (std::size_t i = 0; i < 12; ++i) comp[i] = 1 - other[i];
    auto d = dataset_from_columns({{"y", cases[0].y}, {"x", x}, {"twos", twos}, {"other", other}, {"comp", comp}});
    const struct {
        RozivList in, out, purged;
    } purges[] = {{{1, 0, 2, 3}, {1, 2}, {3}}, {{1, 3, 2}, {1, 3, 2}, {}}, {{1, 0, 2, 4, 5}, {1, 2, 4}, {5}}};
    for (const auto& p : purges) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        RozivList list = p.in;
        EXPECT_EQ(dc.list_purge_const(list, *d), p.purged);
        EXPECT_EQ(list, p.out);
    }
    // A category-0 row after a row whose lower bound is past 6 uses its own upper bound.
    EngineContext context;
    VozazovStat_DIZO_discrete dc(context);
    op_container OC;
    OC.ci = CI_PROBIT;
    OC.nobs = 2;
    OC.ymax = 2;
    OC.k = 2;
    OC.y = {2, 0};
    OC.theta = {5.0, 6.5};
    OC.ndx = {0, 0};
    OC.dP.assign(2, 0);
    OC.G.assign(4, 0);
    OC.g.assign(2, 0);
    ASSERT_EQ(dc.op_compute_probs(OC), 0);
    EXPECT_NEAR(OC.dP[1], dc.zoridStat().normal_cdf(5.0), 1e-15);
    EXPECT_NEAR(OC.dP[0], dc.zoridStat().normal_cdf(-6.5), 1e-20);
}

TEST(OrderedChoice, ThroughTheDispatcher) {
    // A dependent with three values: ordered by default, unordered with "Multinomial"; both printed.
    platform::RecordingAlerts alerts;
    auto d = housing();
    const long n = static_cast<long>(d->n);
    auto X = std::make_shared<Matrix>(n, 7, 1.0);
    auto y = std::make_shared<Matrix>(n, 1, 0.0);
    for (long t = 0; t < n; ++t) {
        y->set(t, 0, d->series(1)[static_cast<std::size_t>(t)]);
        for (long j = 1; j < 7; ++j) X->set(t, j, d->series(j + 1)[static_cast<std::size_t>(t)]);
    }
    for (const char* variant : {"", "Multinomial"}) {
        EngineContext context;
        VozazovStat_DIZO_driver driver(context);
        DriverRequest req;
        req.dimensions = X.get();
        req.dependent = y.get();
        req.response = "sat";
        req.fixed = {"Intercept", "inflM", "inflH", "apart", "atrium", "terrace", "contH"};
        req.nobs = n;
        req.model = "LOGIT";
        req.modelIndex = 68;
        req.countModel = variant;
        EXPECT_EQ(driver.run(req), 0) << variant << *driver.outputResults;
        EXPECT_NE(driver.outputResults->find(std::string(variant).empty() ? "cut2" : "contH"), std::string::npos)
            << *driver.outputResults;
    }
    EXPECT_EQ(alerts.count(), 0u);
}

TEST(MultinomialLogit, Refusals) {
    struct Case {
        const char* what;
        std::vector<double> y;
        std::int64_t err;
        const char* text;
    } cases[] = {
        {"not integer", {1, 2, 1.5, 1, 2, 3, 1, 2, 3, 1}, 2,
         "logit: the dependent variable must form a sequence of integers"},
        // 10 observations against k (m - 1) = 2 x 7 parameters.
        {"too few", {0, 1, 2, 3, 4, 5, 6, 7, 0, 1}, 4, ""},
        // No maximum exists, as for a binary logit: one outcome, or outcomes that x separates (0 below 1,
        // 1 up to 2.5, 2 above); never a "fit" with log-likelihood 0.
        {"one outcome", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 33,
         "logit: the dependent variable takes a single value: no MLE exists\n"},
        {"separated by x", {0, 1, 1, 0, 2, 1, 0, 2, 2, 1}, 33, "Perfect prediction obtained: no MLE exists\n"},
    };
    for (const auto& c : cases)
        for (const std::int32_t optM : {1, 2}) {
            EngineContext context;
            VozazovStat_DIZO_discrete dc(context);
            dc.createParameters();
            dc.optM = optM;
            const std::vector<double> x{0.3, 1.2, 2.2, 0.1, 4.0, 1.7, 0.5, 2.9, 3.3, 1.1};
            auto d = dataset_from_columns({{"y", c.y}, {"x", x}});
            auto m = dc.multinomial_logit({1, 0, 2}, *d, 0);
            EXPECT_EQ(m.errcode, c.err) << c.what << " " << optM;
            EXPECT_NE(dc.outputResults->find(c.text), std::string::npos) << c.what << " " << optM;
        }
    // Outcomes that are not 0..n are estimated by rank and reported in their own values; negative ones
    // stay apart (-1 and 0 are two outcomes). The outcomes overlap in x (before, the first was below 1
    // wherever x was: a separated outcome, "fitted").
    const std::vector<double> x{0.3, 1.2, 2.2, 0.1, 4.0, 1.7, 0.5, 2.9, 3.3, 1.1, 0.7, 2.4};
    for (const std::vector<double>& y : {std::vector<double>{1, 3, 4, 3, 1, 4, 1, 3, 4, 1, 4, 3},
                                         std::vector<double>{-1, 0, 1, 0, -1, 1, -1, 0, 1, -1, 1, 0}}) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        dc.optM = 2;
        auto d = dataset_from_columns({{"y", y}, {"x", x}});
        auto m = dc.multinomial_logit({1, 0, 2}, *d, 0);
        ASSERT_EQ(m.errcode, 0) << *dc.outputResults;
        EXPECT_EQ(m.ncoeff, 4);
        const auto yv = roziv_model_get_matrix(&m, "yvals");
        ASSERT_NE(yv, nullptr);
        EXPECT_EQ(yv->elements(), (std::vector<double>{y[0], y[1], y[2]}));
        for (double v : m.yhat) EXPECT_TRUE(v == y[0] || v == y[1] || v == y[2]) << v;
        EXPECT_EQ(std::vector<double>(d->series(1).begin(), d->series(1).end()), y);
    }
}

}  // namespace
}  // namespace norvatek
