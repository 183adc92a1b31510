#include "DeviceNodes.h"
#include "LocaleFree.h"
#include "TempFolder.h"

#include "data/DataErrors.h"
#include "data/io/CSVLoader.h"
#include "data/io/RowReadProgress.h"
#include "data/io/ZoridLoader.h"
#include "data/options/OptionValues.h"
#include "data/text/NumberText.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/StatusLine.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <thread>

namespace norvatek {
namespace {

using Attr = AttributeProperties;
using Strings = std::vector<std::string>;

class CSVLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setDefaultTimeZone("UTC"); }
    void TearDown() override {
        platform::setDefaultTimeZone("");
        if (HasFailure())
            for (const auto& a : m_alerts.alerts())
                std::cerr << "alert: " << a.title << " / " << a.informativeText << "\n";
    }

    std::shared_ptr<InstancesDataset> load(const std::string& text, Strings options = {},
                                           const std::string& name = "data.csv") {
        CSVLoader loader;
        loader.setOptions(options);
        loader.setFile(m_folder.write(name, text));
        return loader.getDataSet();
    }
    static Strings labels(const InstancesDataset& ds, long a) {
        const auto* values = ds.attributeIndex(a)->enumerateValues();
        return values ? *values : Strings{};
    }
    static std::vector<double> column(const InstancesDataset& ds, long a) {
        return ds.attributeToDoubleArray(a);
    }

    testing::TempFolder m_folder;
    platform::RecordingAlerts m_alerts;
};

TEST_F(CSVLoaderTest, ColumnKindsComeFromAllValues) {
    const auto ds = load("n,mixed,text\n1,1,a\n2.5,2,b\n-3e2,x,a\n4,2,c\n,?,b\n");
    ASSERT_EQ(ds->numAttributes(), 3);
    EXPECT_EQ(ds->relationName(), "data");
    EXPECT_EQ(ds->attributeIndex(0)->type(), Attr::NUMERIC);
    const auto n = column(*ds, 0);
    EXPECT_EQ(n[0], 1.0);
    EXPECT_EQ(n[1], 2.5);
    EXPECT_EQ(n[2], -300.0);
    EXPECT_TRUE(std::isnan(n[4]));
    // Numbers and texts of a mixed column become labels in order of first appearance.
    EXPECT_EQ(ds->attributeIndex(1)->type(), Attr::NOMINAL);
    EXPECT_EQ(labels(*ds, 1), (Strings{"1", "2", "x"}));
    const auto mixed = column(*ds, 1);
    EXPECT_EQ(mixed[0], 0.0);
    EXPECT_EQ(mixed[2], 2.0);
    EXPECT_EQ(mixed[3], 1.0);
    EXPECT_TRUE(std::isnan(mixed[4]));
    EXPECT_EQ(labels(*ds, 2), (Strings{"a", "b", "c"}));
    // The load says that the column of numbers holds a text, once.
    ASSERT_EQ(m_alerts.count(), 1u);
    EXPECT_EQ(m_alerts.last().title, "Columns of Numbers Read as Labels");
}

// A column of numbers whose missing values a peer wrote as a text ("NA", "N/A", "-") turned nominal without
// a word, and a fit on it then used the labels' numbers. The column stays nominal, and the load says so once,
// a line per column: its name, the first such cell's row and text, and how to read the text as missing.
TEST_F(CSVLoaderTest, ATextAmongNumbersIsSaidOncePerColumnWithTheWayToReadItAsMissing) {
    const auto advice = [](const std::string& column, const std::string& text, int row) {
        return column + " holds numbers and the text \"" + text + "\" (row " + std::to_string(row) +
               " is the first such): it is read as a nominal column of labels, the numbers among them. To read \"" +
               text + "\" as a missing value, give it with -M.";
    };
    const struct {
        const char* file;
        Strings options;
        std::string said;  // empty: nothing
        long nominal;      // the columns then nominal, as bits
    } cases[] = {
        // As a peer's writer leaves them: "NA" unquoted among numbers, texts quoted.
        {"\"x\",\"y\",\"g\"\n1,NA,\"a\"\n2,3.5,\"b\"\nNA,4,\"a\"\n", {},
         advice("x", "NA", 3) + "\n" + advice("y", "NA", 1), 0b111},
        {"x,y\n1,N/A\n-,2\n3,4\n", {}, advice("x", "-", 2) + "\n" + advice("y", "N/A", 1), 0b11},
        // Read as missing, the column is one of numbers, and nothing is said.
        {"x,y\n1,NA\nNA,2\n3,4\n", {"-M NA"}, "", 0b00},
        // A column of texts alone, or a forced one, is no column of numbers.
        {"g,h\nn/a,1\nb,2\n", {"-N 2"}, "", 0b11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        m_alerts.clear();
        const auto ds = load(c.file, c.options);
        ASSERT_TRUE(ds);
        for (long a = 0; a < ds->numAttributes(); ++a)
            EXPECT_EQ(ds->attributeIndex(a)->type() == Attr::NOMINAL, ((c.nominal >> a) & 1) != 0) << a;
        if (c.said.empty()) {
            EXPECT_TRUE(m_alerts.empty());
        } else {
            ASSERT_EQ(m_alerts.count(), 1u);
            EXPECT_EQ(m_alerts.last().title, "Columns of Numbers Read as Labels");
            EXPECT_EQ(m_alerts.last().informativeText, c.said);
        }
    }
}

// A column forced to dates with one cell that is no date became nominal without a word, and R's NA in a text
// column (a class written by write.csv) became the label "NA" without a word: both are said once per column,
// with how to read the text as missing, as for a column of numbers.
TEST_F(CSVLoaderTest, ADateColumnWithATextAndNaAmongLabelsAreSaidOncePerColumn) {
    const std::string format = "yyyy-MM-dd'T'HH:mm:ss";
    const struct {
        const char* file;
        Strings options;
        std::string said;  // empty: nothing
    } cases[] = {
        {"d,e,x\n2021-01-01T00:00:00,2021-01-02T00:00:00,1\nnot a date,soon,2\nlater,2021-01-03T00:00:00,3\n",
         {"-D 1-2", "-format " + format},
         "d is to be read as dates in the format \"" + format +
             "\", but holds the text \"not a date\" (row 2 is the first such), which is no such date: it is read as a "
             "nominal column of labels. To read \"not a date\" as a missing value, give it with -M.\n"
             "e is to be read as dates in the format \"" + format +
             "\", but holds the text \"soon\" (row 2 is the first such), which is no such date: it is read as a "
             "nominal column of labels. To read \"soon\" as a missing value, give it with -M."},
        {"class,x,y\na,1,1\nNA,2,NA\nb,3,4\n", {},
         "y holds numbers and the text \"NA\" (row 2 is the first such): it is read as a nominal column of labels, "
         "the numbers among them. To read \"NA\" as a missing value, give it with -M.\n"
         "class holds the text \"NA\" (row 2 is the first such), which other programs write for a missing value: "
         "it is read as the label \"NA\". To read \"NA\" as a missing value, give it with -M."},
        {"class,x\na,1\nNA,2\n", {"-S 1"},
         "class holds the text \"NA\" (row 2 is the first such), which other programs write for a missing value: "
         "it is read as the label \"NA\". To read \"NA\" as a missing value, give it with -M."},
        // Read as missing, or dates that all read, nothing is said.
        {"class,x\na,1\nNA,2\n", {"-M NA"}, ""},
        {"d,x\n2021-01-01T00:00:00,1\n2021-03-14T02:00:00,2\n", {"-D 1", "-format " + format}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        m_alerts.clear();
        const auto ds = load(c.file, c.options);
        ASSERT_TRUE(ds);
        if (c.said.empty()) {
            EXPECT_TRUE(m_alerts.empty()) << m_alerts.last().informativeText;
            continue;
        }
        ASSERT_EQ(m_alerts.count(), 1u);
        EXPECT_EQ(m_alerts.last().title, "Columns Read as Labels");
        EXPECT_EQ(m_alerts.last().informativeText, c.said);
    }
}

TEST_F(CSVLoaderTest, FieldRules) {
    struct Case {
        const char* line;
        Strings expected;  // the row's values as text ("?" for missing)
    };
    const Case cases[] = {
        {"1,,3", {"1", "?", "3"}},                     // an empty field is missing, never shifts the row
        {"1, ,3", {"1", "?", "3"}},                    // so is a blank one
        {",2,3", {"?", "2", "3"}},                     // also the first
        {"1,2,", {"1", "2", "?"}},                     // and the last
        {"  1 ;2\t  3  ", {"1", "2", "3"}},            // blanks trimmed; ",", ";" and tab all separate
        {"\"Smith, J\",2,3", {"Smith, J", "2", "3"}},  // a quoted separator stays
        {"\"a\"\"b\",2,3", {"a\"b", "2", "3"}},        // a doubled quote is one quote
        {"' x ',2,3", {" x ", "2", "3"}},              // single quotes enclose too, keeping blanks
        {"\"a\\\"b\\n\",2,3", {"a\"b\n", "2", "3"}},   // the savers' escapes are decoded
        {"it\\'s,2,3", {"it\\'s", "2", "3"}},          // outside quotes a backslash is itself
        {"C:\\new\\table,2,3", {"C:\\new\\table", "2", "3"}},
        {"\"?\",\"7\",3", {"?", "7", "3"}},                 // quoted texts are never missing nor numbers
        {"5\" tall,2,3", {"5\" tall", "2", "3"}},           // a quote inside a field is just a character
        {"'open,2,3", {"'open", "2", "3"}},                 // an apostrophe that never closes is text
        {"<p>bold</p><b>x</b>,2,3", {"bold x", "2", "3"}},  // markup is read as text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The first column is forced to text so that every value shows as it was read.
        std::shared_ptr<InstancesDataset> ds;
        ASSERT_NO_THROW(ds = load(std::string("a,b,c\n") + c.line + "\n", {"-S 1-2"}));
        ASSERT_EQ(ds->numInstances(), 1);
        const auto& row = *ds->instance(0);
        for (long i = 0; i < 3; ++i) {
            const std::string got = row.isMissing(i) ? "?"
                                    : ds->attributeIndex(i)->isString()
                                        ? *row.stringValueIndex(i)
                                        : fmt::format("{}", row.valueIndex(i));
            EXPECT_EQ(got, c.expected[static_cast<std::size_t>(i)]) << "column " << i;
        }
    }
    EXPECT_TRUE(m_alerts.empty());
}

TEST_F(CSVLoaderTest, NumbersAreDoubles) {
    const auto ds = load("x\n0.1\n1e3\n007\n+.5\n1e-400\n");
    EXPECT_EQ(column(*ds, 0), (std::vector<double>{0.1, 1000.0, 7.0, 0.5, 0.0}));
}

// A number beyond the range of a double is refused with its line and column, as the native reader refuses
// it, whether its row is read as plain numbers or holds texts too, quoted or not: read as an infinity, it
// made every sum and mean of its column infinite without a word.
TEST_F(CSVLoaderTest, NumberBeyondTheDoubleRangeIsRefusedWithItsLineAndColumn) {
    const std::string beyond = " is beyond the range of a double";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"x,y\n1,2\n\n3,1e309\n", "the number 1e309 in column 2 (y)" + beyond + " (line 4)"},
        {"x,y\n1,a\n-1e999,b\n", "the number -1e999 in column 1 (x)" + beyond + " (line 3)"},
        {"x\n" + std::string(5000, '9') + "\n",
         "the number 99999999999999999999... in column 1 (x)" + beyond + " (line 2)"},
        {"x,y\n1,\"1e309\"\n2,b\n", "the number 1e309 in column 2 (y)" + beyond + " (line 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        m_alerts.clear();
        CSVLoader loader;
        loader.setFile(m_folder.write("beyond.csv", c.text));
        EXPECT_THROW(loader.getDataSet(), ParseError);
        ASSERT_EQ(m_alerts.count(), 1U);
        EXPECT_EQ(m_alerts.last().title, "File Cannot be Processed");
        EXPECT_EQ(m_alerts.last().informativeText, c.message + ", in the file " + m_folder.path("beyond.csv"));
    }
    m_alerts.clear();
    // The infinities the savers write, as the native format spells them, read back.
    const auto infinities = load("x\nInfinity\n-Infinity\n+Infinity\n2\n");
    ASSERT_TRUE(infinities);
    EXPECT_EQ(infinities->attributeIndex(0)->type(), Attr::NUMERIC);
    EXPECT_EQ(column(*infinities, 0), (std::vector<double>{INFINITY, -INFINITY, INFINITY, 2.0}));
    EXPECT_TRUE(m_alerts.empty());
}

// Programs that quote every field (a data-frame library's QUOTE_ALL, database and spreadsheet exports) wrote
// numbers that loaded as nominal columns without a word. A field in quotes holding a number is that number,
// "" is missing, and the infinities other programs write ("Inf", "-Inf", "inf", "Infinity") are infinite
// numbers; a column forced nominal or string keeps the texts as written.
TEST_F(CSVLoaderTest, QuotedNumbersAndOtherProgramsInfinitiesAreNumbers) {
    const double inf = std::numeric_limits<double>::infinity();
    const double na = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* file;
        Strings options;
        std::vector<std::vector<double>> numbers;  // per numeric column; empty: the column is not numeric
        std::vector<Strings> texts;                // per column, the labels or strings of a text column
    } cases[] = {
        {"\"mpg\",\"cyl\",\"name\"\n\"21.0\",\"6\",\"Mazda RX4\"\n\"22.8\",\"4\",\"Datsun 710\"\n",
         {},
         {{21.0, 22.8}, {6, 4}, {}},
         {{}, {}, {"Mazda RX4", "Datsun 710"}}},
        {"x,y\n\" 1.5 \",\"-2e3\"\n\"\",3\n", {}, {{1.5, na}, {-2000, 3}}, {{}, {}}},
        {"x\nInf\n-Inf\ninf\n\"-inf\"\nInfinity\n+INF\n2\n", {}, {{inf, -inf, inf, -inf, inf, inf, 2}}, {{}}},
        // Forced to texts, quoted or not, the fields stay as written.
        {"x,y\n\"21.0\",\"Inf\"\n7,\"\"\n", {"-N 1", "-S 2"}, {{}, {}}, {{"21.0", "7"}, {"Inf", ""}}},
        // A text among them keeps the column nominal, the numbers' labels as numbers are written.
        {"x\n\"1.0\"\nInf\n\"b\"\n", {}, {{}}, {{"1", "inf", "b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        m_alerts.clear();
        const auto ds = load(c.file, c.options);
        ASSERT_TRUE(ds);
        for (long a = 0; a < ds->numAttributes(); ++a) {
            const auto& numbers = c.numbers[static_cast<std::size_t>(a)];
            const auto& attribute = *ds->attributeIndex(a);
            EXPECT_EQ(attribute.isNumeric(), !numbers.empty()) << a;
            if (!numbers.empty()) {
                const auto got = column(*ds, a);
                ASSERT_EQ(got.size(), numbers.size());
                for (std::size_t r = 0; r < got.size(); ++r)
                    EXPECT_TRUE(got[r] == numbers[r] || (std::isnan(got[r]) && std::isnan(numbers[r])))
                        << a << " row " << r << ": " << got[r];
                continue;
            }
            Strings texts;
            for (long r = 0; r < ds->numInstances(); ++r)
                if (!ds->instance(r)->isMissing(a))
                    texts.push_back(attribute.isString()
                                        ? *ds->instance(r)->stringValueIndex(a)
                                        : attribute.value(static_cast<long>(ds->instance(r)->valueIndex(a))));
            EXPECT_EQ(texts, c.texts[static_cast<std::size_t>(a)]) << a;
        }
        const bool mixed = std::string(c.file).find("\"b\"") != std::string::npos;
        EXPECT_EQ(m_alerts.count(), mixed ? 1U : 0U);
    }
}

TEST_F(CSVLoaderTest, MissingValueTextCountsInNumericColumnsAndHeaderNamesTheRelation) {
    const auto ds = load("x,y\n-999,a\n2,NA\n-998,?\n", {"-M NA"}, "Sales.CSV");
    EXPECT_EQ(ds->relationName(), "Sales");
    EXPECT_EQ(ds->attributeIndex(0)->type(), Attr::NUMERIC);
    // "?" is a label once the missing-value text is another.
    EXPECT_EQ(labels(*ds, 1), (Strings{"a", "?"}));
    EXPECT_TRUE(ds->instance(1)->isMissing(1));

    const auto minus = load("x\n-999\n2\n", {"-M -999"});
    EXPECT_TRUE(ds->attributeIndex(0)->isNumeric());
    EXPECT_TRUE(minus->instance(0)->isMissing(0));
    EXPECT_EQ(minus->instance(1)->valueIndex(0), 2.0);
}

TEST_F(CSVLoaderTest, LinesBlanksAndSeparatorRuns) {
    // Blank lines, carriage returns, a byte-order mark and a trailing separator on every line.
    const auto ds = load("\xEF\xBB\xBF\r\n a,b,\r\n\r\n1,2,\r   \n3,4,\r\n");
    ASSERT_EQ(ds->numAttributes(), 2);
    EXPECT_EQ(ds->attributeIndex(0)->name(), "a");
    EXPECT_EQ(column(*ds, 1), (std::vector<double>{2, 4}));
    // Without any separator, runs of blanks split the fields.
    const auto blanks = load("x   y  z\n 1 2   3\n\"a b\"  5 6\n");
    ASSERT_EQ(blanks->numAttributes(), 3);
    EXPECT_EQ(labels(*blanks, 0), (Strings{"1", "a b"}));
    EXPECT_EQ(column(*blanks, 2), (std::vector<double>{3, 6}));
    // Blank runs split only when every line then has as many fields: otherwise a line is one field.
    const auto names = load("name\nAda Lovelace\nAlan Mathison Turing\n");
    ASSERT_EQ(names->numAttributes(), 1);
    EXPECT_EQ(labels(*names, 0), (Strings{"Ada Lovelace", "Alan Mathison Turing"}));
    // A one-column file; a quoted field spanning lines.
    const auto one = load("only\n1\n2\n");
    EXPECT_EQ(one->numAttributes(), 1);
    EXPECT_EQ(one->numInstances(), 2);
    const auto multi = load("t,n\n\"two\nlines\",1\n");
    EXPECT_EQ(labels(*multi, 0), (Strings{"two\nlines"}));
    // An apostrophe encloses within its line only: the one of '90s does not reach the next line.
    const auto apostrophes = load("t,n\n'90s,1\n'a,b',2\n");
    EXPECT_EQ(labels(*apostrophes, 0), (Strings{"'90s", "a,b"}));
}

TEST_F(CSVLoaderTest, ForcedKinds) {
    const std::string text = "id,when,size,code\n1,2024-01-02,1,a\n2.5,2024-03-04,2,b\n007,,?,a\n";
    const auto ds = load(text, {"-N 1", "-D 2", "-format yyyy-MM-dd", "-S last"});
    // Forced nominal columns keep the texts as written.
    EXPECT_EQ(ds->attributeIndex(0)->type(), Attr::NOMINAL);
    EXPECT_EQ(labels(*ds, 0), (Strings{"1", "2.5", "007"}));
    EXPECT_EQ(ds->attributeIndex(1)->type(), Attr::DATE);
    EXPECT_EQ(ds->instance(0)->valueIndex(1), 1704153600.0);  // 2024-01-02T00:00:00Z
    EXPECT_TRUE(ds->instance(2)->isMissing(1));
    EXPECT_EQ(ds->attributeIndex(2)->type(), Attr::NUMERIC);
    EXPECT_EQ(ds->attributeIndex(3)->type(), Attr::STRING);
    EXPECT_EQ(*ds->instance(2)->stringValueIndex(3), "a");

    // A date column that does not parse (here: no pattern) becomes nominal; a forced column with only
    // missing values gets the unforced kind.
    const auto noPattern = load("d,e\n2024-01-02,?\n", {"-D 1", "-N 2"});
    EXPECT_EQ(noPattern->attributeIndex(0)->type(), Attr::NOMINAL);
    EXPECT_EQ(noPattern->attributeIndex(1)->type(), Attr::NUMERIC);
    // A pattern that cannot read back the dates it writes is refused as it is set: with the week-based year
    // a 2020-12-31 was shown (and saved) as 2021-12-31, and the saved dataset could not be read again.
    {
        platform::RecordingAlerts alerts;
        CSVLoader loader;
        Strings options{"-D 1,2", "-format YYYY-MM-dd"};
        EXPECT_THROW(loader.setOptions(options), OptionValueError);
        EXPECT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, "Illegal Option Value!");
    }
    // In New York 1653 is 4:56:02 behind, which the pattern writes in minutes: such a date is written back in
    // UTC, exactly, so its column is a date column as the column of 2024 dates is.
    platform::setDefaultTimeZone("America/New_York");
    const Strings iso{"-D 1,2", "-format yyyy-MM-dd'T'HH:mm:ss.SSSXXX"};
    const auto offsets = load("d,e\n1653-02-10T01:17:18.000-04:56,2024-03-10T03:00:00.125-04:00\n", iso);
    EXPECT_EQ(offsets->attributeIndex(0)->type(), Attr::DATE);
    EXPECT_EQ(offsets->instance(0)->valueIndex(0), -10000000002.0);
    EXPECT_EQ(offsets->attributeIndex(1)->type(), Attr::DATE);
    EXPECT_EQ(offsets->instance(0)->valueIndex(1), 1710054000.125);
    platform::setDefaultTimeZone("UTC");
    // A column named by the nominal and the string range is a string column.
    const auto both = load("s\nx\n", {"-N 1", "-S 1"});
    EXPECT_EQ(both->attributeIndex(0)->type(), Attr::STRING);
}

TEST_F(CSVLoaderTest, RangesFollowEachFile) {
    CSVLoader loader;
    Strings options{"-N last"};
    loader.setOptions(options);
    loader.setFile(m_folder.write("two.csv", "a,b\n1,2\n"));
    EXPECT_EQ(loader.getDataSet()->attributeIndex(1)->type(), Attr::NOMINAL);
    loader.setFile(m_folder.write("three.csv", "a,b,c\n1,2,3\n"));
    const auto ds = loader.getDataSet();
    EXPECT_EQ(ds->attributeIndex(1)->type(), Attr::NUMERIC);
    EXPECT_EQ(ds->attributeIndex(2)->type(), Attr::NOMINAL);
}

TEST_F(CSVLoaderTest, WeightsWrittenBySaversAreKept) {
    const auto ds = load("a,b\n1,x,{,0.5}\n2,y\n");
    ASSERT_EQ(ds->numInstances(), 2);
    EXPECT_EQ(ds->instance(0)->weight(), 0.5);
    EXPECT_EQ(ds->instance(1)->weight(), 1.0);
}

TEST_F(CSVLoaderTest, WrongNumberOfValuesNamesTheLineAndLoadsNothing) {
    CSVLoader loader;
    loader.setFile(m_folder.write("bad.csv", "a,b,c\n1,2,3\n\n4,5\n6,7,8\n"));
    EXPECT_THROW(loader.getDataSet(), ParseError);
    ASSERT_EQ(m_alerts.count(), 1U);
    EXPECT_EQ(m_alerts.last().title, "File Cannot be Processed");
    EXPECT_EQ(m_alerts.last().informativeText,
              "wrong number of values. Read 2, expected 3 (line 4), in the file " + m_folder.path("bad.csv"));
    EXPECT_THROW(loader.getStructure(), ParseError);
}

TEST_F(CSVLoaderTest, DoubleQuoteThatNeverClosesRefusesTheFileNamingItsLine) {
    // Read as text, the open quote would make one label of every later line and a category of "x".
    CSVLoader loader;
    loader.setFile(m_folder.write("open.csv", "x,y\n1,2\n\"3,4\n5,6\n"));
    EXPECT_THROW(loader.getDataSet(), ParseError);
    ASSERT_EQ(m_alerts.count(), 1U);
    EXPECT_EQ(m_alerts.last().title, "File Cannot be Processed");
    EXPECT_EQ(m_alerts.last().informativeText,
              "a double quote opened on line 3 is never closed, in the file " + m_folder.path("open.csv"));

    // Fields split on blanks: the look at the layout meets the quote first, and it is refused the same way.
    m_alerts.clear();
    CSVLoader blanks;
    blanks.setFile(m_folder.write("blanks.csv", "name age\n\"bob 3\n"));
    EXPECT_THROW(blanks.getDataSet(), ParseError);
    ASSERT_EQ(m_alerts.count(), 1U);
    EXPECT_EQ(m_alerts.last().informativeText,
              "a double quote opened on line 2 is never closed, in the file " + m_folder.path("blanks.csv"));
}

TEST_F(CSVLoaderTest, UnreadableFilesAlertClearly) {
    const std::string cannotOpen = "File Cannot be Opened or is Empty";
    const struct {
        const char* name;
        std::string bytes;
        const char* text;
    } cases[] = {
        // What is wrong, and where, after the loader's own words.
        {"binary", std::string("a,b\r\n1,2\r\n\x01\x00\x02,3\n", 16),
         "Please make sure the dataset/File is available and in the right format: the file is not text: line 3 "
         "holds a NUL byte, as binary data does"},
        {"binary header", std::string("\x7F" "ELF\x02\x01\x00\x00\n", 9),
         "Please make sure the dataset/File is available and in the right format: the file is not text: line 1 "
         "holds a NUL byte, as binary data does"},
        {"latin1", "name\n\ncaf\xE9\n",
         "Please make sure the dataset/File is available and in the right format: the file is not text: line 3 "
         "holds bytes that are not UTF-8"},
        {"blank", " \n\n",
         "Please make sure the dataset/File is available and in the right format, with the first row "
         "containing the names of the variables: the file holds nothing but blank lines"},
        {"empty", "",
         "Please make sure the dataset/File is available and in the right format, with the first row "
         "containing the names of the variables: the file is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_alerts.clear();
        CSVLoader loader;
        loader.setFile(m_folder.write(std::string(c.name) + ".csv", c.bytes));
        EXPECT_EQ(loader.getStructure(), nullptr);
        EXPECT_THROW(loader.getDataSet(), ParseError);
        ASSERT_FALSE(m_alerts.empty());
        EXPECT_EQ(m_alerts.alerts().front().title, cannotOpen);
        // A file that is not text is named with the line, as a line that cannot be read is.
        const std::string text = c.text;
        EXPECT_EQ(m_alerts.alerts().front().informativeText,
                  text.find("not text") != std::string::npos
                      ? text + ", in the file " + m_folder.path(std::string(c.name) + ".csv")
                      : text);
    }
    // A header without rows is a dataset without rows.
    m_alerts.clear();
    const auto header = load("a;b\n");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->numAttributes(), 2);
    EXPECT_EQ(header->numInstances(), 0);
    EXPECT_TRUE(m_alerts.empty());
    // No source at all.
    CSVLoader none;
    EXPECT_THROW(none.getDataSet(), ParseError);
    EXPECT_TRUE(m_alerts.contains(cannotOpen, "No Source has been specified"));
}

// A source that is no file says what it is, in both loaders: a folder, a pipe, a socket or a device was
// "File not found!", and a link that leads nowhere or a name longer than the file system takes did not say
// why.
TEST_F(CSVLoaderTest, ASourceThatIsNoFileSaysWhatItIs) {
    namespace fs = std::filesystem;
    const std::string folder = m_folder.path("folder");
    fs::create_directory(folder);
    const std::string pipe = m_folder.path("pipe");
    ASSERT_TRUE(testing::makePipe(pipe));
    const std::string socket = m_folder.path("socket");
    ASSERT_TRUE(testing::makeSocket(socket));
    const std::string dangling = m_folder.path("dangling.csv");
    fs::create_symlink("gone.csv", dangling);
    const std::string longName = m_folder.path(std::string(256, 'n') + ".csv");
    struct Case {
        std::string path;
        std::string text;
    };
    std::vector<Case> cases = {
        {m_folder.path("missing.csv"), "File not found!"},
        {folder, folder + " is a folder, not a file: only a file can be loaded."},
        {pipe, pipe + " is a named pipe, not a file: only a file can be loaded."},
        {socket, socket + " is a socket, not a file: only a file can be loaded."},
        {dangling, "File not found! " + dangling + " is a link to gone.csv, which does not exist."},
        {longName, "File not found! A name in " + longName +
                       " is longer than the file system takes (255 bytes), so no such file can exist."},
    };
    const std::string device = m_folder.path("null");
    if (testing::makeCharacterDevice(device, 1, 3))
        cases.push_back({device, device + " is a device, not a file: only a file can be loaded."});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_alerts.clear();
        CSVLoader csv;
        csv.setFile(c.path);
        ASSERT_EQ(m_alerts.count(), 1U);
        EXPECT_EQ(m_alerts.last().title, "Input File Error");
        EXPECT_EQ(m_alerts.last().informativeText, c.text);
        m_alerts.clear();
        ZoridLoader native;
        EXPECT_THROW(native.setFile(c.path), ParseError);
        ASSERT_EQ(m_alerts.count(), 1U);
        EXPECT_EQ(m_alerts.last().informativeText, c.text);
    }
    m_alerts.clear();
}

TEST_F(CSVLoaderTest, RowByRowGivesTheRowsOfTheBatch) {
    const std::string file = m_folder.write("rows.csv", "a,b\n1,x\n2,y\n3,x\n");
    CSVLoader batch;
    batch.setFile(file);
    const auto all = batch.getDataSet();
    CSVLoader incremental;
    incremental.setFile(file);
    const auto header = incremental.getStructure();
    EXPECT_EQ(header->numInstances(), 0);
    EXPECT_EQ(header->attributeIndex(1)->type(), Attr::NOMINAL);
    std::vector<std::string> rows;
    while (const auto row = incremental.getNextInstance()) rows.push_back(row->toString());
    ASSERT_EQ(rows.size(), 3U);
    for (long i = 0; i < 3; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)], all->instance(i)->toString());
    // The two ways do not mix until the source is set again.
    EXPECT_THROW(incremental.getDataSet(), ParseError);
    incremental.setFile(file);
    EXPECT_EQ(incremental.getDataSet()->numInstances(), 3);
}

TEST_F(CSVLoaderTest, Options) {
    CSVLoader loader;
    const auto listed = loader.listOptions();
    Strings synopses;
    for (const auto& option : listed) synopses.push_back(option.synopsis());
    EXPECT_EQ(synopses, (Strings{"-N <range>", "-S <range>", "-D <range>", "-format <date format>",
                                 "-M <str>", "-E <enclosure>", "-F <separators>", "-decimal <mark>"}));
    EXPECT_EQ(loader.getOptions(), (Strings{"-M ?", "-E \",'"}));
    Strings options{"-N 1,3", "-D 2", "-format yyyy", "-M NA", "-E \"", "-Z 1", "-F ;", "-decimal ,"};
    loader.setOptions(options);
    EXPECT_EQ(options, (Strings{"-Z 1"}));
    EXPECT_EQ(loader.getOptions(),
              (Strings{"-N 1,3", "-D 2", "-format yyyy", "-M NA", "-E \"", "-F ;", "-decimal ,"}));
    // Absent options: nominal and string ranges emptied, "?" again, the rest unchanged.
    Strings none;
    loader.setOptions(none);
    EXPECT_EQ(loader.getOptions(), (Strings{"-D 2", "-format yyyy", "-M ?", "-E \""}));
    EXPECT_EQ(CSVLoader().getFileExtensions(), (Strings{".csv"}));
}

TEST_F(CSVLoaderTest, ImportThroughTheFileLoaderRunner) {
    // The way the workspace imports: the runner takes the file, the loader the rest of the same array.
    Strings options{"-file " + m_folder.write("import.csv", "a;b\n1;NA\n2;3\n"), "-N 1", "-M NA"};
    CSVLoader loader;
    AbstractFileLoader().runFileLoader(loader, options);
    loader.setOptions(options);
    const auto ds = loader.getDataSet();
    EXPECT_EQ(ds->relationName(), "import");
    EXPECT_EQ(labels(*ds, 0), (Strings{"1", "2"}));
    EXPECT_TRUE(ds->instance(0)->isMissing(1));
    EXPECT_TRUE(options.empty());
}

// The rows of a large file are parsed in stretches side by side, cut at line ends that may lie inside a
// quoted field. Every file is read on one thread and cut after (nearly) every line; the datasets, labels in
// their order, weights and alerts must not differ.
TEST_F(CSVLoaderTest, ParsingInStretchesChangesNothing) {
    const auto rowsOf = [](int count, auto&& row) {
        std::string text;
        for (int r = 0; r < count; ++r) text += row(r);
        return text;
    };
    const std::string plain =
        rowsOf(200, [](int r) { return fmt::format("{},{}.5,k{}\n", r, r % 7, r % 3); });
    const struct {
        const char* name;
        std::string text;
        Strings options;
        const char* refusal;  // the alert of a refused file, or nothing
    } cases[] = {
        // Quoted fields across line ends and blank lines: a stretch that begins inside one sees its
        // lines as rows of the wrong width and its closing quote as one that never closes.
        {"quotes across lines",
         "n,t,m\n" + plain.substr(0, plain.find('\n', 900) + 1) + "1,\"a\n2,3\n\n4\",2\n" +
             rowsOf(40,
                    [](int r) {
                        return fmt::format("{},\"x{}\n,\"\"y\"\", \\\"z\\\"\n\",{}\n", r, r % 4, r % 5);
                    }) +
             "5,'it''s',6\r\n7,\"end\n\",8\n",
         {},
         nullptr},
        {"refused row late",
         "n,x,k\n" + plain + "1,\"q\n\",3\n\n9,9\n",
         {},
         "wrong number of values. Read 2, expected 3 (line 205)"},
        {"quote never closed late",
         "n,x,k\n" + plain + "1,\"q,2\n3,4,5\n",
         {},
         "a double quote opened on line 202 is never closed"},
        // A numeric column whose last value is a text becomes nominal; its labels keep the order of
        // first appearance across every stretch.
        {"kind decided by the last row", "n,x,k\n" + plain + "x,\"1.5\",k9\n?,,\n", {}, nullptr},
        {"forced kinds, weights and dates",
         "d,s,k\n" +
             rowsOf(120,
                    [](int r) {
                        return fmt::format("2024-01-{:02}T00:00:00,s{},{}{}\n", r % 28 + 1, r % 9, r % 4,
                                           r % 10 ? "" : ",{,0.5}");
                    }) +
             "never,s1,3\n",
         {"-D first", "-format yyyy-MM-dd'T'HH:mm:ss", "-S 2", "-N 3"},
         nullptr},
        {"blank runs",
         "a b c\n" + rowsOf(150, [](int r) { return fmt::format("{}  {}   w{}\n\n", r, r * 2, r % 6); }),
         {},
         nullptr},
    };
    struct Read {
        std::string text;
        std::vector<std::vector<double>> columns;
        std::vector<double> weights;
        std::vector<std::string> alerts;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder.write("stretches.csv", c.text);
        const auto readWith = [&](std::size_t chunkBytes) {
            m_alerts.clear();
            CSVLoader loader;
            auto options = c.options;
            loader.setOptions(options);
            loader.setChunkBytes(chunkBytes);
            loader.setFile(path);
            Read read;
            try {
                const auto ds = loader.getDataSet();
                read.text = ds->toString();
                for (long a = 0; a < ds->numAttributes(); ++a) read.columns.push_back(column(*ds, a));
                for (long r = 0; r < ds->numInstances(); ++r)
                    read.weights.push_back(ds->instance(r)->weight());
            } catch (const ParseError&) {
                read.text = "refused";
            }
            for (const auto& a : m_alerts.alerts())
                read.alerts.push_back(a.title + " / " + a.informativeText);
            return read;
        };
        const Read whole = readWith(std::numeric_limits<std::size_t>::max());
        if (c.refusal) {
            EXPECT_EQ(whole.alerts,
                      Strings{std::string("File Cannot be Processed / ") + c.refusal + ", in the file " + path});
        } else {
            // At most the note on columns read as labels (the same, row and all, below).
            for (const auto& alert : whole.alerts)
                EXPECT_TRUE(alert.starts_with("Columns of Numbers Read as Labels / ") ||
                            alert.starts_with("Columns Read as Labels / "))
                    << alert;
            EXPECT_GT(whole.weights.size(), 100U);
        }
        for (const std::size_t chunkBytes : {std::size_t{1}, std::size_t{13}, std::size_t{200}}) {
            SCOPED_TRACE(chunkBytes);
            const Read cut = readWith(chunkBytes);
            EXPECT_EQ(cut.text, whole.text);
            EXPECT_EQ(cut.alerts, whole.alerts);
            EXPECT_EQ(cut.weights, whole.weights);
            ASSERT_EQ(cut.columns.size(), whole.columns.size());
            for (std::size_t a = 0; a < cut.columns.size(); ++a) {
                ASSERT_EQ(cut.columns[a].size(), whole.columns[a].size());
                for (std::size_t r = 0; r < cut.columns[a].size(); ++r)
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(cut.columns[a][r]),
                              std::bit_cast<std::uint64_t>(whole.columns[a][r]))
                        << "attribute " << a << " row " << r;
            }
        }
    }
}

// A file of many pages, every record's text across a line end: the text read is handed back as the load
// goes on, and stretches that begin inside a record are read again from where the record began.
TEST_F(CSVLoaderTest, LargeFilesWithRecordsAcrossLineEnds) {
    std::string text = "n,t,m\n";
    for (int r = 0; r < 9000; ++r) text += fmt::format("{},\"a\nb{}\",{}\n", r, r % 7, r * 0.5);
    const std::string path = m_folder.write("pages.csv", text);
    for (const std::size_t chunkBytes :
         {std::numeric_limits<std::size_t>::max(), std::size_t{3 * 4096}, std::size_t{5000}}) {
        SCOPED_TRACE(chunkBytes);
        CSVLoader loader;
        loader.setChunkBytes(chunkBytes);
        loader.setFile(path);
        const auto ds = loader.getDataSet();
        ASSERT_EQ(ds->numInstances(), 9000);
        EXPECT_EQ(labels(*ds, 1), (Strings{"a\nb0", "a\nb1", "a\nb2", "a\nb3", "a\nb4", "a\nb5", "a\nb6"}));
        for (long r = 0; r < 9000; ++r) {
            const auto& values = ds->instance(r)->toDoubleArray();
            ASSERT_EQ(values, (std::vector<double>{double(r), double(r % 7), r * 0.5})) << r;
        }
        EXPECT_TRUE(m_alerts.alerts().empty());
    }
}

// Each stretch's values are given room for as many rows as it has line feeds before it is read; rows
// ended by carriage returns alone outnumber them, and the stretch goes on in room of its own without losing
// or moving a value. Every row is checked against what it holds, a stretch at a time and the file whole.
TEST_F(CSVLoaderTest, RowsBeyondTheLineFeedsCountedKeepTheirValues) {
    const int count = 3000;
    const auto expected = [](int r) {
        return std::vector<double>{double(r), r % 11 ? r * 0.25 : Instance::missingValue(), double(-r)};
    };
    const struct {
        const char* name;
        int feedEvery;  // a line feed ends every such row, a carriage return the others
    } cases[] = {{"carriage returns alone", 0}, {"a line feed now and then", 97}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "a,b,c\r";
        for (int r = 0; r < count; ++r) {
            const bool feed = c.feedEvery > 0 && r % c.feedEvery == 0;
            text += fmt::format("{},{},{}{}{}", r, r % 11 ? fmt::format("{}", r * 0.25) : "?", -r,
                                r % 13 ? "" : ",{,0.5}", feed ? "\n" : "\r");
        }
        const std::string path = m_folder.write("returns.csv", text);
        for (const std::size_t chunkBytes : {std::numeric_limits<std::size_t>::max(), std::size_t{600}}) {
            SCOPED_TRACE(chunkBytes);
            CSVLoader loader;
            loader.setChunkBytes(chunkBytes);
            loader.setFile(path);
            const auto ds = loader.getDataSet();
            ASSERT_EQ(ds->numInstances(), count);
            for (int r = 0; r < count; ++r) {
                const Instance& row = *ds->instance(r);
                const auto values = row.toDoubleArray();
                ASSERT_EQ(values.size(), 3U);
                for (std::size_t a = 0; a < 3; ++a)
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(values[a]),
                              std::bit_cast<std::uint64_t>(expected(r)[a]))
                        << "row " << r << " attribute " << a;
                ASSERT_EQ(row.weight(), r % 13 ? 1.0 : 0.5) << r;
            }
            EXPECT_TRUE(m_alerts.alerts().empty());
        }
    }
}

// The rows of a load share blocks of values: each row still changes alone, and keeps its values after the
// dataset and the loader are gone.
TEST_F(CSVLoaderTest, LoadedRowsChangeAloneAndOutliveTheirDataset) {
    std::string text = "a,b\n";
    for (int r = 0; r < 60; ++r) text += fmt::format("{},{}\n", r, -r);
    std::shared_ptr<Instance> kept;
    std::shared_ptr<Instance> copied;
    {
        CSVLoader loader;
        loader.setChunkBytes(40);
        loader.setFile(m_folder.write("blocks.csv", text));
        const auto ds = loader.getDataSet();
        ds->instance(20)->setValue(1, 100);
        copied = ds->instance(21)->copy();
        copied->setValue(0, 200);
        ds->insertAttributeAt(*Attr::numeric("first"), 0);
        ds->instance(22)->setValue(0, 300);
        const Strings rows{"?,19,-19", "?,20,100", "?,21,-21", "300,22,-22", "?,23,-23"};
        for (long r = 19; r <= 23; ++r) EXPECT_EQ(ds->instance(r)->toString(), rows[r - 19]);
        kept = ds->instance(20);
    }
    // Only the values: a row's reference to its dataset does not outlive the dataset.
    EXPECT_EQ(kept->numValues(), 3);
    EXPECT_TRUE(kept->isMissing(0));
    EXPECT_EQ(kept->valueIndex(1), 20);
    EXPECT_EQ(kept->valueIndex(2), 100);
    EXPECT_EQ(copied->toDoubleArray(), (std::vector<double>{200, -21}));
}

TEST_F(CSVLoaderTest, LongLoadsShowProgressAndHonourStop) {
    std::string text = "a,b\n";
    for (int r = 0; r < 70000; ++r) text += "1,2\n";
    const std::string path = m_folder.write("long.csv", text);
    for (const std::size_t chunkBytes : {std::numeric_limits<std::size_t>::max(), std::size_t{4096}}) {
        SCOPED_TRACE(chunkBytes);
        CSVLoader loader;
        loader.setChunkBytes(chunkBytes);
        loader.setFile(path);
        platform::requestStop();
        EXPECT_THROW(loader.getDataSet(), platform::StopRequestedError);
        platform::clearStopRequest();
    }
    // Once read, the status line says how many rows were read, not the last multiple of 65536 it showed.
    for (const std::size_t chunkBytes : {std::numeric_limits<std::size_t>::max(), std::size_t{4096}}) {
        CSVLoader loader;
        loader.setChunkBytes(chunkBytes);
        loader.setFile(path);
        EXPECT_EQ(loader.getDataSet()->numInstances(), 70000);
        EXPECT_EQ(platform::currentStatusMessage(), "The data is read: 70000 rows");
    }
}

// The rows of a read on the cores may all be read by threads other than the one that started it (it can be
// the last to take a stretch, and find none left): the line still says how many rows were read, and a read
// too short to have shown its progress leaves the line as it was.
TEST(RowReadProgressTest, SaysTheRowsReadWhicheverThreadReadThem) {
    for (const long rows : {100000L, 60000L}) {
        platform::clearMessage("before");
        {
            RowReadProgress progress;
            std::thread reader([&] {
                for (long left = rows; left > 0; left -= RowReadProgress::kBatch)
                    progress.add(std::min(left, RowReadProgress::kBatch));
            });
            reader.join();
        }
        EXPECT_EQ(platform::currentStatusMessage(),
                  rows >= 65536 ? "The data is read: " + std::to_string(rows) + " rows" : "before");
    }
}

// Files as spreadsheet programs save them. mtcars' first rows as a spreadsheet in a German or French locale
// saves them: a byte-order mark before a quoted first name, ";" between the fields, "," in the numbers.
TEST_F(CSVLoaderTest, FilesAsSpreadsheetsSaveThem) {
    const std::string german =
        "\xEF\xBB\xBF\"model\";\"mpg\";\"cyl\";\"wt\"\r\nMazda RX4;21;6;2,62\r\nDatsun 710;22,8;4;2,32\r\n"
        "Valiant;18,1;6;3,46\r\n";
    const Strings names{"model", "mpg", "cyl", "wt"};
    for (const Strings& options : {Strings{}, Strings{"-F ;", "-decimal ,"}, Strings{"-decimal ,"}}) {
        SCOPED_TRACE(options.empty() ? "defaults" : options.front());
        const auto ds = load(german, options, "mtcars.csv");
        ASSERT_TRUE(ds);
        Strings read;
        for (long a = 0; a < ds->numAttributes(); ++a) read.push_back(ds->attributeIndex(a)->name());
        EXPECT_EQ(read, names);
        EXPECT_EQ(labels(*ds, 0), (Strings{"Mazda RX4", "Datsun 710", "Valiant"}));
        EXPECT_EQ(column(*ds, 1), (std::vector<double>{21, 22.8, 18.1}));
        EXPECT_EQ(column(*ds, 2), (std::vector<double>{6, 4, 6}));
        EXPECT_EQ(column(*ds, 3), (std::vector<double>{2.62, 2.32, 3.46}));
    }
    // Told ";" alone, the numbers written with a comma are what the user asked for: texts, and the load
    // says so.
    EXPECT_TRUE(m_alerts.empty());
    EXPECT_EQ(load(german, {"-F ;"})->attributeIndex(3)->type(), Attr::NOMINAL);
    EXPECT_TRUE(m_alerts.contains("Columns of Numbers Read as Labels"));
    m_alerts.clear();
    // The same rows saved where the point is the decimal mark.
    const auto english = load("\xEF\xBB\xBF\"model\",\"mpg\"\nMazda RX4,21\nDatsun 710,22.8\n");
    EXPECT_EQ(english->attributeIndex(0)->name(), "model");
    EXPECT_EQ(column(*english, 1), (std::vector<double>{21, 22.8}));
    // ";" between the fields, the point in the numbers and a comma in a text.
    const auto points = load("name;x\nSmith, J;2.5\nDoe;3\n");
    EXPECT_EQ(labels(*points, 0), (Strings{"Smith, J", "Doe"}));
    EXPECT_EQ(column(*points, 1), (std::vector<double>{2.5, 3}));
    EXPECT_TRUE(m_alerts.empty());

    // A file that no separator reads whole is refused as before, naming the line.
    EXPECT_THROW(load("a,b\n1,2,3\n"), ParseError);
    EXPECT_EQ(m_alerts.last().informativeText,
              "wrong number of values. Read 3, expected 2 (line 2), in the file " + m_folder.path("data.csv"));
    EXPECT_THROW(load("a;b\n1;2\n3;4;5\n"), ParseError);
    EXPECT_EQ(m_alerts.last().informativeText,
              "wrong number of values. Read 3, expected 2 (line 3), in the file " + m_folder.path("data.csv"));
}

TEST_F(CSVLoaderTest, SeparatorsAndDecimalMarksThatCannotBeAreRefused) {
    const struct {
        Strings options;
        const char* title;
        const char* text;
    } cases[] = {
        {{"-F x"}, "Field Separator Error",
         "\"x\" cannot separate fields: give one or more of \",\", \";\", \"|\" or \\t (a tab), or leave it empty "
         "for \",\", \";\" and tab"},
        {{"-decimal ;"}, "Decimal Mark Error", "\";\" is no decimal mark: give \".\" or \",\""},
        {{"-F ,;", "-decimal ,"}, "Decimal Mark Error", "\",\" cannot be both the decimal mark and a field separator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.front());
        m_alerts.clear();
        try {
            load("a;b\n1,5;2\n", c.options);
        } catch (const ParseError&) {
        }
        ASSERT_FALSE(m_alerts.empty());
        EXPECT_EQ(m_alerts.alerts().front().title, c.title);
        EXPECT_EQ(m_alerts.alerts().front().informativeText, c.text);
    }
    // A tab typed as the loader's options write it.
    EXPECT_EQ(column(*load("a\tb\n1,5\t2\n", {"-F \\t", "-decimal ,"}), 0), (std::vector<double>{1.5}));
}

// Rows of plain numbers are read in one pass over their text, eight characters at a time where they can
// be: every field keeps the correctly rounded value of its text, whatever its count of digits before and
// after the point (0 to 10, where eight and more leave the eight at a time), its sign, exponent or
// length (beyond 2^53 and 19 characters the general reading takes it), and wherever the row ends (line
// feed, carriage return and line feed, the end of the file within eight characters).
TEST_F(CSVLoaderTest, PlainNumberRowsKeepTheValueOfEveryText) {
    std::uint64_t state = 20261216;
    const auto draw = [&](int below) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(below));
    };
    const auto digits = [&](int count) {
        std::string text;
        for (int k = 0; k < count; ++k) text += static_cast<char>('0' + draw(10));
        return text;
    };
    const char* const specials[] = {"1e3", "-2.5E-3", "+7", "9007199254740993", "12345678901234567890",
                                    "-.5", "5.", "0", "-0", "00000000.00000001"};
    std::vector<std::string> texts;
    std::string csv = "a,b,c\n";
    for (int row = 0; row < 400; ++row) {
        for (int c = 0; c < 3; ++c) {
            std::string text = draw(3) == 0 ? "-" : "";
            if (draw(20) == 0) {
                text = specials[draw(10)];
            } else {
                const int whole = draw(11), decimals = draw(11);
                text += digits(whole);
                if (decimals > 0 || whole == 0) text += "." + digits(std::max(decimals, 1));
            }
            texts.push_back(text);
            csv += text + (c < 2 ? "," : row % 7 == 0 ? "\r\n" : "\n");
        }
    }
    csv += "1.5,-2,3.25";  // the last row without a line end, within eight characters of the end
    texts.insert(texts.end(), {"1.5", "-2", "3.25"});
    const auto ds = load(csv);
    ASSERT_EQ(ds->numInstances(), 401);
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const double value = ds->instance(static_cast<long>(k / 3))->valueIndex(static_cast<long>(k % 3));
        ASSERT_EQ(std::bit_cast<std::uint64_t>(value),
                  std::bit_cast<std::uint64_t>(testing::readDouble(texts[k].c_str())))
            << texts[k];
    }
}

// Generated files mixing number and label columns, read whole and in many stretches: every field keeps
// its value or label, labels are listed in order of first appearance, and the field rules hold on each
// row whatever its neighbours: blanks around a field are trimmed, an enclosed field keeps its separators,
// blanks and doubled quotes and is a label when it spells the missing-value text or nothing; an empty field
// and "?" are missing; numbers in a column of labels are labels too, enclosed or not; rows end in line feeds
// or carriage return and line feed, the last one in nothing.
TEST_F(CSVLoaderTest, GeneratedFilesOfLabelsAndNumbersKeepEveryField) {
    std::uint64_t state = 4711;
    const auto draw = [&](int below) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(below));
    };
    // Each field as written and what it must read as: a number, a label, or nothing (missing).
    struct Field {
        std::string written;
        std::optional<double> number;
        std::optional<std::string> label;
    };
    const auto number = [](std::string written, double value) { return Field{std::move(written), value, {}}; };
    const auto label = [](std::string written, std::string text) {
        return Field{std::move(written), {}, std::move(text)};
    };
    const Field missing{"", {}, {}};
    const char* const cities[] = {"Oslo", "New York", "Lima", "Cape Town", "Kyoto", "Ulan Bator and beyond"};
    const int rows = 2000;
    std::vector<std::vector<Field>> table;
    std::string csv = "n,city,note,flag,mix\n";
    for (int r = 0; r < rows; ++r) {
        const int k = draw(1000);
        std::vector<Field> row;
        switch (draw(6)) {
            case 0: row.push_back(missing); break;
            case 1: row.push_back(Field{"?", {}, {}}); break;
            case 2: row.push_back(number(fmt::format(" {} ", k * 0.25), k * 0.25)); break;
            default: {
                // 0 to 10 digits before and after the point, either side of the eight read at a time.
                std::string text = draw(3) == 0 ? "-" : "";
                const int whole = draw(11), decimals = draw(11);
                for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + draw(10));
                if (decimals > 0 || whole == 0) text += '.';
                for (int d = 0; d < std::max(decimals, whole == 0 ? 1 : 0); ++d) text += static_cast<char>('0' + draw(10));
                row.push_back(number(text, testing::readDouble(text.c_str())));
            }
        }
        const std::string city = cities[k % 6];
        switch (draw(5)) {
            case 0: row.push_back(missing); break;
            case 1: row.push_back(label("  " + city + " ", city)); break;
            default: row.push_back(label(city, city));
        }
        switch (draw(7)) {
            case 0: row.push_back(label(fmt::format("\"note {}, seen\"", k % 50), fmt::format("note {}, seen", k % 50))); break;
            case 1: row.push_back(label(fmt::format("\"say \"\"hi\"\";\t{}\"", k % 9), fmt::format("say \"hi\";\t{}", k % 9))); break;
            case 2: row.push_back(label("\"?\"", "?")); break;
            case 3: row.push_back(label("\"12\"", "12")); break;
            case 4: row.push_back(label("\"\"", "")); break;
            case 5: row.push_back(label(" \" padded \" ", " padded ")); break;
            default: row.push_back(label(fmt::format("\"{}\"", k % 40), fmt::format("{}", k % 40)));
        }
        switch (draw(4)) {
            case 0: row.push_back(label("no", "no")); break;
            case 1: row.push_back(label("yes", "yes")); break;
            case 2: row.push_back(label("a label longer than sixteen bytes " + std::to_string(k % 3),
                                        "a label longer than sixteen bytes " + std::to_string(k % 3)));
                break;
            default: row.push_back(missing);
        }
        switch (draw(4)) {
            case 0: row.push_back(label(std::to_string(k % 5), std::to_string(k % 5))); break;
            default: row.push_back(label(fmt::format("m{}", k % 7), fmt::format("m{}", k % 7)));
        }
        for (std::size_t c = 0; c < row.size(); ++c) csv += row[c].written + (c + 1 < row.size() ? "," : "");
        if (r + 1 < rows) csv += draw(3) == 0 ? "\r\n" : "\n";
        table.push_back(std::move(row));
    }
    const std::string path = m_folder.write("generated.csv", csv);
    // The labels of each column in order of first appearance.
    std::vector<Strings> expectedLabels(5);
    for (const auto& row : table)
        for (std::size_t c = 1; c < 5; ++c)
            if (row[c].label && std::find(expectedLabels[c].begin(), expectedLabels[c].end(), *row[c].label) ==
                                    expectedLabels[c].end())
                expectedLabels[c].push_back(*row[c].label);
    for (const std::size_t chunkBytes : {std::numeric_limits<std::size_t>::max(), std::size_t{300}}) {
        SCOPED_TRACE(chunkBytes);
        CSVLoader loader;
        loader.setChunkBytes(chunkBytes);
        loader.setFile(path);
        const auto ds = loader.getDataSet();
        ASSERT_EQ(ds->numInstances(), rows);
        EXPECT_TRUE(ds->attributeIndex(0)->isNumeric());
        for (long c = 1; c < 5; ++c) {
            EXPECT_EQ(labels(*ds, c), expectedLabels[static_cast<std::size_t>(c)]) << "column " << c;
        }
        for (int r = 0; r < rows; ++r) {
            const Instance& instance = *ds->instance(r);
            for (std::size_t c = 0; c < 5; ++c) {
                const Field& field = table[static_cast<std::size_t>(r)][c];
                const double value = instance.valueIndex(static_cast<long>(c));
                if (field.number) {
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(*field.number))
                        << field.written << " row " << r;
                } else if (field.label) {
                    ASSERT_FALSE(Instance::isMissingValue(value)) << "row " << r << " column " << c;
                    ASSERT_EQ(ds->attributeIndex(static_cast<long>(c))->value(static_cast<long>(value)), *field.label)
                        << "row " << r << " column " << c;
                } else {
                    ASSERT_TRUE(Instance::isMissingValue(value)) << "row " << r << " column " << c;
                }
            }
        }
        // At most the note on the mixed column.
        for (const auto& alert : m_alerts.alerts()) EXPECT_EQ(alert.title, "Columns of Numbers Read as Labels");
        m_alerts.clear();
    }
}

TEST(NumberText, NumberTests) {
    const struct {
        const char* text;
        bool allDigits;
        bool numeric;
    } cases[] = {
        {"", true, false},          {"0123", true, true},  {"\xD9\xA3\xD9\xA4", true, false},
        {" -1.5e+3 ", false, true}, {".5", false, true},   {"5.", false, true},
        {"+7", false, true},        {"1e", false, false},  {"e5", false, false},
        {"inf", false, false},      {"nan", false, false}, {"0x1A", false, false},
        {"1,5", false, false},      {"-", false, false},   {".", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isAllDigits(c.text), c.allDigits);
        EXPECT_EQ(isNumeric(c.text), c.numeric);
    }
    EXPECT_EQ(numericValue("\xD9\xA3\xD9\xA4"), 34.0);  // Arabic-Indic digits three and four
    EXPECT_EQ(numericValue("-0.1"), -0.1);
    EXPECT_EQ(numericValue("1e-400"), 0.0);
    EXPECT_FALSE(numericValue("x").has_value());

    // Numbers written with a comma for the point.
    const struct {
        const char* text;
        std::optional<double> value;
    } comma[] = {{"21,5", 21.5}, {"-0,25", -0.25}, {"1,5e3", 1500.0}, {"7", 7.0},       {",5", 0.5},
                 {"2.5", {}},    {"1,2,3", {}},    {"1.234,5", {}},   {"abc", {}},      {"", {}}};
    for (const auto& c : comma) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numericValue(c.text, ','), c.value);
        EXPECT_EQ(withDecimalPoint(c.text, ',').has_value(), c.value.has_value());
    }
    EXPECT_EQ(withDecimalPoint("21,5", ','), "21.5");
    EXPECT_EQ(numericValue("2.5", '.'), 2.5);

    // The one test of a delimited field that every reader shares: numbers and the infinities programs write.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        char mark;
        std::optional<double> value;
    } fields[] = {
        {"21.0", '.', 21.0}, {"21,5", ',', 21.5},   {"Inf", '.', inf},      {"-Inf", '.', -inf},
        {"inf", ',', inf},   {"+inf", '.', inf},    {"Infinity", '.', inf}, {"-INFINITY", '.', -inf},
        {"In", '.', {}},     {"Infinite", '.', {}}, {"- inf", '.', {}},     {"NaN", '.', {}},
        {"NA", '.', {}},     {"", '.', {}},         {"1e999", '.', inf}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(delimitedNumber(f.text, f.mark), f.value);
    }
    EXPECT_FALSE(infinityText("1e999").has_value());  // beyond the range: no written infinity
}

// Short decimals are read on a quick path; every one must give the correctly rounded double of the full
// reading, also at the edges of that path (2^53, 22 decimals, 19 characters, negative zero).
TEST(NumberText, QuickDecimalsAreCorrectlyRounded) {
    const char* texts[] = {"0.1",
                           "-0.000",
                           "9007199254740992",
                           "9007199254740993",
                           "900719925474099.3",
                           "0.9007199254740993",
                           "123456789.987654321",
                           "0.0000000000000000000001",
                           "0.00000000000000000000001",
                           "1234567890123456789",
                           "-12345678901234567890",
                           "2.2250738585072011",
                           "-1.",
                           "-.5",
                           "00000000000000000000000.5"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto value = numericValue(text);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*value),
                  std::bit_cast<std::uint64_t>(testing::readDouble(text)));
    }
}

}  // namespace
}  // namespace norvatek
