/*
 * Checks how estimators are filled from whole datasets instead of single values. One group of
 * tests adds the rows of a small in-memory dataset directly, with and without a class condition,
 * and compares the weighted sums. The other writes a dataset file and drives the option-based
 * build, from option strings through attribute and row choice to the resulting kernels. Failures
 * there surface as recorded alerts, so each alert recorder is created before the call it watches.
 * The last test creates an estimator by its registered name.
 */
#include "classifiers/framework/DiscreteEstimator.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/framework/KernelEstimator.h"
#include "classifiers/framework/NormalEstimator.h"
#include "data/TempFolder.h"
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <limits>

namespace norvatek {
namespace {

constexpr double kQuietNaN = std::numeric_limits<double>::quiet_NaN();
using Attr = AttributeProperties;

// x numeric, class {a, b, c}; rows (x, class, weight).
std::shared_ptr<InstancesDataset> weightedData() {
    // A nominal cell holds the index of its label, so cls 0, 1 and 2 stand for a, b and c. The
    // third row has a class but no x, which makes sums over x and sums over the class differ.
    auto data = InstancesDataset::create("w", {Attr::numeric("x"), Attr::nominal("class", {"a", "b", "c"})});
    const struct {
        double x, cls, weight;
    } rows[] = {{1, 0, 2}, {2, 1, 1}, {kQuietNaN, 1, 1}, {3, 1, 0.5}, {4, 2, 1}};
    for (const auto& r : rows) data->add(*Instance::make(r.weight, {r.x, r.cls}));
    // Indices in these calls count from 0, whereas the positions in the build options further down
    // count from 1.
    data->setClassIndex(1);
    return data;
}

// Every row counts with its weight, the first one included; missing values are skipped.
TEST(EstimatorAdding, AllRowsWithTheirWeights) {
    const auto data = weightedData();
    // The fine precision keeps grid rounding out of the mean. The present x values weigh 2 + 1 +
    // 0.5 + 1 = 4.5.
    NormalEstimator normal(1e-6);
    normal.addValues(*data, 0);
    EXPECT_DOUBLE_EQ(normal.getSumOfWeights(), 4.5);
    EXPECT_DOUBLE_EQ(normal.getMean(), (2 + 2 + 1.5 + 4) / 4.5);
    EXPECT_TRUE(normal.noClass());

    // With false the counts start at 0, not 1. Label b gets 1 + 1 + 0.5 = 2.5, because the row
    // lacking x still has its class.
    DiscreteEstimator classes(3, false);
    classes.addValues(*data, 1);
    EXPECT_EQ(classes.counts(), (std::vector<double>{2, 2.5, 1}));
}

// Only the rows of the class value (with a present value) are added.
TEST(EstimatorAdding, ClassConditionalTakesOnlyThatClass) {
    const auto data = weightedData();
    KernelEstimator kernel(1);
    kernel.addValues(*data, 0, 1, 1);
    EXPECT_FALSE(kernel.noClass());
    EXPECT_EQ(kernel.getMeans(), (std::vector<double>{2, 3}));
    EXPECT_EQ(kernel.getWeights(), (std::vector<double>{1, 0.5}));

    NormalEstimator normal(1);
    // Class value 2 selects just the row with x = 4, yet noClass() stays true here, unlike after
    // the shorter call above.
    normal.addValues(*data, 0, 1, 2, 0.0, 10.0);
    EXPECT_TRUE(normal.noClass());
    EXPECT_DOUBLE_EQ(normal.getSumOfWeights(), 1);
    EXPECT_DOUBLE_EQ(normal.getMean(), 4);

    auto target = InstancesDataset::createFrom(*data);
    // The result agrees with 2 of the 4 rows that have x, counted without weights; by weight it
    // would be 1.5 / 4.5.
    EXPECT_DOUBLE_EQ(normal.getInstancesFromClass(*data, 0, 1, 1.0, *target), 0.5);
    EXPECT_EQ(target->numInstances(), 2);
}

// Gives each test a registered set of classes and a fresh four-row file in which y is ten times x
// and label c occurs twice.
class EstimatorBuild : public ::testing::Test {
protected:
    void SetUp() override {
        registerDataClasses();
        registerClassifierFrameworkClasses();
        file = folder.write("d.zorid",
                            "@dataset d\n@variable x real\n@variable y real\n@variable class {a,b,c}\n@data\n"
                            "1,10,a\n2,20,b\n3,30,c\n4,40,c\n");
    }
    testing::TempFolder folder;
    std::string file;
};

// The attribute, class and class value options, each in its forms.
TEST_F(EstimatorBuild, OptionsChooseAttributeAndRows) {
    // Without options the first attribute and all rows are used. A class value alone works too:
    // "-v first" keeps only the row labelled a, the class being the last attribute. In the final
    // case the class column itself is the data, so the two c rows merge into one kernel at 2.
    const struct {
        std::vector<std::string> options;
        bool incremental;
        std::vector<double> means;
    } cases[] = {
        {{}, false, {1, 2, 3, 4}},
        {{"-a 2"}, false, {10, 20, 30, 40}},
        {{"-a first", "-v first"}, false, {1}},
        {{"-a 2", "-v 2", "-c last"}, false, {20}},
        // The last class value, not the number of attributes.
        {{"-a 1", "-v last"}, false, {3, 4}},
        {{"-a 1", "-v 3"}, false, {3, 4}},
        {{"-a last", "-c first"}, true, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        // Precision 1 leaves the whole-number values on separate grid points, so the kernel means
        // show exactly which rows were taken.
        KernelEstimator estimator(1);
        std::vector<std::string> options = c.options;
        options.push_back("-i " + file);
        platform::RecordingAlerts alerts;
        Estimator::buildEstimator(estimator, options, c.incremental);
        EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
        EXPECT_EQ(estimator.getMeans(), c.means) << ::testing::PrintToString(c.options);
    }
}

TEST_F(EstimatorBuild, RefusalsAndLeftOvers) {
    // The file has three attributes, so 0 and 4 lie just outside the valid positions on either
    // side.
    const struct {
        std::vector<std::string> options;
        std::string title, text;
    } cases[] = {
        {{"-a 0"}, "Estimator Error", "Option a: attribute index out of range."},
        {{"-a 4"}, "Estimator Error", "Option a: attribute index out of range."},
        // A position is read whole: no leading digits taken, no exponent cut off.
        {{"-a x"}, "Illegal Option Value!",
         "The option -a cannot take the value x: a whole number from 0 to 9223372036854775807 is expected."},
        {{"-a 1e20"}, "Illegal Option Value!",
         "The option -a cannot take the value 1e20: a whole number from 0 to 9223372036854775807 is expected."},
        {{"-c 2x"}, "Illegal Option Value!",
         "The option -c cannot take the value 2x: a whole number from -1 to 9223372036854775807 is expected."},
        {{"-h", "-a 9"}, "Estimator Error", "Help requested"},
        {{"-a 1", "-Q 3"}, "Conflicting Options Found!", ""},
    };
    for (const auto& c : cases) {
        KernelEstimator estimator(1);
        std::vector<std::string> options = c.options;
        options.push_back("-i " + file);
        // A recorder per case keeps one case's alert from satisfying the next one's expectation.
        platform::RecordingAlerts alerts;
        Estimator::buildEstimator(estimator, options, false);
        EXPECT_TRUE(alerts.contains(c.title, c.text)) << ::testing::PrintToString(c.options);
        // In the leftover-option case "-a 1" is valid in itself, so nothing is asserted about its
        // kernels; every other refusal must leave the estimator empty.
        if (c.title != "Conflicting Options Found!") {
            EXPECT_EQ(estimator.getNumKernels(), 0);
        }
    }

    // The estimator's own options are read from what the build leaves.
    KernelEstimator estimator(1);
    std::vector<std::string> options{"-D", "-i " + file};
    Estimator::buildEstimator(estimator, options, false);
    EXPECT_TRUE(estimator.getDebug());
    EXPECT_EQ(estimator.getNumKernels(), 4);

    // No file: a dataset without attributes, nothing built.
    KernelEstimator none(1);
    std::vector<std::string> nothing;
    platform::RecordingAlerts alerts;
    Estimator::buildEstimator(none, nothing, false);
    EXPECT_EQ(none.getNumKernels(), 0);
    EXPECT_TRUE(alerts.contains("Estimator Error", "Option a: attribute index out of range."));
}

// Lookup by bare name relies on the registration in SetUp. An unknown name yields a null result
// and an alert, not an exception.
TEST_F(EstimatorBuild, ForNameMakesConfiguredEstimators) {
    std::vector<std::string> options{"-D"};
    const auto estimator = Estimator::forName("KernelEstimator", options);
    ASSERT_TRUE(estimator);
    EXPECT_EQ(estimator->className(), "KernelEstimator");
    EXPECT_TRUE(estimator->getDebug());

    platform::RecordingAlerts alerts;
    std::vector<std::string> none;
    EXPECT_FALSE(Estimator::forName("NoSuchEstimator", none));
    EXPECT_TRUE(alerts.contains("Class Error", "Can't find a class called NoSuchEstimator"));
}

}  // namespace
}  // namespace norvatek
