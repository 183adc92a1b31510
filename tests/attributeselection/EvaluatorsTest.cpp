// Reference values: tests/fixtures/attributeselection/make_references.py (its output is references.txt).
#include "TestEvaluators.h"

#include "attributeselection/AttributeSelection.h"
#include "attributeselection/AttributeSelection_cmd.h"
#include "attributeselection/BestFirst.h"
#include "attributeselection/CfsSubsetEval.h"
#include "attributeselection/CorrelationAttributeEval.h"
#include "attributeselection/EvaluatorSupport.h"
#include "attributeselection/GainRatioAttributeEval.h"
#include "attributeselection/GreedyStepwise.h"
#include "attributeselection/InfoGainAttributeEval.h"
#include "attributeselection/OneRattributeEval.h"
#include "attributeselection/PrincipalComponents.h"
#include "attributeselection/Ranker.h"
#include "attributeselection/ReliefFAttributeEval.h"
#include "data/io/DataSourcesConverters.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace norvatek {
namespace {

using testing::Strings;
using Longs = std::vector<long>;

class Evaluators : public ::testing::Test {
protected:
    void SetUp() override { testing::registerClasses(); }
    platform::RecordingAlerts alerts;
};

std::shared_ptr<InstancesDataset> iris() {
    auto data = DataSourcesConverters::read(std::string(NORVATEK_FIXTURES_DIR) + "/filters/iris.csv");
    data->setClassIndex(4);
    return data;
}

// The 14 days of the tennis table, every attribute nominal.
std::shared_ptr<InstancesDataset> playTennis() {
    using A = testing::Attr;
    auto data = InstancesDataset::create(
        "tennis",
        {A::nominal("outlook", {"sunny", "overcast", "rainy"}),
         A::nominal("temperature", {"hot", "mild", "cool"}), A::nominal("humidity", {"high", "normal"}),
         A::nominal("windy", {"false", "true"}), A::nominal("play", {"yes", "no"})});
    const double rows[14][5] = {{0, 0, 0, 0, 1}, {0, 0, 0, 1, 1}, {1, 0, 0, 0, 0}, {2, 1, 0, 0, 0},
                                {2, 2, 1, 0, 0}, {2, 2, 1, 1, 1}, {1, 2, 1, 1, 0}, {0, 1, 0, 0, 1},
                                {0, 2, 1, 0, 0}, {2, 1, 1, 0, 0}, {0, 1, 1, 1, 0}, {1, 1, 0, 1, 0},
                                {1, 0, 1, 0, 0}, {2, 1, 0, 1, 1}};
    for (const auto& r : rows) data->add(*Instance::make(1.0, {r[0], r[1], r[2], r[3], r[4]}));
    data->setClassIndex(4);
    return data;
}

TEST_F(Evaluators, InformationGainAndGainRatio) {
    const auto tennis = playTennis();
    InfoGainAttributeEval gain;
    Strings none;
    gain.setOptions(none);
    gain.buildEvaluator(*tennis);
    GainRatioAttributeEval ratio;
    ratio.setOptions(none);
    ratio.buildEvaluator(*tennis);
    const double expected[4][2] = {{0.246749819774, 0.156427562421},
                                   {0.029222565659, 0.018772646222},
                                   {0.151835501362, 0.151835501362},
                                   {0.048127030408, 0.048848615512}};
    for (long a = 0; a < 4; ++a) {
        EXPECT_NEAR(gain.evaluateAttribute(a), expected[a][0], 1e-12) << a;
        EXPECT_NEAR(ratio.evaluateAttribute(a), expected[a][1], 1e-12) << a;
    }
    EXPECT_EQ(gain.evaluateAttribute(4), 0.0);  // the class
    EXPECT_NEAR(ratio.evaluateAttribute(4), 1.0, 1e-12);

    // Numeric attributes discretized by the class at the MDL cut points.
    GainRatioAttributeEval irisRatio;
    irisRatio.setOptions(none);
    irisRatio.buildEvaluator(*iris());
    const double irisExpected[] = {0.381173996321, 0.247297168102, 0.733995999048, 0.871369178287};
    for (long a = 0; a < 4; ++a) EXPECT_NEAR(irisRatio.evaluateAttribute(a), irisExpected[a], 1e-9) << a;

    // A new object counts missing values as a value of their own until options are set.
    EXPECT_EQ(InfoGainAttributeEval().getOptions(), (Strings{"-M"}));
    EXPECT_TRUE(gain.getOptions().empty());
    auto numeric = testing::numericData(2, 5, false);
    numeric->setClassIndex(1);
    gain.buildEvaluator(*numeric);
    EXPECT_TRUE(alerts.contains("Evaluator Error", "InfoGainAttributeEval needs a nominal class attribute."));
    EXPECT_EQ(gain.evaluateAttribute(0), 0.0);
}

TEST_F(Evaluators, InformationGainOfWordCountsIsTheMutualInformationOfTheBins) {
    // make_information_gain_references.py: scikit-learn's mutual information (in bits) of the class with each
    // numeric word count cut into the evaluator's bins, and with each nominal attribute as it stands. The
    // word "good" is in class a only, with one long count (9): no histogram of two bins or more has every bin
    // holding two values, and its one cut used to lie at the maximum, so it scored 0 below noise.
    auto data = DataSourcesConverters::read(std::string(NORVATEK_FIXTURES_DIR) + "/attributeselection/word_counts.csv");
    ASSERT_TRUE(data);
    data->setClassIndex(data->numAttributes() - 1);
    ASSERT_TRUE(data->attributeIndex(0)->isNumeric());
    ASSERT_TRUE(data->attributeIndex(3)->isNominal());
    std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/attributeselection/information_gain.txt");
    InfoGainAttributeEval infoGain;
    Strings none;
    infoGain.setOptions(none);
    infoGain.buildEvaluator(*data);
    long checked = 0;
    for (std::string name; in >> name; ++checked) {
        double expected = 0;
        in >> expected;
        EXPECT_NEAR(infoGain.evaluateAttribute(data->attributeName(name)->index()), expected, 1e-12) << name;
    }
    EXPECT_EQ(checked, data->numAttributes() - 1);

    // Ranked for the word selection, the informative word comes first.
    AttributeSelection_cmd driver;
    driver.attributeSelection();
    auto evaluator = std::make_shared<InfoGainAttributeEval>();
    evaluator->setOptions(none);
    driver.setEvaluator(evaluator);
    driver.setSearch(std::make_shared<Ranker>());
    driver.selectAttributes(data);
    const auto ranking = driver.rankedAttributes();
    ASSERT_TRUE(ranking);
    EXPECT_EQ(ranking->get(0, 0), 0.0);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Evaluators, MissingCountsAreSpread) {
    // Rows p and q of the attribute and its missing row; columns y and n of the class and its missing column.
    // By hand: the missing-attribute cell of n goes to p and q as 3/5 and 2/5, the missing-class cell of p to
    // y and n as 3/5 and 2/5, the both-missing cell to every known cell as its count / 4.
    ContingencyTables::Table table = {{2, 0, 1}, {1, 1, 0}, {0, 1, 1}};
    spreadMissingCounts(table);
    const ContingencyTables::Table expected = {{3.1, 1.0, 0}, {1.25, 1.65, 0}, {0, 0, 0}};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(table[i][j], expected[i][j], 1e-12) << i << j;
    // An attribute missing in every row keeps its counts.
    ContingencyTables::Table allMissing = {{0, 0, 0}, {2, 1, 0}};
    spreadMissingCounts(allMissing);
    EXPECT_EQ(allMissing, (ContingencyTables::Table{{0, 0, 0}, {2, 1, 0}}));
}

TEST_F(Evaluators, CorrelationBasedSubsets) {
    const auto tennis = playTennis();
    for (long slots : {1L, 4L}) {
        auto cfs = std::make_shared<CfsSubsetEval>();
        cfs->buildEvaluator(*tennis);
        GreedyStepwise greedy;
        greedy.setNumExecutionSlots(slots);
        EXPECT_EQ(greedy.search(cfs, tennis.get()), (Longs{0, 2}));
        EXPECT_NEAR(greedy.bestMerit(), 0.500728878192, 1e-12);
        EXPECT_EQ(cfs->postProcess({0, 2}), (Longs{0, 2}));  // windy and temperature are redundant
    }
    auto cfs = std::make_shared<CfsSubsetEval>();
    cfs->buildEvaluator(*tennis);
    BestFirst best;
    EXPECT_EQ(best.search(cfs, tennis.get()), (Longs{0, 2}));
    EXPECT_NEAR(best.bestMerit(), 0.500728878192, 1e-12);

    // Numeric attributes go through the supervised discretization; symmetrical uncertainty.
    const auto flowers = iris();
    auto irisCfs = std::make_shared<CfsSubsetEval>();
    irisCfs->buildEvaluator(*flowers);
    GreedyStepwise greedy;
    EXPECT_EQ(greedy.search(irisCfs, flowers.get()), (Longs{2, 3}));
    EXPECT_NEAR(greedy.bestMerit(), 0.887380652171, 1e-9);

    CfsSubsetEval fresh;
    EXPECT_EQ(fresh.evaluateSubset({true, true, true}), 0.0);
    EXPECT_EQ(fresh.toString(), "CFS subset evaluator has not been built yet\n");
    EXPECT_EQ(fresh.getOptions(), (Strings{"-P 1", "-E 1"}));
    auto numeric = testing::numericData(2, 5, false);
    numeric->setClassIndex(1);
    fresh.buildEvaluator(*numeric);
    EXPECT_TRUE(alerts.contains("Evaluator Error", "CfsSubsetEval needs a nominal class attribute."));
    EXPECT_EQ(fresh.evaluateSubset({true, false}), 0.0);

    // The driver's default evaluator, with its default search.
    AttributeSelection_cmd driver;
    driver.attributeSelection();
    driver.selectAttributes(playTennis());
    EXPECT_EQ(driver.selectedAttributes(), (Longs{0, 2, 4}));
}

TEST_F(Evaluators, ReliefF) {
    ReliefFAttributeEval relief;
    Strings none;
    relief.setOptions(none);
    const auto flowers = iris();
    relief.buildEvaluator(*flowers);
    // make_references.py, in exact arithmetic: neighbours as far as each other are ties.
    const double expected[] = {0.139712962963, 0.122666666667, 0.358988700565, 0.375527777778};
    for (long a = 0; a < 4; ++a) EXPECT_NEAR(relief.evaluateAttribute(a), expected[a], 1e-9) << a;
    EXPECT_EQ(relief.evaluateAttribute(4), 0.0);

    // A row without a class is neither sampled nor anyone's neighbour.
    auto holed = flowers->copy();
    holed->add(*Instance::make(1.0, {5.0, 3.4, 1.5, 0.2, std::nan("")}));
    relief.buildEvaluator(*holed);
    for (long a = 0; a < 4; ++a) EXPECT_TRUE(std::isfinite(relief.evaluateAttribute(a)));

    // A constant numeric class: no class differences, weights stay finite.
    auto constant = testing::numericData(2, 6, false);
    for (const auto& row : constant->enumerateInstances()) row->setValue(1, 3.0);
    constant->setClassIndex(1);
    relief.buildEvaluator(*constant);
    EXPECT_TRUE(std::isfinite(relief.evaluateAttribute(0)));

    Strings zero{"-K 0"};
    relief.setOptions(zero);
    EXPECT_EQ(relief.getNumNeighbours(), 10);
    EXPECT_TRUE(alerts.contains("Relief Attributes", "number of neighbours must be > 0!"));
}

TEST_F(Evaluators, PrincipalComponentsOfIris) {
    PrincipalComponents pca;
    const auto flowers = iris();
    pca.buildEvaluator(*flowers);
    auto eigen = *pca.getEigenValues();
    std::sort(eigen.rbegin(), eigen.rend());
    const double values[] = {2.918497816532, 0.914030471468, 0.146756875571, 0.020714836429};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(eigen[static_cast<std::size_t>(i)], values[i], 1e-9);
    // 0.95 of the variance takes two components (and the class).
    const auto header = pca.transformedHeader();
    ASSERT_EQ(header->numAttributes(), 3);
    EXPECT_EQ(header->classIndex(), 2);
    EXPECT_NEAR(pca.evaluateAttribute(0), 0.270375545867, 1e-9);
    EXPECT_NEAR(pca.evaluateAttribute(1), 0.041867928, 1e-9);
    EXPECT_EQ(pca.getAttributesRankedPC()->count("PCA_3"), 1u);

    // Scores agree up to the sign of each component.
    const auto scores = pca.transformedData(*flowers);
    const double expected[3][2] = {{-2.257141175648, 0.478423832125},
                                   {1.098102437614, 0.860091033196},
                                   {0.957448488428, -0.024250426980}};
    const long rows[] = {0, 50, 149};
    for (int c = 0; c < 2; ++c) {
        const double sign =
            std::copysign(1.0, scores->instance(0)->valueIndex(c)) * std::copysign(1.0, expected[0][c]);
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(sign * scores->instance(rows[r])->valueIndex(c), expected[r][c], 1e-9) << r << c;
    }
    EXPECT_EQ(scores->instance(149)->valueIndex(2), 2.0);  // the class is carried through

    // The covariance of the centred columns.
    PrincipalComponents centred;
    Strings c{"-C"};
    centred.setOptions(c);
    centred.buildEvaluator(*flowers);
    auto covariance = *centred.getEigenValues();
    std::sort(covariance.rbegin(), covariance.rend());
    EXPECT_NEAR(covariance[0], 4.228241706035, 1e-9);
    EXPECT_NEAR(covariance[3], 0.023835092973, 1e-9);
    const double first = centred.transformedData(*flowers)->instance(50)->valueIndex(0);
    EXPECT_NEAR(std::fabs(first), 1.284825688858, 1e-9);

    // Through every component and back: the input again.
    PrincipalComponents back;
    Strings o{"-O", "-R 1"};
    back.setOptions(o);
    back.buildEvaluator(*flowers);
    const auto again = back.transformedData(*flowers);
    for (long r : {0L, 77L, 149L})
        for (long a = 0; a < 5; ++a)
            EXPECT_NEAR(again->instance(r)->valueIndex(a), flowers->instance(r)->valueIndex(a), 1e-9)
                << r << a;
    EXPECT_EQ(back.evaluateAttribute(0), 1.0);

    // A later build without a class has none.
    auto noClass = flowers->copy();
    noClass->setClassIndex(-1);
    noClass->deleteAttributeAt(4);
    pca.buildEvaluator(*noClass);
    EXPECT_EQ(pca.transformedHeader()->classIndex(), -1);

    // Through the selection filter: the rows come from the component space, the class last.
    AttributeSelection filter;
    Strings spec{"-E PrincipalComponents", "-S Ranker"};
    filter.setOptions(spec);
    filter.setInputFormat(*flowers);
    const auto reduced = Filter::useFilter(*flowers, filter);
    ASSERT_TRUE(reduced);
    ASSERT_EQ(reduced->numAttributes(), 3);
    EXPECT_EQ(reduced->classIndex(), 2);
    EXPECT_NEAR(std::fabs(reduced->instance(50)->valueIndex(0)), 1.098102437614, 1e-9);

    PrincipalComponents unbuilt;
    EXPECT_FALSE(unbuilt.transformedHeader());
    EXPECT_TRUE(alerts.contains("Principal Components", "Principal components hasn't been built yet"));
}

// Two columns of iris repeated: correlation and covariance matrices of rank 4 and order 6, whose two zero
// eigenvalues the decomposition meets within rounding. The matrices are one product of the columns less
// their means (they were summed pair by pair). R, with x <- cbind(iris[, 1:4], iris[, 1], iris[, 3]):
// cor(x)[1, ], eigen(cor(x))$values, cov(x)[1, ], eigen(cov(x))$values.
TEST_F(Evaluators, PrincipalComponentsOfRepeatedColumns) {
    using A = AttributeProperties;
    const auto flowers = iris();
    auto data = InstancesDataset::create("repeated", {A::numeric("a"), A::numeric("b"), A::numeric("c"),
                                                      A::numeric("d"), A::numeric("a again"), A::numeric("c again")});
    for (long r = 0; r < flowers->numInstances(); ++r) {
        const auto& x = *flowers->instance(r);
        data->add(*Instance::make(1.0, {x.valueIndex(0), x.valueIndex(1), x.valueIndex(2), x.valueIndex(3),
                                        x.valueIndex(0), x.valueIndex(2)}));
    }
    const struct {
        bool centre;
        double firstRow[6];
        double values[6];
    } cases[] = {
        {false,
         {1, -0.117569784133002, 0.871753775886583, 0.817941126271576, 1, 0.871753775886583},
         {4.73646661637678, 1.02090707083703, 0.210803247111337, 0.0318230656748405, 0, 0}},
        {true,
         {0.6856935123042506, -0.0424340044742729, 1.2743154362416107, 0.5162706935123043, 0.6856935123042506,
          1.2743154362416107},
         {7.88659682063215, 0.366333441454886, 0.0937512939417357, 0.0282468556043182, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.centre ? "covariance" : "correlation");
        PrincipalComponents pca;
        pca.setCenterData(c.centre);
        pca.buildEvaluator(*data);
        const Matrix& m = pca.getCorrelationMatrix();
        for (long j = 0; j < 6; ++j) {
            EXPECT_NEAR(m.get(0, j), c.firstRow[j], 1e-13) << j;
            EXPECT_EQ(m.get(j, 0), m.get(0, j)) << j;
        }
        auto eigen = *pca.getEigenValues();
        std::sort(eigen.rbegin(), eigen.rend());
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(eigen[static_cast<std::size_t>(i)], c.values[i], 1e-9) << i;
        // A repeated column loads on every component with a non-zero variance as its original does.
        const Matrix& vectors = pca.getUnsortedEigenVectors();
        for (long k = 0; k < 6; ++k) {
            if (std::fabs((*pca.getEigenValues())[static_cast<std::size_t>(k)]) < 1e-9) continue;
            EXPECT_NEAR(vectors.get(4, k), vectors.get(0, k), 1e-12) << k;
            EXPECT_NEAR(vectors.get(5, k), vectors.get(2, k), 1e-12) << k;
        }
    }
}

TEST_F(Evaluators, CorrelationAndOneR) {
    CorrelationAttributeEval correlation;
    const auto flowers = iris();
    correlation.buildEvaluator(*flowers);
    const double expected[] = {0.478277112457, 0.402231884899, 0.615176923136, 0.591562464408};
    for (long a = 0; a < 4; ++a) EXPECT_NEAR(correlation.evaluateAttribute(a), expected[a], 1e-9) << a;
    EXPECT_EQ(correlation.getOptions(), (Strings{""}));

    OneRattributeEval oneR;
    EXPECT_EQ(oneR.getFolds(), 10);
    Strings training{"-D", "-F 1"};
    oneR.setOptions(training);
    EXPECT_EQ(oneR.getFolds(), 2);
    oneR.buildEvaluator(*playTennis());
    // The rule on outlook classifies 10 of the 14 days correctly.
    EXPECT_NEAR(oneR.evaluateAttribute(0), 100.0 * 10 / 14, 1e-9);
    OneRattributeEval crossValidated;
    crossValidated.buildEvaluator(*playTennis());
    const double merit = crossValidated.evaluateAttribute(0);
    EXPECT_TRUE(merit >= 0 && merit <= 100);
    // The minimum bucket size goes to the learner, so the evaluator takes what the learner takes: 0 (no
    // bucket merged for its size) was refused with "Illegal Option Value!".
    const std::size_t before = alerts.count();
    OneRattributeEval smallest;
    Strings zero{"-D", "-B 0"};
    EXPECT_NO_THROW(smallest.setOptions(zero));
    EXPECT_EQ(smallest.getMinimumBucketSize(), 0);
    smallest.buildEvaluator(*iris());
    // Sepal length: the rule of OneR -B 0 classifies 115 of the 150 flowers correctly (-B 6: 112).
    EXPECT_NEAR(smallest.evaluateAttribute(0), 100.0 * 115 / 150, 1e-9);
    EXPECT_EQ(alerts.count(), before);

    // The ranking of iris by gain ratio through the driver, with the class last.
    AttributeSelection_cmd entry;
    const auto text = entry.selectAttributesOptionsTrain(std::make_shared<GainRatioAttributeEval>(),
                                                         {"-s Ranker -N 2"}, iris());
    ASSERT_TRUE(text);
    // Positions printed as doubles, and the evaluator's real kind: gain ratio measures against the class.
    EXPECT_NE(text->find("Selected attributes: 4.000000,3.000000 : 2\n"), std::string::npos) << *text;
    EXPECT_NE(text->find("Attribute Evaluator (supervised, Class (nominal): 5 "), std::string::npos) << *text;

    // The filter's defaults.
    AttributeSelection filter;
    Strings none;
    filter.setOptions(none);
    EXPECT_EQ(filter.getOptions(),
              (Strings{"-E  CfsSubsetEval \"-P 1\" \"-E 1\"", "-S  BestFirst \"-D  1\" \"-N  5\""}));
}

}  // namespace
}  // namespace norvatek
