// Combining map tasks, headers from the options alone, and rows of a given header.

#include "bigdata/CSVToZoridHeaderMapTask.h"
#include "data/DataErrors.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace norvatek;
using Task = CSVToZoridHeaderMapTask;

namespace {
Task taskWithOptions(std::vector<std::string> options) {
    Task task;
    task.setOptions(options);
    return task;
}
}  // namespace

TEST(HeaderMapTaskCombine, MergesTasksIntoTheFirst) {
    platform::RecordingAlerts alerts;
    // An empty list gives a null pointer and an alert, not an exception, so a caller has to check
    // the result.
    EXPECT_EQ(Task::combine({}), nullptr);
    EXPECT_TRUE(alerts.contains("Stats Error", "MapTask combine: no tasks to combine!"));

    Task a = taskWithOptions({"-compute-quartiles"}), b = taskWithOptions({"-compute-quartiles"});
    // The two tasks see separate values and labels: 0 to 49 with x, then 50 to 99 with y. A count
    // of 100, a mean of 4950 / 100 = 49.5 and both labels can therefore come only from a full
    // merge.
    for (int i = 0; i < 50; ++i) a.processRow(std::to_string(i) + ",x", std::nullopt);
    for (int i = 50; i < 100; ++i) b.processRow(std::to_string(i) + ",y", std::nullopt);
    Task* combined = Task::combine({&a, &b});
    // The merge works in place: the first task takes in the others and its own address comes back,
    // so there is no new object to own, and its state from before the merge is gone.
    ASSERT_EQ(combined, &a);
    const auto header = a.getHeader();
    const auto* numbers = header->attributeName("zorid_summary_att 1").get();
    EXPECT_EQ(summary::valueFromAttribute(numbers, "count"), 100.0);
    EXPECT_EQ(summary::valueFromAttribute(numbers, "mean"), 49.5);  // derived by the merge
    const auto& stats = std::get<NumericStats>(a.summaryStats().at("att 1"));
    ASSERT_NE(stats.getQuantileEstimator(), nullptr);
    EXPECT_EQ(stats.getQuantileEstimator()->size(), 100);
    EXPECT_EQ(*a.nominalLabels(1), (std::vector<std::string>{"x", "y"}));
    // A single task is returned as it is.
    EXPECT_EQ(Task::combine({&b}), &b);
}

TEST(HeaderMapTaskCombine, HeaderFromTheOptionsAlone) {
    Task missingLabels = taskWithOptions({"-N 1"});
    std::string problems;
    // With no row read, a nominal column can get its labels only from the options. The check
    // returns false and puts the reason in the string, using the generated name att 1 because no
    // names were passed.
    EXPECT_FALSE(missingLabels.headerAvailableImmediately(2, std::nullopt, &problems));
    EXPECT_EQ(problems, "Attribute number 1 (att 1) is specified as type nominal, but no acceptable values have been "
                        "supplied for this attribute!\n");
    Task labelled = taskWithOptions({"-N 1", "-L 1:b,a"});
    const auto header = labelled.getHeader(2, std::nullopt);
    EXPECT_EQ(header->attributeIndex(0)->numValues(), 2);
    // Labels given as b,a are stored sorted, so index 0 is a.
    EXPECT_EQ(header->attributeIndex(0)->value(0), "a");
    // No option names the second column, and it becomes numeric.
    EXPECT_TRUE(header->attributeIndex(1)->isNumeric());
    platform::RecordingAlerts alerts;
    Task again = taskWithOptions({"-N 1"});
    // What the check above reports by returning false, getHeader raises as an exception.
    EXPECT_THROW(again.getHeader(2, std::nullopt), ParseError);
}

TEST(HeaderMapTaskCombine, RowsOfAGivenHeader) {
    auto header = InstancesDataset::create(
        "ZoridDataset", {AttributeProperties::nominal("c", {"a", "b", "other"}), AttributeProperties::numeric("v"),
                         AttributeProperties::string("s")});
    Task task = taskWithOptions({"-L 1:a,b", "-default-label 1:other"});
    task.initParserOnly(std::vector<std::string>{"c", "v", "s"});
    const auto fields = task.parseRowOnly("z,  ,\"x,y\"");
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[2], "x,y");  // a quoted field keeps the separator
    const auto row = task.makeInstance(header, false, fields);
    // z is neither a nor b, so it falls to the default label other, at index 2 in the header.
    EXPECT_EQ(row->valueIndex(0), 2);  // the default label's index
    EXPECT_TRUE(std::isnan(row->valueIndex(1)));  // a blank number is missing, not 0
    // The string attribute was created without values; the row holds an index into its list, so
    // making the row also adds the text to the header's attribute.
    EXPECT_EQ(header->attributeIndex(2)->value(static_cast<long>(row->valueIndex(2))), "x,y");

    // Date texts are read with the attribute's format; one that does not parse is missing.
    platform::setDefaultTimeZone("UTC");
    auto dated = InstancesDataset::create("ZoridDataset", {AttributeProperties::date("d", "yyyy-MM-dd")});
    // Midnight depends on the time zone, hence the fixed UTC above: 16102 days after 1970-01-01,
    // times 86400 seconds, is 1391212800.
    EXPECT_EQ(task.makeInstance(dated, false, {std::string("2014-02-01")})->valueIndex(0), 1391212800.0);
    EXPECT_TRUE(std::isnan(task.makeInstance(dated, false, {std::string("someday")})->valueIndex(0)));
    platform::setDefaultTimeZone("");

    platform::RecordingAlerts alerts;
    Task plain;
    // This task has no default label for zz to fall back on. It needs no parser set up either, as
    // the fields arrive already split.
    EXPECT_THROW(plain.makeInstance(header, false, {std::string("zz"), std::string("1"), std::string("s")}), ParseError);
    EXPECT_TRUE(alerts.contains("Stats Error", "Can't find nominal value zz in list of values for attribute  c"));
}
