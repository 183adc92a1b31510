// The generalized linear and additive model run: fits against glm() and coxph(), the refusals, the mended
// behaviours, the scale and the workspace.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/printf.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MixedTestSupport.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "mixed/AdditiveModel.h"
#include "mixed/Lme.h"
#include "platform/Alert.h"
#include "platform/StatusLine.h"

namespace norvatek {
namespace {

using Strings = std::vector<std::string>;

const std::vector<double>& fitRef(const std::string& name) {
    static const auto table = test::readNamedRows("mixed/additive_fit.txt");
    return table.at(name);
}

// The columns of additive_fit.R's data, by name.
std::vector<double> column(const std::string& name) {
    static const Strings names = {"x1", "x2", "x3", "w", "den", "yg", "succ", "cnt", "gam"};
    const auto& d = fitRef("data");
    const std::size_t k = static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    std::vector<double> v;
    for (std::size_t r = k; r < d.size(); r += names.size()) v.push_back(d[r]);
    return v;
}

// A dataset of named numeric columns, the last one the response (class).
std::shared_ptr<InstancesDataset> dataset(const std::vector<std::pair<std::string, std::vector<double>>>& cols) {
    AttributeList attributes;
    for (const auto& [name, values] : cols) attributes.push_back(AttributeProperties::numeric(name));
    auto data = InstancesDataset::create("glm", std::move(attributes), 0);
    for (std::size_t i = 0; i < cols.front().second.size(); ++i) {
        std::vector<double> row;
        for (const auto& c : cols) row.push_back(c.second[i]);
        data->addOwned(Instance::make(1.0, std::move(row)));
    }
    data->setClassIndex(static_cast<long>(cols.size()) - 1);
    return data;
}

// The context of a direct call of the fitter: a Gaussian model with an intercept, tight tolerances.
additive::AdditiveFitContext gaussianWithIntercept() {
    additive::AdditiveFitContext ctx;
    ctx.family = "gaussian";
    ctx.link = "identity";
    ctx.intercept = true;
    ctx.threshold1 = ctx.threshold2 = 1e-8;
    ctx.maxIteration1 = ctx.maxIteration2 = 10;
    return ctx;
}

// A run of the front on a dataset with the fit's numbers kept.
struct Glm {
    Lme lme;
    std::shared_ptr<LmeModelStructure> spec = std::make_shared<LmeModelStructure>();
    additive::AdditiveResult result;
    platform::RecordingAlerts alerts;
    std::string status = "NO";
    Glm(std::shared_ptr<InstancesDataset> data, const std::string& family, const std::string& link) {
        lme.setLmeModelStructure(spec);
        lme.setM_TransformedData(std::move(data));
        lme.lmeStats->additiveResult = &result;
        spec->m_Model = "Generalized Linear Model With Spline";
        spec->response = lme.m_TransformedData()->classAttribute()->name();
        spec->family = family;
        spec->link = link;
        spec->fixed_Effects = makeTextList({"x1", "x2", "Intercept"});
        spec->lme_Control.set("tolerance", 1e-10);
        spec->lme_Control.set("msTol", 1e-10);
        spec->lme_Control.set("maxIter", std::int64_t{100});
    }
    const std::string& report() { return *lme.outputResults(); }
    void run() { lme.glm_formula(status); }
};

TEST(GeneralizedLinearModels, MatchGlm) {
    const struct {
        const char* tag;
        const char* family;
        const char* link;
        std::string response;
        bool weighted, denominator;
    } cases[] = {
        {"gaussian", "gaussian", "identity", "yg", true, false},
        {"binomial", "binomial", "logit", "succ", false, true},
        {"poisson", "poisson", "logarithmic", "cnt", false, false},
        {"gamma", "gamma", "inverse", "gam", false, false},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::vector<double>>> cols = {{"x1", column("x1")}, {"x2", column("x2")}};
        if (c.weighted) cols.emplace_back("w", column("w"));
        if (c.denominator) cols.emplace_back("den", column("den"));
        cols.emplace_back(c.response, column(c.response));
        Glm g(dataset(cols), c.family, c.link);
        if (c.weighted) g.spec->weights = "w";
        if (c.denominator) g.spec->denominator = "den";
        g.run();
        ASSERT_EQ(g.status, "NO") << c.tag;
        ASSERT_TRUE(g.alerts.empty()) << c.tag << " " << g.alerts.last().informativeText << g.report();
        const std::string tag = c.tag;
        // The fitter's columns are x1, x2 and the intercept last; glm()'s the intercept first.
        const int order[] = {2, 0, 1};
        const auto& coef = fitRef(tag + "_coef");
        const auto& vcov = fitRef(tag + "_vcov");
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(g.result.beta[static_cast<std::size_t>(order[k])], coef[static_cast<std::size_t>(k)],
                        1e-6 * std::abs(coef[static_cast<std::size_t>(k)]))
                << tag << " " << k;
            for (int l = 0; l < 3; ++l) {
                const double got = g.result.scale * g.result.cov[static_cast<std::size_t>(order[k] + 3 * order[l])];
                const double want = vcov[static_cast<std::size_t>(k + 3 * l)];
                EXPECT_NEAR(got, want, 1e-6 * std::abs(vcov[static_cast<std::size_t>(k + 3 * k)])) << tag << " vcov";
            }
        }
        EXPECT_NEAR(g.result.dev, fitRef(tag + "_dev")[0], 1e-6 * fitRef(tag + "_dev")[0]) << tag;
        EXPECT_NEAR(g.result.dev0, fitRef(tag + "_dev")[1], 1e-6 * fitRef(tag + "_dev")[1]) << tag;
        if (tag == "gaussian") {
            EXPECT_EQ(g.result.iter, 1);
        }
        // Scale 1 for the binomial and Poisson families, deviance over residual df otherwise.
        const double scale = tag == "gaussian" || tag == "gamma" ? g.result.dev / 37.0 : 1.0;
        EXPECT_NEAR(g.result.scale, scale, 1e-12 * scale) << tag;
        EXPECT_NE(g.report().find("FITTED RESULTS FOR GENERALIZED LINEAR MODEL"), std::string::npos);
    }
}

// esoph (tests/fixtures/mixed/glm_reference.R): cases out of cases and controls on the codes of the age and
// alcohol groups; fitted probabilities come near 0 on the way.
std::shared_ptr<InstancesDataset> esoph() {
    static const auto ref = test::readNamedRows("mixed/glm_reference.txt");
    const auto& d = ref.at("esoph_data");
    std::vector<double> age, alc, cases, total;
    for (std::size_t r = 0; r + 3 < d.size(); r += 4) {
        age.push_back(d[r]);
        alc.push_back(d[r + 1]);
        cases.push_back(d[r + 2]);
        total.push_back(d[r + 3]);
    }
    return dataset({{"x1", age}, {"x2", alc}, {"den", total}, {"cases", cases}});
}

TEST(GeneralizedLinearModels, SmallFittedProbabilitiesReachGlm) {
    static const auto ref = test::readNamedRows("mixed/glm_reference.txt");
    // The default tolerances of the window: the fit goes on until the coefficients settle.
    Glm g(esoph(), "binomial", "logit");
    g.spec->denominator = "den";
    const LmeModelStructure defaults;
    for (const char* key : {"tolerance", "msTol", "maxIter", "msMaxIter"})
        g.spec->lme_Control.set(key, *defaults.lme_Control.find(key));
    g.run();
    ASSERT_EQ(g.status, "NO") << g.report();
    ASSERT_TRUE(g.alerts.empty()) << g.alerts.last().informativeText;
    EXPECT_TRUE(g.result.converged);
    const int order[] = {2, 0, 1};  // ours: age, alc, intercept; glm's: intercept, age, alc
    const auto& coef = ref.at("esoph_coef");
    const auto& vcov = ref.at("esoph_vcov");
    for (std::size_t k = 0; k < 3; ++k) {
        const auto ok = static_cast<std::size_t>(order[k]);
        EXPECT_NEAR(g.result.beta[ok], coef[k], 1e-6 * std::abs(coef[k])) << k;
        for (std::size_t l = 0; l < 3; ++l) {
            const auto ol = static_cast<std::size_t>(order[l]);
            EXPECT_NEAR(g.result.cov[ok + 3 * ol], vcov[k + 3 * l], 1e-6 * vcov[k + 3 * k]) << k << "," << l;
        }
    }
    EXPECT_NEAR(g.result.dev, ref.at("esoph_dev")[0], 1e-8 * ref.at("esoph_dev")[0]);
    EXPECT_NEAR(g.result.dev0, ref.at("esoph_dev")[1], 1e-8 * ref.at("esoph_dev")[1]);
    EXPECT_EQ(g.report().find("NOT CONVERGED"), std::string::npos);

    // Too few iterations: the report and the status line say the fit did not converge.
    Glm shortRun(esoph(), "binomial", "logit");
    shortRun.spec->denominator = "den";
    shortRun.spec->lme_Control.set("maxIter", std::int64_t{2});
    shortRun.run();
    EXPECT_FALSE(shortRun.result.converged);
    EXPECT_NE(shortRun.report().find("  NOT CONVERGED: the 2 iterations allowed ended before the fit converged\n"),
              std::string::npos)
        << shortRun.report();
    EXPECT_EQ(platform::currentStatusMessage(), "The fit did not converge within its iterations.");
}

TEST(GeneralizedLinearModels, CoxMatchesCoxph) {
    const auto& t = test::additiveReference().at("aml_time");
    const auto& d = test::additiveReference().at("aml_status");
    const auto& x = test::additiveReference().at("aml_x");
    Glm g(dataset({{"x1", x}, {"status", d}, {"time", t}}), "cox", "cox");
    g.spec->fixed_Effects = makeTextList({"x1"});
    g.spec->censor = "status";
    g.run();
    ASSERT_TRUE(g.alerts.empty()) << g.alerts.last().informativeText << g.report();
    EXPECT_NEAR(g.result.beta[0], fitRef("cox_coef")[0], 1e-6);
    EXPECT_NEAR(g.result.dev, fitRef("cox_m2loglik")[0], 1e-6 * fitRef("cox_m2loglik")[0]);
    EXPECT_EQ(g.result.scale, 1.0);
    EXPECT_EQ(g.report().find("intercept \n"), std::string::npos);  // no intercept row for Cox
}

// A small model for the refusals: y on x1 (and what a case adds).
std::shared_ptr<InstancesDataset> small(std::vector<double> y, std::vector<double> extra = {}) {
    std::vector<std::pair<std::string, std::vector<double>>> cols = {{"x1", {1, 2, 3, 4, 5, 6}}};
    if (!extra.empty()) cols.emplace_back("z", extra);
    cols.emplace_back("y", std::move(y));
    return dataset(cols);
}

TEST(GeneralizedLinearModels, EachRefusalIsOneAlertThatSaysWhy) {
    // Each refusal shows one alert whose text is whole: it names the column, the value and the row where it
    // has them. Before, several texts were garbled ("Error: illegal response value for family )", "Error:
    // censoring variable ne 0 or 1 for obs  ,     3)") or went to the report, and each was followed by a
    // second alert, "Model unsuccessful".
    const struct {
        const char* what;
        std::function<void(Glm&)> setUp;
        const char* alert;
    } cases[] = {
        {"cox with identity", [](Glm& g) { g.spec->family = "cox"; },
         "Bad family-link Specification: cox family must go with cox link"},
        {"tolerances 0 and -1",
         [](Glm& g) {
             g.spec->lme_Control.set("tolerance", 0.0);
             g.spec->lme_Control.set("msTol", -1.0);
         },
         "Bad threshold value. Threshold value must be > 0"},
        {"iterations 0 and 0",
         [](Glm& g) {
             g.spec->lme_Control.set("maxIter", std::int64_t{0});
             g.spec->lme_Control.set("msMaxIter", std::int64_t{0});
         },
         "Bad maximum iterations value. Maximum iterations value must be > 1"},
        {"response 5 of 4",
         [](Glm& g) {
             g.lme.setM_TransformedData(small({1, 2, 5, 1, 2, 3}, {4, 4, 4, 4, 4, 4}));
             g.spec->family = "binomial";
             g.spec->link = "logit";
             g.spec->denominator = "z";
         },
         "Error: the binomial response y is 5 in row 3, above its denominator z (4)"},
        {"gamma response of 0",
         [](Glm& g) {
             g.lme.setM_TransformedData(small({1, 2, 0, 1, 2, 3}));
             g.spec->family = "gamma";
             g.spec->link = "inverse";
         },
         "Error: the gamma family takes responses greater than 0; the response y is 0 in row 3"},
        {"negative count",
         [](Glm& g) {
             g.lme.setM_TransformedData(small({1, 2, 0, 1, -2, 3}));
             g.spec->family = "poisson";
             g.spec->link = "logarithmic";
         },
         "Error: the poisson family takes responses of 0 or more; the response y is -2 in row 5"},
        {"censor 2",
         [](Glm& g) {
             g.lme.setM_TransformedData(small({1, 2, 3, 4, 5, 6}, {1, 0, 2, 1, 1, 0}));
             g.spec->family = g.spec->link = "cox";
             g.spec->censor = "z";
         },
         "Error: the censoring variable z must be 0 or 1; it is 2 in row 3"},
        {"factor df 1 of 3 values",
         [](Glm& g) {
             g.lme.setM_TransformedData(small({1, 2, 3, 4, 5, 6}, {1, 2, 3, 1, 2, 3}));
             g.spec->fixed_Effects = makeTextList({"z", "Intercept"});
             g.lme.nominalEffects = Strings{"z"};
         },
         "Error: the factor z has 3 distinct values, so 2 degrees of freedom, where the model gives it 1"},
        // Below, the fit was reported: residual degrees of freedom -2 and R squared -nan, or R squared -nan
        // from a null deviance of 0.
        {"one observation for three parameters",
         [](Glm& g) {
             g.lme.setM_TransformedData(dataset({{"x1", {1}}, {"z", {2}}, {"y", {3}}}));
             g.spec->fixed_Effects = makeTextList({"x1", "z", "Intercept"});
         },
         "Error: the fit needs more observations than parameters (observations: 1, parameters: 3)"},
        {"a response that does not vary",
         [](Glm& g) {
             g.lme.setM_TransformedData(small({4, 4, 4, 4, 4, 4}));
         },
         "Error: the response y takes the same value in every observation; there is nothing to fit"},
        {"3-valued smooth term",
         [](Glm& g) {
             g.lme.setM_TransformedData(small({1, 2, 3, 4, 5, 6}, {1, 2, 3, 1, 2, 3}));
             g.spec->fixed_Effects = makeTextList({"z", "Intercept"});
             g.spec->smoothSpline = 3;
         },
         "Error: the smooth term z has fewer than 4 distinct values; give it 1 degree of freedom (linear) or "
         "leave it out"},
        // Squares of the response beyond a double: every step was halved towards 0 and the fit called
        // converged, with "R squared = -nan". Refused by name, as the mixed model refuses it.
        {"a Gaussian response beyond 1e154",
         [](Glm& g) {
             g.lme.setM_TransformedData(small({1, 2, 3, 4, 5, 3e160}));
         },
         "Error: the largest value of the response y is 3e+160: its square lies beyond the range of double "
         "precision, so no gaussian model can be fitted; rescale the variable"},
    };
    for (const auto& c : cases) {
        Glm g(small({1, 2, 3, 4, 5, 6}), "gaussian", "identity");
        g.spec->fixed_Effects = makeTextList({"x1", "Intercept"});
        c.setUp(g);
        g.lme.outputResults()->assign("previous report");
        g.run();
        ASSERT_EQ(g.alerts.count(), 1u) << c.what << ": " << g.alerts.last().informativeText;
        EXPECT_EQ(g.alerts.last().informativeText, c.alert) << c.what;
        EXPECT_EQ(g.report().find("FITTED RESULTS"), std::string::npos) << c.what;
        // A refused fit is a failed run for the window that asked for it.
        EXPECT_EQ(g.status, "YES") << c.what;
    }
}

// Every family with every link on data of its kind: the pair is refused by name, or the fit is reported;
// a fit reported as converged keeps its means where the family admits them and its deviance at or below the
// null deviance (the model with the intercept alone is among those it searched). Poisson with the logit link
// was "converged" at a deviance far above the null deviance, binomial with the identity link on data whose
// line leaves [0, 1] "converged" with z scores in the thousands.
TEST(GeneralizedLinearModels, EveryFamilyAndLinkFitsOrSaysWhyNot) {
    std::vector<double> x(20), gaussian(20), binary(20), counts(20), positive(20);
    for (int i = 0; i < 20; ++i) {
        x[i] = i + 1;
        gaussian[i] = 0.05 + 0.04 * i + 0.03 * ((i * 7) % 5 - 2) / 2.0;  // within (0, 1)
        binary[i] = i < 8 ? 0 : i >= 12 ? 1 : (i % 2);
        counts[i] = std::round(std::exp(0.12 * (i + 1))) + (i % 3);
        positive[i] = 1.0 + 0.3 * (i + 1) + 0.5 * ((i * 3) % 4);
    }
    const std::map<std::string, std::vector<double>> responses = {
        {"gaussian", gaussian}, {"binomial", binary}, {"poisson", counts}, {"gamma", positive}};
    for (const auto& [family, y] : responses)
        for (const char* link : {"identity", "logarithmic", "inverse", "logit"}) {
            SCOPED_TRACE(family + " " + link);
            Glm g(dataset({{"x1", x}, {"y", y}}), family, link);
            g.spec->fixed_Effects = makeTextList({"x1", "Intercept"});
            g.run();
            if (g.report().find("FITTED RESULTS") == std::string::npos) {
                EXPECT_EQ(g.status, "YES");
                EXPECT_FALSE(g.alerts.empty());
                continue;
            }
            if (g.report().find("NOT CONVERGED") != std::string::npos) continue;
            EXPECT_LE(g.result.dev, g.result.dev0 * (1 + 1e-9)) << g.report();
            for (double mu : g.result.mu) {
                const bool admitted = family == "binomial"   ? mu > 0.0 && mu < 1.0
                                      : family == "gaussian" ? std::isfinite(mu)
                                                             : mu > 0.0;
                EXPECT_TRUE(admitted) << mu;
            }
        }

    // R 4.2: glm(y ~ x1, family = poisson(link = "logit")) on the counts: "Error in family$linkfun(mustart):
    // Value 1.1 out of range (0, 1)". Refused here before the fit, naming the pair.
    Glm poissonLogit(dataset({{"x1", x}, {"y", counts}}), "poisson", "logit");
    poissonLogit.spec->fixed_Effects = makeTextList({"x1", "Intercept"});
    poissonLogit.run();
    ASSERT_EQ(poissonLogit.alerts.count(), 1u);
    EXPECT_EQ(
        poissonLogit.alerts.last().informativeText,
        "Bad family-link Specification: the logit link keeps every mean between 0 and 1, and the poisson "
        "family's means are not bounded by 1; use the logarithmic link");
    EXPECT_EQ(poissonLogit.status, "YES");

    // R 4.2: glm(y ~ x1, family = binomial(link = "identity")) on the binary response: "no valid set of
    // coefficients has been found: please supply starting values" (its least-squares line runs from -0.2 to
    // 1.2). Here too: every step is shortened to keep the means in (0, 1) until no shortening can.
    Glm binomialIdentity(dataset({{"x1", x}, {"y", binary}}), "binomial", "identity");
    binomialIdentity.spec->fixed_Effects = makeTextList({"x1", "Intercept"});
    binomialIdentity.run();
    EXPECT_NE(
        binomialIdentity.report().find("Error: no valid set of coefficients: under the identity link the "
                                       "binomial family's fitted means leave the interval (0, 1)"),
        std::string::npos)
        << binomialIdentity.report();
    EXPECT_EQ(binomialIdentity.report().find("FITTED RESULTS"), std::string::npos);
    EXPECT_EQ(binomialIdentity.status, "YES");
}

TEST(GeneralizedLinearModels, EveryOriginOfAPredictorInEveryFamily) {
    // x counted from 10^k (k = 3, 6, 9; a year, a date in days, a timestamp) in every family with every link
    // it takes, and the Cox model: the same model, so only the intercept moves (by the slope times 10^k) and
    // with it its standard error; the slope, its standard error, the deviance, the fitted means and whether
    // the fit converged stay. Before, a predictor from 1e9 with a spread of 19 was left out as collinear with
    // the intercept ("Omitted due to exact collinearity: x1"), its spread below 1e-7 of its length.
    std::vector<double> x(20), gaussian(20), binary(20), counts(20), positive(20);
    for (int i = 0; i < 20; ++i) {
        x[i] = i + 1 + 0.25 * ((i * 5) % 3);
        gaussian[i] = 0.05 + 0.04 * i + 0.03 * ((i * 7) % 5 - 2) / 2.0;
        binary[i] = i < 8 ? 0 : i >= 12 ? 1 : (i % 2);
        counts[i] = std::round(std::exp(0.12 * (i + 1))) + (i % 3);
        positive[i] = 1.0 + 0.3 * (i + 1) + 0.5 * ((i * 3) % 4);
    }
    const std::map<std::string, std::vector<double>> responses = {
        {"gaussian", gaussian}, {"binomial", binary}, {"poisson", counts}, {"gamma", positive}};
    std::vector<std::pair<std::string, std::string>> pairs = {{"cox", "cox"}};
    for (const auto& [family, y] : responses)
        for (const char* link : {"identity", "logarithmic", "inverse", "logit"})
            if (!(std::string(link) == "logit" && (family == "poisson" || family == "gamma")))
                pairs.emplace_back(family, link);
    const auto fit = [&](const std::string& family, const std::string& link, double origin) {
        std::vector<double> shifted = x;
        for (auto& v : shifted) v += origin;
        std::unique_ptr<Glm> g;
        if (family == "cox") {
            std::vector<double> status(20);
            for (int i = 0; i < 20; ++i) status[static_cast<std::size_t>(i)] = (i * 7) % 4 != 0;
            g = std::make_unique<Glm>(dataset({{"x1", shifted}, {"status", status}, {"time", positive}}),
                                      family, link);
            g->spec->fixed_Effects = makeTextList({"x1"});
            g->spec->censor = "status";
        } else {
            g = std::make_unique<Glm>(dataset({{"x1", shifted}, {"y", responses.at(family)}}), family, link);
            g->spec->fixed_Effects = makeTextList({"x1", "Intercept"});
        }
        g->run();
        return g;
    };
    int fitted = 0;
    for (const auto& [family, link] : pairs) {
        const auto base = fit(family, link, 0.0);
        const bool reported = base->status == "NO";
        fitted += reported;
        const auto& b = base->result;
        for (const int k : {3, 6, 9}) {
            const double c = std::pow(10.0, k);
            const auto g = fit(family, link, c);
            const std::string what = fmt::format("{} {} x + 1e{}", family, link, k);
            ASSERT_EQ(g->status, base->status) << what << "\n" << g->report();
            EXPECT_EQ(g->report().find("Omitted"), std::string::npos) << what;
            if (!reported) continue;
            const auto& r = g->result;
            EXPECT_EQ(r.converged, b.converged) << what;
            EXPECT_NEAR(r.dev, b.dev, 1e-9 * b.dev) << what;
            for (std::size_t i = 0; i < b.mu.size(); ++i)
                EXPECT_NEAR(r.mu[i], b.mu[i], 1e-8 * std::abs(b.mu[i]) + 1e-12) << what << " mu " << i;
            const auto se = [](const additive::AdditiveResult& f, std::size_t j) {
                const std::size_t p = f.beta.size();
                return std::sqrt(f.scale * f.cov[j * p + j]);
            };
            EXPECT_NEAR(r.beta[0], b.beta[0], 1e-7 * std::abs(b.beta[0])) << what << " slope";
            EXPECT_NEAR(se(r, 0), se(b, 0), 1e-7 * se(b, 0)) << what << " slope's standard error";
            if (family == "cox") continue;  // no intercept in the partial likelihood
            const double intercept = b.beta[1] - b.beta[0] * c;
            EXPECT_NEAR(r.beta[1], intercept, 1e-7 * (std::abs(b.beta[1]) + std::abs(b.beta[0] * c))) << what;
            const double v = b.scale * (b.cov[3] - 2.0 * c * b.cov[1] + c * c * b.cov[0]);
            EXPECT_NEAR(se(r, 1), std::sqrt(v), 1e-6 * std::sqrt(v)) << what << " intercept's standard error";
        }
    }
    EXPECT_GE(fitted, 10);  // the sweep compares fits, not refusals
}

TEST(GeneralizedLinearModels, AnAliasedColumnIsLeftOutAndNamed) {
    // x2 is exactly collinear with the intercept and x1: the fit and its report are those of the model
    // without x2, with a line naming it; the intercept stays even where it is the fitter's last column.
    // R 4.2: x1 <- 1:8; y <- c(1.1, 1.9, 3.2, 3.9, 5.3, 5.8, 7.4, 7.9); cnt <- c(2, 3, 3, 5, 4, 7, 9, 8);
    // s <- summary(glm(y ~ x1 + x2, gaussian)) with x2 <- 2 * x1, and
    // s <- summary(glm(cnt ~ x1 + x2, poisson, control = glm.control(epsilon = 1e-10))) with x2 <- rep(3, 8);
    // both give x2 NA; sprintf("%.17g", c(s$coefficients[, 1:2], s$df.residual, s$dispersion)).
    const std::vector<double> x1 = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<double> twice = {2, 4, 6, 8, 10, 12, 14, 16}, three(8, 3.0);
    const std::vector<double> y = {1.1, 1.9, 3.2, 3.9, 5.3, 5.8, 7.4, 7.9}, cnt = {2, 3, 3, 5, 4, 7, 9, 8};
    const struct {
        const char* what;
        const char* family;
        const char* link;
        const std::vector<double>& x2;
        const std::vector<double>& response;
        int smooth;
        double coef[2], se[2], scale;  // intercept, x1 (no reference for the smooth term)
    } cases[] = {
        {"x2 = 2 x1", "gaussian", "identity", twice, y, 0,
         {0.046428571428571243, 1.0035714285714286}, {0.18499747194448452, 0.036634958460545521},
         0.056369047619047645},
        {"constant x2 beside the intercept", "poisson", "logarithmic", three, cnt, 0,
         {0.62526017758251462, 0.20109936193248154}, {0.4296811125863409, 0.072619782313570094}, 1.0},
        {"smooth x2 = 2 x1 after smooth x1", "gaussian", "identity", twice, y, 3, {}, {}, 0.0},
    };
    for (const auto& c : cases) {
        Glm with(dataset({{"x1", x1}, {"x2", c.x2}, {"y", c.response}}), c.family, c.link);
        Glm without(dataset({{"x1", x1}, {"y", c.response}}), c.family, c.link);
        without.spec->fixed_Effects = makeTextList({"x1", "Intercept"});
        for (Glm* g : {&with, &without}) {
            g->spec->smoothSpline = c.smooth;
            g->run();
            EXPECT_EQ(g->status, "NO") << c.what;
            EXPECT_TRUE(g->alerts.empty()) << c.what;
        }
        const std::string line = " Omitted due to exact collinearity: x2 \n";
        std::string report = with.report();
        const auto at = report.find(line);
        ASSERT_NE(at, std::string::npos) << c.what << "\n" << report;
        EXPECT_EQ(report.erase(at, line.size()), without.report()) << c.what;
        if (c.smooth != 0) continue;
        EXPECT_NE(report.find("Residual degrees of freedom=     6.00000"), std::string::npos) << c.what;
        ASSERT_EQ(with.result.beta.size(), 2u) << c.what;  // x1, then the intercept
        EXPECT_NEAR(with.result.scale, c.scale, 1e-9 * c.scale) << c.what;
        for (int k = 0; k < 2; ++k) {
            const std::size_t col = k == 0 ? 1 : 0;
            EXPECT_NEAR(with.result.beta[col], c.coef[k], 1e-7 * std::abs(c.coef[k])) << c.what << " " << k;
            EXPECT_NEAR(std::sqrt(with.result.scale * with.result.cov[col * 3]), c.se[k], 1e-7 * c.se[k]) << c.what;
        }
    }
}

TEST(GeneralizedLinearModels, APredictorFarFromOneInSize) {
    // A predictor times 1e-150 or 1e150 has the fit of the unscaled one with its coefficient rescaled; at
    // 1e-300 or 1e300 the coefficient's variance is beyond a double (R's glm prints Inf and 0 there), and
    // the fit is refused with the reason. Before, the column's length under- or overflowed: times 1e-300
    // it was left out as collinear, times 1e300 a Poisson fit reported deviance 3.129.
    // R 4.2: x1 <- 1:8; y <- c(1.1, 1.9, 3.2, 3.9, 5.3, 5.8, 7.4, 7.9); cnt <- c(2, 3, 3, 5, 4, 7, 9, 8);
    // s <- summary(glm(y ~ I(x1 * 1e-150), gaussian)) and
    // s <- summary(glm(cnt ~ I(x1 * 1e150), poisson, control = glm.control(epsilon = 1e-10)));
    // sprintf("%.17g", c(s$coefficients[, 1:2], s$deviance)).
    const std::vector<double> x1 = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<double> y = {1.1, 1.9, 3.2, 3.9, 5.3, 5.8, 7.4, 7.9}, cnt = {2, 3, 3, 5, 4, 7, 9, 8};
    const struct {
        const char* family;
        const char* link;
        const std::vector<double>& response;
        double c;
        double coef[2], se[2], deviance;  // intercept, x1; deviance 0 where no reference is taken
    } fits[] = {
        {"gaussian",
         "identity",
         y,
         1e-150,
         {0.046428571428571874, 1.0035714285714284e+150},
         {0.18499747194448454, 3.6634958460545527e+148},
         0},
        {"poisson",
         "logarithmic",
         cnt,
         1e150,
         {0.62526017758251462, 2.0109936193248156e-151},
         {0.42968111258634106, 7.2619782313570102e-152},
         1.0362731900130784},
    };
    for (const auto& f : fits) {
        std::vector<double> scaled = x1;
        for (auto& v : scaled) v *= f.c;
        Glm g(dataset({{"x1", scaled}, {"y", f.response}}), f.family, f.link);
        g.spec->fixed_Effects = makeTextList({"x1", "Intercept"});
        g.run();
        ASSERT_EQ(g.status, "NO") << f.family << "\n" << g.report();
        ASSERT_EQ(g.result.beta.size(), 2u) << f.family;
        for (int k = 0; k < 2; ++k) {
            const std::size_t col = k == 0 ? 1 : 0;
            EXPECT_NEAR(g.result.beta[col], f.coef[k], 1e-7 * std::abs(f.coef[k])) << f.family << " " << k;
            EXPECT_NEAR(std::sqrt(g.result.scale * g.result.cov[col * 3]), f.se[k], 1e-7 * f.se[k])
                << f.family << " " << k;
        }
        if (f.deviance > 0) {
            EXPECT_NEAR(g.result.dev, f.deviance, 1e-8 * f.deviance) << f.family;
        }
    }
    for (const auto& f : fits) {
        std::vector<double> scaled = x1;
        for (auto& v : scaled) v *= f.c * f.c;
        Glm g(dataset({{"x1", scaled}, {"y", f.response}}), f.family, f.link);
        g.spec->fixed_Effects = makeTextList({"x1", "Intercept"});
        g.run();
        EXPECT_EQ(g.status, "YES") << f.family;
        EXPECT_NE(
            g.report().find("Error: the variance of the coefficient of x1 lies beyond the range of double "
                            "precision"),
            std::string::npos)
            << f.family << "\n"
            << g.report();
        EXPECT_EQ(g.report().find("FITTED RESULTS"), std::string::npos) << g.report();
    }
}

// Incomes in dollars on age and years of education (tests/fixtures/mixed/gamma_incomes.R), the response and
// the predictors times the given factors.
std::shared_ptr<InstancesDataset> incomes(double fy = 1.0, double fx = 1.0) {
    static const auto ref = test::readNamedRows("mixed/gamma_incomes.txt");
    const auto& d = ref.at("incomes_data");
    std::vector<double> age, educ, income;
    for (std::size_t r = 0; r + 2 < d.size(); r += 3) {
        age.push_back(d[r] * fx);
        educ.push_back(d[r + 1] * fx);
        income.push_back(d[r + 2] * fy);
    }
    return dataset({{"x1", age}, {"x2", educ}, {"income", income}});
}
const std::vector<double>& incomesRef(const std::string& name) {
    static const auto ref = test::readNamedRows("mixed/gamma_incomes.txt");
    return ref.at(name);
}

TEST(GeneralizedLinearModels, GammaOnIncomesInDollarsMatchesGlmAtEveryScale) {
    // The canonical link on incomes of 3,469 to 20,106 dollars: fitted means above 1e4, linear predictors
    // below 1e-4. R glm (gamma_incomes.R): the coefficients, the deviance 6.1198830879444985 and the null
    // deviance. Before, the inverse link capped every mean at 10,000 and the deviance floored y and mu at
    // 1e-4: "NOT CONVERGED" with another deviance.
    Glm g(incomes(), "gamma", "inverse");
    g.run();
    ASSERT_EQ(g.status, "NO") << g.report();
    ASSERT_TRUE(g.result.converged) << g.report();
    const int order[] = {2, 0, 1};  // the fitter's columns are x1, x2, the intercept
    const auto& coef = incomesRef("incomes_coef");
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(g.result.beta[static_cast<std::size_t>(order[k])], coef[static_cast<std::size_t>(k)],
                    1e-7 * std::abs(coef[static_cast<std::size_t>(k)]))
            << k;
    EXPECT_NEAR(g.result.dev, incomesRef("incomes_dev")[0], 1e-9 * incomesRef("incomes_dev")[0]);
    EXPECT_NEAR(g.result.dev0, incomesRef("incomes_dev")[1], 1e-9 * incomesRef("incomes_dev")[1]);
    // The unscaled covariance: R's vcov over its (Pearson) dispersion. The report's scale is the deviance
    // over the residual degrees of freedom.
    const auto& vcov = incomesRef("incomes_vcov");
    for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) {
            const double want = vcov[static_cast<std::size_t>(k + 3 * l)] / incomesRef("incomes_dispersion")[0];
            EXPECT_NEAR(g.result.cov[static_cast<std::size_t>(order[k] + 3 * order[l])], want,
                        1e-7 * std::abs(vcov[static_cast<std::size_t>(k + 3 * k)] / incomesRef("incomes_dispersion")[0]))
                << k << " " << l;
        }
    EXPECT_NEAR(g.result.scale, g.result.dev / 37.0, 1e-12 * g.result.scale);
    // The response times 10^k and the predictors times 10^j: the coefficients of the inverse link are those
    // of 1 / (income 10^k) on the predictors 10^j, the deviance the same, the standard errors as the
    // coefficients (R's glm is scale-equivariant); where a variance leaves the range of doubles the fit is
    // refused with the reason.
    for (const double fy : {1e-150, 1e-9, 1e-3, 1e3, 1e9, 1e100, 1.0})
        for (const double fx : {1e-100, 1e-6, 1.0, 1e6, 1e100}) {
            Glm s(incomes(fy, fx), "gamma", "inverse");
            s.run();
            const std::string what = fmt::format("income x {:g}, predictors x {:g}", fy, fx);
            const double slope = std::sqrt(g.result.scale * g.result.cov[0]) / (fy * fx);
            if (!(slope * slope >= std::numeric_limits<double>::min() && std::isfinite(slope * slope))) {
                EXPECT_EQ(s.status, "YES") << what;
                EXPECT_NE(s.report().find("Error: the variance of the coefficient of x1 lies beyond the range of "
                                          "double precision"),
                          std::string::npos)
                    << what << "\n" << s.report();
                continue;
            }
            ASSERT_EQ(s.status, "NO") << what << "\n" << s.report();
            EXPECT_TRUE(s.result.converged) << what;
            EXPECT_NEAR(s.result.dev, g.result.dev, 1e-9 * g.result.dev) << what;
            for (int k = 0; k < 3; ++k) {
                const double unit = k == 2 ? 1.0 / fy : 1.0 / (fy * fx);
                const auto c = static_cast<std::size_t>(k);
                EXPECT_NEAR(s.result.beta[c], g.result.beta[c] * unit, 1e-8 * std::abs(g.result.beta[c] * unit))
                    << what << " " << k;
                const double se = std::sqrt(g.result.scale * g.result.cov[c * 4]) * unit;
                EXPECT_NEAR(std::sqrt(s.result.scale * s.result.cov[c * 4]), se, 1e-8 * se) << what << " se " << k;
            }
        }
    // The logarithmic link: log(income 10^k) = beta_0 + k log 10 + (beta / 10^j) x 10^j. Before, means and
    // predictors below 1e-4 took a floor, and the fit depended on the units of the incomes.
    Glm logarithmic(incomes(), "gamma", "logarithmic");
    logarithmic.run();
    ASSERT_EQ(logarithmic.status, "NO") << logarithmic.report();
    const auto& logCoef = incomesRef("incomes_log_coef");
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(logarithmic.result.beta[static_cast<std::size_t>(order[k])], logCoef[static_cast<std::size_t>(k)],
                    1e-7 * std::abs(logCoef[static_cast<std::size_t>(k)]))
            << "log " << k;
    EXPECT_NEAR(logarithmic.result.dev, incomesRef("incomes_log_dev")[0], 1e-9 * incomesRef("incomes_log_dev")[0]);
    for (const double fy : {1e-12, 1e-6, 1e6})
        for (const double fx : {1e-6, 1.0, 1e6}) {
            Glm s(incomes(fy, fx), "gamma", "logarithmic");
            s.run();
            const std::string what = fmt::format("log link: income x {:g}, predictors x {:g}", fy, fx);
            ASSERT_EQ(s.status, "NO") << what << "\n" << s.report();
            EXPECT_TRUE(s.result.converged) << what;
            EXPECT_NEAR(s.result.dev, logarithmic.result.dev, 1e-9 * logarithmic.result.dev) << what;
            const double want[3] = {logarithmic.result.beta[0] / fx, logarithmic.result.beta[1] / fx,
                                    logarithmic.result.beta[2] + std::log(fy)};
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(s.result.beta[static_cast<std::size_t>(k)], want[k], 1e-7 * std::abs(want[k])) << what << k;
        }
    // Means near 1e160, whose working weights (their squares) no double holds: refused with the reason.
    Glm huge(incomes(1e160), "gamma", "inverse");
    huge.run();
    EXPECT_EQ(huge.status, "YES");
    EXPECT_NE(huge.report().find("values too large for the arithmetic"), std::string::npos) << huge.report();
}

TEST(GeneralizedLinearModels, PoissonWithRareEventsReachesTheLikelihoodsOptimum) {
    // Rare counts whose fitted means lie below 1e-4 on 14 of 60 rows (tests/fixtures/mixed/poisson_rare.R,
    // R glm). Before, the working weight w / max(1e-4, mu) there made the fit converge to a weighted score
    // equation: coefficients and standard errors off in their fifth digit, reported as converged.
    static const auto ref = test::readNamedRows("mixed/poisson_rare.txt");
    const auto& d = ref.at("rare_data");
    std::vector<double> x1, x2, cnt;
    for (std::size_t r = 0; r + 2 < d.size(); r += 3) {
        x1.push_back(d[r]);
        x2.push_back(d[r + 1]);
        cnt.push_back(d[r + 2]);
    }
    Glm g(dataset({{"x1", x1}, {"x2", x2}, {"cnt", cnt}}), "poisson", "logarithmic");
    g.run();
    ASSERT_EQ(g.status, "NO") << g.report();
    ASSERT_TRUE(g.result.converged) << g.report();
    const int order[] = {2, 0, 1};  // the fitter's columns are x1, x2, the intercept
    const auto& coef = ref.at("rare_coef");
    const auto& vcov = ref.at("rare_vcov");
    for (int k = 0; k < 3; ++k) {
        const auto o = static_cast<std::size_t>(order[k]);
        const auto c = static_cast<std::size_t>(k);
        EXPECT_NEAR(g.result.beta[o], coef[c], 1e-8 * std::abs(coef[c])) << k;
        for (int l = 0; l < 3; ++l)
            EXPECT_NEAR(g.result.cov[o + 3 * static_cast<std::size_t>(order[l])], vcov[c + 3 * static_cast<std::size_t>(l)],
                        1e-7 * vcov[c * 4])
                << k << " " << l;
    }
    EXPECT_NEAR(g.result.dev, ref.at("rare_dev")[0], 1e-9 * ref.at("rare_dev")[0]);
    EXPECT_NEAR(g.result.dev0, ref.at("rare_dev")[1], 1e-9 * ref.at("rare_dev")[1]);
}

TEST(GeneralizedLinearModels, PoissonWithTheIdentityLinkReachesTheOptimum) {
    // Counts whose means rise from near 0 (poisson_identity.R, R glm run until its coefficients settle):
    // the optimum puts the mean of a zero count at 0 (designs 17, 24, two rows at one x in 24) or near it
    // (18, 0.0043), or inside (1, 25). The fit reaches glm's deviance and coefficients, and its standard
    // errors are glm's (with a mean held at 0, the limit of glm's as that mean nears 0: the intercept of
    // design 17, whose held row is at x = 0, has none; glm's is below 1e-6). Before, scoring's steps from the
    // counts left the admitted means and were halved towards a predictor that was no line: designs 17 and 24
    // ended NOT CONVERGED (24 at 97 times glm's deviance), and 18 and 25 were reported as converged above
    // glm's deviance (by 7e-6 and 5e-3 of it).
    static const auto ref = test::readNamedRows("mixed/poisson_identity.txt");
    for (const char* tag : {"poiid1", "poiid17", "poiid18", "poiid24", "poiid25"}) {
        const auto& d = ref.at(std::string(tag) + "_data");
        const auto& r = ref.at(std::string(tag) + "_glm");  // intercept, x, deviance, least mean, covariance
        std::vector<double> x, y;
        for (std::size_t i = 0; i + 1 < d.size(); i += 2) {
            x.push_back(d[i]);
            y.push_back(d[i + 1]);
        }
        Glm g(dataset({{"x1", x}, {"y", y}}), "poisson", "identity");
        g.spec->fixed_Effects = makeTextList({"x1", "Intercept"});
        g.run();
        ASSERT_EQ(g.status, "NO") << tag << "\n" << g.report();
        EXPECT_TRUE(g.alerts.empty()) << tag;
        EXPECT_TRUE(g.result.converged) << tag << "\n" << g.report();
        EXPECT_NEAR(g.result.dev, r[2], 1e-10 * r[2]) << tag;
        const double size = std::abs(r[0]) + std::abs(r[1]);
        EXPECT_NEAR(g.result.beta[1], r[0], 2e-6 * size) << tag << " intercept";
        EXPECT_NEAR(g.result.beta[0], r[1], 2e-6 * size) << tag << " slope";
        const double least = *std::min_element(g.result.mu.begin(), g.result.mu.end());
        EXPECT_GE(least, 0.0) << tag;
        EXPECT_NEAR(least, r[3], 1e-6) << tag;
        // Standard errors (the scale of a Poisson model is 1): intercept, then slope.
        const double se[2] = {std::sqrt(g.result.cov[3]), std::sqrt(g.result.cov[0])};
        for (int k = 0; k < 2; ++k) {
            const double want = std::sqrt(r[4 + 3 * static_cast<std::size_t>(k)]);
            EXPECT_NEAR(se[k], want, want < 1e-6 ? 1e-6 : 2e-6 * want) << tag << " standard error " << k;
        }
        const bool atZero = r[3] < 1e-10;
        EXPECT_EQ(g.report().find("fitted means are 0") != std::string::npos, atZero) << tag << "\n"
                                                                                      << g.report();
    }
}

TEST(GeneralizedLinearModels, EveryScaleOfTheResponseAndThePredictors) {
    // The fits of additive_fit.R's data (and an additive model with three smooth terms) with the response
    // times fy (where the family has units: not counts or proportions) and the predictors times fx: the
    // unscaled fit rescaled. The fitted predictor scales with the response (the identity link), the slopes
    // by fy / fx, the deviance by fy^2 (gaussian) or not at all, the standard errors as the coefficients and
    // a smooth term's degrees of freedom not at all.
    std::vector<double> a, b, c, y;
    for (int i = 1; i <= 60; ++i) {
        a.push_back(std::sin(0.37 * i) * 3.0);
        b.push_back(std::cos(0.23 * i * i) * 2.0);
        c.push_back((i % 9) / 9.0);
        y.push_back(std::sin(a.back()) + 0.3 * b.back() * b.back() + c.back() + 0.2 * std::sin(13.0 * i));
    }
    struct Case {
        const char* what;
        const char* family;
        const char* link;
        std::function<std::shared_ptr<InstancesDataset>(double, double)> data;
        Strings fixed;
        int smooth;       // the smooth terms' df (0: a linear model)
        bool unitsOfY;    // whether the response may be scaled
        double deviance;  // the deviance's power of fy
    };
    const auto scaled = [](std::vector<double> v, double f) {
        for (auto& x : v) x *= f;
        return v;
    };
    const Case cases[] = {
        {"gaussian", "gaussian", "identity",
         [&](double fy, double fx) {
             return dataset({{"x1", scaled(column("x1"), fx)}, {"x2", scaled(column("x2"), fx)}, {"yg", scaled(column("yg"), fy)}});
         },
         {"x1", "x2", "Intercept"}, 0, true, 2.0},
        {"poisson", "poisson", "logarithmic",
         [&](double, double fx) {
             return dataset({{"x1", scaled(column("x1"), fx)}, {"x2", scaled(column("x2"), fx)}, {"cnt", column("cnt")}});
         },
         {"x1", "x2", "Intercept"}, 0, false, 0.0},
        {"binomial", "binomial", "logit",
         [&](double, double fx) {
             return dataset({{"x1", scaled(column("x1"), fx)},
                             {"x2", scaled(column("x2"), fx)},
                             {"den", column("den")},
                             {"succ", column("succ")}});
         },
         {"x1", "x2", "Intercept"}, 0, false, 0.0},
        {"additive", "gaussian", "identity",
         [&](double fy, double fx) {
             return dataset({{"a", scaled(a, fx)}, {"b", scaled(b, fx)}, {"c", scaled(c, fx)}, {"y", scaled(y, fy)}});
         },
         {"a", "b", "c", "Intercept"}, 3, true, 2.0},
    };
    for (const Case& k : cases) {
        const auto fit = [&](double fy, double fx) {
            auto g = std::make_unique<Glm>(k.data(fy, fx), k.family, k.link);
            g->spec->fixed_Effects = makeTextList(k.fixed);
            if (std::string(k.what) == "binomial") g->spec->denominator = "den";
            if (k.smooth > 0) g->spec->smoothSpline = k.smooth;
            g->run();
            return g;
        };
        const auto base = fit(1.0, 1.0);
        ASSERT_EQ(base->status, "NO") << k.what << "\n" << base->report();
        const std::size_t p = base->result.beta.size();
        for (const double fy : {1e-100, 1e-8, 1.0, 1e8, 1e100})
            for (const double fx : {1e-100, 1e-8, 1.0, 1e8, 1e100}) {
                if ((fy != 1.0 && !k.unitsOfY) || (fy == 1.0 && fx == 1.0)) continue;
                const auto g = fit(fy, fx);
                const std::string what = fmt::format("{}: y x {:g}, x x {:g}", k.what, fy, fx);
                ASSERT_EQ(g->status, "NO") << what << "\n" << g->report();
                EXPECT_EQ(g->result.converged, base->result.converged) << what;
                const double dev = base->result.dev * std::pow(fy, k.deviance);
                EXPECT_NEAR(g->result.dev, dev, 1e-8 * dev) << what;
                for (std::size_t j = 0; j < p; ++j) {
                    const double unit = j + 1 == p ? fy : fy / fx;  // the intercept is the last column
                    const double want = base->result.beta[j] * unit;
                    EXPECT_NEAR(g->result.beta[j], want, 1e-7 * std::abs(want) + 1e-12 * fy) << what << " beta " << j;
                    const auto standardError = [j, p](const additive::AdditiveResult& r) {
                        return std::sqrt(r.scale) * std::sqrt(r.cov[j * p + j]);
                    };
                    const double se = standardError(base->result) * unit;
                    EXPECT_NEAR(standardError(g->result), se, 1e-7 * se) << what << " se " << j;
                }
                for (std::size_t t = 0; t < base->result.df.size(); ++t)
                    EXPECT_NEAR(g->result.df[t], base->result.df[t], 1e-6) << what << " df " << t;
                for (std::size_t i = 0; i < base->result.eta.size(); i += 7) {
                    const double want = k.unitsOfY ? base->result.eta[i] * fy : base->result.eta[i];
                    EXPECT_NEAR(g->result.eta[i], want, 1e-7 * (std::abs(want) + fy)) << what << " eta " << i;
                }
            }
    }
}

TEST(GeneralizedLinearModels, ThePlottingTableNumbersEachIndicatorByItsLevel) {
    // An indicator left out as aliased with a predictor before its factor leaves the other levels their
    // numbers, and a factor's numbering does not run on from the factor before it. Before, the numbers
    // counted the indicator columns printed: levels 2 and 4 showed as 2 and 3, and the five levels of b
    // after the three of a as 4, 5, 2, 3.
    const int n = 30;
    std::vector<double> y, f, a, b, level2, level3;
    for (int i = 0; i < n; ++i) {
        y.push_back(0.7 * i + std::sin(1.3 * i));
        f.push_back(i % 4);
        a.push_back(i % 3);
        b.push_back(i % 5);
        level2.push_back(i % 4 == 1 ? 1.0 : 0.0);  // the indicator of f's second level (value 1)
        level3.push_back(i % 4 == 2 ? 1.0 : 0.0);
    }
    using Column = std::pair<std::string, std::pair<const std::vector<double>*, additive::Role>>;
    const struct {
        const char* what;
        std::vector<Column> columns;  // after the response
        std::vector<std::pair<const char*, long>> headings;  // factor and level of each indicator heading
        const char* omitted;  // the line naming the indicator left out, by its level; none when none is
    } cases[] = {
        {"level 3 aliased", {{"x", {&level3, {"predictor", 1}}}, {"f", {&f, {"factor", 3}}}}, {{"f", 2}, {"f", 4}},
         " Omitted due to exact collinearity: f (Level 3) \n"},
        {"level 2 aliased", {{"x", {&level2, {"predictor", 1}}}, {"f", {&f, {"factor", 3}}}}, {{"f", 3}, {"f", 4}},
         " Omitted due to exact collinearity: f (Level 2) \n"},
        {"two factors", {{"a", {&a, {"factor", 2}}}, {"b", {&b, {"factor", 4}}}},
         {{"a", 2}, {"a", 3}, {"b", 2}, {"b", 3}, {"b", 4}, {"b", 5}}, nullptr},
    };
    for (const auto& c : cases) {
        additive::RoleMap roles;
        roles.set("y", {"response", 0});
        std::vector<double> data = y;
        additive::AdditiveLabels labels{{"y"}, {}, Lme().dummyLabels};
        additive::Int p = 1;  // the intercept
        std::map<std::string, long> levels;
        for (const auto& [name, column] : c.columns) {
            roles.set(name, column.second);
            data.insert(data.end(), column.first->begin(), column.first->end());
            labels.columns.push_back(name);
            labels.terms.push_back(name);
            p += column.second.df;
            if (column.second.mode == "factor") levels[name] = column.second.df + 1;
        }
        roles.set("weights_var", {"weight", 0});
        data.insert(data.end(), n, 1.0);
        labels.columns.push_back("weights_var");
        additive::AdditiveFitContext ctx = gaussianWithIntercept();
        std::string out;
        platform::RecordingAlerts quiet;
        ASSERT_EQ(additive::additive_model_fit(ctx, roles, n, static_cast<additive::Int>(labels.columns.size()), p, 0,
                                               data.data(), labels, out),
                  0)
            << c.what << "\n" << out;
        Strings want, got;
        for (const auto& [name, level] : c.headings)
            want.push_back(fmt::sprintf(" %20s  %6ld  %6ld   dof:   %9.2f", name, level, levels[name], 1.0));
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.find("   dof:   ") != std::string::npos) got.push_back(line);
        EXPECT_EQ(got, want) << c.what << "\n" << out;
        if (c.omitted) {
            EXPECT_NE(out.find(c.omitted), std::string::npos) << c.what << "\n" << out;
        } else {
            EXPECT_EQ(out.find("Omitted due to exact collinearity"), std::string::npos) << c.what;
        }
    }
}

TEST(GeneralizedLinearModels, WhatTheFitCannotTakeIsRefusedBeforeIt) {
    const double na = Instance::MISSING_VALUE;
    const struct {
        const char* what;
        std::function<void(Glm&)> setUp;
        std::string text;
    } cases[] = {
        {"no rows", [](Glm& g) { g.lme.setM_TransformedData(dataset({{"x1", {}}, {"y", {}}})); },
         "\n No usable rows: no row of the data has a value of the response \"y\""},
        {"every response missing", [na](Glm& g) { g.lme.setM_TransformedData(small({na, na, na, na, na, na})); },
         "\n No usable rows: no row of the data has a value of the response \"y\""},
        {"a predictor that is no column", [](Glm& g) { g.spec->fixed_Effects = makeTextList({"x9", "Intercept"}); },
         "\n \"x9\" is not a column of the data"},
        {"a weight that is no column", [](Glm& g) { g.spec->weights = "w9"; }, "\n \"w9\" is not a column of the data"},
        {"a denominator that is no column",
         [](Glm& g) {
             g.spec->family = "binomial";
             g.spec->link = "logit";
             g.spec->denominator = "d9";
         },
         "\n \"d9\" is not a column of the data"},
        {"a censoring variable that is no column",
         [](Glm& g) {
             g.spec->family = g.spec->link = "cox";
             g.spec->censor = "c9";
         },
         "\n \"c9\" is not a column of the data"},
    };
    for (const auto& c : cases) {
        Glm g(small({1, 2, 3, 4, 5, 6}), "gaussian", "identity");
        g.spec->fixed_Effects = makeTextList({"x1", "Intercept"});
        c.setUp(g);
        g.lme.outputResults()->assign("previous report");
        g.run();
        EXPECT_EQ(g.status, "YES") << c.what;
        ASSERT_EQ(g.alerts.count(), 1u) << c.what;
        EXPECT_EQ(g.alerts.last(), (platform::AlertRequest{"Model Specification Error", c.text, {"Ok"}})) << c.what;
        EXPECT_EQ(g.report(), "previous report") << c.what;
    }

    // The fitter itself refuses no observations, whoever calls it.
    additive::RoleMap roles;
    roles.set("y", {"response", 0});
    roles.set("x1", {"predictor", 1});
    additive::AdditiveFitContext ctx = gaussianWithIntercept();
    additive::AdditiveLabels labels{{"y", "x1"}, {"x1"}, Lme().dummyLabels};
    std::string out;
    platform::RecordingAlerts alerts;
    EXPECT_EQ(additive::additive_model_fit(ctx, roles, 0, 2, 2, 0, nullptr, labels, out), -1);
    EXPECT_TRUE(alerts.contains("Error in Model Specification", "Error: no observations to fit"));
}

TEST(GeneralizedLinearModels, AFitBeyondTheArithmeticFails) {
    // Counts of 1e306: the deviance's terms y log(y / mu) overflow, so the deviance is no number and nothing
    // is reported; the report says why and one alert that the fit failed.
    Glm g(small({1, 2, 3, 4, 5, 1e306}), "poisson", "logarithmic");
    g.spec->fixed_Effects = makeTextList({"x1", "Intercept"});
    g.run();
    EXPECT_EQ(g.status, "YES");
    EXPECT_NE(g.report().find("Error: the fit's deviance or coefficients are not finite numbers"), std::string::npos)
        << g.report();
    EXPECT_EQ(g.report().find("FITTED RESULTS"), std::string::npos) << g.report();
    ASSERT_EQ(g.alerts.count(), 1u);
    EXPECT_TRUE(g.alerts.contains("Error in Model Specification or failed to converge", "Model unsuccessful"));
}

TEST(GeneralizedLinearModels, ARoleMapWithAResponseOfDfOneIsRefused) {
    LmeStats stats;
    stats.lmeModel = std::make_shared<LmeModelStructure>();
    stats.lmeModel->family = "gaussian";
    stats.lmeModel->link = "identity";
    additive::RoleMap roles;
    roles.set("y", {"response", 1});
    roles.set("x1", {"predictor", 1});
    Matrix data(4, 2, 1.0);
    Strings terms = {"x1"};
    platform::RecordingAlerts alerts;
    EXPECT_EQ(stats.getDimensions(data, roles, {"y", "x1"}, Lme().dummyLabels, terms), -1);
    ASSERT_EQ(alerts.count(), 1u);  // no second alert after the one that says why
    EXPECT_EQ(alerts.alerts()[0].informativeText, "Error in degrees of freedom for: response");
}

TEST(GeneralizedLinearModels, MendedBehaviours) {
    // "Intercept" alone: no zero column, the weights stay the weights; the fit is the weighted mean.
    Glm mean(small({1, 2, 3, 4, 5, 7}), "gaussian", "identity");
    mean.spec->fixed_Effects = makeTextList({"Intercept"});
    mean.run();
    ASSERT_TRUE(mean.alerts.empty()) << mean.alerts.last().informativeText;
    EXPECT_NEAR(mean.result.beta.back(), 22.0 / 6.0, 1e-12);

    // Another model name: the old report goes and a line says nothing was fitted.
    Glm tobit(small({1, 2, 3, 4, 5, 6}), "gaussian", "identity");
    tobit.spec->fixed_Effects = makeTextList({"x1", "Intercept"});
    tobit.spec->m_Model = "Tobit Regression";
    tobit.lme.outputResults()->assign("FITTED RESULTS of an earlier fit");
    tobit.run();
    EXPECT_EQ(*tobit.lme.outputResults(),
              "\n Tobit Regression is not fitted by the generalized linear and additive model run; no model was "
              "fitted.\n");

    // A factor of 7 levels (6 model columns): its indicators are labelled "Level 2:" to "Level 7:".
    {
        std::vector<double> data;
        for (int i = 0; i < 21; ++i) data.push_back(i + 0.5 * (i % 7));   // response
        for (int i = 0; i < 21; ++i) data.push_back(i % 7);                // factor
        for (int i = 0; i < 21; ++i) data.push_back(1.0);                  // weights
        additive::RoleMap roles;
        roles.set("y", {"response", 0});
        roles.set("f", {"factor", 6});
        roles.set("weights_var", {"weight", 0});
        additive::AdditiveFitContext ctx = gaussianWithIntercept();
        additive::AdditiveLabels labels{{"y", "f", "weights_var"}, {"f"}, Lme().dummyLabels};
        std::string out;
        platform::RecordingAlerts quiet;
        EXPECT_EQ(additive::additive_model_fit(ctx, roles, 21, 3, 7, 0, data.data(), labels, out), 0) << out;
        const Strings want = {"Level 2:", "Level 3:", "Level 4:", "Level 5:", "Level 6:", "Level 7:"};
        EXPECT_EQ(Strings(labels.terms.begin(), labels.terms.begin() + 6), want);
        EXPECT_NE(out.find("Level 7:"), std::string::npos);
    }

    // Notes of the set-up stay above the summary: a missing response (the fitter's missing code).
    Glm note(small({1, 2, 99999, 4, 5, 7}), "gaussian", "identity");
    note.spec->fixed_Effects = makeTextList({"x1", "Intercept"});
    note.run();
    const auto at = note.report().find("   1,  respons missing (=} 99999) or  16.0  percent of the data;");
    EXPECT_NE(at, std::string::npos) << note.report();
    EXPECT_LT(at, note.report().find("FITTED RESULTS"));

    // A predictor times 1e-4 keeps its column: its coefficient grows by 1e4.
    const auto x1 = column("x1"), x2 = column("x2"), yg = column("yg");
    std::vector<double> tiny = x1;
    for (auto& v : tiny) v *= 1e-4;
    Glm plain(dataset({{"x1", x1}, {"x2", x2}, {"yg", yg}}), "gaussian", "identity");
    Glm scaled(dataset({{"x1", tiny}, {"x2", x2}, {"yg", yg}}), "gaussian", "identity");
    plain.run();
    scaled.run();
    EXPECT_NEAR(scaled.result.beta[0], 1e4 * plain.result.beta[0], 1e-6 * std::abs(1e4 * plain.result.beta[0]));

    // A column of zeros is left out of the fit like any aliased column: the report names it, and the
    // coefficients are those of the fit without it.
    Glm zero(dataset({{"x1", x1}, {"x2", std::vector<double>(x1.size(), 0.0)}, {"yg", yg}}), "gaussian", "identity");
    Glm alone(dataset({{"x1", x1}, {"yg", yg}}), "gaussian", "identity");
    alone.spec->fixed_Effects = makeTextList({"x1", "Intercept"});
    zero.run();
    alone.run();
    EXPECT_NE(zero.report().find(" Omitted due to exact collinearity: x2 \n"), std::string::npos) << zero.report();
    EXPECT_EQ(zero.result.beta, alone.result.beta);
}

TEST(AdditiveModels, SmoothTermsAndTheirTest) {
    // Three smooth terms of role df 3: 2.8 in the smoother's scale on the way in, near 3 in the roles' scale
    // on the way out.
    std::vector<double> a, b, c, y;
    for (int i = 1; i <= 60; ++i) {
        a.push_back(std::sin(0.37 * i) * 3.0);
        b.push_back(std::cos(0.23 * i * i) * 2.0);
        c.push_back((i % 9) / 9.0);
        y.push_back(std::sin(a.back()) + 0.3 * b.back() * b.back() + c.back() + 0.2 * std::sin(13.0 * i));
    }
    Glm g(dataset({{"a", a}, {"b", b}, {"c", c}, {"y", y}}), "gaussian", "identity");
    g.spec->fixed_Effects = makeTextList({"a", "b", "c", "Intercept"});
    g.spec->smoothSpline = 3;
    g.run();
    ASSERT_TRUE(g.alerts.empty()) << g.alerts.last().informativeText;
    ASSERT_EQ(g.result.df.size(), 3u);
    for (double df : g.result.df) EXPECT_NEAR(df, 3.0, 0.05);
    EXPECT_NE(g.report().find("---Total df:--"), std::string::npos);

    // The test of a smooth term refers its statistic to a chi-square at a non-integer df.
    // R: pchisq(c(3.7, 10.2, 0.4), df = c(2.8, 4.35, 1.3))
    EXPECT_NEAR(additive::chi_square_cdf(3.7, 2.8), 0.73381817619189404, 1e-12);
    EXPECT_NEAR(additive::chi_square_cdf(10.2, 4.35), 0.95293428051396178, 1e-12);
    EXPECT_NEAR(additive::chi_square_cdf(0.4, 1.3), 0.36135137766113873, 1e-12);
    EXPECT_EQ(additive::chi_square_cdf(0.0, 2.5), 0.0);
}

// Two smooth terms (s1, s2, role df 3) and one linear term (l1) with an intercept, on additive_fit.R's data.
additive::AdditiveResult gamFit(const std::string& family, const std::string& link) {
    static const Strings names = {"s1", "s2", "l1", "yg2", "den2", "succ2"};
    const auto& d = fitRef("gam_data");
    const std::size_t n = d.size() / names.size();
    const auto col = [&](std::size_t k) {
        std::vector<double> v;
        for (std::size_t r = k; r < d.size(); r += names.size()) v.push_back(d[r]);
        return v;
    };
    const bool binomial = family == "binomial";
    std::vector<double> data;
    for (std::size_t k : {binomial ? std::size_t{5} : std::size_t{3}, std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
        const auto v = col(k);
        data.insert(data.end(), v.begin(), v.end());
    }
    additive::RoleMap roles;
    roles.set("y", {"response", 0});
    roles.set("s1", {"predictor", 3});
    roles.set("s2", {"predictor", 3});
    roles.set("l1", {"predictor", 1});
    additive::AdditiveLabels labels{{"y", "s1", "s2", "l1"}, {"s1", "s2", "l1"}, Lme().dummyLabels};
    if (binomial) {
        const auto den = col(4);
        data.insert(data.end(), den.begin(), den.end());
        roles.set("den", {"denominator", 0});
        labels.columns.push_back("den");
    }
    additive::AdditiveFitContext ctx;
    ctx.family = family;
    ctx.link = link;
    ctx.intercept = true;
    ctx.threshold1 = 1e-13;
    ctx.threshold2 = 1e-13;
    ctx.maxIteration1 = 200;
    ctx.maxIteration2 = 500;
    additive::AdditiveResult result;
    ctx.result = &result;
    std::string out;
    EXPECT_EQ(additive::additive_model_fit(ctx, roles, static_cast<additive::Int>(n),
                                           static_cast<additive::Int>(labels.columns.size()), 5, 2, data.data(),
                                           labels, out),
              0)
        << out;
    return result;
}

// additive_fit.R runs the same local scoring and backfitting with smooth.spline at the spar values this fit
// chooses (written into the script); eta and the deviance agree.
TEST(AdditiveModels, MatchTheSameLocalScoringInR) {
    for (const auto& [family, link] : {std::pair{"gaussian", "identity"}, std::pair{"binomial", "logit"}}) {
        const auto r = gamFit(family, link);
        const std::string tag = std::string("gam_") + family;
        const auto& eta = fitRef(tag + "_eta");
        ASSERT_EQ(r.eta.size(), eta.size());
        for (std::size_t i = 0; i < eta.size(); ++i) EXPECT_NEAR(r.eta[i], eta[i], 1e-6 * std::max(1.0, std::abs(eta[i]))) << tag << " " << i;
        EXPECT_NEAR(r.dev, fitRef(tag + "_dev")[0], 1e-6 * fitRef(tag + "_dev")[0]) << tag;
    }
}

TEST(AdditiveModels, AStopRequestEndsTheFitAndTheReportSaysSo) {
    Glm g(dataset({{"x1", column("x1")}, {"x2", column("x2")}, {"yg", column("yg")}}), "gaussian", "identity");
    const auto previous = platform::setResponsivenessHook([] { platform::requestStop(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the hook runs at most every 50 ms
    g.run();
    platform::setResponsivenessHook(previous);
    platform::clearStopRequest();
    EXPECT_TRUE(g.alerts.empty());
    EXPECT_NE(g.report().find(" The fit was stopped by the user.\n"), std::string::npos);
    EXPECT_EQ(g.report().find("FITTED RESULTS"), std::string::npos);
}

TEST(AdditiveModels, Workspace) {
    const auto sizes = additive::additive_workspace(2000, 5, 10, 3);
    EXPECT_EQ(sizes.G, 134187);
    EXPECT_EQ(sizes.H, 150000);
    EXPECT_EQ(sizes.J, 42000);

    // A fit too big for a store that may not grow.
    mixedfit::ScratchVector small(1000);
    Glm g(dataset({{"x1", column("x1")}, {"x2", column("x2")}, {"yg", column("yg")}}), "gaussian", "identity");
    g.lme.lmeStats->growScratch = false;
    g.lme.lmeStats->scratchStore = &small;
    g.run();
    ASSERT_EQ(g.alerts.count(), 1u);
    EXPECT_EQ(g.alerts.alerts().front().informativeText, "Too many variables or observations");
}

}  // namespace
}  // namespace norvatek
