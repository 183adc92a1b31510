#include "classifiers/regression/LinearRegression.h"
#include "classifiers/framework/DataInvariants.h"
#include "platform/ClassRegistry.h"
#include "filters/NominalToBinary.h"
#include "filters/ReplaceMissingValues.h"
#include "data/core/InstancesDataset.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "classifiers/regression/RegressionTestSupport.h"

namespace norvatek {
namespace {

using namespace testing;

// Reference numbers: tests/fixtures/classifiers/regression/make_linear_references.R (R lm, summary.lm)
// and make_linear_references.py (the Akaike searches written out with numpy).
const Values kLm = {-0.11144047788686239, 0.013335239913341115, -0.02148211898913642, 0.78711097223611715,
                    -3.7153039283274794,  0.82104074967463125,  0.31776281418541441, 2.5202268872084286,
                    0.65541301708179145,  -0.19941925485626427, 12.303374155996153};
const Values kLmWeighted = {-0.018056794167081537, 0.014487493605817732, -0.019730084256061129,
                            0.73415439191864373,   -4.3011902083559015,  1.0278474081894686,
                            0.057833413524702788,  2.1606649503642141,   0.97259739595110017,
                            -0.14999191412542587,  8.5878258457698387};
const Values kLmOrigin = {0.35082641428872768, 0.013542784574592818, -0.02054766936844616, 1.2415821325106453,
                          -3.8261314971307345, 1.1913968896807954,   0.18972067541554236,  2.8322222989666663,
                          1.0542625250946271,  -0.26321385953602783, 0.0};
const Values kLmWeightedOrigin = {0.28696815690965172, 0.014687844670042608, -0.018527842183504114,
                                  1.059616751427179,   -4.3680527500377542,  1.2784094199238667,
                                  -0.037912018869610424, 2.3080920277244004, 1.3070508423427445,
                                  -0.2187857642367001, 0.0};
const Values kSe = {1.0450233625100218, 0.017857500314128354, 0.021768579252703226, 1.6353730686050882,
                    1.894414299532708,  0.73084479602344832,  2.1045086057077418,   2.0566505534822648,
                    1.4932599610727952, 0.8287524976817674,   18.717884428721426};
const Values kT = {-0.1066392215569187, 0.74675848684099688, -0.98684065412623412, 0.48130361649375408,
                   -1.9611887057883417, 1.1234132802777583,  0.15099145393066779,  1.2254035489603468,
                   0.43891421063143377, -0.24062582666609261, 0.65730580840201114};

std::shared_ptr<LinearRegression> learner(std::vector<std::string> options, bool intercept = true) {
    auto lr = std::make_shared<LinearRegression>();
    lr->setOptions(options);
    lr->setM_Intercept(intercept);
    return lr;
}

void weigh(InstancesDataset& data) {
    for (long i = 0; i < data.numInstances(); ++i) data.instance(i)->setWeight(1.0 + static_cast<double>(i % 4) * 0.25);
}

TEST(LinearRegression, NoSelectionAgreesWithLeastSquares) {
    const struct {
        const char* name;
        bool weighted;
        bool intercept;
        const Values& expected;
    } cases[] = {
        {"plain", false, true, kLm},
        {"weighted", true, true, kLmWeighted},
        {"through the origin", false, false, kLmOrigin},
        {"weighted through the origin", true, false, kLmWeightedOrigin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = mtcars();
        if (c.weighted) weigh(*data);
        auto lr = learner({"-S 1", "-C"}, c.intercept);
        lr->buildClassifier(*data);
        ASSERT_TRUE(lr->getCoefficients());
        expectNear(*lr->getCoefficients(), c.expected, 1e-6);
        // Predictions are the fitted values of the same model.
        const auto& row = *data->instance(3);
        double fitted = c.expected.back();
        for (long a = 1; a < data->numAttributes(); ++a) fitted += c.expected[static_cast<std::size_t>(a - 1)] * row.valueIndex(a);
        EXPECT_NEAR(lr->classifyInstance(row), fitted, 1e-6);
    }
}

TEST(LinearRegression, ByDefaultTheFitHasAConstant) {
    // Made by name with "-S 1", as an option string names it: the slopes and constant of R lm(mpg ~ .), not
    // the fit through the origin (cyl +0.3508, constant 0).
    auto data = mtcars();
    auto lr = AbstractClassifier::forName("LinearRegression", {"-S 1"});
    ASSERT_TRUE(lr);
    lr->buildClassifier(*data);
    ASSERT_TRUE(lr->getCoefficients());
    expectNear(*lr->getCoefficients(), kLm, 1e-6);
    // Its archived copy keeps the constant.
    EXPECT_TRUE(archiveCopy(*lr)->getCoefficients() == lr->getCoefficients());
}

TEST(LinearRegression, AdditionalStatisticsAgreeWithTheSummary) {
    auto data = mtcars();
    auto lr = learner({"-S 1", "-C", "-additional-stats"});
    lr->buildClassifier(*data);
    ASSERT_TRUE(lr->m_StdErrorOfCoefField());
    expectNear(*lr->m_StdErrorOfCoefField(), kSe, 1e-6);
    expectNear(*lr->m_TStatsField(), kT, 1e-6);
    EXPECT_NEAR(lr->m_RSquaredField(), 0.86901576447776474, 1e-9);
    EXPECT_NEAR(lr->m_RSquaredAdjField(), 0.80664231899098604, 1e-9);
    EXPECT_NEAR(lr->m_FStatField(), 13.932463690208838, 1e-6);
    EXPECT_EQ(lr->m_dfField(), 21);
    const auto text = *lr->toString();
    EXPECT_NE(text.find("\n\nRegression Analysis:\n\nVariable     Coefficient     SE of Coef        t-Stat\ncyl"),
              std::string::npos);
    EXPECT_NE(text.find("\nconst          12.3034      18.71788       0.65731"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\nDegrees of freedom = 21\nR^2 value = 0.86902\nAdjusted R^2 = 0.80664\nF-statistic = 13.93246"),
              std::string::npos);
}

TEST(LinearRegression, StatisticsWithoutAttributesAreMissing) {
    platform::RecordingAlerts alerts;
    // The only predictor is constant: k = 1.
    auto data = numericData({"x", "y"}, {{1, 2}, {1, 3}, {1, 7}}, 1);
    auto lr = learner({"-S 1", "-additional-stats"});
    lr->buildClassifier(*data);
    EXPECT_TRUE(alerts.contains("Regression Error", "Cannot calculate Adjusted R^2."));
    EXPECT_TRUE(alerts.contains("Regression Error", "Cannot calculate F-stat."));
    EXPECT_TRUE(std::isnan(lr->m_RSquaredAdjField()));
    EXPECT_TRUE(std::isnan(lr->m_FStatField()));
    // The constant alone: the class mean with the intercept, 0 without.
    EXPECT_EQ(*lr->getCoefficients(), (Values{4.0}));
    EXPECT_EQ(lr->classifyInstance(*data->instance(0)), 4.0);
    auto origin = learner({"-S 1"}, false);
    origin->buildClassifier(*data);
    EXPECT_EQ(*origin->getCoefficients(), (Values{0.0}));
}

TEST(LinearRegression, AkaikeSearchesOnMtcars) {
    // Both searches keep wt, qsec and am (numpy script of make_linear_references.py).
    for (const char* method : {"-S 0", "-S 2"}) {
        SCOPED_TRACE(method);
        auto data = mtcars();
        auto lr = learner({method});
        lr->buildClassifier(*data);
        const auto selected = *lr->selectedAttributes();
        EXPECT_EQ(selected, (std::vector<long>{0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0}));
        EXPECT_NEAR(lr->m_AICField(), 32.10263573946058, 1e-7);
        expectNear(*lr->getCoefficients(),
                   {-3.916503723365293, 1.2258859714064332, 2.935837192938127, 9.617780512225298}, 1e-6);
        EXPECT_EQ(*lr->toString(),
                  "\n\nLinear Regression Model\n\nmpg =\n\n    -3.9165 * wt +\n     1.2259 * qsec +\n     2.9358 * am "
                  "+\n     9.6178\n=======================\n AIC: 32.102636\n=======================\n");
    }
}

TEST(LinearRegression, AnAttributeCopyingAnEarlierOneIsLeftOutAndNamed) {
    // a given twice with a small effect, b with a large one: the copy a2 is left out, with or without M5.
    std::vector<Values> rows;
    for (int i = 0; i < 12; ++i) {
        const double a = i, b = (i * 7) % 5;
        rows.push_back({a, a, b, 0.2 * a + 5 * b + ((i % 3) - 1) * 0.3});
    }
    for (const char* selection : {"-S 1", "-S 0"}) {
        SCOPED_TRACE(selection);
        auto lr = learner({selection});
        lr->buildClassifier(*numericData({"a", "a2", "b", "y"}, rows, 3));
        EXPECT_EQ(*lr->selectedAttributes(), (std::vector<long>{1, 0, 1, 0}));
        EXPECT_EQ(lr->aliasedAttributes(), (std::vector<long>{1}));
        // R lm(y ~ a + a2 + b): a2 NA, a 0.216699507389162, b 5.011970443349755, -0.113793103448280 (the
        // learner's ridge of 1e-8 moves the eighth digit).
        expectNear(*lr->getCoefficients(), {0.216699507389162, 5.011970443349755, -0.113793103448280}, 1e-7);
        const std::string text = *lr->toString();
        EXPECT_NE(text.find("\nOmitted due to exact collinearity: a2\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("* a2"), std::string::npos);
        // A copy through the archive names it as well.
        EXPECT_EQ(*AbstractClassifier::makeCopy(*lr)->toString(), text);
    }
}

TEST(LinearRegression, NominalPredictorGivesTheLeastSquaresFit) {
    // y = 2 x + level effect exactly: the coded fit must reproduce every row.
    registerClasses();
    auto data = InstancesDataset::create(
        "d", {Attr::numeric("x"), Attr::nominal("g", {"a", "b", "c"}), Attr::numeric("y")});
    const double effect[] = {1.0, 3.0, -2.0};
    for (int i = 0; i < 9; ++i) {
        const int g = i % 3 == 2 ? 2 : (i < 5 ? 0 : 1);
        data->add(*Instance::make(1.0, {static_cast<double>(i), static_cast<double>(g), 2.0 * i + effect[g]}));
    }
    data->setClassIndex(2);
    auto lr = learner({"-S 1"});
    lr->buildClassifier(*data);
    for (const auto& row : data->enumerateInstances()) EXPECT_NEAR(lr->classifyInstance(*row), row->classValue(), 1e-6);
    // A missing predictor takes the training mean (x) or the most frequent level (g).
    auto probe = Instance::make(1.0, {Instance::missingValue(), 0.0, 0.0});
    probe->setDataset(data.get());
    EXPECT_NEAR(lr->classifyInstance(*probe), 2.0 * 4.0 + effect[0], 1e-6);
}

// Rows that the filters would give back unchanged are valued as they are, and training on data without a
// missing value fills nothing: every prediction is the one the learner's own filters lead to, and the
// missing-value filter learned the means of the data.
TEST(LinearRegression, PredictionsAreThoseOfTheKeptFilters) {
    registerClasses();
    auto data = numericData({"x", "z", "y"}, {{1, 4, 3}, {2, 1, 5.5}, {3, 7, 6}, {4, 2, 9.25}, {5, 5, 10}}, 2);
    auto lr = learner({"-S 1"});
    lr->buildClassifier(*data);
    const auto viaFilters = [&](const Instance& row) {
        auto copy = row.copy();
        copy->setDataset(row.dataset());
        auto& coding = *lr->m_TransformFilterField();
        coding.input(*copy);
        coding.batchFinished();
        const auto coded = coding.output();
        auto& missing = *lr->m_MissingFilterField();
        missing.input(*coded);
        missing.batchFinished();
        return lr->predictCoded(*missing.output());
    };
    auto gap = Instance::make(1.0, {Instance::missingValue(), 3.0, 0.0});
    gap->setDataset(data.get());
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& row : data->enumerateInstances()) EXPECT_EQ(lr->classifyInstance(*row), viaFilters(*row));
        EXPECT_EQ(lr->classifyInstance(*gap), viaFilters(*gap));
    }
    ReplaceMissingValues fresh;
    fresh.setInputFormat(*data);
    const auto filled = Filter::useFilter(*data, fresh);
    EXPECT_EQ(*lr->m_MissingFilterField()->m_ModesAndMeansField(), *fresh.m_ModesAndMeansField());
    EXPECT_EQ(lr->getTransformedData()->relationName(), filled->relationName());
    EXPECT_EQ(data->numInstances(), 5);
}

TEST(LinearRegression, RowsWithMissingClassAreIgnoredAndKept) {
    auto data = numericData({"x", "y"}, {{1, 3}, {2, 5}, {3, Instance::missingValue()}, {4, 9}}, 1);
    auto lr = learner({"-S 1"});
    lr->buildClassifier(*data);
    EXPECT_EQ(data->numInstances(), 4);
    expectNear(*lr->getCoefficients(), {2.0, 1.0}, 1e-7);
    // The class position need not be last.
    auto moved = numericData({"y", "x"}, {{3, 1}, {5, 2}, {9, 4}}, 0);
    auto lr2 = learner({"-S 1"});
    lr2->buildClassifier(*moved);
    expectNear(*lr2->getCoefficients(), {2.0, 1.0}, 1e-7);
}

TEST(LinearRegression, OptionsRoundTripAndRefusals) {
    platform::RecordingAlerts alerts;
    LinearRegression lr;
    EXPECT_EQ(lr.getOptions(), (std::vector<std::string>{"-S 0", "-R 1e-08"}));
    std::vector<std::string> options{"-S 2", "-C", "-R 0.25", "-minimal", "-additional-stats"};
    lr.setOptions(options);
    EXPECT_EQ(options.size(), 5u);  // the caller's array is left as it was
    const auto written = lr.getOptions();
    EXPECT_EQ(written, (std::vector<std::string>{"-S 2", "-C", "-R 0.250000", "-minimal", "-additional-stats"}));
    LinearRegression back;
    auto copy = written;
    back.setOptions(copy);
    EXPECT_EQ(back.getOptions(), written);
    EXPECT_TRUE(alerts.empty());

    std::vector<std::string> ridge{"-R 1e-08"};
    back.setOptions(ridge);
    EXPECT_EQ(back.getRidge(), 1e-8);

    std::vector<std::string> bad{"-S 7"};
    EXPECT_THROW(lr.setOptions(bad), OptionValueError);
    EXPECT_TRUE(alerts.contains("Illegal Option Value!",
                                "The option -S cannot take the value 7: a whole number from 0 to 2 is expected."));
    EXPECT_EQ(lr.m_AttributeSelectionField(), LinearRegression::SELECTION_GREEDY);

    alerts.clear();
    std::vector<std::string> leftover{"-S 1", "-D"};
    lr.setOptions(leftover);
    EXPECT_TRUE(alerts.contains("Conflicting Options Found!"));
    EXPECT_EQ(lr.m_AttributeSelectionField(), LinearRegression::SELECTION_NONE);
}

TEST(LinearRegression, WeightedRowsRefuseAdditionalStatistics) {
    platform::RecordingAlerts alerts;
    auto data = numericData({"x", "y"}, {{1, 3}, {2, 5}, {4, 9}}, 1);
    data->instance(1)->setWeight(0.5);
    auto lr = learner({"-S 1", "-additional-stats"});
    lr->buildClassifier(*data);
    EXPECT_TRUE(alerts.contains("Linear Regression Error", "Can only compute additional statistics on unweighted data"));
    EXPECT_FALSE(lr->getCoefficients());
    EXPECT_EQ(*lr->toString(), "Linear Regression: No model built yet.");
}

TEST(LinearRegression, RestoredAndMinimalModelsPredictAlike) {
    auto data = mtcars();
    auto lr = learner({"-S 0", "-R 1e-06", "-C"});
    lr->buildClassifier(*data);
    const auto copy = archiveCopy(*lr);
    EXPECT_EQ(copy->toString(), lr->toString());
    EXPECT_EQ(copy->getOptions(), lr->getOptions());
    EXPECT_TRUE(copy->m_InterceptField());
    for (long i = 0; i < data->numInstances(); i += 7)
        EXPECT_EQ(copy->classifyInstance(*data->instance(i)), lr->classifyInstance(*data->instance(i)));

    auto minimal = learner({"-S 0", "-minimal"});
    minimal->buildClassifier(*data);
    EXPECT_EQ(*minimal->toString(), "Linear Regression: Model built.");
    EXPECT_FALSE(minimal->getTransformedData());
    EXPECT_NEAR(minimal->classifyInstance(*data->instance(5)), lr->classifyInstance(*data->instance(5)), 1e-4);
    const auto minimalCopy = archiveCopy(*minimal);
    EXPECT_EQ(*minimalCopy->toString(), "Linear Regression: Model built.");
    EXPECT_EQ(minimalCopy->classifyInstance(*data->instance(5)), minimal->classifyInstance(*data->instance(5)));
    EXPECT_EQ(*LinearRegression().toString(), "Linear Regression: No model built yet.");
}

}  // namespace
}  // namespace norvatek

// The regression learners fit data scaled by 10^k, |k| <= 300, as they fit the data, with every coefficient
// scaled (R lm fits mtcars x 1e-300 and x 1e300 alike). Variances of values near 1e-300 came out 0 and near
// 1e300 infinite, so linear, least-median and pace regression gave a constant model at 1e-300 and at 1e300
// one whose archive was refused; pace regression also counted a column as having nothing left below an
// absolute 1e-15 (no fit at 1e-50); simple linear regression started its search for the smallest error at
// the largest single-precision number and found no useful attribute at 1e50; the multinomial logistic
// regression fitted coefficients of 0 at 1e-300 and 1e300 and called them a model.
namespace norvatek {

TEST(RegressionLearners, ScaledDataGivesTheScaledFit) {
    registerClasses();
    const auto cars = mtcars();
    auto iris = fixture("classifiers/iris.csv", 4);
    const struct {
        const char* learner;
        const InstancesDataset& data;
    } cases[] = {{"LinearRegression", *cars},      {"LeastMedianLinearRegression", *cars},
                 {"PaceRegression", *cars},        {"SimpleLinearRegressionModels", *cars},
                 {"LogisticRegression", *iris},    {"MultinomialLogisticRegression", *iris}};
    for (const auto& c : cases)
        norvatek::testing::expectRescaledOrRefused(
            c.learner, [&c](const InstancesDataset&) { return platform::ClassRegistry::createAs<AbstractClassifier>(c.learner); }, c.data);
}

}  // namespace norvatek
