/*
 * Exercises the contract a filter keeps with its callers: the input format is fixed, rows go in,
 * the batch is ended, and rows are taken off an output queue. AllFilter stands for filters that
 * hand each row on at once, NumericToNominal for those whose output header depends on the values
 * of the first batch. Some tests let Filter::useFilter drive the whole sequence, others call input
 * and output by hand to look at the states in between. The last two run the same sequence on
 * files, steered by option strings. Where reports matter, a RecordingAlerts in scope collects them
 * for comparison.
 */
#include "FilterTestSupport.h"

#include "data/core/Utilities.h"
#include "filters/AllFilter.h"
#include "filters/Filter.h"
#include "filters/NumericToNominal.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/StatusLine.h"

#include "data/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace norvatek::testing {
namespace {

TEST(FilterProtocol, AllFilterPassesEveryRowInOrderAndNamesTheRelation) {
    registerClasses();
    auto data = dataset({Attr::numeric("a"), Attr::nominal("b", {"x", "y"})}, {{1, 0}, {NA, 1}, {3.5, NA}}, 1);
    // An uneven weight on the middle row shows that weights travel with their rows; the others
    // keep the 1 that dataset() gives.
    data->instance(1)->setWeight(2.5);
    AllFilter filter;
    ASSERT_TRUE(filter.setInputFormat(*data));
    auto out = Filter::useFilter(*data, filter);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->relationName(), "data_AllFilter");
    EXPECT_EQ(out->classIndex(), 1);
    EXPECT_EQ(namesOf(*out), namesOf(*data));
    const auto rows = rowsOf(*out);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Compared through the helper because the rows hold NA, and NaN is not equal to itself
        // under a plain vector comparison.
        expectSameValues(rows[i], data->instance(static_cast<long>(i))->toDoubleArray());
        // A row taken out must point to the output dataset, not to the one it was read from.
        EXPECT_EQ(out->instance(static_cast<long>(i))->dataset(), out.get());
    }
    EXPECT_EQ(out->instance(1)->weight(), 2.5);
}

TEST(FilterProtocol, EmptyFirstBatchStillFixesTheFormat) {
    registerClasses();
    auto empty = column({});
    AllFilter all;
    all.setInputFormat(*empty);
    auto out = Filter::useFilter(*empty, all);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->numInstances(), 0);
    EXPECT_EQ(out->numAttributes(), 1);

    // A batch filter learns its header from an empty batch too, and has nothing pending.
    NumericToNominal batch;
    batch.setInputFormat(*empty);
    EXPECT_FALSE(batch.batchFinished());
    ASSERT_TRUE(batch.isOutputFormatDefined());
    EXPECT_TRUE(batch.getOutputFormat()->attributeIndex(0)->isNominal());
    // With no rows there are no values to turn into labels, so the attribute becomes nominal with
    // an empty label list instead of staying numeric.
    EXPECT_EQ(batch.getOutputFormat()->attributeIndex(0)->numValues(), 0);
}

TEST(FilterProtocol, QueueIsFirstInFirstOutAndSurvivesANewHeader) {
    registerClasses();
    auto data = column({1, 2, 3});
    AllFilter filter;
    filter.setInputFormat(*data);
    // AllFilter answers true for each row because its output is ready at once; the three rows are
    // pending although batchFinished was not called.
    for (const auto& row : data->enumerateInstances()) EXPECT_TRUE(filter.input(*row));
    EXPECT_EQ(filter.numPendingOutput(), 3);
    std::vector<std::shared_ptr<Instance>> taken;
    for (double expected : {1.0, 2.0, 3.0}) {
        // Peeking leaves the row in the queue: the output() call that follows must return the same
        // value.
        EXPECT_EQ(filter.outputPeek()->valueIndex(0), expected);
        taken.push_back(filter.output());
        EXPECT_EQ(taken.back()->valueIndex(0), expected);
    }
    platform::RecordingAlerts alerts;
    EXPECT_EQ(filter.output(), nullptr);  // empty queue with a known format: nothing, no alert
    EXPECT_TRUE(alerts.empty());
    // Rows taken out stay usable after the filter moves on to another header.
    filter.setInputFormat(*dataset({Attr::numeric("other"), Attr::numeric("b")}, {}));
    // The row still reads its attribute name from the header it was made under, "x", although the
    // filter's first attribute is now called "other".
    EXPECT_EQ(taken[0]->attribute(0)->name(), "x");
    EXPECT_EQ(*taken[2]->toStringIndex(0), "3");
}

// A filter without an input format must answer with false, null or zero and raise an alert each
// time, not crash or throw.
TEST(FilterProtocol, MisuseIsReportedAndAnswersEmpty) {
    registerClasses();
    auto data = column({1, 2});
    platform::RecordingAlerts alerts;
    Filter filter;
    EXPECT_FALSE(filter.input(*data->instance(0)));
    EXPECT_FALSE(filter.batchFinished());
    EXPECT_EQ(filter.output(), nullptr);
    EXPECT_EQ(filter.numPendingOutput(), 0);
    EXPECT_EQ(filter.getOutputFormat(), nullptr);
    // One entry for each of the five calls above, in call order: input, batchFinished, output,
    // numPendingOutput and getOutputFormat. The texts are compared exactly, so their odd
    // punctuation is part of what is checked.
    const std::vector<platform::AlertRequest> expected{
        {"Output Error", "No input instance format defined.!", {"Ok"}},
        {"Output Error", "No input instance format defined.!", {"Ok"}},
        {"Output Error", "No output instance format defined", {"Ok"}},
        {"Output Error", "No output instance format defined", {"Ok"}},
        {"Output Error", "No output format defined!", {"Ok"}}};
    EXPECT_EQ(alerts.alerts(), expected);

    alerts.clear();
    EXPECT_EQ(Filter::useFilter(*data, filter), nullptr);  // forgot setInputFormat
    // useFilter does not stop at the first refused row: both rows are offered and the batch is
    // still ended, so the input alert appears three times before the output ones.
    EXPECT_EQ(alerts.count(), 5u);  // two rows, the batch end and the two output alerts

    alerts.clear();
    AllFilter all;
    EXPECT_FALSE(all.input(*data->instance(0)));
    EXPECT_TRUE(alerts.contains("Error in All Filtering Instance", "No input instance format defined"));
    // A null model gives no value at all, which differs from asking for zero copies of a valid
    // model: that gives an empty list.
    EXPECT_FALSE(Filter::makeCopies(nullptr, 2).has_value());
    EXPECT_TRUE(alerts.contains("Output Error", "No model filter set"));
}

// A copy takes over the output format and the pending rows, but its batch flags start afresh. The
// model is therefore left in the middle of a batch, so that a copied flag would show.
TEST(FilterProtocol, CopiesAreIndependentAndStartANewBatch) {
    registerClasses();
    auto data = column({1, 2});
    AllFilter model;
    model.setInputFormat(*data);
    model.input(*data->instance(0));  // one row pending, batch open
    ASSERT_FALSE(model.isNewBatch());

    const auto copies = Filter::makeCopies(&model, 3);
    ASSERT_TRUE(copies.has_value());
    ASSERT_EQ(copies->size(), 3u);
    EXPECT_TRUE(Filter::makeCopies(&model, 0)->empty());
    for (const auto& copy : *copies) {
        EXPECT_EQ(copy->className(), "AllFilter");
        EXPECT_TRUE(copy->isNewBatch());
        EXPECT_FALSE(copy->isFirstBatchDone());
        // The row pending in the model is carried over to each copy.
        EXPECT_EQ(copy->numPendingOutput(), 1);
        EXPECT_EQ(copy->outputPeek()->valueIndex(0), 1.0);
    }
    // Each copy takes rows of its own; the model and the other copies do not see them.
    (*copies)[0]->input(*data->instance(1));
    // Had the copy inherited the model's open batch, the new row would have joined the old one and
    // the count would be 2.
    EXPECT_EQ((*copies)[0]->numPendingOutput(), 1);  // a new batch empties the queue first
    EXPECT_EQ((*copies)[0]->outputPeek()->valueIndex(0), 2.0);
    EXPECT_EQ((*copies)[1]->outputPeek()->valueIndex(0), 1.0);
    // The model's batch is still open, so a row reaching it by way of a shared queue would have
    // raised this count to 2.
    EXPECT_EQ(model.numPendingOutput(), 1);
    // Each copy needs an output header of its own; with a shared one, a change made through one
    // copy would show in the other.
    EXPECT_NE((*copies)[0]->outputFormatPeek(), (*copies)[1]->outputFormatPeek());
}

TEST(FilterProtocol, AWholeRunHonoursTheStopButton) {
    registerClasses();
    auto data = column(Values(10000, 1.0));
    AllFilter filter;
    filter.setInputFormat(*data);
    {
        // The scope marks a computation as running. The stop is requested before the first row,
        // and the exception has to leave useFilter instead of being turned into a null result.
        platform::StopScope running;
        platform::requestStop();
        EXPECT_THROW(Filter::useFilter(*data, filter), platform::StopRequestedError);
    }
    // The request outlives its computation, but a run outside any computation is not stopped by it.
    filter.setInputFormat(*data);
    // The format was set again just above because the stopped run ended partway through its batch;
    // all 10000 rows must now come through.
    EXPECT_EQ(Filter::useFilter(*data, filter)->numInstances(), 10000);
    // The request is global state and would otherwise stay set for later tests in the same
    // program.
    platform::clearStopRequest();
}

TEST(FilterProtocol, StringValuesTravelIntoTheOutputHeader) {
    registerClasses();
    auto data = dataset({Attr::string("s"), Attr::numeric("n")}, {});
    auto& s = *data->attributeIndex(0);
    for (const char* text : {"alpha", "beta"}) {
        // The row stores the position of the text in the attribute's list, not the text itself.
        // The output is only readable if its own header holds the strings too.
        auto row = Instance::make(1, {static_cast<double>(s.addStringValue(text)), 1});
        data->add(*row);
    }
    AllFilter filter;
    filter.setInputFormat(*data);
    auto out = Filter::useFilter(*data, filter);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out->instance(0)->stringValueIndex(0), "alpha");
    EXPECT_EQ(*out->instance(1)->stringValueIndex(0), "beta");
    // The input format's string list is emptied with its rows at the batch end.
    EXPECT_EQ(filter.getInputFormat()->numInstances(), 0);
    EXPECT_EQ(filter.getInputFormat()->attributeIndex(0)->numValues(), 0);
}

TEST(FilterProtocol, BatchFileRunWritesTwoNativeFilesThroughTheFirstBatchState) {
    registerClasses();
    TempFolder folder;
    const auto write = [&](const std::string& name, const std::string& rows) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the path is handed back for reading.
        std::ofstream(folder.path(name)) << "@dataset d\n@variable x numeric\n@variable c {a,b}\n@data\n" << rows;
        return folder.path(name);
    };
    const auto first = write("first.zorid", "3,a\n1,b\n");
    const auto second = write("second.zorid", "3,a\n2,b\n");
    NumericToNominal filter;
    // "-b" asks for the batch run: the first file goes from -i to -o and fixes the labels, the
    // second goes from -r to -s and is filtered with them. "-R 1" limits the conversion to x.
    std::vector<std::string> options{"-b", "-i " + first, "-r " + second, "-o " + folder.path("out1.zorid"),
                                     "-s " + folder.path("out2.zorid"), "-c last", "-R 1"};
    platform::RecordingAlerts alerts;
    Filter::runFilter(filter, options);
    EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
    auto out1 = DataSourcesConverters::read(folder.path("out1.zorid"));
    auto out2 = DataSourcesConverters::read(folder.path("out2.zorid"));
    ASSERT_TRUE(out1 && out2);
    // Labels are in ascending order, not in row order: the file gives 3 before 1. The first row's
    // 3 thus becomes index 1 and the second row's 1 becomes index 0, as the next check expects.
    EXPECT_EQ(*out1->attributeIndex(0)->enumerateValues(), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(rowsOf(*out1), (std::vector<Values>{{1, 0}, {0, 1}}));
    // 2 was not in the first batch: it has no label and stays missing.
    expectSameValues(out2->instance(1)->toDoubleArray(), {NA, 1});
    // The 3 of the second file gets index 1 from the first file's labels. A filter that learned
    // afresh from 3 and 2 would also give 1 here, so the missing value above is the telling check.
    EXPECT_EQ(out2->instance(0)->valueIndex(0), 1.0);

    std::vector<std::string> missing{"-i " + first};
    // Called directly, without "-b", and with "-i" alone: the absent second input must be
    // reported.
    Filter::batchFilterFile(filter, missing);
    EXPECT_TRUE(alerts.contains("Filter Data", "No second input file given for batch processing.\n"));

    // A class position is read whole and must be one of the data's attributes ("1e20" was attribute 1).
    for (const char* position : {"1e20", "3"}) {
        // A fresh recorder for each position, so that the match cannot come from the round before.
        platform::RecordingAlerts refusals;
        std::vector<std::string> classOptions{"-b", "-i " + first, "-r " + second, "-o " + folder.path("out3.zorid"),
                                              "-s " + folder.path("out4.zorid"), std::string("-c ") + position};
        Filter::runFilter(filter, classOptions);
        EXPECT_TRUE(refusals.contains("Illegal Option Value!",
                                      std::string("The option -c cannot take the value ") + position +
                                          ": a whole number from 1 to 2 is expected."));
        // The refusal must leave no output file behind.
        EXPECT_FALSE(std::filesystem::exists(folder.path("out3.zorid")));
    }
}

// A second file split from the first, as delimited text, lists its labels as its rows first show them: it is
// filtered in the first file's label order, each label by its text (it was refused as "Input file formats
// differ."); a label the first file does not have is refused by name.
TEST(FilterProtocol, BatchFileRunReadsTheSecondFileInTheFirstFileSLabelOrder) {
    registerClasses();
    TempFolder folder;
    const auto write = [&](const std::string& name, const std::string& rows) {
        std::ofstream(folder.path(name)) << "x,c\n" << rows;
        return folder.path(name);
    };
    const auto first = write("first.csv", "3,a\n1,b\n");
    const auto second = write("second.csv", "1,b\n3,a\n");
    NumericToNominal filter;
    std::vector<std::string> options{"-b", "-i " + first, "-r " + second, "-o " + folder.path("out1.zorid"),
                                     "-s " + folder.path("out2.zorid"), "-c last", "-R 1"};
    platform::RecordingAlerts alerts;
    Filter::runFilter(filter, options);
    EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
    auto out2 = DataSourcesConverters::read(folder.path("out2.zorid"));
    ASSERT_TRUE(out2);
    EXPECT_EQ(*out2->attributeIndex(1)->enumerateValues(), (std::vector<std::string>{"a", "b"}));
    // Read alone, second.csv would number b as 0 and a as 1. In the first file's order its row
    // "1,b" becomes {0, 1} and "3,a" becomes {1, 0}.
    EXPECT_EQ(rowsOf(*out2), (std::vector<Values>{{0, 1}, {1, 0}}));

    const auto unseen = write("unseen.csv", "3,a\n1,z\n");
    std::vector<std::string> refused{"-b", "-i " + first, "-r " + unseen, "-o " + folder.path("out3.zorid"),
                                     "-s " + folder.path("out4.zorid"), "-c last", "-R 1"};
    // The recorder is kept from the successful run, so it is emptied before the refusal is looked
    // for.
    alerts.clear();
    Filter::runFilter(filter, refused);
    EXPECT_TRUE(alerts.contains("Filter batch processing error",
                                "The second input file's attribute \"c\" holds the label \"z\", which the first "
                                "input file does not have: input file formats differ.\n"));
    EXPECT_FALSE(std::filesystem::exists(folder.path("out4.zorid")));
}

}  // namespace
}  // namespace norvatek::testing
