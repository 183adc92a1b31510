#include "DataShapes.h"
#include "TestEvaluators.h"

#include "attributeselection/AttributeSelection_cmd.h"
#include "attributeselection/GreedyStepwise.h"
#include "attributeselection/PrincipalComponents.h"
#include "attributeselection/Ranker.h"
#include "filters/FilterCases.h"
#include "platform/Alert.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

namespace norvatek {
namespace {

using testing::Strings;
using testing::Subset;
using testing::TableSubsetEval;
using Longs = std::vector<long>;

class Driver : public ::testing::Test {
protected:
    void SetUp() override { testing::registerClasses(); }
    platform::RecordingAlerts alerts;
};

// Attributes a, b, c and a nominal class; the merit favours {a, c}.
std::shared_ptr<InstancesDataset> abc() {
    auto data = InstancesDataset::create(
        "abc", {testing::Attr::numeric("a"), testing::Attr::numeric("b"), testing::Attr::numeric("c"),
                testing::Attr::nominal("class", {"y", "n"})});
    for (double r = 0; r < 6; ++r) data->add(*Instance::make(1.0, {r, 2 * r, 3 * r, std::fmod(r, 2)}));
    data->setClassIndex(3);
    return data;
}

double favoursAC(const Subset& s, const InstancesDataset&) {
    return 0.4 * s[0] - 0.2 * s[1] + 0.3 * s[2] + 5.0 * s[3];
}

TEST_F(Driver, SubsetSelectionTextAndClassLast) {
    AttributeSelection_cmd driver;
    driver.attributeSelection();
    driver.setEvaluator(std::make_shared<TableSubsetEval>(favoursAC));
    auto data = abc();
    driver.selectAttributes(data);
    EXPECT_EQ(driver.selectedAttributes(), (Longs{0, 2, 3}));
    EXPECT_EQ(driver.numberAttributesSelected(), 2);
    const std::string expected =
        "\n\n=== Attribute Selection on all input data ===\n\n Search Method:\n GreedyStepwise\n"
        "Attribute Subset Evaluator (supervised, Class (nominal): 4 class):\nTableSubsetEval\n\nSelected "
        "attributes: "
        "1.000000,3.000000 : 2\n                     a\n                     c\n\nEvaluator Results: \n";
    EXPECT_EQ(driver.toResultsString().substr(0, expected.size()), expected);

    const auto reduced = driver.reduceDimensionality(*data);
    ASSERT_TRUE(reduced);
    ASSERT_EQ(reduced->numAttributes(), 3);
    EXPECT_EQ(reduced->classIndex(), 2);
    EXPECT_EQ(reduced->instance(5)->toDoubleArray(), (std::vector<double>{5, 15, 1}));
    EXPECT_EQ(driver.reduceDimensionalityInstance(*data->instance(4))->toDoubleArray(),
              (std::vector<double>{4, 12, 0}));

    // A second selection appends a second block.
    const auto first = driver.toResultsString().size();
    driver.selectAttributes(abc());
    EXPECT_EQ(driver.toResultsString().size(), 2 * first);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Driver, PairingRefusals) {
    const struct {
        std::shared_ptr<ASEvaluation> evaluator;
        std::shared_ptr<ASSearch> search;
        bool xval;
        std::string text;
    } cases[] = {
        {std::make_shared<TableSubsetEval>(favoursAC), std::make_shared<Ranker>(), false,
         " TableSubsetEval,  must use a search method other than Ranker"},
        {std::make_shared<testing::TableAttributeEval>(std::vector<double>{1, 2, 3, 4}),
         std::make_shared<GreedyStepwise>(), false,
         " Attribute Evaluator must use the Ranker as a search method"},
    };
    for (const auto& c : cases) {
        AttributeSelection_cmd driver;
        driver.setEvaluator(c.evaluator);
        driver.setSearch(c.search);
        driver.setXval(c.xval);
        driver.selectAttributes(abc());
        EXPECT_TRUE(alerts.contains("Attribute selection has not been performed yet!", c.text)) << c.text;
        EXPECT_FALSE(driver.m_selectedAttributeSet);
    }
}

// The ranked lines for these merits (attributes a1, a2, a3 of four; the class is not ranked).
std::string rankedLines(std::vector<double> merits, Strings rankerOptions, Longs* selected = nullptr) {
    auto data = testing::numericData(3, 4);
    AttributeSelection_cmd driver;
    driver.attributeSelection();
    merits.push_back(99);  // the class's merit, never used
    driver.setEvaluator(std::make_shared<testing::TableAttributeEval>(merits));
    auto ranker = std::make_shared<Ranker>();
    ranker->setOptions(rankerOptions);
    driver.setSearch(ranker);
    driver.selectAttributes(data);
    if (selected) *selected = *driver.selectedAttributes();
    const auto& text = driver.toResultsString();
    const auto begin = text.find("Merit \t Rank:\n") + 14;
    return text.substr(begin, text.find("\nEvaluator Results") - begin);
}

TEST_F(Driver, RankedSelectionWidths) {
    // Widths: 4 decimals from .0625 and 3 digits from 123.5 (field 8); one digit and no decimals for 2.0
    // (field 2). Numbers are padded as the project's padLeft pads, to one less than the field.
    Longs selected;
    EXPECT_EQ(rankedLines({0.5, 0.0625, 123.5}, {}, &selected),
              "123.5000 3  a3\n 0.5000 1  a1\n 0.0625 2  a2\n\nSelected attributes: "
              "3.000000,1.000000,2.000000 : 3\n");
    EXPECT_EQ(selected, (Longs{2, 0, 1, 3}));  // the class last
    EXPECT_EQ(rankedLines({2.0, 1.0, 1.0}, {"-N 1"}, &selected),
              "2 1  a1\n\nSelected attributes: 1.000000 : 1\n");
    EXPECT_EQ(rankedLines({2.0, 1.0, 1.0}, {"-N 0"}, &selected), "\nSelected attributes: ");
    EXPECT_EQ(selected, (Longs{3}));
}

TEST_F(Driver, RankedBranchWithoutRankingSelectsNothing) {
    AttributeSelection_cmd driver;
    driver.setEvaluator(std::make_shared<TableSubsetEval>(favoursAC));
    auto search = std::make_shared<GreedyStepwise>();
    Strings options{"-R", "-N 7"};
    search->setOptions(options);
    driver.setSearch(search);
    driver.selectAttributes(abc());
    EXPECT_TRUE(
        alerts.contains("Greedy Stepwise Error", "More attributes requested than exist in the data."));
    EXPECT_EQ(driver.m_selectedAttributeSet, (Longs{3}));
    EXPECT_FALSE(driver.m_attributeRanking);
}

// Selects a3 (with a1) in builds 2 to 8, i.e. in 7 of the 10 folds that follow the build on all data.
class SevenOfTen : public TableSubsetEval {
public:
    SevenOfTen()
        : TableSubsetEval([this](const Subset& s, const InstancesDataset&) {
              const bool pick = builds() >= 2 && builds() <= 8;
              return 0.5 * s[0] + (pick ? 0.3 : -0.3) * s[2] - 0.1 * s[1];
          }) {}
};

TEST_F(Driver, CrossValidationCountsAndRepeats) {
    AttributeSelection_cmd driver;
    driver.attributeSelection();
    driver.setEvaluator(std::make_shared<SevenOfTen>());
    driver.setXval(true);
    driver.selectAttributes(testing::numericData(3, 40));
    const auto& text = driver.toResultsString();
    EXPECT_NE(text.find("\n\n=== Attribute selection  10 fold cross-validation seed:  1===\n\n"
                        "number of folds (%)  attribute\n"
                        "         10(100 %)  1 a1\n"
                        "          0( 0 %)  2 a2\n"
                        "          7(70 %)  3 a3\n"),
              std::string::npos)
        << text;
    EXPECT_FALSE(driver.reduceDimensionality(*testing::numericData(3, 2)));
    EXPECT_TRUE(alerts.contains("Attribute Selection error", "No feature selection has been performed yet!"));

    // The folds depend on the data: a1's values in the fold decide whether a2 is taken.
    auto foldDependent = [](const Subset& s, const InstancesDataset& data) {
        double sum = 0;
        for (const auto& row : data.enumerateInstances())
            sum += row->valueIndex(0) * (row->valueIndex(1) + 1);
        return 0.5 * s[0] + (static_cast<long>(sum) % 3 == 0 ? 0.2 : -0.2) * s[1];
    };
    auto cvBlock = [](const std::string& results) {
        return results.substr(results.rfind("=== Attribute selection  "));
    };
    AttributeSelection_cmd reused;
    reused.attributeSelection();
    reused.setEvaluator(std::make_shared<TableSubsetEval>(foldDependent));
    reused.setXval(true);
    platform::random::seed(5);
    reused.selectAttributes(testing::numericData(3, 30));
    platform::random::seed(5);
    reused.selectAttributes(testing::numericData(3, 30));
    AttributeSelection_cmd fresh;
    fresh.attributeSelection();
    fresh.setEvaluator(std::make_shared<TableSubsetEval>(foldDependent));
    fresh.setXval(true);
    platform::random::seed(5);
    fresh.selectAttributes(testing::numericData(3, 30));
    EXPECT_EQ(cvBlock(reused.toResultsString()), cvBlock(fresh.toResultsString()));
}

// Neither a subset nor a single-attribute evaluator, so the driver counts it as needing a class; it records
// the class counts of every dataset it is built on.
class ClassCountingEval : public ASEvaluation {
public:
    void buildEvaluator(const InstancesDataset& data) override {
        std::vector<long> counts(2, 0);
        for (const auto& row : data.enumerateInstances())
            ++counts[static_cast<std::size_t>(row->valueIndex(data.classIndex()))];
        builds.push_back(counts);
    }
    std::string className() const override { return "ClassCountingEval"; }
    std::vector<std::vector<long>> builds;
};

class FirstAttributeSearch : public ASSearch {
public:
    std::optional<std::vector<long>> search(const std::shared_ptr<ASEvaluation>&,
                                            const InstancesDataset*) override {
        return std::vector<long>{0};
    }
    std::string className() const override { return "FirstAttributeSearch"; }
};

TEST_F(Driver, FoldsAreStratifiedOnlyForAnEvaluatorThatNeedsAClass) {
    const std::string stratified = "cross-validation (stratified), seed:  1===";
    const std::string plain = "cross-validation seed:  1===";
    // Subset and single-attribute evaluators work without a class: plain folds on a nominal class too.
    AttributeSelection_cmd subset;
    subset.attributeSelection();
    subset.setEvaluator(std::make_shared<TableSubsetEval>(favoursAC));
    subset.setXval(true);
    subset.selectAttributes(testing::numericData(3, 20));
    EXPECT_NE(subset.toResultsString().find(plain), std::string::npos) << subset.toResultsString();
    EXPECT_EQ(subset.toResultsString().find("(stratified)"), std::string::npos);

    // 10 rows of each class in 10 stratified folds: every training part holds 9 of each.
    auto needsClass = std::make_shared<ClassCountingEval>();
    AttributeSelection_cmd driver;
    driver.attributeSelection();
    driver.setEvaluator(needsClass);
    driver.setSearch(std::make_shared<FirstAttributeSearch>());
    driver.setXval(true);
    driver.selectAttributes(testing::numericData(3, 20));
    EXPECT_NE(driver.toResultsString().find(stratified), std::string::npos) << driver.toResultsString();
    ASSERT_EQ(needsClass->builds.size(), 11u);  // all data, then the ten folds
    for (std::size_t fold = 1; fold < needsClass->builds.size(); ++fold)
        EXPECT_EQ(needsClass->builds[fold], (std::vector<long>{9, 9})) << fold;
}

TEST_F(Driver, RankingCrossValidation) {
    AttributeSelection_cmd driver;
    driver.attributeSelection();
    driver.setEvaluator(
        std::make_shared<testing::TableAttributeEval>(std::vector<double>{0.5, 0.25, 0.75, 9}));
    driver.setSearch(std::make_shared<Ranker>());
    driver.setXval(true);
    driver.setFolds(4);
    driver.selectAttributes(testing::numericData(3, 8));
    const auto& text = driver.toResultsString();
    // Every fold ranks a3, a1, a2: the means carry no spread.
    EXPECT_NE(text.find("average merit      average rank  attribute\n"
                        "0.750 +-0.000   1.0 +-0.00  3 a3\n"
                        "0.500 +-0.000   2.0 +-0.00  1 a1\n"
                        "0.250 +-0.000   3.0 +-0.00  2 a2\n"),
              std::string::npos)
        << text;
}

TEST_F(Driver, OptionEntry) {
    AttributeSelection_cmd entry;
    auto evaluator = std::make_shared<testing::TableAttributeEval>(std::vector<double>{1, 2, 3, 4, 5});
    auto five = testing::numericData(5, 6, false);
    const auto text = entry.selectAttributesOptionsTrain(evaluator, {"-c last"}, five);
    ASSERT_TRUE(text);
    EXPECT_EQ(five->classIndex(), 4);
    EXPECT_NE(text->find("\tAttribute ranking.\n"), std::string::npos);

    for (const std::string c : {"-c 0", "-c 6"}) {
        alerts.clear();
        EXPECT_FALSE(entry.selectAttributesOptionsTrain(evaluator, {c}, testing::numericData(5, 6, false)));
        EXPECT_TRUE(
            alerts.contains("Attribute selection has not been performed yet!", "Class index out of range"));
    }
    auto subset = std::make_shared<TableSubsetEval>(favoursAC);
    EXPECT_FALSE(entry.selectAttributesOptionsTrain(subset, {}, abc()));
    EXPECT_TRUE(alerts.contains("Attribute selection has not been performed yet!", "No search method given"));

    const auto backward =
        entry.selectAttributesOptionsTrain(subset, {"-s GreedyStepwise -B -R", "-x 3"}, abc());
    ASSERT_TRUE(backward);
    EXPECT_NE(backward->find("Greedy Stepwise (backwards)"), std::string::npos);
    EXPECT_NE(backward->find("Ranked attributes:\n"), std::string::npos);
    EXPECT_NE(backward->find("=== Attribute selection  3 fold cross-validation"), std::string::npos);

    EXPECT_FALSE(entry.selectAttributesOptions(subset, {"-s BestFirst"}));
    EXPECT_TRUE(alerts.contains("Attribute Selection error", "No training file given."));
    const auto help = entry.makeOptionString(*subset, nullptr);
    EXPECT_FALSE(help);
    const auto ranker = Ranker();
    EXPECT_NE(entry.makeOptionString(*evaluator, &ranker)
                  ->find("\nOptions specific to Ranker :\n\n-P <start set>\n"),
              std::string::npos);
}

// An evaluator that refused the data (a numeric class for information gain, gain ratio and the
// correlation-based subsets) leaves nothing to report: the driver printed a full ranking and "Selected
// attributes" after the refusal, and the best-first search an empty subset with "Merit of best subset found:
// 0.000". The evaluator's alert is the one word; the selection has no result and selects nothing.
TEST_F(Driver, NothingIsReportedAfterTheEvaluatorRefusedTheData) {
    const struct {
        const char* evaluator;
        const char* search;
    } cases[] = {{"InfoGainAttributeEval", "-s Ranker"},
                 {"GainRatioAttributeEval", "-s Ranker"},
                 {"CfsSubsetEval", "-s BestFirst"},
                 {"CfsSubsetEval", "-s GreedyStepwise"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.evaluator) + " " + c.search);
        alerts.clear();
        auto numericClass = testing::numericData(3, 12, false);
        numericClass->setClassIndex(2);
        AttributeSelection_cmd entry;
        const auto text = entry.selectAttributesOptionsTrain(ASEvaluation::forName(c.evaluator, {}),
                                                             {c.search}, numericClass);
        EXPECT_FALSE(text) << *text;
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().informativeText,
                  std::string(c.evaluator) + " needs a nominal class attribute.");

        AttributeSelection_cmd driver;
        driver.attributeSelection();
        driver.setEvaluator(ASEvaluation::forName(c.evaluator, {}));
        driver.setSearch(ASSearch::forName(std::string(c.search).substr(3), {}));
        driver.selectAttributes(numericClass);
        EXPECT_TRUE(driver.evaluatorRefused());
        EXPECT_EQ(driver.toResultsString(), "");
        EXPECT_FALSE(driver.m_selectedAttributeSet);
        EXPECT_FALSE(driver.m_attributeRanking);
    }
}

// The one-rule evaluator cross-validates each attribute in its folds: on fewer rows than folds it refuses the
// data once, and nothing is ranked or selected. It alerted "Can't have more folds than instances!" for each
// attribute and then ranked every attribute at 0 and selected them all.
TEST_F(Driver, TheOneRuleEvaluatorOnFewerRowsThanFoldsRefusesOnce) {
    auto data = InstancesDataset::createFrom(*testing::dataNamed("iris"), 0);
    const auto iris = testing::dataNamed("iris");
    for (long r = 0; r < 150; r += 25) data->add(*iris->instance(r));  // 6 rows, 10 folds
    AttributeSelection_cmd driver;
    driver.attributeSelection();
    driver.setEvaluator(ASEvaluation::forName("OneRattributeEval", {}));
    driver.setSearch(ASSearch::forName("Ranker", {}));
    driver.selectAttributes(data);
    EXPECT_TRUE(driver.evaluatorRefused());
    EXPECT_FALSE(driver.m_selectedAttributeSet);
    EXPECT_FALSE(driver.m_attributeRanking);
    EXPECT_EQ(driver.toResultsString(), "");
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().informativeText,
              "Can't have more folds than instances! OneRattributeEval cross-validates each attribute in 10 folds, "
              "and the data \"" + data->relationName() + "\" hold 6 rows to evaluate them by: nothing is ranked or "
              "selected.");
    // With as many rows as folds it ranks.
    alerts.clear();
    AttributeSelection_cmd enough;
    enough.attributeSelection();
    enough.setEvaluator(ASEvaluation::forName("OneRattributeEval", {"-F 6"}));
    enough.setSearch(ASSearch::forName("Ranker", {}));
    enough.selectAttributes(data);
    EXPECT_FALSE(enough.evaluatorRefused());
    EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
}

// Data in which no attribute varies (no rows, one row, every numeric attribute constant, every attribute
// missing) left principal components no attribute, and the product matrix of no columns was read past its
// end: the program crashed, with or without centring, a variance to cover or the way back. The evaluator
// refuses with one message, and the driver ranks and selects nothing.
TEST_F(Driver, PrincipalComponentsRefuseDataInWhichNothingVaries) {
    const std::vector<Strings> settings{{}, {"-C"}, {"-R 0.5"}, {"-O"}, {"-C", "-O", "-R 1"}};
    for (const char* shape : {"no rows (a header only)", "one row", "every numeric attribute constant",
                              "every attribute missing in every row"}) {
        for (const char* dataName : {"iris", "mtcars"}) {
            const auto data = testing::dataShape(shape).make(*testing::dataNamed(dataName));
            for (const auto& options : settings) {
                std::string name = std::string(shape) + " of " + dataName;
                for (const auto& o : options) name += " " + o;
                SCOPED_TRACE(name);
                alerts.clear();
                AttributeSelection_cmd driver;
                driver.attributeSelection();
                driver.setEvaluator(ASEvaluation::forName("PrincipalComponents", options));
                driver.setSearch(ASSearch::forName("Ranker", {}));
                driver.selectAttributes(data);
                EXPECT_TRUE(driver.evaluatorRefused());
                EXPECT_FALSE(driver.m_selectedAttributeSet);
                EXPECT_FALSE(driver.m_attributeRanking);
                EXPECT_EQ(driver.toResultsString(), "");
                ASSERT_EQ(alerts.count(), 1u);
                if (data->numInstances() == 0) {
                    // No rows are refused by the driver before any evaluator is built.
                    EXPECT_EQ(alerts.last().title, "Attribute selection has not been performed yet!");
                    EXPECT_EQ(
                        alerts.last().informativeText,
                        "The data \"" + data->relationName() +
                            "\" hold no rows: there is nothing to measure the attributes by, so nothing is "
                            "ranked or selected.");
                } else {
                    EXPECT_EQ(alerts.last().title, "Principal Components");
                    EXPECT_EQ(
                        alerts.last().informativeText,
                        "No attribute other than the class takes two different values in the " +
                            std::to_string(data->numInstances()) +
                            " rows of the data (a missing value counts as the attribute's mean): principal "
                            "components need at least one attribute that varies. Nothing is selected.");
                }
                // Built on its own it is not built: it converts and ranks nothing.
                PrincipalComponents pca;
                auto own = options;
                pca.setOptions(own);
                pca.buildEvaluator(*data);
                EXPECT_TRUE(pca.buildFailed());
                EXPECT_FALSE(pca.getEigenValues());
            }
        }
    }
}

}  // namespace
}  // namespace norvatek
