/*
 * Checks two baseline learners against small datasets: ZeroR, which predicts the commonest class
 * or a weighted mean, and OneR, which builds its rule on a single attribute. Rows are made in
 * memory, apart from a CSV fixture for the numeric mean, and must follow the attribute order. When
 * OneR finds no usable attribute it raises an alert and predicts through ZeroR, so that test
 * records alerts during the build. The last test registers the classes before it copies a trained
 * learner.
 */
#include "LocaleFree.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/framework/OneR.h"
#include "classifiers/framework/ZeroR.h"
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace norvatek {
namespace {

using Attr = AttributeProperties;

// The 14-row weather data.
std::shared_ptr<InstancesDataset> weatherData() {
    auto data = InstancesDataset::create(
        "weather", {Attr::nominal("outlook", {"sunny", "overcast", "rainy"}), Attr::numeric("temperature"),
                    Attr::numeric("humidity"), Attr::nominal("windy", {"TRUE", "FALSE"}),
                    Attr::nominal("play", {"yes", "no"})});
    // Nominal columns hold the index of a label in its list, so the first row reads sunny, 85, 85,
    // FALSE, no. In windy, 0 means TRUE because that label is listed first.
    const double rows[14][5] = {{0, 85, 85, 1, 1}, {0, 80, 90, 0, 1}, {1, 83, 86, 1, 0}, {2, 70, 96, 1, 0},
                                {2, 68, 80, 1, 0}, {2, 65, 70, 0, 1}, {1, 64, 65, 0, 0}, {0, 72, 95, 1, 1},
                                {0, 69, 70, 1, 0}, {2, 75, 80, 1, 0}, {0, 75, 70, 0, 0}, {1, 72, 90, 0, 0},
                                {1, 81, 75, 1, 0}, {2, 71, 91, 0, 1}};
    for (const auto& r : rows) data->add(*Instance::make(1, {r[0], r[1], r[2], r[3], r[4]}));
    data->setClassIndex(4);
    return data;
}

// Keeps one numeric attribute and the class. The class labels must stay in the order weatherData
// uses, since the rows carry only label indexes.
std::shared_ptr<InstancesDataset> only(const InstancesDataset& data, long attribute) {
    auto reduced = InstancesDataset::create(
        "r", {Attr::numeric(data.attributeIndex(attribute)->name()), Attr::nominal("play", {"yes", "no"})});
    for (const auto& row : data.enumerateInstances())
        reduced->add(*Instance::make(row->weight(), {row->valueIndex(attribute), row->classValue()}));
    reduced->setClassIndex(1);
    return reduced;
}

TEST(ZeroR, ModeMeanAndWeights) {
    auto data = InstancesDataset::create("z", {Attr::nominal("c", {"a", "b"})});
    data->setClassIndex(0);
    for (double c : {0.0, 0.0, 0.0, 1.0}) data->add(*Instance::make(1, {c}));
    ZeroR learner;
    EXPECT_EQ(learner.toString(), "ZeroR: No model built yet.");
    learner.buildClassifier(*data);
    const auto distribution = *learner.distributionForInstance(*data->instance(0));
    // Each label starts with a count of 1, so three a and one b give (3 + 1) / (4 + 2) and (1 + 1)
    // / (4 + 2).
    EXPECT_NEAR(distribution[0], 4.0 / 6, 1e-15);
    EXPECT_NEAR(distribution[1], 2.0 / 6, 1e-15);
    EXPECT_EQ(learner.classifyInstance(*data->instance(0)), 0.0);
    EXPECT_EQ(learner.toString(), "ZeroR predicts class value: a");

    // A fractional weight counts in full.
    data->add(*Instance::make(2.5, {1}));
    // Building again starts from new counts: b has 1 + 1 + 2.5 = 4.5 and a still has 4, 8.5 in
    // all. Counts kept from the first build would add its four rows twice.
    learner.buildClassifier(*data);
    EXPECT_NEAR((*learner.distributionForInstance(*data->instance(0)))[1], 4.5 / 8.5, 1e-15);

    // sklearn DummyRegressor(strategy="mean").fit(X, mpg, sample_weight=(i % 3) + 1) on mtcars.
    auto cars = InstancesDataset::create("mtcars", {Attr::numeric("mpg")});
    cars->setClassIndex(0);
    std::ifstream in(NORVATEK_FIXTURES_DIR "/classifiers/mtcars.csv");
    std::string line;
    std::getline(in, line);
    // Numbering starts at 0 below the header, so the weights run 1, 2, 3, 1 and so on. The 32 rows
    // weigh 63 in all (ten rounds of 6, then 1 and 2), and the mean divides by that, not by 32.
    for (long i = 0; std::getline(in, line); ++i)
        cars->add(*Instance::make(static_cast<double>(i % 3 + 1),
                                  {testing::toDouble(line.substr(0, line.find(',')))}));
    ZeroR mean;
    mean.buildClassifier(*cars);
    EXPECT_NEAR(mean.classifyInstance(*cars->instance(0)), 20.239682539682537, 1e-12);
    EXPECT_EQ(mean.toString(), "ZeroR predicts class value: 20.239683");
}

TEST(OneR, NominalRuleOfTheWeatherData) {
    auto data = weatherData();
    OneR learner;
    std::vector<std::string> none;
    learner.setOptions(none);
    EXPECT_EQ(learner.getMinBucketSize(), 6);
    learner.buildClassifier(*data);
    // Sunny has 3 no against 2 yes, overcast 4 yes, and rainy 3 yes against 2 no, so the rule gets
    // 3 + 4 + 3 = 10 rows right. A rule on windy would get 9.
    EXPECT_EQ(
        learner.toString(),
        "outlook: \n\tsunny\t-> no\n\tovercast\t-> yes\n\trainy\t-> yes\n( 10/14  instances correct)\n");
    EXPECT_EQ(learner.classifyInstance(*data->instance(0)), 1.0);
    // A row missing the rule's attribute: no training row missed it, so class 0.
    auto row = data->instance(0)->copy();
    row->setMissing(0);
    EXPECT_EQ(learner.classifyInstance(*row), 0.0);
}

TEST(OneR, NumericRulesMergeTheirIntervals) {
    auto data = only(*weatherData(), 1);
    OneR learner;
    learner.setMinBucketSize(3);
    // With a single rule left for every known temperature, the correct rows are simply the yes
    // rows, 9 of 14.
    learner.buildClassifier(*data);
    // Every interval ends with "yes", so they make one.
    EXPECT_EQ(learner.toString(), "temperature: \n\tnot ?\t-> yes\n( 9/14  instances correct)\n");

    // Values 1, 2, 3 of classes a, b, a with no minimum: three intervals, cut at 1.5 and 2.5.
    auto three = InstancesDataset::create("t", {Attr::numeric("x"), Attr::nominal("c", {"a", "b"})});
    three->setClassIndex(1);
    for (double x : {1.0, 2.0, 3.0}) three->add(*Instance::make(1, {x, x == 2.0 ? 1.0 : 0.0}));
    OneR cuts;
    // Without a call to setOptions, the minimum of 6 that an empty option list brings does not
    // apply; under it, three rows could not make three intervals.
    cuts.buildClassifier(*three);
    EXPECT_EQ(cuts.toString(),
              "x: \n\t< 1.5\t-> a\n\t< 2.5\t-> b\n\t>=  2.5\t-> a\n( 3/3  instances correct)\n");
    auto at = three->instance(0)->copy();
    // A cut belongs to the interval above it: 1.5 fails "< 1.5" and falls to b, and 2.5 fails "<
    // 2.5" and falls to a.
    const struct { double x, expected; } cases[] = {{1.4, 0}, {1.5, 1}, {2.49, 1}, {2.5, 0}};
    for (const auto& c : cases) {
        at->setValue(0, c.x);
        EXPECT_EQ(cuts.classifyInstance(*at), c.expected) << c.x;
    }
}

TEST(OneR, FallsBackToZeroR) {
    auto onlyClass = InstancesDataset::create("c", {Attr::nominal("c", {"a", "b"})});
    onlyClass->setClassIndex(0);
    for (double c : {1.0, 1.0, 0.0}) onlyClass->add(*Instance::make(1, {c}));
    platform::RecordingAlerts alerts;
    OneR learner;
    learner.buildClassifier(*onlyClass);
    EXPECT_TRUE(alerts.contains(
        "One R Model Error",
        "Cannot build model (only class attribute present in data!), using ZeroR model instead!"));
    EXPECT_EQ(learner.classifyInstance(*onlyClass->instance(0)), 1.0);
    // A backward search from position 0 can match only at the start, so this checks the prefix and
    // leaves the ZeroR text after it open.
    EXPECT_EQ(learner.toString()->rfind(
                  "OneR\n====\n\nWarning: No model could be built, hence ZeroR model is used:\n\n", 0),
              0u);

    // An attribute missing in every row gives no rule: 0-R again.
    auto missing = InstancesDataset::create("m", {Attr::numeric("x"), Attr::nominal("c", {"a", "b"})});
    missing->setClassIndex(1);
    for (double c : {1.0, 1.0, 0.0}) missing->add(*Instance::make(1, {NAN, c}));
    // Drops the alerts of the first build, so the next check can be met only by the second. The
    // learner is reused, which also covers a build after an earlier fallback.
    alerts.clear();
    learner.buildClassifier(*missing);
    EXPECT_TRUE(alerts.contains("One R Model Error", "Only missing values in the training data!"));
    EXPECT_EQ(learner.classifyInstance(*missing->instance(0)), 1.0);
}

TEST(OneR, CopiesKeepTheRuleAndOptions) {
    registerDataClasses();
    registerClassifierFrameworkClasses();
    auto data = weatherData();
    OneR learner;
    // A size other than the 6 of an empty option list shows that the copy really took the option
    // over.
    std::vector<std::string> options{"-B 3"};
    learner.setOptions(options);
    learner.buildClassifier(*data);
    const auto copy = std::dynamic_pointer_cast<OneR>(AbstractClassifier::makeCopy(learner));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getMinBucketSize(), 3);
    EXPECT_EQ(copy->getOptions(), (std::vector<std::string>{"-B 3"}));
    EXPECT_EQ(copy->toString(), learner.toString());
    for (const auto& row : data->enumerateInstances())
        EXPECT_EQ(copy->classifyInstance(*row), learner.classifyInstance(*row));
}

}  // namespace
}  // namespace norvatek
