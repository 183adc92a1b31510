/*
 * Checks the estimator helpers that measure a numeric column, pick rows, print cut points and
 * write density curves to disk. The plain tests use tiny datasets in which NaN marks a missing
 * value. The file tests share a fixture that points the application support folder into a
 * temporary one; there the curve text gathers in outputResults and filePathModel holds the place
 * it is written to. Their order matters: the text is collected first, then the dated path is
 * chosen, then the file is written.
 */
#include "classifiers/framework/DiscreteEstimator.h"
#include "classifiers/framework/EstimatorUtils.h"
#include "classifiers/framework/NormalEstimator.h"
#include "data/TempFolder.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace norvatek {
namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
// The answer findMinDistance gives when there is no gap to measure: a lone value, a column of
// missing values, or equal values throughout.
constexpr double kLargestFloat = 3.4028234663852886e38;

std::shared_ptr<InstancesDataset> column(const std::vector<double>& values) {
    auto data = InstancesDataset::create("c", {AttributeProperties::numeric("x")});
    for (double v : values) data->add(*Instance::make(1, {v}));
    return data;
}

TEST(EstimatorUtils, RangeOfAnAttribute) {
    const struct {
        std::vector<double> values;
        double min, max;
        long count;
    } cases[] = {{{5, 2, 9, kNotANumber, 4}, 2, 9, 4}, {{kNotANumber, 7}, 7, 7, 1}, {{kNotANumber, kNotANumber}, kNotANumber, kNotANumber, 0}};
    for (const auto& c : cases) {
        std::vector<double> minMax;
        EXPECT_EQ(EstimatorUtils().getMinMax(*column(c.values), 0, &minMax), c.count);
        // Stops the test on a wrong size because the lines below index both entries. Even a column
        // without present values must yield two, both NaN.
        ASSERT_EQ(minMax.size(), 2u);
        if (c.count == 0) {
            // NaN compares unequal to itself, so EXPECT_EQ could not check this case.
            EXPECT_TRUE(std::isnan(minMax[0]) && std::isnan(minMax[1]));
        } else {
            EXPECT_EQ(minMax[0], c.min);
            EXPECT_EQ(minMax[1], c.max);
        }
    }
    platform::RecordingAlerts alerts;
    // Without a place for the range the count of present values is still returned, and an alert is
    // raised.
    EXPECT_EQ(EstimatorUtils().getMinMax(*column({1, 2}), 0, nullptr), 2);
    EXPECT_TRUE(alerts.contains("Estimator Error", "Error in Estomator method getMinMax"));
}

TEST(EstimatorUtils, SmallestGapStopsAtTheFirstMissingValue) {
    const struct {
        std::vector<double> values;
        double gap;
    } cases[] = {{{1, 1, 1.5, 3, kNotANumber, 3.1}, 0.5},
                 {{kNotANumber, 2, 2.25, 4}, 0.25},
                 {{3}, kLargestFloat},
                 {{kNotANumber, kNotANumber, kNotANumber}, kLargestFloat},
                 {{2, 2, 2}, kLargestFloat}};
    // In the first case the equal pair 1, 1 does not count as a gap of 0, and 3.1 after the
    // missing value does not bring the answer down to 0.1, so 0.5 from 1 to 1.5 remains. Missing
    // values at the start do not end the search: the second case still finds 2.25 - 2.
    for (const auto& c : cases) EXPECT_EQ(EstimatorUtils().findMinDistance(*column(c.values), 0), c.gap);
}

TEST(EstimatorUtils, RowsOfOneClassOrValue) {
    auto data =
        InstancesDataset::create("d", {AttributeProperties::numeric("x"), AttributeProperties::numeric("c")});
    // 10 rows, 8 with x present, 2 of those in class 1 (and one class-1 row without x).
    const double xs[] = {1, 2, kNotANumber, 4, 5, 6, kNotANumber, 8, 9, 10};
    const double cs[] = {1, 0, 1, 0, 0, 1, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) data->add(*Instance::make(1, {xs[i], cs[i]}));
    auto target = InstancesDataset::createFrom(*data);
    // The share is taken over rows with x present: rows 0 and 5 are in class 1, so 2 / 8 = 0.25.
    // Row 2 has no x and is neither counted nor copied to the target.
    EXPECT_DOUBLE_EQ(EstimatorUtils().getInstancesFromClass(*data, 0, 1, 1.0, *target), 0.25);
    EXPECT_EQ(target->numInstances(), 2);

    // This overload looks at the class column alone, so row 2 is included despite its missing x.
    EXPECT_EQ(EstimatorUtils().getInstancesFromClass(*data, 1, 1.0)->numInstances(), 3);
    EXPECT_EQ(EstimatorUtils().getInstancesFromValue(*data, 0, 4.0)->numInstances(), 1);
    // Two rows lack x, yet asking for NaN matches neither of them.
    EXPECT_EQ(EstimatorUtils().getInstancesFromValue(*data, 0, kNotANumber)->numInstances(), 0);
}

TEST(EstimatorUtils, CutPointTexts) {
    EXPECT_EQ(EstimatorUtils::cutpointsToString(std::nullopt, {}), "\n# no cutpoints found - attribute \n");
    EXPECT_EQ(EstimatorUtils::cutpointsToString(std::vector<double>{}, {}),
              "\n#* 0 no cutpoint(s) -\n# end\n");
    EXPECT_EQ(EstimatorUtils::cutpointsToString(std::vector<double>{2.5, 10}, {1, 0}),
              "\n#* 2 no cutpoint(s) -\n# 2.5  1\n# 10  0\n# end\n");
}

class EstimatorUtilsFiles : public ::testing::Test {
protected:
    void SetUp() override { platform::setApplicationSupportFolder(folder.path("support")); }
    void TearDown() override { platform::setApplicationSupportFolder(""); }
    std::string modelsFolder() const { return folder.path("support/BigDataStore/BigDataModels"); }
    testing::TempFolder folder;
};

TEST_F(EstimatorUtilsFiles, CurvesAndTheirFile) {
    // Density 1/4 below 1, 3/4 from 1 on.
    DiscreteEstimator density(2, false);
    density.addValue(0, 1);
    density.addValue(1, 3);
    EstimatorUtils utils;
    utils.writeCurve("", density, 0, 1, 5);
    EXPECT_TRUE(utils.outputResults.empty());

    // No earlier curve file: the text collected so far is kept.
    utils.outputResults = "kept\n";
    // Five points include both ends, so the step is (1 - 0) / 4 = 0.25.
    utils.writeCurve("Curve", density, 0, 1, 5);
    EXPECT_EQ(utils.outputResults,
              "kept\n 0.000000  0.250000\n 0.250000  0.250000\n 0.500000  0.250000\n 0.750000  0.250000\n"
              " 1.000000  0.750000\n\n");

    // Class-weighted, after an earlier curve file of the same stem.
    folder.write("support/BigDataStore/BigDataModels/Curve.curv", "earlier\n");
    DiscreteEstimator classes(2, false);
    classes.addValue(1, 1);
    classes.addValue(0, 1);
    // Each density is multiplied by the class probability 1/2: 0.25 becomes 0.125 and 0.75 becomes
    // 0.375. The earlier file's text replaces what outputResults held, so "kept" and the first
    // curve are gone.
    utils.writeCurve("Curve", density, classes, 1, 0, 1, 2);
    EXPECT_EQ(utils.outputResults, "earlier\n 0.000000  0.125000\n 1.000000  0.375000\n\n");

    // 10 December 2026, noon UTC.
    platform::setDefaultTimeZone("UTC");
    // The name carries the local day, hence the fixed zone: at UTC+13 the same moment is already
    // 11 December.
    const auto path = utils.saveTextFilesFolder("Curve", 1796904000.0);
    // Reset before the assertion, which would leave the test on failure with the zone still
    // changed.
    platform::setDefaultTimeZone("");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, modelsFolder() + "/Curve10-Dec-26.zorid");
    EXPECT_EQ(utils.filePathModel, *path);

    ASSERT_TRUE(utils.writeTheFile("Model"));
    EXPECT_EQ(testing::TempFolder::read(utils.filePathModel), utils.outputResults);
}

TEST_F(EstimatorUtilsFiles, FailedWritesAreReported) {
    // The store cannot be made where a file stands.
    std::filesystem::create_directories(folder.path("support"));
    folder.write("support/BigDataStore", "not a folder");
    EstimatorUtils utils;
    utils.outputResults = "x";
    platform::RecordingAlerts alerts;
    EXPECT_FALSE(utils.writeTheFile("Model"));
    EXPECT_TRUE(
        alerts.contains("Application Support File Error", "Application Support folder may be missing"));
    EXPECT_FALSE(EstimatorUtils::bigDataHomeFolder());

    // A folder standing where the file should go.
    std::filesystem::remove(folder.path("support/BigDataStore"));
    EstimatorUtils dated;
    const auto path = dated.saveTextFilesFolder("Model");
    ASSERT_TRUE(path);
    std::filesystem::create_directories(*path);
    // Drops the alerts of the first failure so that the count below covers this write alone.
    alerts.clear();
    EXPECT_FALSE(dated.writeTheFile("Model"));
    EXPECT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "Estimator Error");
}

}  // namespace
}  // namespace norvatek
