/*
 * Three tests run PlainText over tiny datasets and compare the text it prints character by
 * character, then check its options, file output and creation from a command line. Predictions
 * come from TableLearner, whose static table maps a row's id to its distribution or, for a numeric
 * class, to a single value. That table is shared between tests, so each one resets it before
 * filling it. An output gets its buffer and header before it prints.
 */
#include "classifiers/framework/AbstractOutput.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/framework/TestLearners.h"
#include "data/TempFolder.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace norvatek {
namespace {

using testing::TableLearner;

// Builds the two-row nominal dataset and also fills the learner's shared table, so a reset has to
// come before this call, not after it.
std::shared_ptr<InstancesDataset> weather() {
    auto data = InstancesDataset::create(
        "w", {AttributeProperties::numeric("id"), AttributeProperties::nominal("outlook", {"sunny", "rainy"}),
              AttributeProperties::nominal("play", {"yes", "no"})});
    data->setClassIndex(2);
    data->add(*Instance::make(1, {1, 0, 0}));
    data->add(*Instance::make(1, {2, 1, 1}));
    // Row 2 is deliberately mispredicted: its class is index 1 (no), while the table gives yes
    // 0.7. This produces the "+" in the error column.
    TableLearner::table() = {{1, {0.9, 0.1}}, {2, {0.7, 0.3}}};
    return data;
}

TEST(PredictionOutput, PlainTextColumns) {
    TableLearner::reset();
    const auto data = weather();
    PlainText output;
    std::string buffer;
    output.setBuffer(&buffer);
    output.setHeader(*data);
    output.setAttributes("2");
    TableLearner learner;
    output.printInstances(learner, *data);
    // Labels print with a one-based index, so stored class 0 appears as 1.000000:yes. The
    // attribute range "2" is one-based too and picks outlook.
    EXPECT_EQ(buffer,
              " Obs#     actual  predicted error prediction (outlook)\n"
              "    1 1.000000:yes 1.000000:yes       0.9 (sunny)\n"
              "    2 2.000000:no 1.000000:yes   +   0.7 (rainy)\n");

    buffer.clear();
    // Negative decimals are clamped to 0, so 0.9 and 0.1 print as 1 and 0, with the star before
    // the predicted class.
    std::vector<std::string> options{"-decimals -2", "-distribution"};
    output.setOptions(options);
    EXPECT_EQ(output.getNumDecimals(), 0);
    output.setAttributes("");
    output.printInstances(learner, *data);
    EXPECT_NE(buffer.find(" * 1, 0 \n"), std::string::npos);
}

// A numeric class with 3 decimals: columns of width d + 7 = 10 behind one blank and row numbers of width 6,
// each padded as every left padding pads, to one less; a missing actual value is "?" with no blank.
TEST(PredictionOutput, NumericClassColumns) {
    TableLearner::reset();
    auto data = InstancesDataset::create("n", {AttributeProperties::numeric("id"), AttributeProperties::numeric("y")});
    data->setClassIndex(1);
    data->add(*Instance::make(1, {1, 3.5}));
    data->add(*Instance::make(1, {2, NAN}));
    TableLearner::table() = {{1, {3.25}}, {2, {7}}};
    PlainText output;
    std::string buffer;
    output.setBuffer(&buffer);
    output.setHeader(*data);
    TableLearner learner;
    output.printInstances(learner, *data);
    // The error is predicted minus actual: 3.25 - 3.5 = -0.250. Without an actual value there is
    // no error either, hence the second "?".
    EXPECT_EQ(buffer,
              " Obs#     actual  predicted      error\n"
              "    1     3.500     3.250    -0.250 \n"
              "    2    ?     7.000         ? \n");
}

TEST(PredictionOutput, OptionsAndFiles) {
    TableLearner::reset();
    testing::TempFolder folder;
    PlainText output;
    std::vector<std::string> options{"-p first-last", "-decimals 2"};
    output.setOptions(options);
    EXPECT_EQ(output.getOptions(), (std::vector<std::string>{"-p first-last", "-decimals 2"}));

    // A folder as output file: nothing is written and the regular output goes on.
    std::vector<std::string> toFolder{"-file " + folder.path(""), "-suppress"};
    output.setOptions(toFolder);
    EXPECT_TRUE(output.generatesOutput());
    // Setting options replaces the earlier ones: the -p and -decimals given above are gone as
    // well.
    EXPECT_TRUE(output.getOptions().empty());

    const auto data = weather();
    std::string buffer;
    output.setBuffer(&buffer);
    output.setHeader(*data);
    std::vector<std::string> toFile{"-file " + folder.path("out.txt"), "-suppress"};
    output.setOptions(toFile);
    EXPECT_FALSE(output.generatesOutput());
    TableLearner learner;
    output.printInstances(learner, *data);
    // With a writable file, -suppress takes effect: the rows go to the file alone.
    EXPECT_TRUE(buffer.empty());
    EXPECT_NE(testing::TempFolder::read(folder.path("out.txt")).find("    2 2.000000:no"), std::string::npos);

    // Neither buffer nor header is set here, so printing the header must raise an alert.
    PlainText unset;
    platform::RecordingAlerts alerts;
    unset.printHeader();
    EXPECT_TRUE(alerts.contains("Input or Output Error", "Unable to print classification file header"));

    registerClassifierFrameworkClasses();
    const auto made = AbstractOutput::fromCommandline("PlainText -decimals 4");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getNumDecimals(), 4);
    // An unknown class name yields a null pointer.
    EXPECT_FALSE(AbstractOutput::fromCommandline("NoSuchOutput"));
}

}  // namespace
}  // namespace norvatek
