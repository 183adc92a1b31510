/*
 * Checks cost matrices as text, as numbers and as a means of reweighting data. A new matrix of a
 * given size costs 0 on the diagonal and 1 elsewhere, and many expected values rest on those
 * defaults. Two text formats are read: a whole matrix that brings its own size, and triples that
 * change single cells of a matrix already sized. Refusals are checked through the alert raised
 * and, where a method returns a result, through its being empty.
 */
#include "classifiers/framework/CostMatrix.h"
#include "data/core/InstancesDataset.h"
#include "matrix/RichTextView.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norvatek {
namespace {

// Copies the matrix row by row into plain vectors, so one comparison covers every cell and a
// failure prints them all.
std::vector<std::vector<double>> cells(const CostMatrix& m) {
    std::vector<std::vector<double>> out(static_cast<std::size_t>(m.size()));
    for (long i = 0; i < m.size(); ++i)
        for (long j = 0; j < m.size(); ++j) out[static_cast<std::size_t>(i)].push_back(m.getCell(i, j));
    return out;
}

TEST(CostMatrix, ReportForm) {
    EXPECT_EQ(CostMatrix(3).toString(), " 0 1 1\n 1 0 1\n 1 1 0\n");
    // One fractional cell switches the whole matrix to two decimals, whole numbers included.
    CostMatrix fractional(2);
    fractional.setCell(0, 1, 0.5);
    EXPECT_EQ(fractional.toString(), " 0.00 0.50\n 1.00 0.00\n");
    // A negative cell counts eleven times its size for the width: -2 -> 22, two places (the number
    // formatting pads to one less).
    CostMatrix negative(2);
    negative.setCell(1, 0, -2);
    EXPECT_EQ(negative.toString(), " 0 1\n -2 0\n");
}

TEST(CostMatrix, MatrixTextFormatReadsBackWhatItWrites) {
    CostMatrix original(2);
    original.setCell(0, 1, 4.5);
    RichTextView view;
    original.write(view);
    EXPECT_EQ(view.string(),
              "% Rows\tColumns\n2\t2\n Matrix elements\n0.000000\t4.500000\t\n1.000000\t0.000000\t\n");
    EXPECT_TRUE(view.isRichText());

    // Starts without a size, so the dimensions must come from the text. The written "Matrix
    // elements" line has no % sign, and reading must still pass over it without an alert.
    CostMatrix read;
    platform::RecordingAlerts alerts;
    read.costMatrixString(view.string());
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(cells(read), cells(original));

    // Values run on across lines; separators may be ";", "," or blanks.
    CostMatrix flowing;
    // Line ends do not close a row: the nine values fill the cells in reading order, so the 3
    // ending the first line becomes cell (1, 0).
    flowing.costMatrixString("% costs\n3 3\n0;1,2 3\n0 4\n5 6 0\n");
    EXPECT_EQ(cells(flowing), (std::vector<std::vector<double>>{{0, 1, 2}, {3, 0, 4}, {5, 6, 0}}));
}

TEST(CostMatrix, MatrixTextFormatErrors) {
    // The element count is what is judged: a 2 by 2 matrix needs four, so six are too many and
    // three or two too few.
    const struct {
        const char* text;
        const char* title;
        const char* message;
    } cases[] = {
        {"2\n0 1\n1 0\n", "Matrix Error Data Input",
         "Expect number of columns at the first row of the input data"},
        {"2 2\n0 1\n1 0\n1 1\n", "Cost Matrix Error Data Input", "Too many rows provided"},
        {"2 2\n0 1\n1\n", "Cost Matrix Error Data Input", "too few matrix elements provided"},
        {"2 2\n0 1\n", "Cost Matrix Error Data Input", "too few matrix elements provided"},
        {"% nothing\n", "Cost Matrix Error Data Input", "Expected number of rows in the first line"},
    };
    for (const auto& c : cases) {
        // A fresh recorder for each case makes the count of 1 mean that reading stopped at its
        // first error.
        platform::RecordingAlerts alerts;
        CostMatrix().costMatrixString(c.text);
        ASSERT_EQ(alerts.count(), 1u) << c.text;
        EXPECT_EQ(alerts.last(), (platform::AlertRequest{c.title, c.message, {"Ok"}})) << c.text;
    }
}

TEST(CostMatrix, TripleFormat) {
    CostMatrix costs(3);
    platform::RecordingAlerts alerts;
    // Each line sets the cell of row actual, column predicted; cells not named keep their
    // defaults. Blank lines and anything after % are skipped.
    costs.readOldFormat("% actual predicted cost\n0 1 5\n\n2 0 0.5 % cheap\n");
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(cells(costs), (std::vector<std::vector<double>>{{0, 5, 1}, {1, 0, 1}, {0.5, 1, 0}}));

    // Near-identical messages differ in their closing marks or a trailing blank, which tells the
    // field at fault: "Class index out of range! " is the first index, the same without the blank
    // the second. Compare them to the character. A text ending without a line break reports the
    // end of the file instead of the end of the line.
    const struct {
        const char* text;
        const char* message;
    } errors[] = {
        {"x 1 1\n", "Only numbers and comments allowed in cost file! "},
        {"0.5 1 1\n", "First number in line has to be index of a class! "},
        {"7 1 1\n", "Class index out of range! "},
        {"0", "Premature end of file!"},
        {"0\n1 1\n", "Premature end of line!"},
        {"0 1\n", "Premature end of line!"},
        {"0 y 1\n", "Only numbers and comments allowed in cost file!!"},
        {"0 1.5 1\n", "Second number in line has to be index of a class!"},
        {"0 7 1\n", "Class index out of range!"},
        {"0 0 1\n", "Diagonal of cost matrix non-zero!"},
        {"0 1", "Premature end of fine!"},
        {"0 1 z\n", "Only numbers and comments allowed in cost file!"},
        {"0 1 0\n", "Only positive weights allowed!"},
    };
    for (const auto& e : errors) {
        CostMatrix two(2);
        platform::RecordingAlerts recorded;
        two.readOldFormat(e.text);
        ASSERT_EQ(recorded.count(), 1u) << e.text;
        EXPECT_EQ(recorded.last().title, "Cost Matrix Error");
        EXPECT_EQ(recorded.last().informativeText, e.message) << e.text;
    }
}

TEST(CostMatrix, NormalizeExpectedAndMaximumCosts) {
    CostMatrix costs(2);
    costs.setCell(0, 0, 2);
    costs.setCell(0, 1, 3);
    costs.setCell(1, 0, 4);
    costs.setCell(1, 1, 5);
    // Each column loses its own diagonal value: 2 from the first gives 0 and 4 - 2 = 2, 5 from the
    // second gives 3 - 5 = -2 and 0. Costs may therefore turn negative.
    costs.normalize();
    EXPECT_EQ(cells(costs), (std::vector<std::vector<double>>{{0, -2}, {2, 0}}));

    // With unit costs, choosing a class costs the probability of the other one, so 0.25 and 0.75
    // change places.
    const auto expected = CostMatrix(2).expectedCosts(std::vector<double>{0.25, 0.75});
    ASSERT_TRUE(expected);
    EXPECT_EQ(*expected, (std::vector<double>{0.75, 0.25}));
    platform::RecordingAlerts alerts;
    EXPECT_FALSE(CostMatrix(2).expectedCosts(std::vector<double>{1.0}));
    EXPECT_TRUE(alerts.contains("Cost Matrix Error Data Input",
                                "Length of probability estimates don't match cost matrix"));

    // Clearing cell (1, 0) leaves row 1 all zero while row 0 keeps its 1, which shows that the
    // maximum is taken along the row. A matrix without cells gives an infinite value.
    CostMatrix zeroRow(2);
    zeroRow.setCell(1, 0, 0);
    EXPECT_EQ(zeroRow.getMaxCost(1), 0.0);
    EXPECT_EQ(zeroRow.getMaxCost(0), 1.0);
    EXPECT_TRUE(std::isinf(CostMatrix().getMaxCost(0)));
}

TEST(CostMatrix, ReweightingRefusals) {
    auto data = InstancesDataset::create("d", {AttributeProperties::nominal("c", {"a", "b"})});
    for (double c : {0.0, 1.0, 1.0}) data->add(*Instance::make(1, {c}));
    platform::RecordingAlerts alerts;
    // Must run before the class index is set below, since the missing class is what this call
    // tests.
    EXPECT_FALSE(CostMatrix(2).applyCostMatrix(*data));
    EXPECT_TRUE(alerts.contains("Cost Matrix Error Data Input", "Class index not set"));
    data->setClassIndex(0);
    EXPECT_FALSE(CostMatrix(3).applyCostMatrix(*data));
    EXPECT_TRUE(
        alerts.contains("Cost Matrix Error Data Input", "Misclassification cost matrix has wrong format"));
    // Right size and class set, so only the sign of the cost is left to refuse.
    CostMatrix negative(2);
    negative.setCell(0, 1, -1);
    EXPECT_FALSE(negative.applyCostMatrix(*data));
    EXPECT_TRUE(
        alerts.contains("Cost Matrix Error Data Input", "Neg. weights in misclassification cost matrix"));

    // The accepted case keeps the number of rows; which rows come back is not checked.
    const auto resampled = CostMatrix(2).applyCostMatrix(*data);
    ASSERT_TRUE(resampled);
    EXPECT_EQ(resampled->numInstances(), 3);
}

}  // namespace
}  // namespace norvatek
