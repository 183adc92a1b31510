// Formula terms, the mixed-effects frame, interaction columns, the individuals and the mixed-effects run.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/printf.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "LocaleFree.h"
#include "MixedFitTestSupport.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/io/ZoridParser.h"
#include "mixed/Lme.h"
#include "mixed/Messages.h"
#include "platform/Alert.h"
#include "platform/StatusLine.h"

namespace norvatek {
namespace {

using Strings = std::vector<std::string>;
using T = FormulaTerm;
using L = FormulaTerm::List;

std::shared_ptr<InstancesDataset> parse(const std::string& text, const std::string& classAttribute = "") {
    auto ds = ZoridParser::instancesScanner(text);
    if (!classAttribute.empty()) ds->setClassIndex(ds->attributeName(classAttribute)->index());
    return ds;
}

TEST(FormulaTerms, Operations) {
    platform::RecordingAlerts alerts;
    const T bar(L{"|", "x", "g"});
    EXPECT_EQ(Lme::findbars(T(L{"(", bar})), bar);
    EXPECT_EQ(Lme::findbars(T(L{"-", bar})), bar);
    EXPECT_EQ(Lme::findbars(T(L{"+", bar, T(L{"|", "z", "h"})})), T(L{bar, T(L{"|", "z", "h"})}));
    EXPECT_EQ(Lme::nobars(bar), std::nullopt);
    const T plain(L{"+", T::name("x"), T::name("y")});
    EXPECT_EQ(Lme::nobars(plain), plain);
    EXPECT_EQ(Lme::subbars(bar), T(L{"+", "x", "g"}));
    EXPECT_EQ(Lme::subbars(T(L{"(", bar})), T(L{"(", T(L{"+", "x", "g"})}));
    EXPECT_EQ(Lme::subnms(T(L{"+", T::name("x"), T::name("y")}), {"x"}), T(L{"+", T(L{1.0}), T::name("y")}));
    EXPECT_TRUE(alerts.empty());

    EXPECT_EQ(Lme::slashTerms(T(L{"/", T::name("a"), T::name("b")})), std::nullopt);
    EXPECT_TRUE(alerts.contains("Model Specification Error", "\n unparseable formula for grouping factor"));
    EXPECT_EQ(Lme::subbars(T(L{"|"})), std::nullopt);
    EXPECT_EQ(alerts.count(), 2u);

    const struct {
        std::function<Strings(const Strings&)> op;
        Strings in, out;
    } expanders[] = {
        {Lme::makeNestedInteraction, {"A", "B"}, {"B", "A*B"}},
        {Lme::makeNestedInteraction, {"A"}, {"A"}},
        {Lme::makeInteraction, {"A", "B", "C"}, {"A", "A*B"}},
        {Lme::makeFactorialInteraction, {"A", "B"}, {"A", "B", "A*B"}},
        {Lme::expandSlash, {"A/B", "C"}, {"A", "A*B", "C"}},
    };
    for (const auto& e : expanders) EXPECT_EQ(e.op(e.in), e.out);
}

// age, Sex (nominal), a and b (nominal), c numeric, y the response.
const char* kFrameData =
    "@dataset f\n@variable age numeric\n@variable Sex {M,F}\n@variable a {a1,a2}\n@variable b {b1,b2,b3}\n"
    "@variable c numeric\n@variable y numeric\n@data\n"
    "30,M,a1,b1,1,5\n40,F,a2,b2,2,6\n20,M,a1,b3,3,7\n50,F,a2,b1,4,8\n";

struct Frame {
    Lme lme;
    std::shared_ptr<LmeModelStructure> spec = std::make_shared<LmeModelStructure>();
    std::shared_ptr<InstancesDataset> data = parse(kFrameData, "y");
    platform::RecordingAlerts alerts;
    Frame() { lme.setLmeModelStructure(spec); }
    std::shared_ptr<InstancesDataset> run(std::optional<std::string> fixed, std::optional<std::string> random) {
        return lme.mixedEffectsFrame(data, fixed, random);
    }
};

TEST(MixedEffectsFrame, EffectListsAndInteractionColumns) {
    const struct {
        std::optional<std::string> fixed, random;
        Strings fixedEffects, randomEffects;
        bool newData;
    } cases[] = {
        {std::nullopt, std::nullopt, {"Intercept"}, {"Intercept"}, false},
        {" Age +\n sex ", std::nullopt, {"age", "Sex"}, {"Intercept"}, false},
        {"intercept+age", "INTERCEPT", {"Intercept", "age"}, {"Intercept"}, false},
        {"a*b", std::nullopt, {"a*b"}, {"Intercept"}, true},
        {"a|b", "a/b", {"a", "b", "a*b"}, {"a", "b", "a*b"}, true},  // not nested: crossed
        {"a*c", "a*c", {"a*c"}, {"a*c"}, true},                      // one column for both parts
    };
    for (const auto& c : cases) {
        Frame f;
        const auto out = f.run(c.fixed, c.random);
        ASSERT_TRUE(out) << c.fixed.value_or("none");
        EXPECT_TRUE(f.alerts.empty());
        EXPECT_EQ(*f.spec->fixed_Effects, c.fixedEffects) << c.fixed.value_or("none");
        EXPECT_EQ(*f.spec->random_Effects, c.randomEffects);
        EXPECT_EQ(*f.spec->regressorEffects, c.fixedEffects);
        EXPECT_NE(f.spec->regressorEffects, f.spec->fixed_Effects);  // a copy, not the same list
        EXPECT_EQ(out != f.data, c.newData);
        if (c.newData) {
            EXPECT_EQ(out->numAttributes(), f.data->numAttributes() + 1);
        }
    }

    // Nested: a's values never repeat in this data and a and b differ in their numbers of values.
    Frame nested;
    nested.data = parse("@dataset n\n@variable a {p,q,r,s}\n@variable b {u,v}\n@variable y numeric\n@data\n"
                        "p,u,1\nq,u,2\nr,v,3\ns,v,4\n",
                        "y");
    ASSERT_TRUE(nested.run("a|b", "a/b"));
    EXPECT_EQ(*nested.spec->fixed_Effects, (Strings{"b", "a*b"}));
    EXPECT_EQ(*nested.spec->random_Effects, (Strings{"a", "b*a"}));
}

TEST(MixedEffectsFrame, AlertsAsWritten) {
    const struct {
        std::optional<std::string> fixed, random;
        const char* title;
        const char* text;
    } cases[] = {
        {"a*b*c", std::nullopt, "Model Specification Error:  Fixed Interaction",
         "\n Model must be a formula of the form \"predictor1+ predictor2+...+predictor3 \".  Interaction predictor "
         "must be in the form A*B or A|B. Nesting must be in the form A/B, with A nested within B.  Error in this "
         "expression: a*b*c\n"},
        {std::nullopt, "a|b|c", "Model Specification Error: Random Efects factorial or nesting",
         "\n Model must be in be a formula of the form \"effects1 + effect2 +...+ effectn \".  Interaction effect "
         "must be in the form A*B or A|B. Nesting effect must be in the form A/B, with A nested within B.  Nesting "
         "defaults to full interaction for factorial designs. Error in this expression: a|b|c\n"},
        {"age+weight", std::nullopt, "Model Specification Error",
         "Error in this expression: weight. Variable name in fixed effects does not match any of the data "
         "variables. Please check a typo. Case insensitive. \n"},
        {"", std::nullopt, "Model Specification Error",
         "Error in this expression: . Variable name in fixed effects does not match any of the data variables. "
         "Please check a typo. Case insensitive. \n"},
        {"a*zz", std::nullopt, "Model Specification Error",
         "\n Error in this expression: a*zz. Variable name in interaction variables or interaction in fixed "
         "effects does not match any of the data variables. Please check a typo. Case insensitive. \n"},
        {std::nullopt, "age*zz", "Model Specification Error",
         "Error in this expression: age*zz. Variable name in random effects does not match any of the data "
         "variables. Please check a typo. Case insensitive. \n"},
    };
    for (const auto& c : cases) {
        Frame f;
        EXPECT_EQ(f.run(c.fixed, c.random), nullptr);
        ASSERT_EQ(f.alerts.count(), 1u) << c.text;
        EXPECT_EQ(f.alerts.last().title, c.title);
        EXPECT_EQ(f.alerts.last().informativeText, c.text);
    }
}

TEST(InteractionColumns, ValuesByKinds) {
    const auto data = parse("@dataset d\n@variable x {x,y}\n@variable p {p,q,r}\n@variable age numeric\n"
                            "@variable sex {f,m}\n@variable u numeric\n@variable v numeric\n@data\n"
                            "y,q,35,m,2.0,3.5\nx,p,25,f,1,1\nx,?,30,m,1,1\n");
    const auto out = Lme::createNewAttributes(*data, {"x*p", "age*sex", "sex*age", "u*v"});
    ASSERT_EQ(out->numAttributes(), 10);
    const auto xp = out->attributeIndex(0);
    EXPECT_TRUE(xp->isNominal());
    EXPECT_EQ(*xp->enumerateValues(), (Strings{"x_p", "x_q", "x_r", "y_p", "y_q", "y_r"}));
    const Instance& row = *out->instance(0);
    EXPECT_EQ(row.valueIndex(0), 4.0);   // (y, q)
    EXPECT_EQ(row.valueIndex(1), 5.0);   // (35 - 30) x 1
    EXPECT_EQ(row.valueIndex(2), 5.0);   // either order
    EXPECT_EQ(row.valueIndex(3), 7.0);   // 2.0 x 3.5
    EXPECT_TRUE(out->instance(2)->isMissing(0));  // a missing factor value
    EXPECT_EQ(out->attributeIndex(4)->name(), "x");  // copied columns follow
    EXPECT_EQ(row.valueIndex(6), 35.0);
    EXPECT_EQ(Lme::createNewAttributes(*data, {})->numAttributes(), data->numAttributes());
}

TEST(Grouping, IndividualsAndDimensions) {
    Lme lme;
    auto spec = std::make_shared<LmeModelStructure>();
    lme.setLmeModelStructure(spec);
    const auto data = parse("@dataset g\n@variable school {A,B}\n@variable class numeric\n@variable id numeric\n"
                            "@variable c {c,a,b}\n@data\nA,1,9,c\nA,1,9,c\nB,2,10,a\nB,2,10,b\nB,2.4,2.4,b\n");
    const struct {
        TextList grouping;
        Strings ids;
        std::vector<double> counts;
    } cases[] = {
        {nullptr, {"1"}, {5}},
        {makeTextList({"intercept"}), {"1"}, {5}},
        {makeTextList({"school", "class"}), {"A*1", "B*2", "B*2.4"}, {2, 2, 1}},
        {makeTextList({"id"}), {"9", "10", "2.4"}, {2, 2, 1}},  // the rows' order, not the labels' text order
        {makeTextList({"c"}), {"c", "a", "b"}, {2, 1, 2}},     // declared order c, a, b
    };
    for (const auto& c : cases) {
        spec->grouping_Effects = c.grouping;
        lme.createIDAndVecCounts(*data);
        EXPECT_EQ(*lme.m_IndividualsID, c.ids);
        EXPECT_EQ(lme.m_ObsByIndividuals, c.counts);
        EXPECT_EQ(*lme.m_Individuals, static_cast<double>(c.ids.size()));
    }

    Matrix F(5, 1);
    const double codes[] = {1, 1, 2, 2, 1};
    for (long i = 0; i < 5; ++i) F.set(i, 0, codes[i]);
    EXPECT_EQ(lme.MEdims(F), std::vector<double>{3});
    for (long i = 0; i < 5; ++i) EXPECT_EQ(lme.isLast->get(i, 0), (std::vector<double>{0, 0, 1, 0, 1})[i]);
    EXPECT_EQ(Lme::lengths({1, 4, 9}), (std::vector<double>{3, 5, 0}));
    EXPECT_EQ(Lme::lengths({7}), (std::vector<double>{0}));
    std::vector<std::int64_t> lstrow = {5, 5};
    EXPECT_EQ(Lme::offsets(3, {2, 1}, lstrow, false), (std::vector<std::int64_t>{0, 6}));
    lstrow = {5, 5};
    EXPECT_EQ(Lme::offsets(3, {2, 1}, lstrow, true), (std::vector<std::int64_t>{3, 10}));
}

// The run with the fit replaced by a recorder of its call.
struct RunFixture {
    Lme lme;
    std::shared_ptr<LmeModelStructure> spec = std::make_shared<LmeModelStructure>();
    std::vector<MixedModelCall> calls;
    platform::RecordingAlerts alerts;
    std::string status = "NO";
    explicit RunFixture(const char* data) {
        lme.setLmeModelStructure(spec);
        lme.setM_TransformedData(parse(data, "y"));
        lme.fitMixed = [this](LmeStats&, MixedModelCall& call) {
            calls.push_back(call);
            return std::int64_t{0};
        };
        spec->response = "y";
    }
};

const char* kRunData =
    "@dataset r\n@variable g numeric\n@variable age numeric\n@variable time numeric\n@variable y numeric\n@data\n"
    "2,8,1,3\n1,9,2,4\n2,10,3,5\n1,11,4,6\n";

TEST(MixedEffectsRun, DesignAndSizes) {
    RunFixture a(kRunData);
    a.spec->fixed_Effects = makeTextList({"age", "Intercept"});
    a.spec->random_Effects = makeTextList({"Intercept"});
    a.spec->grouping_Effects = makeTextList({"g"});
    a.lme.lme_Repeated(a.status);
    ASSERT_EQ(a.calls.size(), 1u);
    const MixedModelCall& c = a.calls[0];
    EXPECT_EQ(c.p, 2);
    EXPECT_EQ(c.q, 1);
    EXPECT_EQ(c.ncol, 3);
    EXPECT_EQ(c.m, 2);
    EXPECT_EQ(c.nvec, (std::vector<double>{2, 2}));
    EXPECT_EQ(*a.spec->fixed_Effects, (Strings{"Intercept", "age"}));
    const double zx[4][3] = {{1, 1, 9}, {1, 1, 11}, {1, 1, 8}, {1, 1, 10}};  // rows sorted by g
    for (long i = 0; i < 4; ++i)
        for (long j = 0; j < 3; ++j) EXPECT_EQ(c.ZX.get(i, j), zx[i][j]) << i << "," << j;
    EXPECT_EQ(*a.lme.lmeStats->xRay, (Strings{"1", "2"}));

    RunFixture b(kRunData);
    b.spec->fixed_Effects = makeTextList({"Intercept"});
    b.spec->random_Effects = makeTextList({"Intercept", "time"});
    b.spec->grouping_Effects = nullptr;
    b.spec->method = "REML";
    b.lme.lme_Repeated(b.status);
    ASSERT_EQ(b.calls.size(), 1u);
    EXPECT_EQ(b.calls[0].q, 2);
    EXPECT_EQ(b.calls[0].p, 1);
    EXPECT_EQ(b.calls[0].ncol, 4);
    EXPECT_EQ(b.calls[0].hess.size(), 16u);
    EXPECT_EQ(b.calls[0].gmat, std::vector<double>{0.0});
    EXPECT_EQ(b.calls[0].rml, 1);
    EXPECT_EQ(*b.spec->grouping_Effects, Strings{"Intercept"});  // the default with random effects

    RunFixture none(kRunData);
    none.spec->fixed_Effects = makeTextList({"Intercept", "age"});
    none.spec->random_Effects = nullptr;
    none.spec->grouping_Effects = nullptr;
    none.lme.lme_Repeated(none.status);
    ASSERT_EQ(none.calls.size(), 1u);
    EXPECT_EQ(none.calls[0].q, 0);
    EXPECT_EQ(none.calls[0].ZX.getColumnDimension(), 2);
    EXPECT_FALSE(none.spec->grouping_Effects);  // no default without random effects

    RunFixture w(kRunData);
    w.spec->fixed_Effects = makeTextList({"Intercept"});
    w.lme.m_TransformedData()->instance(3)->setWeight(0.0);
    w.lme.lme_Repeated(w.status);
    EXPECT_TRUE(w.calls.empty());
    EXPECT_EQ(w.status, "YES");
    EXPECT_TRUE(w.alerts.contains("Model Specification Error", "\n negative weights or weights of zero are not allowed"));
    EXPECT_EQ(*w.lme.m_Individuals, 1.0);  // the individuals were worked out before the check
}

TEST(MixedEffectsRun, WhatTheFitCannotTakeIsRefusedBeforeIt) {
    const std::string header =
        "@dataset r\n@variable g numeric\n@variable age numeric\n@variable time numeric\n@variable y numeric\n@data\n";
    const struct {
        const char* what;
        std::string data;
        Strings fixed, random, grouping;
        std::string text;
    } cases[] = {
        {"no rows", header, {"Intercept", "age"}, {"Intercept"}, {"g"},
         "\n No usable rows: no row of the data has a value of the response \"y\""},
        {"every response missing", header + "2,8,1,?\n1,9,2,?\n", {"Intercept", "age"}, {"Intercept"}, {"g"},
         "\n No usable rows: no row of the data has a value of the response \"y\""},
        {"a fixed effect that is no column", kRunData, {"Intercept", "agee"}, {"Intercept"}, {"g"},
         "\n \"agee\" is not a column of the data"},
        {"a random effect that is no column", kRunData, {"Intercept"}, {"Intercept", "tme"}, {"g"},
         "\n \"tme\" is not a column of the data"},
        {"a grouping factor that is no column", kRunData, {"Intercept"}, {"Intercept"}, {"gg"},
         "\n \"gg\" is not a column of the data"},
        // Below, the fitter stopped with code 11032 after "error in dqrsl: 2", or reported a fit with a
        // variance of about 0 and a log likelihood in the hundreds, or one variance split of many.
        {"one row for two fixed effects", header + "1,8,1,3\n", {"Intercept", "age"}, {"Intercept"}, {"g"},
         "\n A mixed model needs more rows than fixed effects (rows: 1, fixed effects: 2)"},
        {"one row per group", header + "1,8,1,3\n2,9,2,4\n3,9,2,7\n", {"Intercept"}, {"Intercept"}, {"g"},
         "\n A mixed model needs more rows than random effects (rows: 3, random effects: 3 in 3 groups)"},
        {"a response that does not vary", header + "1,8,1,5\n1,9,2,5\n2,10,3,5\n2,11,4,5\n", {"Intercept", "age"},
         {"Intercept"}, {"g"}, "\n The response \"y\" takes the same value in every row: there is nothing to fit"},
    };
    for (const auto& c : cases) {
        RunFixture r(c.data.c_str());
        r.spec->fixed_Effects = makeTextList(c.fixed);
        r.spec->random_Effects = makeTextList(c.random);
        r.spec->grouping_Effects = makeTextList(c.grouping);
        r.lme.lme_Repeated(r.status);
        EXPECT_TRUE(r.calls.empty()) << c.what;
        EXPECT_EQ(r.status, "YES") << c.what;
        ASSERT_EQ(r.alerts.count(), 1u) << c.what;
        EXPECT_EQ(r.alerts.last().title, "Model Specification Error") << c.what;
        EXPECT_EQ(r.alerts.last().informativeText, c.text) << c.what;
    }
}

// sleepstudy (Reaction ~ Days, random intercept and slope by Subject, a number 1 .. 18) through the run,
// the rows in reverse (the run sorts them), with the fit's call kept.
struct SleepstudyRun {
    Lme lme;
    std::shared_ptr<LmeModelStructure> spec = std::make_shared<LmeModelStructure>();
    MixedModelCall fitted;
    std::string status = "NO";
    SleepstudyRun() {
        const auto& d = mixedfit::test::lmeRef("sleep_data");
        std::string text =
            "@dataset sleep\n@variable Reaction numeric\n@variable Days numeric\n@variable Subject numeric\n@data\n";
        for (std::size_t r = d.size(); r >= 3; r -= 3) text += fmt::format("{},{},{}\n", d[r - 3], d[r - 2], d[r - 1]);
        lme.setLmeModelStructure(spec);
        lme.setM_TransformedData(parse(text, "Reaction"));
        spec->response = "Reaction";
        spec->fixed_Effects = makeTextList({"Intercept", "Days"});
        spec->random_Effects = makeTextList({"Intercept", "Days"});
        spec->grouping_Effects = makeTextList({"Subject"});
        lme.fitMixed = [this](LmeStats& stats, MixedModelCall& call) {
            const auto code = stats.fitMixedModel(call);
            fitted = call;
            return code;
        };
    }
    const std::string& run() {
        lme.lme_Repeated(status);
        return *lme.outputResults();
    }
};

// The standard error the report gives a fixed effect (the z-value table), NaN when the line is missing.
double reportedStandardError(const std::string& report, const std::string& effect) {
    const std::string head = fmt::sprintf("%20s               * \t\t ", effect);
    const auto at = report.find(head);
    double se = NAN;
    if (at == std::string::npos) return se;
    // The z value, blanks, then the standard error.
    const char* z = report.c_str() + at + head.size();
    const char* afterZ = z;
    testing::readDouble(z, &afterZ);
    const char* afterSe = afterZ;
    const double value = testing::readDouble(afterZ, &afterSe);
    if (afterZ != z && afterSe != afterZ) se = value;
    return se;
}

TEST(MixedEffectsRun, AnAliasedFixedEffectIsLeftOutAndNamed) {
    // age2 = 2 age: the report is that of the model without age2, with a line naming it. lme4 (R 4.2, lme4
    // 1.1): d <- data.frame(g = factor(c(1,1,2,2,3,3)), age = 1:6, y = c(5.1,6.3,1.2,3.0,6.4,7.9));
    // d$age2 <- 2 * d$age; f <- lmer(y ~ age + age2 + (1 | g), d, REML = reml, control = lmerControl(
    // optimizer = "bobyqa", optCtrl = list(rhobeg = 1e-2, rhoend = 1e-12))) says "fixed-effect model matrix
    // is rank deficient so dropping 1 column"; sprintf("%.17g", c(fixef(f), sqrt(diag(vcov(f))))).
    const struct {
        const char* method;
        double beta[2], se[2];
    } cases[] = {
        {"ML", {-0.18230681203624932, 1.4758971843913453}, {1.6521641718460152, 0.14059075165384183}},
        {"REML", {-0.18406753257477121, 1.4764002474021543}, {2.0325801991960684, 0.17130635562813776}},
    };
    const std::string data = "@dataset r\n@variable g numeric\n@variable age numeric\n@variable age2 numeric\n"
                             "@variable y numeric\n@data\n"
                             "1,1,2,5.1\n1,2,4,6.3\n2,3,6,1.2\n2,4,8,3.0\n3,5,10,6.4\n3,6,12,7.9\n";
    for (const auto& c : cases) {
        std::string reports[2];
        MixedModelCall fitted;
        for (int without = 0; without < 2; ++without) {
            RunFixture r(data.c_str());
            r.spec->fixed_Effects = makeTextList(without ? Strings{"age", "Intercept"} : Strings{"age", "Intercept", "age2"});
            r.spec->random_Effects = makeTextList({"Intercept"});
            r.spec->grouping_Effects = makeTextList({"g"});
            r.spec->method = c.method;
            r.spec->m_Betaj = r.spec->m_Bjob = false;  // the window's default road: EM, estimates at the end
            r.lme.fitMixed = [&](LmeStats& stats, MixedModelCall& call) {
                const auto code = stats.fitMixedModel(call);
                fitted = call;
                return code;
            };
            r.lme.lme_Repeated(r.status);
            EXPECT_EQ(r.status, "NO") << c.method;
            EXPECT_TRUE(r.alerts.empty()) << c.method;
            reports[without] = *r.lme.outputResults();
        }
        const std::string line = " Omitted due to exact collinearity: age2 \n";
        const auto at = reports[0].find(line);
        ASSERT_NE(at, std::string::npos) << reports[0];
        EXPECT_EQ(reports[0].substr(0, at) + reports[0].substr(at + line.size()), reports[1]) << c.method;
        ASSERT_EQ(fitted.beta.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(fitted.beta[static_cast<std::size_t>(k)], c.beta[k], 1e-5 * std::abs(c.beta[k])) << c.method;
            EXPECT_NEAR(reportedStandardError(reports[0], k == 0 ? "Intercept" : "age"), c.se[k], 1e-5 * c.se[k])
                << c.method << "\n" << reports[0];
        }
    }
}

TEST(MixedEffectsRun, AnAliasedRandomEffectIsLeftOutAndNamed) {
    // sleepstudy with random Days and a column exactly collinear with the random effects before it: Hours
    // (24 Days), a constant beside the random intercept, and zeros. Each is left out of Z and named, and the
    // report is that of the model without it (lme4: lmer(Reaction ~ Days + (Days | Subject), sleepstudy),
    // the figures of SleepstudyEndToEnd). Hours was fitted with arbitrary variances called converged (EM
    // and Newton-Raphson disagreed), the constant stopped with the bare code 13006 and the zeros with 13004.
    const auto& d = mixedfit::test::lmeRef("sleep_data");
    std::string text =
        "@dataset sleep\n@variable Reaction numeric\n@variable Days numeric\n@variable Subject "
        "numeric\n@variable Hours numeric\n@variable Constant numeric\n@variable Zeros numeric\n@data\n";
    for (std::size_t r = 0; r + 3 <= d.size(); r += 3)
        text += fmt::format("{},{},{},{},5,0\n", d[r], d[r + 1], d[r + 2], 24 * d[r + 1]);
    const auto reportOf = [&](const Strings& random, const char* method, MixedModelCall& fitted) {
        Lme lme;
        auto spec = std::make_shared<LmeModelStructure>();
        lme.setLmeModelStructure(spec);
        lme.setM_TransformedData(parse(text, "Reaction"));
        spec->response = "Reaction";
        spec->fixed_Effects = makeTextList({"Intercept", "Days"});
        spec->random_Effects = makeTextList(random);
        spec->grouping_Effects = makeTextList({"Subject"});
        spec->method = method;
        spec->m_nr = true;
        spec->lme_Control.set("maxIter", std::int64_t{50});
        spec->lme_Control.set("niterEM", std::int64_t{10});
        lme.fitMixed = [&](LmeStats& stats, MixedModelCall& call) {
            const auto code = stats.fitMixedModel(call);
            fitted = call;
            return code;
        };
        platform::RecordingAlerts alerts;
        std::string status = "NO";
        lme.lme_Repeated(status);
        EXPECT_EQ(status, "NO") << *lme.outputResults();
        EXPECT_TRUE(alerts.empty());
        return *lme.outputResults();
    };
    for (const char* method : {"ML", "REML"}) {
        MixedModelCall plain;
        const std::string without = reportOf({"Intercept", "Days"}, method, plain);
        const std::string tag = std::string("sleep_") + (method == std::string("ML") ? "ml" : "reml");
        mixedfit::test::expectRelative(plain.beta, mixedfit::test::lmeRef(tag + "_beta"), 1e-6, tag);
        for (const char* extra : {"Hours", "Constant", "Zeros"}) {
            SCOPED_TRACE(std::string(method) + " " + extra);
            MixedModelCall fitted;
            const std::string report = reportOf({"Intercept", "Days", extra}, method, fitted);
            const std::string line = std::string(" Omitted due to exact collinearity: ") + extra + " \n";
            const auto at = report.find(line);
            ASSERT_NE(at, std::string::npos) << report;
            EXPECT_LT(report.find(" Number of random effects (length of b sub i): 2\n"), at);
            EXPECT_EQ(report.substr(0, at) + report.substr(at + line.size()), without);
            EXPECT_EQ(fitted.q, 2);
        }
    }
}

TEST(MixedEffectsRun, AFixedEffectFarFromOneInSize) {
    // age times 1e-150 has the fit of age with its standard error times 1e150 (lme4 REML, as above without
    // age2: 0.17130635562813776); times 1e-300 or 1e300 its squares leave the range of doubles, and the run
    // is refused with the reason. Before, 1e-300 was left out as collinear, or the fit stopped with code
    // 11043; 1e300 printed an estimate and a standard error of 0.000000.
    const auto run = [](double c) {
        const double age[] = {1, 2, 3, 4, 5, 6}, y[] = {5.1, 6.3, 1.2, 3.0, 6.4, 7.9};
        std::string data =
            "@dataset r\n@variable g numeric\n@variable age numeric\n@variable y numeric\n@data\n";
        for (int i = 0; i < 6; ++i) data += fmt::format("{},{:.17g},{}\n", 1 + i / 2, age[i] * c, y[i]);
        RunFixture r(data.c_str());
        r.spec->fixed_Effects = makeTextList({"age", "Intercept"});
        r.spec->random_Effects = makeTextList({"Intercept"});
        r.spec->grouping_Effects = makeTextList({"g"});
        r.spec->method = "REML";
        r.spec->m_Betaj = r.spec->m_Bjob = false;
        r.lme.fitMixed = [](LmeStats& stats, MixedModelCall& call) { return stats.fitMixedModel(call); };
        r.lme.lme_Repeated(r.status);
        const std::string alert = r.alerts.empty() ? "" : r.alerts.alerts().front().informativeText;
        return std::make_tuple(r.status, *r.lme.outputResults(), alert);
    };
    const auto [status, report, none] = run(1e-150);
    EXPECT_EQ(none, "");
    ASSERT_EQ(status, "NO") << report;
    EXPECT_NEAR(reportedStandardError(report, "age"), 0.17130635562813776e150, 1e-5 * 0.17130635562813776e150)
        << report;
    for (const auto& [c, text] : {std::pair{1e-300, "The largest value of age is 6e-300"},
                                  std::pair{1e300, "The largest value of age is 6e+300"}}) {
        const auto [refused, why, alert] = run(c);
        EXPECT_EQ(refused, "YES") << c;
        EXPECT_EQ(alert,
                  fmt::sprintf("\n %s: its square lies beyond the range of double precision, so no mixed "
                               "model can be fitted; rescale the variable",
                               text))
            << c << "\n"
            << why;
    }
}

// The random-effects covariance the report prints (sigma squared * D), by columns, its upper triangle
// mirrored (the report puts correlations below the diagonal).
std::vector<double> reportedCovariance(const std::string& report, std::size_t q) {
    std::vector<double> D(q * q, NAN);
    auto at = report.find("(sigma squared * D)");
    if (at == std::string::npos) return D;
    for (int skip = 0; skip < 3; ++skip) at = report.find('\n', at) + 1;  // the heading, the rule, the names
    for (std::size_t i = 0; i < q; ++i) {
        const char* line = report.c_str() + at;
        for (std::size_t j = 0; j < q; ++j) {
            const char* end = nullptr;
            const double v = testing::readDouble(line, &end);
            line = end;
            if (j >= i) D[i + j * q] = D[j + i * q] = v;
        }
        at = report.find('\n', at) + 1;
    }
    return D;
}

// A Newton-Raphson fit of y on the intercept and x, with the random effects given, in the groups g of the
// data: the call as the fitter left it, and the report. The iteration limit stays the default unless given.
MixedModelCall newtonRaphsonFit(const std::string& data, const Strings& random, const char* method,
                                std::int64_t nem, std::string& report, std::int64_t maxIter = -1) {
    RunFixture r(data.c_str());
    r.spec->fixed_Effects = makeTextList({"Intercept", "x"});
    r.spec->random_Effects = makeTextList(random);
    r.spec->grouping_Effects = makeTextList({"g"});
    r.spec->method = method;
    r.spec->m_nr = true;
    if (maxIter >= 0) r.spec->lme_Control.set("maxIter", maxIter);
    r.spec->lme_Control.set("niterEM", nem);
    MixedModelCall fitted;
    r.lme.fitMixed = [&](LmeStats& stats, MixedModelCall& call) {
        const auto code = stats.fitMixedModel(call);
        fitted = call;
        return code;
    };
    r.lme.lme_Repeated(r.status);
    report = *r.lme.outputResults();
    return fitted;
}

TEST(MixedEffectsRun, NewtonRaphsonReachesTheOptimum) {
    // Past the tolerance on its criterion, Newton-Raphson goes on until the estimates settle: beta, D and
    // sigma squared are those of the optimum to the digits the report prints, whether EM went first or
    // not. The six rows of the aliased example (without age2, random intercept) and an unbalanced
    // sleepstudy (random intercept and slope); lme_reference.R (the <tag>_opt rows: beta, D, sigma^2,
    // logLik) gives the optimum. Before, the fit stopped where the criterion first fell below its
    // tolerance: D 7.447301 for 7.447402 (ML) and 11.309666 for 11.293211 (REML) on the six rows.
    const auto& d = mixedfit::test::lmeRef("sleep_data");
    std::string sleep6 = "@dataset s\n@variable y numeric\n@variable x numeric\n@variable g numeric\n@data\n";
    for (std::size_t r = 0; r + 2 < d.size(); r += 3)
        if (d[r + 2] <= 6 && static_cast<long>(d[r + 1] + d[r + 2]) % 3 != 0)
            sleep6 += fmt::format("{},{},{}\n", d[r], d[r + 1], d[r + 2]);
    const std::string six = "@dataset r\n@variable g numeric\n@variable x numeric\n@variable y numeric\n@data\n"
                            "1,1,5.1\n1,2,6.3\n2,3,1.2\n2,4,3.0\n3,5,6.4\n3,6,7.9\n";
    const struct {
        const char* tag;
        const std::string& data;
        Strings random;
    } datasets[] = {{"six", six, {"Intercept"}}, {"sleep6", sleep6, {"Intercept", "x"}}};
    for (const auto& ds : datasets)
        for (const char* method : {"ML", "REML"})
            for (const std::int64_t nem : {0, 25}) {
                const bool reml = method == std::string("REML");
                const std::string what = fmt::format("{} {} nem {}", ds.tag, method, nem);
                const auto& ref = mixedfit::test::lmeRef(std::string(ds.tag) + (reml ? "_reml_opt" : "_ml_opt"));
                std::string report;
                const MixedModelCall fitted = newtonRaphsonFit(ds.data, ds.random, method, nem, report);
                ASSERT_EQ(fitted.info, 0) << what << "\n" << report;
                const std::size_t q = ds.random.size(), p = 2;
                for (std::size_t k = 0; k < p; ++k)
                    EXPECT_NEAR(fitted.beta[k], ref[k], 1e-7 * std::abs(ref[k])) << what << " beta " << k;
                const std::vector<double> D = reportedCovariance(report, q);
                for (std::size_t k = 0; k < q * q; ++k)
                    EXPECT_NEAR(D[k], ref[p + k], 1e-7 * std::abs(ref[p + k]) + 5e-7) << what << " D " << k << "\n" << report;
                EXPECT_NEAR(fitted.sigsqr, ref[p + q * q], 1e-7 * ref[p + q * q]) << what;
                const double nu = static_cast<double>(fitted.nobs - (reml ? 2 : 0));
                EXPECT_NEAR(fitted.lglik, ref[p + q * q + 1] + nu / 2.0 * std::log(2.0 * std::numbers::pi),
                            1e-10 * std::abs(ref[p + q * q + 1]))
                    << what;
            }
}

TEST(MixedEffectsRun, MaximumIterationsZeroReportsTheStartingValues) {
    // The fixed effects are the least-squares line, sigma squared the within-subject residual variance,
    // and the report stands without a fit.
    for (const bool newton : {false, true}) {
        SleepstudyRun s;
        s.spec->m_nr = newton;
        s.spec->m_Betaj = s.spec->m_Bjob = false;  // the window's default: beta only at the last iteration
        s.spec->lme_Control.set("maxIter", std::int64_t{0});
        s.spec->lme_Control.set("niterEM", std::int64_t{0});
        platform::RecordingAlerts alerts;
        const std::string& report = s.run();
        EXPECT_EQ(s.status, "NO") << report;
        EXPECT_EQ(s.fitted.info, 0) << report;
        mixedfit::test::expectRelative(s.fitted.beta, mixedfit::test::lmeRef("sleep_lm"), 1e-10, "beta");
        EXPECT_NEAR(s.fitted.sigsqr, mixedfit::test::lmeRef("sleep_start_sigma2")[0], 1e-10 * s.fitted.sigsqr);
        EXPECT_NE(report.find("FINAL PARAMETER ESTIMATES"), std::string::npos) << report;
        EXPECT_NE(report.find("Maximum iterations 0: no iteration was made"), std::string::npos);
        EXPECT_EQ(report.find("error in dtrsl"), std::string::npos) << report;
        EXPECT_EQ(report.find("LogLikelihood"), std::string::npos);  // none was computed
        // The standard error of the slope is the least-squares one: days 0..9 for 18 subjects give
        // (X'X)^-1 of the slope 180 / (180 * 5130 - 810^2).
        const double se = std::sqrt(s.fitted.sigsqr * 180.0 / 267300.0);
        EXPECT_NE(report.find(fmt::sprintf("\t\t %f\n", se)), std::string::npos) << se << "\n" << report;
    }
}

TEST(MixedEffectsRun, SleepstudyEndToEnd) {
    for (const char* method : {"ML", "REML"}) {
        SleepstudyRun s;
        s.spec->method = method;
        s.spec->m_nr = true;
        s.spec->lme_Control.set("maxIter", std::int64_t{50});
        s.spec->lme_Control.set("niterEM", std::int64_t{10});
        Lme& lme = s.lme;
        s.run();
        EXPECT_EQ(s.status, "NO") << *lme.outputResults();
        const MixedModelCall& fitted = s.fitted;
        const std::string tag = std::string("sleep_") + (method == std::string("ML") ? "ml" : "reml");
        mixedfit::test::expectRelative(fitted.beta, mixedfit::test::lmeRef(tag + "_beta"), 1e-6, tag + " beta");
        mixedfit::test::expectRelative(fitted.bmat, mixedfit::test::lmeRef(tag + "_ranef"), 1e-4, tag + " ranef");
        // Subjects sorted as numbers: 9 comes before 10.
        EXPECT_EQ(lme.m_IndividualsID->at(8), "9");
        EXPECT_EQ(lme.m_IndividualsID->at(9), "10");
        EXPECT_NE(lme.outputResults()->find("FINAL PARAMETER ESTIMATES"), std::string::npos);
    }
}

TEST(MixedEffectsRun, EmAloneSaysWhetherItsCountRanOutBeforeTheEstimatesSettled) {
    // sleepstudy by EM: 50 iterations settle the estimates (no warning, the status line says the fit is
    // done), one makes no update at all; lme4's Dyestuff2 (Batch variance 0 at the optimum, which EM nears
    // as 1 / the iterations) is still moving after 50: the report and the status line say so.
    std::string dyestuff2 = "@dataset d\n@variable Reaction numeric\n@variable Days numeric\n@variable Subject numeric\n@data\n";
    const double yield[] = {7.298, 3.846, 2.434, 9.566, 7.99,  5.22,  6.556, 0.608, 11.788, -0.892,
                            0.11,  10.386, 13.434, 5.51, 8.166, 2.212, 4.852, 7.092, 9.288, 4.98,
                            0.282, 9.014, 4.458, 9.446, 7.198, 1.722, 4.782, 8.106, 0.758, 3.758};
    for (int i = 0; i < 30; ++i) dyestuff2 += fmt::format("{},0,{}\n", yield[i], 1 + i / 5);
    const struct {
        std::int64_t maxit;
        bool dyestuff;
        const char* warning;
    } cases[] = {{50, false, nullptr},
                 {50, true,
                  " NOT CONVERGED: the 50 EM iterations allowed ended before the change in the estimates fell below "
                  "the criterion"},
                 {1, false, " NOT CONVERGED: 1 EM iteration allowed makes no update of the starting values"}};
    for (const auto& c : cases) {
        SleepstudyRun s;
        if (c.dyestuff) {
            s.lme.setM_TransformedData(parse(dyestuff2, "Reaction"));
            s.spec->fixed_Effects = makeTextList({"Intercept"});
            s.spec->random_Effects = makeTextList({"Intercept"});
        }
        s.spec->m_Betaj = s.spec->m_Bjob = false;
        s.spec->lme_Control.set("maxIter", c.maxit);
        s.spec->lme_Control.set("niterEM", std::int64_t{0});
        const std::string& report = s.run();
        ASSERT_EQ(s.status, "NO") << report;
        EXPECT_EQ(s.lme.lmeStats->converged, c.warning == nullptr) << c.maxit;
        if (c.warning) {
            EXPECT_NE(report.find(c.warning), std::string::npos) << c.maxit << "\n" << report;
            EXPECT_EQ(platform::currentStatusMessage(), mixedmsg::kEmNotConvergedStatus) << c.maxit;
        } else {
            EXPECT_EQ(report.find("NOT CONVERGED"), std::string::npos) << report;
            EXPECT_EQ(platform::currentStatusMessage(), mixedmsg::kFitDone);
        }
        EXPECT_NE(report.find("FINAL PARAMETER ESTIMATES"), std::string::npos) << c.maxit;
    }
}

TEST(MixedEffectsRun, EveryScaleOfTheResponseAndTheEffects) {
    // sleepstudy with Reaction times fy and Days times fx (in the fixed and the random effects): the fit is
    // the unscaled one rescaled (beta_0 fy, the slope fy / fx, D by fy^2 over the units of its rows and
    // columns, sigma^2 fy^2, the ML log likelihood less nobs log fy, the standard errors as their
    // estimates; the report prints them in the fixed six decimals of its format) by EM, the window's default, and by Newton-Raphson, ML and REML; where a square of the
    // data leaves the range of doubles the run is refused, naming the variable and its scale. Before,
    // Newton-Raphson ended with code 5 from y x 1e14 (the final Hessian, whose rows are in the units of the
    // parameters, judged singular) and 13006 from y x 1e-13 or Days x 1e-13 (its eigenvalues shifted by
    // an amount in the units of the largest parameter), or never returned.
    struct Fitted {
        std::string status, report, alert;
        std::int64_t info = -1;
        std::vector<double> beta, D, se;
        double sigsqr = 0.0, lglik = 0.0;
    };
    const auto fit = [](double fy, double fx, const char* method, bool newton) {
        const auto& d = mixedfit::test::lmeRef("sleep_data");
        SleepstudyRun s;
        std::string text =
            "@dataset sleep\n@variable Reaction numeric\n@variable Days numeric\n@variable Subject numeric\n@data\n";
        for (std::size_t r = 0; r + 2 < d.size(); r += 3)
            text += fmt::format("{:.17g},{:.17g},{}\n", d[r] * fy, d[r + 1] * fx, d[r + 2]);
        s.lme.setM_TransformedData(parse(text, "Reaction"));
        s.spec->method = method;
        s.spec->m_nr = newton;
        s.spec->m_Betaj = s.spec->m_Bjob = false;
        s.spec->lme_Control.set("maxIter", std::int64_t{50});
        s.spec->lme_Control.set("niterEM", std::int64_t{25});
        platform::RecordingAlerts alerts;
        Fitted f;
        f.report = s.run();
        f.status = s.status;
        if (!alerts.empty()) f.alert = alerts.alerts().front().informativeText;
        f.info = s.fitted.info;
        f.beta = s.fitted.beta;
        f.sigsqr = s.fitted.sigsqr;
        f.lglik = s.fitted.lglik;
        if (s.fitted.D.size() == 4) f.D = {s.fitted.D[0], s.fitted.D[2], s.fitted.D[3]};
        // sigma^2 (R_beta' R_beta)^-1 from the factor gmat (column-major 2 x 2, upper triangular).
        const auto& g = s.fitted.gmat;
        if (g.size() == 4)
            f.se = {std::sqrt(f.sigsqr * (1.0 + g[2] * g[2] / (g[3] * g[3])) / (g[0] * g[0])),
                    std::sqrt(f.sigsqr) / std::abs(g[3])};
        return f;
    };
    for (const char* method : {"ML", "REML"})
        for (const bool newton : {false, true}) {
            const Fitted base = fit(1.0, 1.0, method, newton);
            ASSERT_EQ(base.info, 0) << base.report;
            for (const auto& [fy, fx] : {std::pair{1e14, 1.0}, {1e-13, 1.0}, {1.0, 1e-13}, {1.0, 1e14}, {1e50, 1.0},
                                         {1e-50, 1.0}, {1.0, 1e50}, {1.0, 1e-50}, {1e-13, 1e-13}, {1e150, 1.0},
                                         {1e-150, 1.0}, {1.0, 1e-150}, {1.0, 1e150}, {1e60, 1e-60},
                                         {1e75, 1e-75}, {1e-75, 1e75}, {1e100, 1e-40}, {1e-40, 1e100}}) {
                const std::string what = fmt::format("{} {} y x {:g}, Days x {:g}", method,
                                                     newton ? "Newton-Raphson" : "EM", fy, fx);
                const Fitted f = fit(fy, fx, method, newton);
                ASSERT_EQ(f.status, "NO") << what << "\n" << f.alert << f.report;
                ASSERT_EQ(f.info, 0) << what << "\n" << f.report;
                ASSERT_EQ(f.D.size(), 3u) << what;
                const double tol = newton ? 1e-7 : 1e-9;
                const auto near = [&](double got, double want, const std::string& item) {
                    EXPECT_NEAR(got, want, tol * std::abs(want)) << what << " " << item;
                };
                near(f.beta[0], base.beta[0] * fy, "beta 0");
                near(f.beta[1], base.beta[1] * fy / fx, "beta 1");
                near(f.se[0], base.se[0] * fy, "se 0");
                near(f.se[1], base.se[1] * fy / fx, "se 1");
                near(f.sigsqr, base.sigsqr * fy * fy, "sigma^2");
                near(f.D[0], base.D[0] * fy * fy, "D 11");
                near(f.D[1], base.D[1] * fy * fy / fx, "D 12");
                near(f.D[2], base.D[2] * fy * fy / fx / fx, "D 22");
                if (method == std::string("ML")) {
                    EXPECT_NEAR(f.lglik, base.lglik - 180.0 * std::log(fy), 1e-9 * std::abs(base.lglik)) << what;
                }
            }
            for (const auto& [fy, fx, text] :
                 {std::tuple{1e160, 1.0, "The largest value of Reaction is 4.66354e+162"},
                  std::tuple{1e-160, 1.0, "The largest value of Reaction is 4.66354e-158"},
                  std::tuple{1.0, 1e-160, "The largest value of Days is 9e-160"}}) {
                const Fitted f = fit(fy, fx, method, newton);
                EXPECT_EQ(f.status, "YES") << fy << " " << fx;
                EXPECT_NE(f.alert.find(text), std::string::npos) << f.alert;
            }
            // The slope in units 10^k, |k| from 160 to 300, of data each within the range: its variance and
            // that of its random effect lie beyond it. Refused, naming the ratio of the largest values (466.3535
            // for Reaction, 9 for Days). Before, Newton-Raphson stopped with code 4 and EM printed z 0 with a
            // standard error of inf (or 0).
            for (const int k : {160, 200, 250, 300})
                for (const int sign : {1, -1}) {
                    const double fy = std::pow(10.0, sign * k / 2), fx = std::pow(10.0, -sign * k / 2);
                    const Fitted f = fit(fy, fx, method, newton);
                    EXPECT_EQ(f.status, "YES") << "slope x 1e" << sign * k << "\n" << f.report;
                    EXPECT_NE(f.alert.find(fmt::sprintf("The coefficient of Days, in units of Reaction per Days, "
                                                        "is of the size of %g (the ratio of their largest values)",
                                                        466.3535 * fy / (9.0 * fx))),
                              std::string::npos)
                        << "slope x 1e" << sign * k << ": " << f.alert;
                }
        }
}

const std::vector<double>& farOrigin(const std::string& name) {
    static const auto table = ::norvatek::test::readNamedRows("mixed/far_origin.txt");
    return table.at(name);
}

TEST(MixedEffectsRun, NewtonRaphsonOnAnEffectCountedFromAFarOrigin) {
    // A random intercept and a random slope on a calendar year plus 100000 (far_origin.R: lme4 on the year
    // counted from 2005, taken to that origin), by ML and REML, with and without EM first: Newton-Raphson
    // reaches lme4's optimum. Before, it stopped with "error in dchdc_2: 3" (code 4: the final Hessian, in
    // parameters whose sizes grow with the year's square, judged not positive definite) or at its iteration
    // limit (13002, 13003), and after EM with 13006.
    for (const char* tag : {"far1", "far2", "far5"}) {
        const auto& d = farOrigin(std::string(tag) + "_data");
        std::string text =
            "@dataset d\n@variable y numeric\n@variable x numeric\n@variable g numeric\n@data\n";
        for (std::size_t r = 0; r + 2 < d.size(); r += 3)
            text += fmt::format("{:.17g},{:.17g},{}\n", d[r], d[r + 1], d[r + 2]);
        for (const bool reml : {false, true})
            for (const std::int64_t nem : {0, 25}) {
                const std::string what = fmt::format("{} {} nem {}", tag, reml ? "REML" : "ML", nem);
                const auto& ref = farOrigin(std::string(tag) + (reml ? "_reml" : "_ml"));
                std::string report;
                const MixedModelCall fitted =
                    newtonRaphsonFit(text, {"Intercept", "x"}, reml ? "REML" : "ML", nem, report, 50);
                ASSERT_EQ(fitted.info, 0) << what << "\n" << report;
                for (std::size_t k = 0; k < 2; ++k)
                    EXPECT_NEAR(fitted.beta[k], ref[k], 1e-7 * std::abs(ref[k])) << what << " beta " << k;
                for (std::size_t k = 0; k < 4; ++k)
                    EXPECT_NEAR(fitted.D[k], ref[2 + k], 1e-6 * std::abs(ref[2 + k])) << what << " D " << k;
                EXPECT_NEAR(fitted.sigsqr, ref[6], 1e-6 * ref[6]) << what;
                const double nu = static_cast<double>(fitted.nobs - (reml ? 2 : 0));
                EXPECT_NEAR(fitted.lglik - nu / 2.0 * std::log(2.0 * std::numbers::pi), ref[7],
                            1e-9 * std::abs(ref[7]))
                    << what;
            }
    }
}

TEST(MixedEffectsRun, EveryOriginOfAnEffect) {
    // sleepstudy with Days counted from 10^k (k = 3, 6, 9), in the fixed and the random effects, by EM and
    // Newton-Raphson, ML and REML: the same model, so only what the origin moves moves (the intercept by the
    // slope times 10^k, the random intercept's variance and its covariance with the slope, the intercept's
    // standard error); the slope, its standard error and variance, sigma^2 and the likelihood stay. Before,
    // Days from 1e9 was left out as collinear with the intercept, and Newton-Raphson stopped with code 4
    // from 1e6.
    struct Fitted {
        std::string report;
        std::int64_t info = -1;
        std::vector<double> beta, D, gmat;
        double sigsqr = 0.0, lglik = 0.0;
    };
    const auto fit = [](double origin, const char* method, bool newton) {
        const auto& d = mixedfit::test::lmeRef("sleep_data");
        SleepstudyRun s;
        std::string text =
            "@dataset sleep\n@variable Reaction numeric\n@variable Days numeric\n@variable Subject "
            "numeric\n@data\n";
        for (std::size_t r = 0; r + 2 < d.size(); r += 3)
            text += fmt::format("{:.17g},{:.17g},{}\n", d[r], d[r + 1] + origin, d[r + 2]);
        s.lme.setM_TransformedData(parse(text, "Reaction"));
        s.spec->method = method;
        s.spec->m_nr = newton;
        s.spec->lme_Control.set("maxIter", std::int64_t{50});
        s.spec->lme_Control.set("niterEM", std::int64_t{25});
        Fitted f;
        f.report = s.run();
        f.info = s.fitted.info;
        f.beta = s.fitted.beta;
        f.D = s.fitted.D;
        f.gmat = s.fitted.gmat;
        f.sigsqr = s.fitted.sigsqr;
        f.lglik = s.fitted.lglik;
        return f;
    };
    for (const char* method : {"ML", "REML"})
        for (const bool newton : {false, true}) {
            const Fitted base = fit(0.0, method, newton);
            ASSERT_EQ(base.info, 0) << base.report;
            ASSERT_EQ(base.D.size(), 4u);
            // The covariance of the fixed effects, sigma^2 (R'R)^-1 from the factor R (upper triangular).
            const auto& g = base.gmat;
            const double c11 = base.sigsqr / (g[3] * g[3]), c01 = -base.sigsqr * g[2] / (g[0] * g[3] * g[3]);
            const double c00 = base.sigsqr * (1.0 + g[2] * g[2] / (g[3] * g[3])) / (g[0] * g[0]);
            for (const int k : {3, 6, 9}) {
                const double c = std::pow(10.0, k);
                const Fitted f = fit(c, method, newton);
                const std::string what =
                    fmt::format("{} {} Days + 1e{}", method, newton ? "Newton-Raphson" : "EM", k);
                ASSERT_EQ(f.info, 0) << what << "\n" << f.report;
                ASSERT_EQ(f.D.size(), 4u) << what << "\n" << f.report;
                EXPECT_EQ(f.report.find("Omitted"), std::string::npos) << what;
                const double tol = newton ? 1e-7 : 1e-6;
                const auto near = [&](double got, double want, double size, const std::string& item) {
                    EXPECT_NEAR(got, want, tol * size) << what << " " << item;
                };
                near(f.beta[1], base.beta[1], std::abs(base.beta[1]), "slope");
                near(f.beta[0], base.beta[0] - c * base.beta[1],
                     std::abs(base.beta[0]) + c * std::abs(base.beta[1]), "intercept");
                near(f.sigsqr, base.sigsqr, base.sigsqr, "sigma^2");
                near(f.D[3], base.D[3], base.D[3], "D 22");
                near(f.D[2], base.D[2] - c * base.D[3], std::abs(base.D[2]) + c * base.D[3], "D 12");
                near(f.D[0], base.D[0] - 2.0 * c * base.D[2] + c * c * base.D[3],
                     base.D[0] + 2.0 * c * std::abs(base.D[2]) + c * c * base.D[3], "D 11");
                EXPECT_NEAR(f.lglik, base.lglik, 1e-9 * std::abs(base.lglik)) << what;
                // The report's standard errors, printed to six decimals.
                const double se1 = reportedStandardError(f.report, "Days");
                EXPECT_NEAR(se1, std::sqrt(c11), 1e-6 + tol * std::sqrt(c11)) << what << "\n" << f.report;
                const double se0 = std::sqrt(c00 - 2.0 * c * c01 + c * c * c11);
                EXPECT_NEAR(reportedStandardError(f.report, "Intercept"), se0, 1e-6 + 1e-6 * se0) << what;
            }
        }
}

}  // namespace
}  // namespace norvatek
