// The regression front end: the model request record, the statistics object, data preparation, the
// shared effect-list steps and the econometric run's call of the dispatcher.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <functional>
#include <optional>

#include <cmath>
#include <string>
#include <vector>

#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/io/ZoridParser.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "modelwindows/MixedPreparationFilters.h"
#include "mixed/EffectLists.h"
#include "mixed/Lme.h"
#include "mixed/LmeModelStructure.h"
#include "platform/Alert.h"

namespace norvatek {
namespace {

// The class attribute is chosen by name after parsing, and the name must exist in the text because
// the lookup result is dereferenced unchecked.
std::shared_ptr<InstancesDataset> parseData(const std::string& text, const std::string& classAttribute) {
    auto ds = ZoridParser::instancesScanner(text);
    ds->setClassIndex(ds->attributeName(classAttribute)->index());
    return ds;
}

std::vector<std::string> names(const InstancesDataset& ds) {
    std::vector<std::string> out;
    for (long a = 0; a < ds.numAttributes(); ++a) out.push_back(ds.attributeIndex(a)->name());
    return out;
}

// Copies a matrix into nested vectors so that one EXPECT_EQ compares the shape and each element
// exactly. A matrix without columns still gives one empty vector per row, so its row count is
// compared too.
std::vector<std::vector<double>> rows(const Matrix& m) {
    std::vector<std::vector<double>> out(static_cast<std::size_t>(m.getRowDimension()));
    for (long i = 0; i < m.getRowDimension(); ++i)
        for (long j = 0; j < m.getColumnDimension(); ++j) out[static_cast<std::size_t>(i)].push_back(m.get(i, j));
    return out;
}

TEST(LmeModelStructure, FreshRecordAndResponseFormula) {
    LmeModelStructure spec;
    const std::vector<std::string> keys = {"maxIter", "msMaxIter", "tolerance", "niterEM", "msMaxEval", "msTol",
                                           "msScale", "msVerbose", "returnObject", "gradHess", "apVar", "relStep",
                                           "minAbsParApVar", "nlmStepMax", "opt", "optimMethod", "natural"};
    EXPECT_EQ(spec.controlKeys, keys);
    ASSERT_EQ(spec.lme_Control.size(), 17u);
    // Keys, map entries and the value list are parallel: position i means the same setting in all
    // three. Later code relies on this when it changes a setting by position, such as
    // controlValues[0] for maxIter.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(spec.lme_Control.entries()[i].first, keys[i]);
        EXPECT_EQ(spec.lme_Control.entries()[i].second, spec.controlValues[i]) << keys[i];
    }
    EXPECT_EQ(spec.lme_Control.integer("maxIter"), 50);
    EXPECT_EQ(spec.lme_Control.integer("niterEM"), 25);
    EXPECT_EQ(spec.lme_Control.real("relStep"), 6.055452284168465e-06);
    EXPECT_EQ(spec.lme_Control.real("msScale"), 1.0);
    EXPECT_FALSE(spec.lme_Control.flag("msVerbose"));
    EXPECT_TRUE(spec.lme_Control.flag("natural"));
    EXPECT_EQ(spec.lme_Control.text("optimMethod"), "BFGS");
    EXPECT_EQ(*spec.lme_Control.find("opt"), ControlValue(std::vector<std::string>{"nlminb", "optim"}));
    EXPECT_TRUE(spec.m_Bjob && spec.m_Betaj);
    EXPECT_FALSE(spec.m_Sjob || spec.m_nr);
    EXPECT_EQ(spec.trace, 9);
    EXPECT_EQ(spec.smoothSpline, 0);

    // The map is independent of the value list; integer reads truncate, absent keys read 0.
    spec.lme_Control.set("maxIter", 25.9);
    spec.lme_Control.set("myKey", std::string("x"));
    EXPECT_EQ(spec.lme_Control.integer("maxIter"), 25);
    EXPECT_EQ(spec.controlValues[0], ControlValue(std::int64_t{50}));
    EXPECT_EQ(spec.lme_Control.integer("absent"), 0);
    EXPECT_FALSE(spec.lme_Control.flag("absent"));
    // The 17 defaults plus myKey make 18. Overwriting maxIter adds no entry, and neither did the
    // two reads of "absent", so a read must not insert its key.
    EXPECT_EQ(spec.lme_Control.size(), 18u);

    platform::RecordingAlerts alerts;
    // The tokens come operator first, then the response, then the predictors. Only the first two
    // go into the result, but a predictor must be present: with two tokens the answer is nullopt
    // and one alert is raised.
    EXPECT_EQ(LmeModelStructure::getResponseFormula({"~", "y", "x"}), "~ y");
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(LmeModelStructure::getResponseFormula({"~", "y"}), std::nullopt);
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_TRUE(alerts.contains("Model Specification Error", "\n Formula must be a two sided formula"));
}

TEST(Lme, OneOutputTextAndControlOperation) {
    Lme lme;
    // This compares the pointers, not the text: the front end and the statistics object must hold
    // the same string. That is why the two appends below end up in one text, in the order they
    // were made.
    EXPECT_EQ(lme.outputResults(), lme.lmeStats->outputResults);
    lme.outputResults()->append("from the front end ");
    lme.lmeStats->outputResults->append("and from the statistics");
    EXPECT_EQ(*lme.outputResults(), "from the front end and from the statistics");
    EXPECT_TRUE(lme.lmeStats->xRay->empty());
    EXPECT_EQ(lme.dummyLabels.size(), 5u);
    // pop returns the list without its last element. A list of one and an empty list both give an
    // empty list, so callers need no size check first.
    EXPECT_EQ(Lme::pop({"a"}), std::vector<std::string>{});
    EXPECT_EQ(Lme::pop({"a", "b", "c"}), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Lme::pop({}), std::vector<std::string>{});

    platform::RecordingAlerts alerts;
    std::vector<ControlValue> values = LmeModelStructure::defaultControlValues();
    EXPECT_FALSE(lme.lmeControl(values));  // no model request
    lme.setLmeModelStructure(std::make_shared<LmeModelStructure>());
    // Position 0 is maxIter, because the values are matched to the keys by order alone.
    values[0] = std::int64_t{7};
    EXPECT_TRUE(lme.lmeControl(values));
    EXPECT_EQ(lme.lmeControl()->integer("maxIter"), 7);
    EXPECT_EQ(lme.lmeModelStructure()->lme_Control.integer("maxIter"), 50);  // the runs read the record's
    // Dropping the last value leaves 16 values for 17 keys, which is refused. With the earlier
    // refusal for the absent model request this gives the two alerts counted below; the accepted
    // call raises none.
    values.pop_back();
    EXPECT_FALSE(lme.lmeControl(values));
    EXPECT_EQ(alerts.count(), 2u);
}

const char* kPrepared =
    "@dataset prep\n@variable x numeric\n@variable p {a,b,c}\n@variable q {u,v}\n@variable y numeric\n@data\n"
    "1,a,u,10\n2,b,v,?\n?,c,u,30\n4,a,?,40\n5,?,v,50\n";

// Each source row after the first lacks one value: row 2 has no y, row 3 no x, row 4 no q and row
// 5 no p. Only the missing response costs a row; the other gaps are filled.
TEST(Lme, PreparationExpandsNominalsDropsMissingResponsesAndLeavesTheInputAlone) {
    const auto data = parseData(kPrepared, "y");
    Lme lme(std::make_shared<MixedPreparationFilters>());
    // The second pass runs the same object on the same input. It must give the same columns and
    // rows, and the effect names checked after the loop must not pile up.
    for (int pass = 0; pass < 2; ++pass) {
        lme.buildClassifier(*data, "General Linear Model");
        const auto& out = *lme.m_TransformedData();
        // p has three labels and becomes three indicator columns in its old place, while q with
        // two labels stays a single column. The response remains last.
        EXPECT_EQ(names(out), (std::vector<std::string>{"x", "p=a", "p=b", "p=c", "q", "y"})) << pass;
        for (const char* name : {"p=a", "p=b", "p=c"}) {
            const auto attribute = out.attributeName(name);
            ASSERT_TRUE(attribute && attribute->isNominal());
            // The label order fixes the coding: "f" is 0 and "t" is 1, so the 1.0 values read from
            // column 1 further down mean that the row has p=a.
            EXPECT_EQ(attribute->value(0), "f");
            EXPECT_EQ(attribute->value(1), "t");
        }
        EXPECT_EQ(out.attributeName("q")->numValues(), 2);
        EXPECT_EQ(out.attributeName("q")->value(1), "v");
        ASSERT_EQ(out.numInstances(), 4);  // the row without a response is gone; order kept
        const std::vector<double> ys = {10, 30, 40, 50};
        for (long i = 0; i < 4; ++i) EXPECT_EQ(out.instance(i)->classValue(), ys[static_cast<std::size_t>(i)]);
        // Instance 1 is source row 3, whose x was missing. The fill is 10/3, about 3.33; had the
        // dropped row's x of 2 been counted, it would be 3. The rows must therefore be dropped
        // before the means are taken.
        EXPECT_DOUBLE_EQ(out.instance(1)->valueIndex(0), (1 + 4 + 5) / 3.0);  // mean over kept rows
        EXPECT_EQ(out.instance(2)->valueIndex(1), 1.0);                       // row 4 is p=a
        EXPECT_EQ(out.instance(3)->valueIndex(1), 1.0);                       // missing p -> mode a
    }
    // The list holds the names of the source columns, not of the indicators made from them, so p
    // appears once although it became three columns.
    EXPECT_EQ(*lme.nominalEffects, (std::vector<std::string>{"p", "q"}));
    // The caller's dataset must still have its fifth row, its missing x in row 3 and its four
    // columns, so preparation has to work on a copy.
    EXPECT_EQ(data->numInstances(), 5);
    EXPECT_TRUE(data->instance(2)->isMissing(0));
    EXPECT_EQ(names(*data), (std::vector<std::string>{"x", "p", "q", "y"}));

    // Under another model name the nominal columns are not expanded: p keeps its single column.
    lme.buildClassifier(*data, "Other");
    EXPECT_EQ(names(*lme.m_TransformedData()), (std::vector<std::string>{"x", "p", "q", "y"}));
    EXPECT_FALSE(lme.m_TransformedData()->instance(3)->isMissing(1));
}

// Labels of the form name=level are grouped by name, and the last level of a group in sorted order
// is left out: x=a, x=b, x=c gives x=a and x=b. A group with one level, such as y=p in the third
// case, is kept. Names without "=" pass through. The second case shows that a level is dropped
// even when the list has no Intercept.
TEST(EffectLists, AdmittedNames) {
    struct Case {
        std::vector<std::string> candidates, labels;
    } cases[] = {
        {{"Intercept", "x=a", "x=b", "x=c", "y=p", "y=q", "z"}, {"Intercept", "x=a", "x=b", "y=p", "z"}},
        {{"w=1", "w=2", "x=a", "x=b", "y=p", "y=q"}, {"w=1", "x=a", "y=p"}},
        {{"x=a", "x=b", "y=p", "z=1", "z=2"}, {"x=a", "y=p", "z=1"}},
        {{"z", "x=b", "Intercept", "x=a", "z", "x=a"}, {"Intercept", "x=a", "z"}},  // unsorted, repeated
        {{}, {}},
    };
    // The result is sorted and free of repeats whatever the order of the candidates. In the fourth
    // case x=b comes before x=a, yet x=b is the one left out, so the last level is decided after
    // sorting.
    for (const auto& c : cases) EXPECT_EQ(effectlists::admittedLabels(c.candidates), c.labels);
}

TEST(EffectLists, ValueColumnsAndInterceptPlacement) {
    const auto data = parseData("@dataset d\n@variable age numeric\n@variable a numeric\n@variable y numeric\n"
                            "@variable b {u,v}\n@data\n30,1,5,v\n40,2,6,u\n",
                            "y");
    std::vector<std::string> list = {"age", "Intercept"};
    // valueColumns gives Intercept no column; placeIntercept then puts a column of ones in front
    // and moves the name to the front of the list. Both changes must happen together, or the names
    // would no longer match the columns of the design.
    Matrix design = effectlists::placeIntercept(list, effectlists::valueColumns(*data, list));
    EXPECT_EQ(list, (std::vector<std::string>{"Intercept", "age"}));
    EXPECT_EQ(rows(design), (std::vector<std::vector<double>>{{1, 30}, {1, 40}}));

    list = {"Intercept"};
    const Matrix values = effectlists::valueColumns(*data, list);
    // The matrix has no columns but must still know its two rows, since placeIntercept takes from
    // it how many ones to write.
    EXPECT_EQ(values.getColumnDimension(), 0);
    EXPECT_EQ(rows(effectlists::placeIntercept(list, values)), (std::vector<std::vector<double>>{{1}, {1}}));

    list = {"a", "zzz", "b", "y"};  // the class attribute is never a column
    // The width is the length of the list, but the columns that are found come first and the
    // others are zero columns at the end. Row 1 has a=1 and b=v, which is 1, giving 1, 1, 0, 0.
    // Here b sits in column 1 although it is third in the list.
    EXPECT_EQ(rows(effectlists::valueColumns(*data, list)),
              (std::vector<std::vector<double>>{{1, 1, 0, 0}, {2, 0, 0, 0}}));
    // Here a name keeps its own place: Intercept matches no attribute and leaves a zero column at
    // 0, and b stays in column 1 with v as 1 and u as 0.
    EXPECT_EQ(rows(effectlists::positionalColumns(*data, {"Intercept", "b"})),
              (std::vector<std::vector<double>>{{0, 1}, {0, 0}}));

    std::vector<std::string> filtered = {"b", "Intercept", "gone", "a"};
    // The list is edited in place and keeps its own order, not that of the allowed names.
    // Intercept stays although it is not among the allowed names; "gone" is removed.
    effectlists::filterEffects(filtered, {"a", "b"});
    EXPECT_EQ(filtered, (std::vector<std::string>{"b", "Intercept", "a"}));
}

// A small econometric dataset: response y, regressors x1 and x2, weight w, treatment t, block k, bounds
// lo and hi.
const char* kEcon =
    "@dataset e\n@variable y numeric\n@variable x1 numeric\n@variable x2 numeric\n@variable w numeric\n"
    "@variable t {c,d}\n@variable k {r,s}\n@variable lo numeric\n@variable hi numeric\n@data\n"
    "1,1,5,1,c,r,0,2\n3,2,3,2,d,s,2,4\n2,3,4,1,c,s,1,3\n5,4,1,0.5,d,r,4,6\n4,5,2,1e-300,c,r,3,5\n";

// Sets up a run whose dispatcher only records what it is given. The dispatch lambda captures this,
// so a Bridge must stay where it was built: in a copied or moved one the lambda would still write
// to the first object's calls.
struct Bridge {
    Lme lme;
    // The record is shared with lme, so a test can change it after construction and the next run
    // sees the change. It also lets tests read back what a run wrote into it.
    std::shared_ptr<LmeModelStructure> spec = std::make_shared<LmeModelStructure>();
    std::vector<RegressionCall> calls;  // matrices and request fields of every call (pointers cleared)
    platform::RecordingAlerts alerts;
    std::string status = "NO";

    explicit Bridge(const char* model) {
        lme.setLmeModelStructure(spec);
        lme.setM_TransformedData(parseData(kEcon, "y"));
        lme.dispatch = [this](VozazovStat_DIZO_driver&, const RegressionCall& call) {
            // The copy is made field by field, so a test can check only the fields listed here. A
            // further field of the call has to be added before it can be asserted on.
            RegressionCall copy;
            copy.D = call.D;
            copy.Z = call.Z;
            copy.W = call.W;
            copy.request = call.request;
            // The recorded call outlives the run, while what these pointers refer to belongs to
            // the caller and may be gone by then. The matrices are read from the copies D, Z and W
            // instead.
            copy.request.dimensions = copy.request.dependent = copy.request.weights = nullptr;
            copy.p = call.p;
            copy.maxit = call.maxit;
            calls.push_back(copy);
            // A return of 0 counts as a successful fit and leaves the status at "NO"; a negative
            // value makes the run fail, as a later test checks.
            return std::int64_t{0};
        };
        spec->m_Model = model;
        spec->response = "y";
        // Intercept stands in the middle so that the tests can tell whether a run moves it to the
        // front.
        spec->regressorEffects = makeTextList({"x1", "Intercept", "x2"});
        // Null asks for the default grouping. It differs from an empty list, which means no
        // grouping at all; the ANOVA test depends on the difference.
        spec->grouping_Effects = nullptr;
    }
};

TEST(EconometricBridge, OrdinaryLeastSquaresCall) {
    Bridge b("Ordinary Least Squares");
    b.spec->lme_Control.set("maxIter", std::int64_t{25});
    b.lme.dizo_regression(b.status);
    ASSERT_EQ(b.calls.size(), 1u);
    const RegressionCall& c = b.calls[0];
    EXPECT_EQ(b.status, "NO");
    EXPECT_TRUE(b.alerts.empty());
    EXPECT_EQ(c.request.fixed, (std::vector<std::string>{"Intercept", "x1", "x2"}));
    // The reordered list is written back to the record, so the names there match the columns of
    // the design matrix.
    EXPECT_EQ(*b.spec->regressorEffects, c.request.fixed);
    EXPECT_EQ(c.request.model, "OLS");
    EXPECT_EQ(c.request.modelIndex, 84);
    // The limit has a floor of 30: the 25 set above is raised to 30, while the 50 used in the
    // repeat goes through unchanged.
    EXPECT_EQ(c.maxit, 30);
    EXPECT_EQ(c.p, 3);
    EXPECT_EQ(c.request.nobs, 5);
    // The run replaces the display name in the record with the command word. The repeat below
    // therefore starts from "OLS", and the command words must be accepted as model names too.
    EXPECT_EQ(*b.spec->m_Model, "OLS");
    EXPECT_EQ(*b.spec->algorithm, "BFGS");
    EXPECT_FALSE(c.request.weightVariable.has_value());
    // Rows come sorted by the default grouping, which sorts by the first attribute (y).
    EXPECT_EQ(rows(c.D), (std::vector<std::vector<double>>{{1, 1, 5}, {1, 3, 4}, {1, 2, 3}, {1, 5, 2}, {1, 4, 1}}));
    // The response is sorted together with the design. The second row has y=2 and belongs to the
    // design row 1, 3, 4, which was the third row of the source.
    EXPECT_EQ(rows(c.Z), (std::vector<std::vector<double>>{{1}, {2}, {3}, {4}, {5}}));
    EXPECT_EQ(*b.spec->m_Labels, (std::vector<std::string>{"Intercept", "x1", "x2"}));

    // A repeat on the rewritten model request runs the same model; maxIter above 30 is kept.
    b.spec->lme_Control.set("maxIter", std::int64_t{50});
    b.lme.dizo_regression(b.status);
    ASSERT_EQ(b.calls.size(), 2u);
    EXPECT_EQ(b.calls[1].request.model, "OLS");
    EXPECT_EQ(b.calls[1].maxit, 50);
    EXPECT_EQ(rows(b.calls[1].D), rows(b.calls[0].D));
}

TEST(EconometricBridge, ModelTable) {
    struct Case {
        const char* display;
        const char* count;
        const char* word;
        std::int32_t index;
    } cases[] = {
        {"Count Model", "Poisson", "POISSON", 93},   {"Count Model", "Negative Binomial 1", "NEGBIN-1", 80},
        {"Count Model", "", "NEGBIN-2", 80},         {"Count Model", "other", "NEGBIN-2", 80},
        {"Logit Regression", "", "LOGIT", 68},       {"Probit Regression", "", "PROBIT", 96},
        {"Tobit Regression", "", "TOBIT", 124},      {"Logistic Regression", "", "LOGISTIC", 67},
        {"Least Absolute Deviation", "", "LAD", 62}, {"Quantile Regression", "", "QUANTREG", 98},
        {"Weighted Least Squares", "", "WLS", 131},  {"NEGBIN-1", "Poisson", "NEGBIN-1", 80},
    };
    // The count model decides only for "Count Model", where an empty or unknown choice gives
    // NEGBIN-2. Both negative binomial words share index 80, so the word is what tells them apart.
    // In the last case the model is already a command word, and it wins over the "Poisson" beside
    // it.
    for (const auto& c : cases) {
        Bridge b(c.display);
        b.spec->countModel = c.count;
        b.lme.dizo_regression(b.status);
        ASSERT_EQ(b.calls.size(), 1u) << c.display;
        EXPECT_EQ(b.calls[0].request.model, c.word);
        EXPECT_EQ(b.calls[0].request.modelIndex, c.index);
        // The count model is passed on as it was set, even when it had no part in choosing the
        // word.
        EXPECT_EQ(b.calls[0].request.countModel, c.count);
    }
    // The name differs from a known one only in its lower-case letters. Matching is
    // case-sensitive, so the run is refused before the dispatcher is called.
    Bridge unknown("Ordinary least squares");
    unknown.lme.dizo_regression(unknown.status);
    EXPECT_TRUE(unknown.calls.empty());
    EXPECT_EQ(unknown.status, "YES");
    ASSERT_EQ(unknown.alerts.count(), 1u);
    EXPECT_EQ(unknown.alerts.last().title, "Model Specification Error");
    EXPECT_NE(unknown.alerts.last().informativeText.find("Ordinary least squares"), std::string::npos);
}

TEST(EconometricBridge, IntervalWeightsAndAnova) {
    Bridge interval("Interval Regression");
    interval.spec->lowerDependentVariable = "lo";
    interval.spec->upperDependentVariable = "hi";
    interval.lme.dizo_regression(interval.status);
    ASSERT_EQ(interval.calls.size(), 1u);
    // An interval model has two response columns, lower bound then upper. The rows still follow
    // the sort by y: the source row with y=2 has the bounds 1 and 3 and comes second.
    EXPECT_EQ(rows(interval.calls[0].Z),
              (std::vector<std::vector<double>>{{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}}));
    EXPECT_EQ(interval.calls[0].request.modelIndex, 57);

    // Weights: the named variable (1e-300 passes), or the row weights with "Intercept" passed on as named.
    Bridge weighted("Weighted Least Squares");
    weighted.spec->weightEffects = makeTextList({"w"});
    weighted.lme.dizo_regression(weighted.status);
    ASSERT_EQ(weighted.calls.size(), 1u);
    // The weights follow the sort by y as well, so 1e-300, from the row with y=4, comes fourth.
    // The check is for weights above zero, not above some small tolerance.
    EXPECT_EQ(rows(weighted.calls[0].W), (std::vector<std::vector<double>>{{1}, {1}, {2}, {1e-300}, {0.5}}));
    EXPECT_EQ(weighted.calls[0].request.weightVariable, "w");
    Bridge rowWeights("Weighted Least Squares");
    // With Intercept first in the list, w is not used. The weights come from the rows themselves,
    // which are all 1 here because the data text sets none.
    rowWeights.spec->weightEffects = makeTextList({"Intercept", "w"});
    rowWeights.lme.dizo_regression(rowWeights.status);
    ASSERT_EQ(rowWeights.calls.size(), 1u);
    EXPECT_EQ(rows(rowWeights.calls[0].W), (std::vector<std::vector<double>>(5, {1.0})));
    EXPECT_EQ(rowWeights.calls[0].request.weightVariable, "Intercept");

    // ANOVA: treatment then block columns, nothing bound (and no alert) without grouping, a zero block
    // column and the block warning with the default grouping.
    Bridge anova("ANOVA");
    anova.spec->regressorEffects = makeTextList({"t"});
    anova.spec->grouping_Effects = makeTextList({"k"});
    anova.lme.dizo_regression(anova.status);
    ASSERT_EQ(anova.calls.size(), 1u);
    EXPECT_EQ(anova.calls[0].D.getColumnDimension(), 2);
    EXPECT_TRUE(anova.alerts.empty());
    EXPECT_EQ(anova.calls[0].request.modelIndex, 3);
    anova.spec->m_Model = "ANOVA";
    // An empty list, unlike null, leaves out the block, so only the treatment column remains.
    anova.spec->grouping_Effects = makeTextList();
    anova.lme.dizo_regression(anova.status);
    ASSERT_EQ(anova.calls.size(), 2u);
    EXPECT_EQ(anova.calls[1].D.getColumnDimension(), 1);
    EXPECT_TRUE(anova.alerts.empty());
    anova.spec->grouping_Effects = nullptr;
    // x1 is numeric, which brings the treatment warning in addition to the one for the block. Both
    // are only warnings: the call is still made and the status stays "NO".
    anova.spec->regressorEffects = makeTextList({"x1"});
    anova.lme.dizo_regression(anova.status);
    ASSERT_EQ(anova.calls.size(), 3u);
    EXPECT_EQ(anova.calls[2].D.getColumnDimension(), 2);
    for (long i = 0; i < 5; ++i) EXPECT_EQ(anova.calls[2].D.get(i, 1), 0.0);
    EXPECT_TRUE(anova.alerts.contains("Model Specification Warning",
                                      "\n Treatment variable should be defined as nominal; by default it is assumed discrete"));
    EXPECT_TRUE(anova.alerts.contains("Model Specification Warning",
                                      "\n Block variable should defined as nominal; by default it is assumed discrete"));
    EXPECT_EQ(anova.status, "NO");
}

TEST(EconometricBridge, BadInputRefusesWithOneAlertAndTheDatasetStaysAsItWas) {
    struct Case {
        const char* what;
        std::function<void(Bridge&)> setUp;
        const char* text;
    } cases[] = {
        {"no dataset", [](Bridge& b) { b.lme.setM_TransformedData(nullptr); }, "\nMissing Data"},
        {"no list, no response",
         [](Bridge& b) {
             b.spec->regressorEffects = nullptr;
             b.spec->response.clear();
         },
         "\nFixed-effects model must be a formula of the form \"dependent ~ predictors\""},
        {"weight of 0", [](Bridge& b) { b.lme.m_TransformedData()->instance(0)->setWeight(0.0); },
         "\n negative weights or weights of zero are not allowed"},
        {"interval without a lower bound",
         [](Bridge& b) {
             // Only the upper bound is given; one bound alone is not enough.
             b.spec->m_Model = "Interval Regression";
             b.spec->upperDependentVariable = "hi";
         },
         "\n Interval Regression Requires lower and upper dependent variables"},
        {"subset row past the end", [](Bridge& b) { b.spec->subset = {1, 5}; },
         "\n Subset row 5 is outside the data (rows 0 to 4)"},
        {"every response missing",
         [](Bridge& b) {
             auto& data = *b.lme.m_TransformedData();
             // NAN marks a value as missing. With the response gone from every row there is
             // nothing to fit, and the message names the response.
             for (long i = 0; i < data.numInstances(); ++i) data.instance(i)->setValue(data.classIndex(), NAN);
         },
         "\n No usable rows: no row of the data has a value of the response \"y\""},
        {"a regressor that is no column", [](Bridge& b) { b.spec->regressorEffects = makeTextList({"x1", "x3"}); },
         "\n \"x3\" is not a column of the data"},
        // Columns of labels: their values are the labels' positions, never taken for numbers (a yes/no
        // column, of two labels, is a 0/1 indicator).
        {"a regressor of labels",
         [](Bridge& b) {
             b.lme.setM_TransformedData(parseData("@dataset e\n@variable y numeric\n@variable x1 numeric\n"
                                                  "@variable g {a,b,c}\n@data\n1,1,a\n3,2,b\n2,3,c\n5,4,a\n",
                                                  "y"));
             b.spec->regressorEffects = makeTextList({"x1", "Intercept", "g"});
         },
         "\n \"g\" holds labels, not numbers (it was read as a nominal or text column), and this fit needs "
         "numbers: no label's position is taken for a value. Read it as numbers when the data is loaded, or "
         "leave "
         "it out"},
        {"a response of labels whose labels are numbers",
         [](Bridge& b) {
             // Read by position, the labels 21.0 and 22.8 would become 0 and 1. That there are
             // only two labels does not make the column acceptable as a response.
             auto data = parseData(
                 "@dataset e\n@variable y {21.0,22.8}\n@variable x1 numeric\n@variable x2 numeric\n@data\n"
                 "21.0,1,5\n22.8,2,3\n21.0,3,4\n22.8,4,1\n",
                 "y");
             b.lme.setM_TransformedData(data);
         },
         "\n \"y\" holds labels, not numbers (it was read as a nominal or text column), and this fit needs "
         "numbers: no label's position is taken for a value. Read it as numbers when the data is loaded, or "
         "leave "
         "it out"},
        {"a weight of labels",
         [](Bridge& b) {
             b.spec->m_Model = "Weighted Least Squares";
             // k has two labels, but the 0/1 reading does not extend to weights, so it is refused
             // as well.
             b.spec->weightEffects = makeTextList({"k"});
         },
         "\n \"k\" holds labels, not numbers (it was read as a nominal or text column), and this fit needs "
         "numbers: no label's position is taken for a value. Read it as numbers when the data is loaded, or "
         "leave "
         "it out"},
    };
    for (const auto& c : cases) {
        // Each case gets a new Bridge, because a run rewrites the record and alerts add up. The
        // count of one then belongs to this case alone.
        Bridge b("Ordinary Least Squares");
        c.setUp(b);
        b.lme.dizo_regression(b.status);
        EXPECT_EQ(b.status, "YES") << c.what;
        EXPECT_TRUE(b.calls.empty()) << c.what;
        ASSERT_EQ(b.alerts.count(), 1u) << c.what;
        EXPECT_EQ(b.alerts.last().title, "Model Specification Error") << c.what;
        EXPECT_EQ(b.alerts.last().informativeText, c.text) << c.what;
    }

    // A fit the dispatcher refuses or fails is a failed run.
    Bridge failed("Ordinary Least Squares");
    // The input is valid here, so the "YES" can come only from the value the dispatcher returned.
    failed.lme.dispatch = [](VozazovStat_DIZO_driver&, const RegressionCall&) { return std::int64_t{-1}; };
    failed.lme.dizo_regression(failed.status);
    EXPECT_EQ(failed.status, "YES");

    // Subset rows and the sort happen on the run's own copy: two runs see the same data, and the window's
    // dataset keeps its rows and order.
    Bridge b("Ordinary Least Squares");
    b.spec->subset = {0, 3};
    const std::string before = b.lme.m_TransformedData()->toString();
    b.lme.dizo_regression(b.status);
    b.lme.dizo_regression(b.status);
    ASSERT_EQ(b.calls.size(), 2u);
    // The 7 is the five rows of the data plus the two named by the subset.
    EXPECT_EQ(b.calls[0].request.nobs, 7);
    EXPECT_EQ(rows(b.calls[1].D), rows(b.calls[0].D));
    // The text form covers values and row order, so both rows left behind and a sort in place
    // would show up here.
    EXPECT_EQ(b.lme.m_TransformedData()->toString(), before);
}

// mtcars: mpg, wt, hp.
const double kMtcars[32][3] = {
    {21, 2.62, 110},   {21, 2.875, 110},  {22.8, 2.32, 93},  {21.4, 3.215, 110}, {18.7, 3.44, 175},
    {18.1, 3.46, 105}, {14.3, 3.57, 245}, {24.4, 3.19, 62},  {22.8, 3.15, 95},   {19.2, 3.44, 123},
    {17.8, 3.44, 123}, {16.4, 4.07, 180}, {17.3, 3.73, 180}, {15.2, 3.78, 180},  {10.4, 5.25, 205},
    {10.4, 5.424, 215}, {14.7, 5.345, 230}, {32.4, 2.2, 66}, {30.4, 1.615, 52},  {33.9, 1.835, 65},
    {21.5, 2.465, 97}, {15.5, 3.52, 150}, {15.2, 3.435, 150}, {13.3, 3.84, 245}, {19.2, 3.845, 175},
    {27.3, 1.935, 66}, {26, 2.14, 91},    {30.4, 1.513, 113}, {15.8, 3.17, 264}, {19.7, 2.77, 175},
    {15, 3.57, 335},   {21.4, 2.78, 109}};

TEST(EconometricBridge, LeastSquaresThroughTheDispatcherMatchesReference) {
    std::string text = "@dataset mtcars\n@variable mpg numeric\n@variable wt numeric\n@variable hp numeric\n@data\n";
    // fmt writes a double with the fewest digits that read back to the same value, so the parsed
    // data equals the table and no rounding enters the comparison below.
    for (const auto& r : kMtcars) text += fmt::format("{},{},{}\n", r[0], r[1], r[2]);
    // R: s <- summary(lm(mpg ~ wt + hp, mtcars))$coefficients; sprintf("%.17g", s[, 1:2])
    const double coef[] = {37.227270116447194, -3.8778307424046816, -0.031772946982160995};
    const double se[] = {1.5987875379993937, 0.63273349437739512, 0.0090297096758557207};

    // The least-squares model the dispatcher builds from the bridge's request, caught through the branch of
    // a command word the test borrows for the run and gives back afterwards.
    std::optional<VozazovStat_DIZO_model> fitted;
    // set_branch returns the handler it replaces, and the table is shared by all runs in the
    // process. The lambda refers to locals of this test, so it must not stay installed after the
    // test ends.
    auto ownLad = VozazovStat_DIZO_driver::set_branch("LAD", [&](VozazovStat_DIZO_driver::Run& run) {
        VozazovStat_DIZO_estimate estimator(run.context);
        estimator.outputResults = run.driver.outputResults;
        VozazovStat_DIZO_driver::Outcome outcome;
        // The branch answers the LAD word with a least-squares fit, index 84, on the list and data
        // set prepared by the dispatcher. The model is copied to fitted before the outcome goes
        // back to the caller.
        outcome.model = estimator.lsq(run.list, run.dset, 84, run.opt);
        fitted = outcome.model;
        return outcome;
    });
    platform::RecordingAlerts alerts;
    // The first run goes through the borrowed branch and fills fitted. The second uses the
    // dispatcher's own least-squares route and is checked only by its status and its output text.
    for (const char* model : {"Least Absolute Deviation", "Ordinary Least Squares"}) {
        Lme lme;
        auto spec = std::make_shared<LmeModelStructure>();
        spec->m_Model = model;
        spec->response = "mpg";
        // Intercept is last here, but the reference values start with it: the bridge moves it to
        // the front, giving the order Intercept, wt, hp.
        spec->regressorEffects = makeTextList({"wt", "hp", "Intercept"});
        lme.setLmeModelStructure(spec);
        lme.setM_TransformedData(parseData(text, "mpg"));
        std::string status = "NO";
        lme.dizo_regression(status);
        EXPECT_EQ(status, "NO");
        EXPECT_NE(lme.outputResults()->find("Model 1: "), std::string::npos) << *lme.outputResults();
    }
    // The restore comes before the first ASSERT, since a failed ASSERT leaves the test at once and
    // would skip it. Between borrowing and restoring only EXPECT is used.
    VozazovStat_DIZO_driver::set_branch("LAD", std::move(ownLad));
    EXPECT_TRUE(alerts.empty());
    ASSERT_TRUE(fitted.has_value());
    ASSERT_EQ(fitted->coeff.size(), 3u);
    for (std::size_t j = 0; j < 3; ++j) {
        // The tolerance is relative. Two coefficients are negative, hence the absolute value; for
        // hp, about -0.0318, it allows a difference of about 3.2e-12.
        EXPECT_NEAR(fitted->coeff[j], coef[j], 1e-10 * std::abs(coef[j])) << j;
        EXPECT_NEAR(fitted->sderr[j], se[j], 1e-10 * se[j]) << j;
    }
}

}  // namespace
}  // namespace norvatek
