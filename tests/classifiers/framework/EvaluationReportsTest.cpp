/*
 * Pins the text that Evaluation produces for its reports, mostly as literal strings, so that a
 * changed blank or decimal fails a test. Each Evaluation is first prepared by evaluation() with a
 * dataset that describes the class, then fed rows: evaluateNominal records the predictions, while
 * evaluateModelOnceArray leaves none for the ROC column. The listing tests run TableLearner, whose
 * static table is shared between tests and so is reset and refilled by each of them.
 * RecordingAlerts has to exist before the call whose alert is checked.
 */
#include "classifiers/framework/Evaluation.h"
#include "classifiers/framework/EvaluationFixtures.h"
#include "classifiers/framework/TestLearners.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/Range.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norvatek {
namespace {

using testing::classOnly;
using testing::evaluateNominal;
using testing::readFixture;
using testing::TableLearner;
using testing::withRows;

// The breast-cancer fixture (569 rows, naive Bayes probabilities, 10 folds): its numbers are checked
// against the peers in EvaluationStatisticsTest; here their layout. Numbers are padded as the number
// formatting pads: to one less than the width.
TEST(EvaluationReports, TextsOfTheBreastCancerFixture) {
    const Evaluation e = evaluateNominal(readFixture("evaluation_breast_cancer.txt"));
    // The figures can be checked against each other: 534 + 35 = 569 rows, 35 / 569 is 6.1511
    // percent, and the improvement is 542.0698 - 489.4214 = 52.6484 bits, or 0.0925 bits for each
    // of the 569 rows.
    EXPECT_EQ(e.toSummaryString("=== Summary ===\n", true).value_or(""),
              "=== Summary ===\n\n"
              "Correctly Classified Observations or Entities :       534.0000     \n"
              "Incorrectly Classified Observations or Entities:   \n"
              "Count:     35.0000     pct:      6.1511\n"
              "Kappa statistic                         0.8670 \n"
              "K&B Relative Info Score                     49116.9823 \n"
              "K&B Information Score                 467.9912 bits      0.8225 bits/observation\n"
              "Class complexity | order 0            542.0698 bits      0.9527 bits/observation\n"
              "Class complexity | scheme             489.4214 bits      0.8601 bits/observation\n"
              "Complexity improvement     (Sf)        52.6484 bits      0.0925 bits/observation\n"
              "Mean absolute error                     0.0622\n"
              "Root Mean  squared  error                0.2392\n"
              "Relative absolute error                13.2974\n"
              "Root relative squared error            49.4774\n"
              "Total Number of Observations or Entities             569.0000\n");
    // Rows are the actual classes and columns the predicted ones. The diagonal, 189 + 345, is the
    // 534 correct rows of the summary, and 23 + 12 its 35 wrong ones.
    EXPECT_EQ(
        e.toMatrixString(),
        "=== Confusion Matrix ===\n\n   a   b   <-- classified as\n 189 23 |   a = c0\n 12 345 |   b = c1\n");
    // The rates follow from the matrix above: for c0 the TP rate is 189 / 212 = 0.892, the FP rate
    // 12 / 357 = 0.034 and the precision 189 / 201 = 0.940. The ROC area cannot be had from the
    // matrix; it needs the predictions that evaluateNominal stored.
    EXPECT_EQ(
        e.toClassDetailsString(),
        "=== Detailed Accuracy By Class ===\n \n"
        "TP Rate   FP Rate   Precision   Recall  F-Measure   ROC Area  Class\n"
        " 0.892    0.034    0.940    0.892    0.915    0.987    c0\n"
        " 0.966    0.108    0.938    0.966    0.952    0.988    c1\n"
        "( Note: PR = Precision Recall;  TP = True positive; FP = False positive; AU = Area Under curve ; "
        "AUPR = Area Under Precision Recall curve; ROC = Receiver Operator Characteristic )\n"
        "=======================================\n");
    // The margins run from -1 (wrong with certainty) to 1, the percentages up to 100.
    const std::string margins = e.toCumulativeMarginDistributionString().value_or("");
    // The second column is a cumulative percentage of the weight: 2.988 is 17 of the 569 rows, all
    // in the lowest margin bin.
    EXPECT_EQ(margins.substr(0, margins.find('\n') + 1), "-1.000  2.988\n");
    // The search starts at size() - 2 to step over the newline that ends the text; it finds the
    // one before the last line, and + 1 moves to that line's first character.
    EXPECT_EQ(margins.substr(margins.rfind('\n', margins.size() - 2) + 1), " 1.000 100.000\n");
    Evaluation fewMargins;
    fewMargins.evaluation(*classOnly(2));
    auto rows = withRows(2, {{0, 1}});
    fewMargins.evaluateModelOnceArray(std::vector<double>{0.75, 0.25}, *rows->instance(0));
    // The margin is the actual class's probability less the largest other one, 0.75 - 0.25 = 0.5.
    // Empty bins are left out, except that the first line, at -1, is printed even with nothing in
    // it.
    EXPECT_EQ(fewMargins.toCumulativeMarginDistributionString(), "-1.000  0.000\n 0.500 100.000\n");
}

TEST(EvaluationReports, EmptyAndMissingParts) {
    Evaluation empty;
    empty.evaluation(*classOnly(2));
    // With no row evaluated the lines on correct and incorrect rows are left out altogether, which
    // avoids percentages of a zero total.
    EXPECT_EQ(empty.toSummaryString(), "\nTotal Number of Observations or Entities               0.0000\n");
    // A NaN class value is a missing class. The weight of 2 shows that the ignored line adds up
    // weights: one row is reported as 2.0000.
    auto rows = withRows(2, {{NAN, 2}});
    empty.evaluateModelOnceArray(std::vector<double>{1, 0}, *rows->instance(0));
    EXPECT_NE(
        empty.toSummaryString().find("Ignored Class Unknown Observations or Entities               2.0000\n"),
        std::string::npos);

    // No stored predictions: the ROC column shows "?".
    Evaluation unrecorded;
    unrecorded.evaluation(*classOnly(2));
    auto data = withRows(2, {{0, 1}, {1, 1}});
    // Both rows are predicted correctly, so each rate is exactly 1 or 0 and the "?" of the ROC
    // column is the one figure that lacks its input.
    unrecorded.evaluateModelOnceArray(std::vector<double>{0.9, 0.1}, *data->instance(0));
    unrecorded.evaluateModelOnceArray(std::vector<double>{0.3, 0.7}, *data->instance(1));
    EXPECT_NE(unrecorded.toClassDetailsString().find(
                  " 1.000    0.000    1.000    1.000    1.000     ?        c0\n"),
              std::string::npos);

    // Priors off: no relative errors; complexity asked anyway warns once.
    platform::RecordingAlerts alerts;
    // Switching the priors off after rows have been evaluated still removes the statistics that
    // depend on them from the next report.
    unrecorded.useNoPriors();
    const std::string summary = unrecorded.toSummaryString(true);
    EXPECT_EQ(summary.find("Relative absolute error"), std::string::npos);
    // The lower-case word occurs in both "Class complexity" lines, so finding none shows that
    // neither was written.
    EXPECT_EQ(summary.find("complexity"), std::string::npos);
    // Exactly one alert: the relative errors are dropped without a warning of their own.
    EXPECT_EQ(alerts.count(), 1u);
    EXPECT_TRUE(
        alerts.contains("Evaluation Warning", "Priors disabled, cannot print complexity statistics!"));

    Evaluation numeric;
    numeric.evaluation(*classOnly(0));
    // Forgets the complexity warning, so that the checks below see just the alerts of the numeric
    // evaluation.
    alerts.clear();
    // For a numeric class these reports return no value at all, not an empty string, and raise an
    // alert. The margin report has a message of its own.
    EXPECT_FALSE(numeric.toMatrixString("x"));
    EXPECT_FALSE(numeric.toClassDetailsString("x"));
    EXPECT_FALSE(numeric.toCumulativeMarginDistributionString());
    EXPECT_TRUE(alerts.contains("Evaluation Error", "Evaluation: No confusion matrix possible!"));
    EXPECT_TRUE(alerts.contains("Evaluation Error", "Class must be nominal for margin distribution!"));
}

// Columns are lettered a to z and then with two letters, so 27 classes are the fewest that reach
// "aa", the letter of class index 26. No rows are needed, since the header alone sets the matrix's
// size.
TEST(EvaluationReports, ConfusionMatrixOfManyClasses) {
    Evaluation e;
    e.evaluation(*classOnly(27));
    const std::string text = e.toMatrixString();
    EXPECT_NE(text.find(" aa   <-- classified as\n"), std::string::npos);
    EXPECT_NE(text.find(" | aa = c26\n"), std::string::npos);
}

// One line of the prediction listing: both classes by their 1-based index, "+" only on wrong rows.
TEST(EvaluationReports, PredictionLines) {
    // The table is static and would otherwise still hold the entries of an earlier test.
    TableLearner::reset();
    auto data = InstancesDataset::create(
        "w", {AttributeProperties::numeric("id"), AttributeProperties::nominal("play", {"yes", "no"})});
    data->setClassIndex(1);
    data->add(*Instance::make(1, {1, 1}));
    data->add(*Instance::make(1, {2, 0}));
    TableLearner::table() = {{1, {0.25, 0.75}}, {2, {0.4, 0.6}}};
    TableLearner learner;
    Range all("first-last");
    // The row number is passed from 0 and printed from 1. With the flag true the whole
    // distribution is written, with "*" before the predicted class's probability. The range covers
    // both attributes, yet just the id appears in the brackets: the class is left out.
    EXPECT_EQ(Evaluation::predictionText(learner, *data->instance(0), 0, &all, true),
              "    1  2.000000:no 2.000000:no       0.25,*0.75 (1)\n");
    // Without the flag just the predicted class's probability, 0.6, is written, and a null range
    // drops the bracketed values. Actual "yes" against predicted "no" gives the "+".
    EXPECT_EQ(Evaluation::predictionText(learner, *data->instance(1), 1, nullptr, false),
              "    2  1.000000:yes 2.000000:no   +    0.6 \n");
}

// The lines of a numeric class, as the listing writes them and as one line is asked for, are the texts of
// the reports' number formatting: three decimals padded to one less than 10, "?" for what is missing, the
// listed values in their native text (exact, shortest).
TEST(EvaluationReports, NumericPredictionLinesKeepTheirFormatting) {
    TableLearner::reset();
    auto data = InstancesDataset::create("n", {AttributeProperties::numeric("id"), AttributeProperties::numeric("x"),
                                               AttributeProperties::numeric("y")});
    data->setClassIndex(2);
    const double missing = Instance::missingValue();
    const std::vector<std::vector<double>> rows = {{1, 1.0 / 3.0, 0.0005},         {2, 0.1, -1234567.8915},
                                                   {3, missing, missing},            {4, 1e20, 2.0},
                                                   {5, 4e-7, -0.0},                  {6, 10.63558185417193, 0.0625}};
    for (const auto& values : rows) data->add(*Instance::make(1, values));
    // Id 4 has no entry, so its prediction is missing, while row 3 has a prediction but a missing
    // class: each side of the error is missing once.
    TableLearner::table() = {{1, {-0.0}}, {2, {12345678.9}}, {3, {2.5}}, {5, {0.0004999}}, {6, {0.1875}}};
    TableLearner learner;
    const auto F = [](double v) { return Utilities::doubleToString(v, 10, 3) + "   "; };
    const std::string question = " " + Utilities::padLeft("?", 10);
    std::string expected;
    for (long n = 0; n < data->numInstances(); ++n) {
        const Instance& row = *data->instance(n);
        // The expected prediction comes straight from the table, by the id in attribute 0, and not
        // from the learner.
        const auto entry = TableLearner::table().find(row.valueIndex(0));
        const double predicted = entry == TableLearner::table().end() ? missing : entry->second[0];
        const double actual = row.classValue();
        std::string line = Utilities::padLeft(std::to_string(n + 1), 6) + " ";
        line += std::isnan(actual) ? question : F(actual);
        line += std::isnan(predicted) ? question : F(predicted);
        // The error is predicted less actual, 0.1875 - 0.0625 = 0.125 for row 6, and is missing as
        // soon as either side is.
        line += std::isnan(predicted) || std::isnan(actual) ? question : F(predicted - actual);
        line += " (" + *row.toStringIndex(0) + "," + *row.toStringIndex(1) + ")\n";
        Range all("first-last");
        EXPECT_EQ(Evaluation::predictionText(learner, row, n, &all, true), line);
        expected += line;
    }
    Evaluation evaluation;
    evaluation.evaluation(*data);
    std::string listing = "before\n";
    // The listing is appended to what the string already holds, so "before" has to survive in
    // front of the heading.
    evaluation.evaluateModelClassifier(learner, *data, &listing);
    // The lines stand under their columns' headings.
    EXPECT_EQ(listing, "before\n Obs#     actual  predicted      error (id,x)\n" + expected);
    // The expected lines use the same toStringIndex as the rows' own text, so a loss of digits
    // there would go unseen; this literal catches it.
    EXPECT_NE(expected.find(" (6,10.63558185417193)\n"), std::string::npos);
}

}  // namespace
}  // namespace norvatek
