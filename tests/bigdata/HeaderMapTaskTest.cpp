// The header map task: column kinds, label specifications, dates, statistics in the header, bad input.

#include "bigdata/CSVToZoridHeaderMapTask.h"
#include "data/DataErrors.h"
#include "data/core/AttributeProperties.h"
#include "data/core/InstancesDataset.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace norvatek;
using Task = CSVToZoridHeaderMapTask;

namespace {
// Labels are listed in index order, so comparing with this result checks their order as well as
// their content.
std::vector<std::string> labelsOf(const AttributeProperties& a) {
    std::vector<std::string> out;
    for (long i = 0; i < a.numValues(); ++i) out.push_back(a.value(i));
    return out;
}
Task withOptions(std::vector<std::string> options) {
    Task task;
    task.setOptions(options);
    return task;
}
}  // namespace

TEST(HeaderMapTask, KindsFromTheFirstRow) {
    Task task;
    task.processRow("1,abc,,2014-02-01", std::nullopt);
    // The empty third field says nothing about its column, which stays undetermined. The date-like
    // text becomes nominal: without -D a column is not taken for dates.
    EXPECT_EQ(task.attributeTypes(), (std::vector<int>{Task::NUMERIC, Task::NOMINAL, Task::UNDETERMINED, Task::NOMINAL}));
    // When no names are passed, columns are named by position, counting from 1.
    EXPECT_EQ(task.attributeNames(), (std::vector<std::string>{"att 1", "att 2", "att 3", "att 4"}));
    const auto header = task.getHeader();
    EXPECT_EQ(header->relationName(), "ZoridDataset");
    // Each column has a summary attribute behind all the data columns, so four columns give eight
    // attributes and the summary of column i is at i + 4: the one for att 3, at index 2, is at 6.
    ASSERT_EQ(header->numAttributes(), 8);
    // An undetermined column is written to the header as numeric, while the task itself keeps it
    // open, as the next row shows.
    EXPECT_TRUE(header->attributeIndex(2)->isNumeric());
    EXPECT_EQ(header->attributeIndex(6)->name(), "zorid_summary_att 3");
    EXPECT_EQ(labelsOf(*header->attributeIndex(1)), (std::vector<std::string>{"abc"}));
    // The header did not fix the undetermined column: a text still makes it nominal.
    task.processRow("2,abc,xyz,2014-02-02", std::nullopt);
    EXPECT_EQ(task.attributeTypes()[2], Task::NOMINAL);
    // A numeric column meeting a text becomes string.
    task.processRow("n/a,abc,,x", std::nullopt);
    // The type is not final after the first row: n/a in a column that held 1 and 2 turns it into
    // string, not nominal.
    EXPECT_EQ(task.attributeTypes()[0], Task::STRING);
    EXPECT_TRUE(task.getHeader()->attributeIndex(0)->isString());
}

TEST(HeaderMapTask, MapHeaderCarriesRunningStatistics) {
    Task task;
    // Column v gets 1, 3, a question mark and a blank field, which makes two values and two
    // missing. Column c gets x, y, y and a question mark: one x, two y and one missing.
    for (const char* row : {"1,x", "3,y", "?,y", "   ,?"}) task.processRow(row, std::vector<std::string>{"v", "c"});
    const auto header = task.getHeader();
    const auto* summaryV = header->attributeIndex(2).get();
    EXPECT_EQ(summary::valueFromAttribute(summaryV, "count"), 2.0);
    EXPECT_EQ(summary::valueFromAttribute(summaryV, "missing"), 2.0);
    // The mean is NaN at this stage, so code that reads a map header must not rely on it; merging
    // tasks fills it in.
    EXPECT_TRUE(std::isnan(summary::valueFromAttribute(summaryV, "mean")));  // derived by the reduce
    // For a nominal column each summary label carries its count behind an underscore, with six
    // decimals, and the missing count comes last.
    EXPECT_EQ(labelsOf(*header->attributeIndex(3)),
              (std::vector<std::string>{"x_1.000000", "y_2.000000", "**missing**_1.000000"}));
}

TEST(HeaderMapTask, LabelSpecificationsAndDefaults) {
    // Each case lists the options and the labels expected for the second column after one row
    // whose value there is c.
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> labels;
    } cases[] = {
        {{"-N 2", "-L 2:b,a"}, {"a", "b", "c"}},
        {{"-N 2", "-L 2:b,a", "-default-label 2:other"}, {"a", "b", "other"}},
        {{"-L 2:b,a,other", "-default-label 2:other"}, {"a", "b", "other"}},  // the default once
        {{"-L att2:y,x"}, {"x", "y", "c"}},
        {{"-L 1:a:b", "-default-label 2:zz"}, {"c"}},  // malformed -L value ignored; default only for nominal
    };
    // Labels from -L are sorted first, and a new one met in the data goes behind them: y,x with c
    // read gives x, y, c. With a default label, c is not added and other stands in its place. The
    // column can be given by number or by name.
    for (const auto& c : cases) {
        Task task = withOptions(c.options);
        task.processRow("1,c", std::vector<std::string>{"att1", "att2"});
        const auto header = task.getHeader();
        EXPECT_EQ(labelsOf(*header->attributeIndex(1)), c.labels) << c.options[0] << " " << c.options.size();
    }
    Task counted = withOptions({"-N 2", "-L 2:b,a", "-default-label 2:other"});
    counted.processRow("1,c", std::nullopt);
    counted.processRow("2,a", std::nullopt);
    const auto header = counted.getHeader();
    // c is not an accepted label, so it is counted under other. b was never met and has no entry,
    // whereas the missing count is listed even at 0.
    EXPECT_EQ(labelsOf(*header->attributeIndex(3)),
              (std::vector<std::string>{"other_1.000000", "a_1.000000", "**missing**_0.000000"}));
    Task unknown = withOptions({"-N 1"});
    unknown.processRow("?", std::nullopt);
    // A forced nominal column that has met only missing values gets one placeholder label, so its
    // label list is not empty.
    EXPECT_EQ(labelsOf(*unknown.getHeader()->attributeIndex(0)), (std::vector<std::string>{"*unknown*"}));
}

TEST(HeaderMapTask, DatesParseWithTheirFormat) {
    platform::setDefaultTimeZone("UTC");
    Task task = withOptions({"-D 4", "-format yyyy-MM-dd"});
    task.processRow("1,a,2,2014-02-01", std::nullopt);
    task.processRow("1,a,2,not a date", std::nullopt);
    // Text that does not parse leaves a forced date column as it is; compare a numeric column,
    // which a text turns into string.
    EXPECT_EQ(task.attributeTypes()[3], Task::DATE);
    const auto header = task.getHeader();
    EXPECT_TRUE(header->attributeIndex(3)->isDate());
    // Four data columns put the summary of the date column, index 3, at 3 + 4 = 7.
    const auto* dates = header->attributeIndex(7).get();
    // calendar.timegm((2014, 2, 1, 0, 0, 0)) = 1391212800
    EXPECT_EQ(summary::valueFromAttribute(dates, "min"), 1391212800.0);
    EXPECT_EQ(summary::valueFromAttribute(dates, "count"), 1.0);
    EXPECT_EQ(summary::valueFromAttribute(dates, "missing"), 1.0);  // not 0 seconds
    platform::setDefaultTimeZone("");
}

TEST(HeaderMapTask, ADateFormatThatCannotReadBackItsDatesIsRefused) {
    // With the week-based year the last day of 2020 is written as 2021-12-31: the header written with it
    // would give the job's output dates that read as other dates, or that the native reader refuses.
    platform::setDefaultTimeZone("UTC");
    platform::RecordingAlerts alerts;
    Task task;
    // The two acceptable options stand before the bad format on purpose: the checks at the end
    // show that a refusal leaves these unset too, so all values must be checked before one is
    // stored.
    std::vector<std::string> options{"-N 1", "-D 4", "-format YYYY-MM-dd"};
    EXPECT_THROW(task.setOptions(options), OptionValueError);
    // One refused value gives exactly one alert besides the exception.
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts().front().title, "Illegal Option Value!");
    EXPECT_NE(alerts.alerts().front().informativeText.find("The option -format cannot take the value YYYY-MM-dd: "
                                                           "a date format that reads back the dates it writes"),
              std::string::npos)
        << alerts.alerts().front().informativeText;
    // Nothing was set.
    EXPECT_EQ(task.getNominalAttributes(), "");
    EXPECT_EQ(task.getDateAttributes(), "");
    // A fresh task supplies the expected value, so this holds whatever the default format is.
    EXPECT_EQ(task.getDateFormat(), Task().getDateFormat());
    platform::setDefaultTimeZone("");
}

TEST(HeaderMapTask, OptionsRoundTrip) {
    Task task = withOptions({"-compute-quartiles", "-F \\t", "-L 1:a", "-default-label 1:b"});
    const auto options = task.getOptions();
    // Each option is one string with its value included, so the search compares whole entries,
    // blanks too.
    const auto has = [&](const std::string& o) { return std::find(options.begin(), options.end(), o) != options.end(); };
    EXPECT_TRUE(has("-compute-quartiles"));
    // The compression level was not given, yet it is written with its default and six decimals.
    EXPECT_TRUE(has("-compression 50.000000"));
    // The separator is written back as a backslash and a t, the form in which it was given, not as
    // a tab character.
    EXPECT_TRUE(has("-F \\t"));
    EXPECT_TRUE(has("-L 1:a"));
    // The two blanks after the option name are part of the written form.
    EXPECT_TRUE(has("-default-label  1:b"));
    EXPECT_EQ(task.listOptions().size(), 11u);
}

TEST(HeaderMapTask, EverySettingHasItsTipText) {
    const std::pair<std::string, std::string> exact[] = {
        {Task::computeQuartilesAsPartOfSummaryStatsTipText(),
         "Include estimated quartiles and histograms in summary statistics (note that this increases run time)."},
        {Task::missingValueTipText(), "The placeholder for missing values, default is '?'."},
        {Task::stringAttributesTipText(),
         "The range of attributes to force to be of type STRING, example ranges: 'first-last', '1,4,7-14,50-last'."},
        {Task::nominalAttributesTipText(),
         "The range of attributes to force to be of type NOMINAL, example ranges: 'first-last', '1,4,7-14,50-last'."},
        {Task::dateFormatTipText(), "The format to use for parsing date values."},
        {Task::dateAttributesTipText(),
         "The range of attributes to force to type DATE, example ranges: 'first-last', '1,4,7-14, 50-last'."},
        {Task::enclosureCharactersTipText(), "The characters to use as enclosures for strings. E.g. \",'"},
        // A backslash and a t, as the user types it, not a tab.
        {Task::fieldSeparatorTipText(), "The character to use as separator for the columns/fields (use '\\t' for TAB)."},
    };
    for (const auto& [shown, expected] : exact) EXPECT_EQ(shown, expected);
    // Only the opening of this text is fixed here, so what follows it may change without breaking
    // the test.
    EXPECT_TRUE(Task::compressionLevelForQuartileEstimationTipText().starts_with(
        "Level of compression to use when computing estimated quantiles (smaller is more compression)."));
    EXPECT_TRUE(Task::computeSummaryStatsTipText().starts_with("Compute summary stats (count, sum, sum squared, min"));
    EXPECT_TRUE(Task::nominalDefaultLabelSpecsTipText().ends_with(
        "namely [index range | attribute name list]:<default label>"));
    // The label specification's help is the -L description as one paragraph.
    const std::string labels = Task::nominalLabelSpecsTipText();
    EXPECT_TRUE(labels.starts_with(
        "Optional specification of acceptable  labels for nominal attributes. May be specified multiple times. "));
    EXPECT_TRUE(labels.ends_with("\"1,2,4-6:red,green,blue\" or \"att1,att2:red,green,blue\""));
    // The option's description may be laid out with tabs and line breaks; none of them may be left
    // in the tip text.
    EXPECT_EQ(labels.find_first_of("\t\n"), std::string::npos);
}

TEST(HeaderMapTask, QuotedFieldsAndTheEndOfARecord) {
    struct Case {
        const char* row;
        std::vector<std::string> fields;
    };
    // An empty row has no fields at all, but a separator at the end opens one more, empty field:
    // a,,b, gives four. The record ends at the first line break outside quotes, be it CR LF or a
    // lone CR, and what follows is ignored; a line break inside quotes belongs to the field.
    const std::vector<Case> cases{
        {"", {}},
        {"a,,b,", {"a", "", "b", ""}},
        {"\"x,y\",\"say \"\"hi\"\"\"", {"x,y", "say \"hi\""}},
        {"\"a\"\"b\",\"\"", {"a\"b", ""}},  // a doubled quote undone, and an empty quoted field
        {"5\" tall,x", {"5\" tall", "x"}},  // a quote inside a field is a character
        {"1,\"two\nlines\",3\r\n4", {"1", "two\nlines", "3"}},
        {"1,2\r3", {"1", "2"}}};
    for (const auto& c : cases) {
        std::vector<std::string> fields;
        // An absent field would show up as (none), so an empty string in the expected list means a
        // field that is present and empty.
        for (const auto& field : Task().parseRowOnly(c.row)) fields.push_back(field.value_or("(none)"));
        EXPECT_EQ(fields, c.fields) << c.row;
    }
    // A double quote that opens a field and never closes it is no row (the loader refuses such a file).
    EXPECT_THROW(Task().parseRowOnly("\"ab\"cd,e"), ParseError);
    // Read by the map task itself, each undone field keeps its own text.
    Task task;
    task.processRow("\"a\"\"bc\",\"d\"\"e\",\"f\"", std::vector<std::string>{"p", "q", "r"});
    task.processRow("\"a\"\"bc\",x,\"f\"\"\"", std::vector<std::string>{"p", "q", "r"});
    // The first field is the same in both rows and gives one label, not two. In the third column f
    // and f\" differ only by the undone quote, so text left over from another field or row would
    // show here.
    EXPECT_EQ(*task.nominalLabels(0), (std::vector<std::string>{"a\"bc"}));
    EXPECT_EQ(*task.nominalLabels(1), (std::vector<std::string>{"d\"e", "x"}));
    EXPECT_EQ(*task.nominalLabels(2), (std::vector<std::string>{"f", "f\""}));
}

TEST(HeaderMapTask, ColumnsOfOneNameShareTheirStatistics) {
    Task task;
    // Statistics are kept by column name, so two columns called v feed one entry. Of the six cells
    // one is missing: the count is 5 and the sum 1 + 2 + 3 + 5 + 6 = 17.
    for (const char* row : {"1,2", "3,?", "5,6"}) task.processRow(row, std::vector<std::string>{"v", "v"});
    const auto header = task.getHeader();
    // Both data columns come before the summaries, so index 2 is the first summary attribute.
    const auto* stats = header->attributeIndex(2).get();
    EXPECT_EQ(summary::valueFromAttribute(stats, "count"), 5.0);
    EXPECT_EQ(summary::valueFromAttribute(stats, "sum"), 17.0);
    EXPECT_EQ(summary::valueFromAttribute(stats, "missing"), 1.0);
}

TEST(HeaderMapTask, BadInput) {
    platform::RecordingAlerts alerts;
    // An unusable separator does not raise: the task reports it and carries on with a comma.
    Task task = withOptions({"-F ;;"});
    EXPECT_TRUE(alerts.contains("Stats Error",
                                "Field separator can only be a single character (exception being '\t'), defaulting back to ,!"));
    EXPECT_EQ(task.getFieldSeparator(), ",");
    // This first row fixes the number of columns at four. The next one has three fields, so it is
    // reported and dropped without an exception, and the count for the first column stays at 1.
    task.processRow("1,2,3,4", std::nullopt);
    task.processRow("1,2,3", std::nullopt);
    EXPECT_TRUE(alerts.contains("Stats Error", "Expected 4  fields, but got 3  for row"));
    EXPECT_EQ(summary::valueFromAttribute(task.getHeader()->attributeIndex(4).get(), "count"), 1.0);  // dropped

    alerts.clear();
    Task names;
    // Here the names set the expected length, and even the first row is checked against them. It
    // is dropped before a column type is recorded.
    names.processRow("1,2", std::vector<std::string>{"only"});
    EXPECT_TRUE(alerts.contains("Stats Error", "Expected 1  fields, but got 2  for row: 1,2"));
    EXPECT_TRUE(names.attributeTypes().empty());  // the next row is again a first row

    alerts.clear();
    // The quote before open is never closed, so every one of these rows raises. The alerts were
    // cleared just before, so the count below covers this loop alone.
    for (int i = 0; i < 51; ++i) EXPECT_THROW(task.processRow("1,\"open,3,4", std::nullopt), ParseError);
    EXPECT_EQ(alerts.count(), 50u);  // the 51st raises without an alert
    // The error count goes on past the limit on alerts. It is 51 and not 52 because the row of
    // three fields dropped earlier on this same task is not a parsing error.
    EXPECT_EQ(task.parsingErrors(), 51);

    Task noQuartiles;
    // Estimators exist only when quartiles are asked for, so asking for them on a plain task is an
    // error and does not give an empty result.
    EXPECT_THROW(noQuartiles.getHeaderAndQuantileEstimators(), ParseError);
    EXPECT_TRUE(alerts.contains("Mapping Error", "No quantile information computed!"));
}

TEST(HeaderMapTask, QuantileEstimatorsByName) {
    Task task = withOptions({"-compute-quartiles"});
    task.setSeed(5);
    for (int i = 0; i < 100; ++i) task.processRow(std::to_string(i) + ",x", std::nullopt);
    const auto holder = task.getHeaderAndQuantileEstimators();
    // This has to stop the test on null, since the next line uses the pointer.
    ASSERT_NE(holder.getQuantileEstimator("att 1"), nullptr);
    // The size is the number of values fed in, one for each of the 100 rows.
    EXPECT_EQ(holder.getQuantileEstimator("att 1")->size(), 100);
    platform::RecordingAlerts alerts;
    // att 2 holds the text x and is nominal, so it has no estimator. The lookup then gives null
    // and an alert, not an exception, and callers must check for it.
    EXPECT_EQ(holder.getQuantileEstimator("att 2"), nullptr);
    EXPECT_TRUE(alerts.contains("Mapper Error", "Can't find a quantile estimator for attribute 'att 2'"));
}
