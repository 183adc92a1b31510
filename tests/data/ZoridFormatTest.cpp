#include "LocaleFree.h"
#include "data/DataErrors.h"
#include "data/io/CSVLoader.h"
#include "data/io/CSVSaver.h"
#include "data/io/ZoridLoader.h"
#include "data/io/ZoridSaver.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/Files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace norvatek {
namespace {

using Attr = AttributeProperties;
using Strings = std::vector<std::string>;

// While it lives, files of this process grow to no more than `bytes`: a write past that fails (EFBIG, the
// signal held off), as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : m_previousHandler(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit tiny = m_previous;
        tiny.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int);
};

// The temporary files left beside `target` (named after it).
long temporariesBeside(const std::string& target) {
    long found = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path()))
        found += entry.path().filename().string().starts_with(fs::path(target).filename().string() + ".part");
    return found;
}

class ZoridFormat : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("zorid-test-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        platform::setDefaultTimeZone("UTC");
    }
    void TearDown() override {
        fs::remove_all(m_dir);
        platform::setDefaultTimeZone("");
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Loads the text; nothing when the loader refuses it.
    std::shared_ptr<InstancesDataset> load(const std::string& text) {
        ZoridLoader loader;
        try {
            loader.setSourceFile(write("in.zorid", text));
            return loader.getDataSet();
        } catch (const ParseError&) {
            return nullptr;
        }
    }
    std::shared_ptr<InstancesDataset> saveAndLoad(const std::shared_ptr<InstancesDataset>& ds) {
        ZoridSaver saver;
        saver.setFile(path("round.Zorid"));
        saver.setInstances(ds);
        saver.writeBatch();
        ZoridLoader loader;
        loader.setSourceFile(path("round.Zorid"));
        return loader.getDataSet();
    }
    fs::path m_dir;
};

TEST_F(ZoridFormat, ReadsTheSampleWithCommentsAndMixedSeparators) {
    ZoridLoader loader;
    loader.setSourceFile(std::string(NORVATEK_FIXTURES_DIR) + "/data/iris.zorid");
    const auto ds = loader.getDataSet();
    EXPECT_EQ(ds->relationName(), "Iris");
    EXPECT_EQ(ds->classIndex(), -1);
    ASSERT_EQ(ds->numInstances(), 3);
    EXPECT_EQ(ds->instance(0)->toDoubleArray()[0], 1.5);
    EXPECT_EQ(ds->instance(0)->stringValueIndex(1), "x");
    EXPECT_EQ(ds->instance(0)->stringValueIndex(2), "hello");
    EXPECT_TRUE(ds->instance(1)->isMissing(0));
    EXPECT_EQ(ds->instance(1)->weight(), 2.0);
    EXPECT_EQ(ds->instance(1)->stringValueIndex(2), "it's");  // unquoted text is read as HTML
    EXPECT_TRUE(ds->instance(2)->isMissing(2));
    EXPECT_EQ(ds->attributeIndex(0)->type(), Attr::NUMERIC);
    // The loader keeps its rows: a second batch read answers the same rows.
    EXPECT_EQ(loader.getDataSet()->numInstances(), 3);
    platform::RecordingAlerts alerts;
    EXPECT_THROW(loader.getNextInstance(), ParseError);
    EXPECT_TRUE(alerts.contains("Data source error",
                                "Cannot mix getting Instances in both incremental and batch modes"));
}

TEST_F(ZoridFormat, RoundTripKeepsEverything) {
    auto nested = InstancesDataset::create("bag", {Attr::numeric("v"), Attr::string("w")});
    auto ds = InstancesDataset::create(
        "my \"data\" set",
        {Attr::numeric("plain"), Attr::nominal("a name, with \"quotes\"", {"a b", "it's", "50%", "{x}"}),
         Attr::nominal("single", {"only"}), Attr::string("text"), Attr::date("when", "dd MMM yyyy HH:mm"),
         Attr::relational("bag", nested), Attr::nominal("empty", {})});
    auto& text = *ds->attributeIndex(3);
    auto& rel = *ds->attributeIndex(5);
    auto inner = InstancesDataset::createFrom(*nested);
    inner->attributeIndex(1)->addStringValue("in \"side\"");
    inner->add(*Instance::make(1, {1.25, 0}));
    inner->add(*Instance::make(1, {NAN, 0}));
    const double bag = static_cast<double>(rel.addRelation(inner));
    const std::vector<std::string> strings{
        "Annnie ~ ~~ nnn", "tab\tand\nline", "",         ".",           "?",
        "a;b|c",           "&amp; <b>",      "'quoted'", "Zoë — naïve", "back\\slash"};
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const double s = static_cast<double>(text.addStringValue(strings[i]));
        ds->add(*Instance::make(i % 2 ? 0.5 : 1, {static_cast<double>(i) / 3, static_cast<double>(i % 4), 0,
                                                  s, 86400.0 * static_cast<double>(i), bag, NAN}));
    }
    ds->add(*Instance::make(NAN, {NAN, NAN, NAN, NAN, NAN, NAN, NAN}));
    for (const double v : {4e-7, 1e20, -1.2345678901234567e-300, 0.1 + 0.2})
        ds->add(*Instance::make(1.0 / 3.0, {v, 0, 0, 0, 0, bag, NAN}));

    const auto back = saveAndLoad(ds);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toString(), ds->toString());
    EXPECT_TRUE(back->equalHeaders(*ds));
    EXPECT_EQ(back->relationName(), "my \"data\" set");
    EXPECT_EQ(back->attributeIndex(2)->value(0), "only");
    EXPECT_EQ(back->attributeIndex(4)->getDateFormat(), "dd MMM yyyy HH:mm");
    ASSERT_EQ(back->numInstances(), ds->numInstances());
    for (long r = 0; r < ds->numInstances(); ++r) {
        const auto& a = *ds->instance(r);
        const auto& b = *back->instance(r);
        EXPECT_EQ(b.stringValueIndex(3), a.stringValueIndex(3)) << r;
        EXPECT_EQ(b.stringValueIndex(1), a.stringValueIndex(1)) << r;
        EXPECT_EQ(b.isMissing(0), a.isMissing(0));
        if (!std::isnan(a.weight())) {
            EXPECT_EQ(b.weight(), a.weight()) << r;
        }
    }
    EXPECT_TRUE(std::isnan(back->instance(static_cast<long>(strings.size()))->weight()));
    // Numbers come back exactly, whatever their digits; plain ones keep the plain text.
    for (long r = 0; r < ds->numInstances(); ++r)
        if (!ds->instance(r)->isMissing(0)) {
            EXPECT_EQ(back->instance(r)->valueIndex(0), ds->instance(r)->valueIndex(0)) << r;
        }
    EXPECT_EQ(ds->instance(3)->toStringIndex(0), "1");
    const auto nestedBack = back->instance(0)->relationalValueIndex(5);
    ASSERT_TRUE(nestedBack);
    EXPECT_EQ(nestedBack->numInstances(), 2);
    EXPECT_EQ(nestedBack->instance(0)->stringValueIndex(1), "in \"side\"");

    // A dataset without rows reads back without rows.
    const auto empty = saveAndLoad(InstancesDataset::createFrom(*ds));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->numInstances(), 0);
    EXPECT_TRUE(empty->equalHeaders(*ds));
}

TEST_F(ZoridFormat, ParsingTextDirectly) {
    const std::string text = "@dataset h\n@variable a numeric\n@variable b {x,y}\n@data\n1,x\n2,y\n";
    EXPECT_EQ(ZoridParser::instancesScanner(text)->numInstances(), 2);
    const auto header = ZoridParser::instancesScanner(text, 0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->numInstances(), 0);
    EXPECT_EQ(header->classIndex(), -1);
    EXPECT_EQ(header->attributeName("b")->numValues(), 2);
    platform::RecordingAlerts alerts;
    EXPECT_EQ(ZoridParser::instancesScanner(text, -1), nullptr);
    EXPECT_TRUE(alerts.contains("File Cannot be Opened or is Empty", "Capacity has to be positive!"));
    EXPECT_THROW(ZoridParser::instancesScanner(text + "3,z\n"), ParseError);
}

TEST_F(ZoridFormat, IncrementalReading) {
    ZoridLoader loader;
    loader.setSourceFile(write("rows.zorid", "@dataset r\n\n@variable a numeric\n\n@data\n1\n2\n\n3\n"));
    EXPECT_EQ(loader.getStructure()->numAttributes(), 1);
    std::vector<double> seen;
    while (auto row = loader.getNextInstance()) seen.push_back(row->valueIndex(0));
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 3}));
    std::shared_ptr<Instance> kept;
    {
        ZoridLoader shortLived;
        shortLived.setSourceFile(path("rows.zorid"));
        kept = shortLived.getNextInstance();
    }
    EXPECT_EQ(kept->dataset()->relationName(), "r");  // the header outlives its loader
    EXPECT_EQ(loader.getNextInstance(), nullptr);
    platform::RecordingAlerts alerts;
    EXPECT_THROW(loader.getDataSet(), ParseError);
    loader.reset();
    EXPECT_EQ(loader.getDataSet()->numInstances(), 3);
}

TEST_F(ZoridFormat, HeaderErrors) {
    struct Case {
        const char* text;
        const char* title;
        const char* informative;
    };
    const Case cases[] = {
        {"@dataset d\n\n@variable a numeric\n", "Error in the Input Dataset", "Premature End of File"},
        {"@dataset\n@variable a numeric\n@data\n1\n", "Data source error",
         "Unable to determine structure as zorid (Reason: the relation line names no relation)"},
        {"@dataset d\n@data\n1\n", "Error in the Input Dataset",
         "keyword @data not expected before variables definition."},
        {"@dataset d\n@attribute a numeric\n@data\n", "Error in the Input Dataset",
         "keyword @variable  expected"},
        {"@dataset d\n@variable a complex\n@data\n", "Error in the Input Dataset",
         "No valid Variable type or invalid enumeration"},
        {"@dataset d\n@variable a {x,y\n@data\n", "Error in the Input Dataset",
         "} expected at the end of enumeration"},
        {"@dataset d\n@variable a \"numeric\"\n@data\n", "Error in the Input Dataset",
         "{ expected at beginning of enumeration"},
        {"@dataset d\n@variable a\n@data\n", "Error in Dataset",
         "Premature End of Line or File. Please make sure the Dataset/File is available and in the right "
         "format."},
        {"@dataset d\n@variable a {x,y,x}\n@data\n", "Nominal Attribute Error",
         "A nominal attribute ( a ) cannot have duplicate labels ( x ). Check dataset format"},
        {"@dataset d\n@variable r relational\n@variable v numeric\n@data\n", "Error in the Input Dataset",
         " declaration of subrelation r  must be terminated by @end "},
    };
    for (const auto& c : cases) {
        platform::RecordingAlerts alerts;
        EXPECT_EQ(load(c.text), nullptr) << c.text;
        EXPECT_TRUE(alerts.contains(c.title, c.informative))
            << c.text << " -> " << (alerts.empty() ? "" : alerts.alerts()[0].informativeText);
    }
    {
        // A file that is no native dataset is named.
        platform::RecordingAlerts alerts;
        EXPECT_EQ(load("hello\n@dataset d\n"), nullptr);
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts.alerts()[0].title, "File may be empty or ill-formatted");
        EXPECT_THAT(alerts.alerts()[0].informativeText,
                    ::testing::MatchesRegex("Please make sure the Dataset/File is available and in the right "
                                            "format: /.*/in\\.zorid does not begin with \"@dataset\" and the "
                                            "name of the dataset"));
    }
    // Accepted forms: type words in any case, any declaration keyword after the first.
    const auto ds =
        load("@dataset d\n@variable a Real\n@attribute b INTEGER\n@variable c numeric\n@data\n1 2 3\n");
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->numAttributes(), 3);
}

// Relational declarations nested deeper than the reader takes are refused with the depth named, before
// the reader's recursion (and the dataset's own recursive saving and freeing) could exhaust the stack.
TEST_F(ZoridFormat, RelationalDeclarationsNestedTooDeepAreRefused) {
    const auto nested = [](int levels) {
        std::string text = "@dataset d\n";
        for (int i = 0; i < levels; ++i) text += "@variable r" + std::to_string(i) + " relational\n";
        text += "@variable x numeric\n";
        for (int i = levels - 1; i >= 0; --i) text += "@end r" + std::to_string(i) + "\n";
        return text + "@data\n";
    };
    {
        platform::RecordingAlerts alerts;
        const auto deepest = load(nested(64));
        ASSERT_TRUE(deepest);
        EXPECT_TRUE(alerts.empty());
        EXPECT_EQ(saveAndLoad(deepest)->toString(), deepest->toString());
    }
    platform::RecordingAlerts alerts;
    EXPECT_EQ(load(nested(65)), nullptr);
    EXPECT_TRUE(alerts.contains("Error in the Input Dataset",
                                "The relational variable r64 is nested 65 levels deep; at most 64 levels are read"));
}

// Dates before year 1 are written with a signed year (1 BC is year 0) and read back as themselves, a leap
// day of the calendar of that time included; a pattern with an era writes the era. -0 keeps its sign.
TEST_F(ZoridFormat, DatesBeforeYearOneAndNegativeZeroReadBack) {
    auto ds = InstancesDataset::create("d", {Attr::date("when"), Attr::date("era", "yyyy-MM-dd G"),
                                             Attr::numeric("x")});
    struct Row {
        double date;
        const char* written;
    };
    const Row rows[] = {
        {-571560619000, "-16142-04-21T01:23:20"},  // 16143 BC; without its sign read back as AD 16143
        {-62288524800, "-0004-02-29T00:00:00"},    // 29 February 5 BC; 29 February AD 5 does not exist
        {-62135856000, "0000-12-31T00:00:00"},     // 31 December 1 BC
        {-62135769600, "0001-01-01T00:00:00"},     // the day after it, AD 1, written as before
        {1582934400, "2020-02-29T00:00:00"},
    };
    for (const auto& r : rows) ds->add(*Instance::make(1, {r.date, r.date, -0.0}));
    for (long i = 0; i < ds->numInstances(); ++i)
        EXPECT_EQ(ds->instance(i)->toStringIndex(0), rows[i].written) << i;
    EXPECT_EQ(ds->instance(1)->toStringIndex(1), "\"0005-02-29 BC\"");
    EXPECT_EQ(ds->instance(0)->toStringIndex(2), "-0");

    const auto back = saveAndLoad(ds);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->numInstances(), ds->numInstances());
    for (long i = 0; i < ds->numInstances(); ++i) {
        EXPECT_EQ(back->instance(i)->valueIndex(0), rows[i].date) << i;
        EXPECT_EQ(back->instance(i)->valueIndex(1), std::floor(rows[i].date / 86400) * 86400) << i;
        EXPECT_TRUE(std::signbit(back->instance(i)->valueIndex(2))) << i;
    }
}

// A date pattern is checked on the dates it writes and reads: a file whose dates read back as themselves
// is taken whatever other dates the pattern could not hold, one holding a date that would not read back once
// written is refused naming it. A pattern that cannot give back the dates near the turn of a year (the year
// of the week with a month and day) is refused as it is declared, whatever the dates.
TEST_F(ZoridFormat, DatePatternsAreCheckedOnTheDatesTheyWriteAndRead) {
    const char* accepted[] = {"yyyy-MM-dd'T'HH:mm:ss", "yyyy-MM-dd HH:mm:ss4", "dd MMM yyyy HH:mm", "d-MMM-yy",
                              "yyyy1MM2dd",            "HH:mm:ss'45'",         "MMM d, y, h:mm:ss a z",
                              "EEE, d MMM yyyy HH:mm:ss Z", "h:mm a", "yyyy-MM-dd'T'HH:mm:ss.SSSXXX"};
    // 00:00, 11:30, 12:30, 13:45:54 and the last second of 2020.
    const double dates[] = {0, 1582975800, 1582979400, 1582983954, 1609459199};
    for (const char* pattern : accepted) {
        auto ds = InstancesDataset::create("d", {Attr::date("when", pattern)});
        for (const double date : dates) ds->add(*Instance::make(1, {date}));
        ds->add(*Instance::make(1, {NAN}));
        const auto back = saveAndLoad(ds);
        ASSERT_TRUE(back) << pattern;
        EXPECT_EQ(back->toString(), ds->toString()) << pattern;
    }

    platform::RecordingAlerts alerts;
    EXPECT_EQ(load("@dataset d\n@variable ela date \"YYYY-MM-dd\"\n@data\n?\n"), nullptr);
    EXPECT_TRUE(alerts.contains(
        "Error in the Input Dataset",
        "Please make sure the Dataset/File is available and in the right format- Check the date variables: the "
        "date format \"YYYY-MM-dd\" of the variable ela cannot be used: it counts the year by weeks (\"Y\") but the "
        "days by months, so that a date near the turn of a year is written in another year (\"y\" is the calendar "
        "year)"))
        << (alerts.empty() ? "" : alerts.last().informativeText);

    // In New York the local mean time of 1653 is 4:56:02 behind: written with that offset in minutes, the date
    // would read back two seconds off, so it is written in UTC, which the pattern's offset holds exactly. The
    // dates of 2024 in the same file's pattern keep the zone's offset.
    platform::setDefaultTimeZone("America/New_York");
    const std::string header = "@dataset d\n@variable t date \"yyyy-MM-dd'T'HH:mm:ss.SSSXXX\"\n@data\n";
    alerts.clear();
    const auto modern = load(header + "2024-03-10T03:00:00.125-04:00\n2024-12-30T10:00:00.000Z\n");
    ASSERT_TRUE(modern) << (alerts.empty() ? "" : alerts.last().informativeText);
    EXPECT_EQ(modern->instance(0)->valueIndex(0), 1710054000.125);
    EXPECT_EQ(modern->instance(1)->valueIndex(0), 1735552800.0);
    const auto old = load(header + "2024-12-30T10:00:00.000Z\n1653-02-10T01:17:18.000-04:56\n");
    ASSERT_TRUE(old) << (alerts.empty() ? "" : alerts.last().informativeText);
    EXPECT_EQ(old->instance(1)->valueIndex(0), -10000000002.0);
    EXPECT_EQ(old->attributeIndex(0)->formatDate(-10000000002.0), "1653-02-10T06:13:18.000Z");
    EXPECT_EQ(old->attributeIndex(0)->formatDate(1735552800.0), "2024-12-30T05:00:00.000-05:00");
    EXPECT_TRUE(alerts.empty())
        << (alerts.empty() ? "" : alerts.last().informativeText);
}

TEST_F(ZoridFormat, RefusedRows) {
    const std::string header = "@dataset d\n@variable a numeric\n@variable b {x,y}\n@data\n";
    // The record is named with its line and the field refused on it: the value's column, in a sparse row
    // the pair, and one past the values for a weight or a value too many.
    struct Case {
        const char* row;
        const char* informative;
        long field;
    };
    const Case cases[] = {
        {",x", "same values are not valid", 1},
        {"1.5,z", "nominal value not declared in header", 2},
        {"1", "The row holds 1 values where the header declares 2: 1", 2},
        {"1,x,y", "The row holds 3 values where the header declares 2: 1,x,y", 3},
        {"abc,x", "numeric value expected, found: abc", 1},
        {"inf,x", "numeric value expected, found: inf", 1},
        {"nan,x", "numeric value expected, found: nan", 1},
        {"0x10,x", "numeric value expected, found: 0x10", 1},
        {"1e999,x", "numeric value expected, found: 1e999", 1},
        {"1,x,{,2", "Misconfigured weight with {, but not } or vice versa", 3},
        {"1,x,{,2,3}", "Misconfigured weight with {, but not } or vice versa", 3},
        // Braces that hold together around a word: the weight is what is wrong, not the braces.
        {"1,x,{abc}", "numeric weight expected between { and }, found: abc", 3},
        {"1,x,{ inf }", "numeric weight expected between { and }, found: inf", 3},
        {"{0 1, 1 z}", "nominal value not declared in header", 2},
        {"{1 x, 0 1}", "indices have to be ordered", 2},
        {"{5 1}", "index out of bounds", 1},
        {"{1e30 1}", "index is not a position: 1e30", 1},
        {"{NaN 1}", "index is not a position: NaN", 1},
        {"{Infinity 1}", "index is not a position: Infinity", 1},
    };
    // One alert says it all (there were two, the reason and then the record): the record, where it stands,
    // why it is refused and the file.
    for (const auto& c : cases) {
        platform::RecordingAlerts alerts;
        EXPECT_EQ(load(header + "1,y\n" + c.row + "\n"), nullptr) << c.row;
        const std::string record = std::string("Error reading record: ") + c.row + " (line 6, field " +
                                   std::to_string(c.field) + "): " + c.informative + ", in the file " +
                                   path("in.zorid");
        ASSERT_EQ(alerts.count(), 1u) << c.row;
        EXPECT_EQ(alerts.last(), (platform::AlertRequest{"Data source error", record, {"Ok"}})) << record;
    }
    {
        // Lines counted as an editor counts them: a CR LF ends one line; blank lines count.
        platform::RecordingAlerts alerts;
        EXPECT_EQ(load("@dataset d\r\n@variable a numeric\r\n@variable b {x,y}\r\n@data\r\n1,y\r\n\r\n2,z\r\n"),
                  nullptr);
        EXPECT_TRUE(alerts.contains("Data source error", "Error reading record: 2,z (line 7, field 2): nominal value "
                                                         "not declared in header, in the file " +
                                                             path("in.zorid")));
    }
    // A read that failed fails again: no dataset that silently lacks the refused row.
    ZoridLoader loader;
    loader.setSourceFile(write("bad.zorid", header + "1,y\n2,z\n3,x\n"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        platform::RecordingAlerts alerts;
        EXPECT_THROW(loader.getDataSet(), ParseError) << attempt;
        EXPECT_TRUE(alerts.contains("Data source error", "Error reading record: 2,z (line 6, field 2): nominal value "
                                                         "not declared in header, in the file " +
                                                             path("bad.zorid")))
            << attempt;
    }
    const auto ok = load(header + "1.5 ; x\n?,y,{,2}\n. x\n{1 y}\n");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->instance(0)->valueIndex(1), 0.0);
    EXPECT_EQ(ok->instance(1)->weight(), 2.0);
    EXPECT_TRUE(ok->instance(2)->isMissing(0));
    EXPECT_EQ(ok->instance(3)->valueIndex(0), 0.0);  // not listed in a sparse row
    EXPECT_EQ(ok->instance(3)->valueIndex(1), 1.0);
}

// A NUL byte is refused as the CSV loader refuses it, naming its line (the message that showed the row cut
// short at the byte, line and field with it); a UTF-8 byte-order mark in front is skipped as that loader
// skips it.
TEST_F(ZoridFormat, ANulByteIsRefusedWithItsLineAndAByteOrderMarkIsSkipped) {
    std::string text = "@dataset d\r\n@variable a numeric\n@variable b string\n@data\n1,x\n2,'y";
    text += '\0';
    text += "'\n";
    for (const std::string& file : {text, text.substr(0, 40) + std::string(1, '\0') + text.substr(40)}) {
        platform::RecordingAlerts alerts;
        EXPECT_EQ(load(file), nullptr);
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().informativeText, "the file is not text: line " + std::string(file == text ? "6" : "3") +
                                                     " holds a NUL byte, as binary data does, in the file " +
                                                     path("in.zorid"));
    }

    platform::RecordingAlerts alerts;
    const auto marked = load("\xEF\xBB\xBF@dataset d\n@variable a numeric\n@data\n1.5\n");
    ASSERT_TRUE(marked);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(marked->relationName(), "d");
    EXPECT_EQ(marked->instance(0)->valueIndex(0), 1.5);
    CSVLoader csvLoader;
    csvLoader.setFile(write("marked.csv", "\xEF\xBB\xBF" "a\n1.5\n"));
    EXPECT_EQ(csvLoader.getDataSet()->attributeIndex(0)->name(), "a");
}

// The rows are looked at as they are read, not before: a NUL byte among them is still refused with its line
// (before any row that would be refused), on every road the rows are read by, and every later read
// refuses again.
TEST_F(ZoridFormat, ANulByteAmongTheRowsIsRefusedWhereverTheRowsAreRead) {
    for (const std::string header : {"@variable b numeric\n", "@variable b {1,5,9}\n"}) {
        std::string text = "@dataset d\n@variable a numeric\n" + header + "@data\n";
        for (int i = 0; i < 60; ++i) text += i == 20 ? "oops,1\n" : i == 45 ? std::string("4,5\0\n", 5) : "1,5\n";
        const std::string file = write("rows.zorid", text);
        const std::string why = "the file is not text: line 50 holds a NUL byte, as binary data does, in the file " + file;
        for (const int road : {0, 1, 2}) {
            platform::RecordingAlerts alerts;
            ZoridLoader loader;
            loader.setChunkBytes(road == 0 ? 16 : 0);
            loader.setSourceFile(file);
            if (road == 2) {
                EXPECT_THROW(loader.getNextInstance(), ParseError) << header;
            } else {
                EXPECT_EQ(loader.getStructure()->numAttributes(), 2);
                EXPECT_THROW(loader.getDataSet(), ParseError) << header;
                EXPECT_THROW(loader.getDataSet(), ParseError) << header;
            }
            EXPECT_EQ(alerts.count(), road == 2 ? 1u : 2u) << header << road;
            EXPECT_EQ(alerts.last().informativeText, why) << header << road;
        }
    }
}

// A file whose rows are not UTF-8 is read as Latin-1 from its start, whether a text or a refused number
// shows it and whichever road reads the rows; UTF-8 bytes before such a row are Latin-1 too, as in any file
// that is not UTF-8.
TEST_F(ZoridFormat, RowsThatAreNotUtf8AreReadAsLatin1) {
    const std::string file =
        write("texts.zorid", "@dataset d\n@variable a numeric\n@variable s string\n@data\n1,caf\xC3\xA9\n2,x\n3,na\xEFve\n");
    for (const bool rowByRow : {false, true}) {
        ZoridLoader loader;
        loader.setSourceFile(file);
        std::vector<std::string> texts;
        if (rowByRow) {
            while (const auto row = loader.getNextInstance()) texts.push_back(row->stringValueIndex(1).value_or(""));
        } else {
            const auto ds = loader.getDataSet();
            for (long r = 0; r < ds->numInstances(); ++r) texts.push_back(ds->instance(r)->stringValueIndex(1).value_or(""));
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"caf\u00C3\u00A9", "x", "na\u00EFve"})) << rowByRow;
    }

    const std::string numbers = write("numbers.zorid", "@dataset d\n@variable a numeric\n@data\n1\n2\xE9\n3\n");
    for (const std::size_t chunk : {std::size_t{4}, std::size_t{0}}) {
        platform::RecordingAlerts alerts;
        ZoridLoader loader;
        loader.setChunkBytes(chunk);
        loader.setSourceFile(numbers);
        EXPECT_THROW(loader.getDataSet(), ParseError);
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_THAT(alerts.last().informativeText, ::testing::HasSubstr("Error reading record: 2\u00E9 (line 5, field 1)"));
    }
}

// A number too small for a double reads as 0 with its sign in both loaders, on the quick and the general
// path alike (the native reader refused it, where the CSV loader read 0); one too large stays refused.
TEST_F(ZoridFormat, NumbersTooSmallForADoubleReadAsTheCsvLoaderReadsThem) {
    for (const char* text : {"1e-400", "-1e-400", "0.0000001e-320", "4.9e-324", "1e-310", "-2.5e-308"}) {
        platform::RecordingAlerts alerts;
        const auto quick = load(std::string("@dataset d\n@variable a numeric\n@data\n") + text + "\n");
        const auto general = load(std::string("@dataset d\n@variable a string\n@variable b numeric\n@data\ns,") +
                                  text + "\n");
        CSVLoader csvLoader;
        csvLoader.setFile(write("in.csv", std::string("a\n") + text + "\n"));
        const auto csv = csvLoader.getDataSet();
        ASSERT_TRUE(quick && general && csv) << text;
        const double fromCsv = csv->instance(0)->valueIndex(0);
        for (const double read : {quick->instance(0)->valueIndex(0), general->instance(0)->valueIndex(1)})
            EXPECT_EQ(std::memcmp(&read, &fromCsv, sizeof read), 0) << text << ": " << read << " " << fromCsv;
        EXPECT_TRUE(alerts.empty()) << text;
    }
    const auto zero = load("@dataset d\n@variable a numeric\n@data\n-1e-400\n");
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->instance(0)->valueIndex(0), 0.0);
    EXPECT_TRUE(std::signbit(zero->instance(0)->valueIndex(0)));
    const auto subnormal = load("@dataset d\n@variable a numeric\n@data\n1e-310\n");
    ASSERT_TRUE(subnormal);
    EXPECT_EQ(subnormal->instance(0)->valueIndex(0), 1e-310);
    platform::RecordingAlerts alerts;
    EXPECT_EQ(load("@dataset d\n@variable a numeric\n@data\n1e400\n"), nullptr);
    EXPECT_TRUE(alerts.contains("Data source error", "Error reading record: 1e400 (line 4, field 1): numeric value "
                                                     "expected, found: 1e400, in the file " +
                                                         path("in.zorid")));
}

TEST_F(ZoridFormat, RowsReadSideBySideAreTheRowsReadOneByOne) {
    // Every form of row, over stretches of a few lines each: plain and odd number texts, quoted and unquoted
    // labels, missing values, sparse rows, weights, blank lines, each kind of line end, no end after the
    // last.
    std::string text =
        "@dataset d\n@variable a numeric\n@variable b {x,\"y z\"}\n@variable c real\n@data\r\n";
    const char* rows[] = {"1.5,x,-0",
                          "  +3 ; \"y z\" | 1e5",
                          "?,.,.5",
                          "{1 x, 2 7}",
                          "-2.25,x,1.,{,0.5}",
                          "1e-300 x 123456789012345678",
                          "\"4.5\",x,NaN",
                          "-Infinity,\"y z\",Infinity",
                          "",
                          "\t"};
    const char* ends[] = {"\n", "\r\n", "\r", "\xE2\x80\xA8", "\n\n"};
    for (int i = 0; i < 400; ++i) text += std::string(rows[i % 10]) + ends[i % 5];
    text += "7,x,8";
    const std::string file = write("rows.zorid", text);
    ZoridLoader rowByRow;
    rowByRow.setSourceFile(file);
    std::vector<std::shared_ptr<Instance>> expected;
    while (auto row = rowByRow.getNextInstance()) expected.push_back(row);
    ASSERT_EQ(expected.size(), 321u);
    for (const std::size_t chunk : {std::size_t{16}, std::size_t{1000}, std::size_t{0}}) {
        platform::RecordingAlerts alerts;
        ZoridLoader loader;
        loader.setChunkBytes(chunk);
        loader.setSourceFile(file);
        const auto ds = loader.getDataSet();
        ASSERT_EQ(ds->numInstances(), static_cast<long>(expected.size())) << chunk;
        for (std::size_t r = 0; r < expected.size(); ++r) {
            const Instance& row = *ds->instance(static_cast<long>(r));
            EXPECT_EQ(row.weight(), expected[r]->weight()) << r;
            for (long c = 0; c < 3; ++c) {
                const double a = row.valueIndex(c), b = expected[r]->valueIndex(c);
                EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << chunk << " row " << r << " column " << c;
            }
        }
        EXPECT_TRUE(alerts.empty());
    }
}

TEST_F(ZoridFormat, RowsOfNumbersReadInOnePassAreTheRowsReadOneByOne) {
    // A dataset of numbers alone reads its common rows straight from the text; every other line goes the
    // way of any row: blanks and separators around and between values, runs of separators, values the
    // short reading does not take (signs, exponents, long digits, missing values), weights, sparse rows,
    // each kind of line end, no end after the last.
    std::string text = "@dataset d\n@variable a numeric\n@variable b numeric\n@variable c real\n@data\n";
    const char* rows[] = {"1.5,2,-0",      "  +3 ; 4 | 1e5",  "?,.,.5",          "{1 7}",
                          "-2.25,1.,0.5,{0.5}", "1e-300 5 123456789012345678", "4.5 , 6 ,7",   "1,2,3,",
                          "0.125,-7,8\t",  "12345678.87654321,-0.000001,99999999999999999"};
    const char* ends[] = {"\n", "\r\n", "\r", "\xE2\x80\xA8", "\n\n", "\n"};
    for (int i = 0; i < 600; ++i) text += std::string(rows[i % 10]) + ends[i % 6];
    text += "7,8,9";
    const std::string file = write("numbers.zorid", text);
    ZoridLoader rowByRow;
    rowByRow.setSourceFile(file);
    std::vector<std::shared_ptr<Instance>> expected;
    while (auto row = rowByRow.getNextInstance()) expected.push_back(row);
    ASSERT_EQ(expected.size(), 601u);
    for (const std::size_t chunk : {std::size_t{16}, std::size_t{0}}) {
        platform::RecordingAlerts alerts;
        ZoridLoader loader;
        loader.setChunkBytes(chunk);
        loader.setSourceFile(file);
        const auto ds = loader.getDataSet();
        ASSERT_EQ(ds->numInstances(), static_cast<long>(expected.size())) << chunk;
        for (std::size_t r = 0; r < expected.size(); ++r) {
            const Instance& row = *ds->instance(static_cast<long>(r));
            EXPECT_EQ(row.weight(), expected[r]->weight()) << r;
            for (long c = 0; c < 3; ++c) {
                const double a = row.valueIndex(c), b = expected[r]->valueIndex(c);
                EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << chunk << " row " << r << " column " << c;
            }
        }
        EXPECT_TRUE(alerts.empty());
    }
}

TEST_F(ZoridFormat, TheFirstRefusedRowInTheFileIsReported) {
    std::string text = "@dataset d\n@variable a numeric\n@variable b {x,y}\n@data\n";
    for (int i = 0; i < 200; ++i)
        text += i == 120 ? "5,z\n" : i == 150 ? "oops,x\n" : i % 7 ? "1,x\n" : "{1 y}\n";
    const std::string file = write("bad.zorid", text);
    for (const std::size_t chunk : {std::size_t{16}, std::size_t{0}}) {
        platform::RecordingAlerts alerts;
        ZoridLoader loader;
        loader.setChunkBytes(chunk);
        loader.setSourceFile(file);
        EXPECT_THROW(loader.getDataSet(), ParseError);
        EXPECT_EQ(alerts.alerts().size(), 1u) << chunk;
        EXPECT_TRUE(alerts.contains("Data source error", "Error reading record: 5,z (line 125, field 2): nominal "
                                                         "value not declared in header, in the file " +
                                                             file))
            << chunk;
    }
}

TEST_F(ZoridFormat, AFileChangedWhileReadIsRefused) {
    const std::string file = write("changing.zorid", "@dataset d\n@variable a numeric\n@data\n1\n2\n3\n");
    ZoridLoader loader;
    loader.setSourceFile(file);
    EXPECT_EQ(loader.getStructure()->numAttributes(), 1);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "@dataset d\n@variable a numeric\n@data\n9\n";
    platform::RecordingAlerts alerts;
    EXPECT_THROW(loader.getDataSet(), ParseError);
    EXPECT_TRUE(alerts.contains("Data source error",
                                "The file was changed by another program while it was read. "
                                "Load it again once it is complete."));
    loader.reset();  // read again from the start
    EXPECT_EQ(loader.getDataSet()->instance(0)->valueIndex(0), 9.0);
}

TEST_F(ZoridFormat, BatchSavesOfManyRowsWriteTheDatasetTextOrFailWhole) {
    auto ds = InstancesDataset::create(
        "big", {Attr::numeric("a"), Attr::nominal("b", {"x", "y z"}), Attr::string("s")});
    auto& texts = *ds->attributeIndex(2);
    for (int r = 0; r < 20000; ++r) {
        const double label = r % 5 ? r % 2 : NAN;
        const double s = static_cast<double>(texts.addStringValue("t " + std::to_string(r % 11)));
        ds->add(*Instance::make(r % 3 ? 1.0 : 0.25, {r / 7.0, label, s}));
    }
    ZoridSaver saver;
    saver.setFile(path("big.Zorid"));
    saver.setInstances(ds);
    saver.writeBatch();
    EXPECT_EQ(read(path("big.Zorid")), ds->toString());

    // Every write is checked: on a full disk the save fails and the earlier file stays.
    const std::string target = write("full.Zorid", "old contents");
    platform::RecordingAlerts alerts;
    ZoridSaver full;
    full.setFile(target);
    full.setInstances(ds);
    {
        const FileSizeLimit limit(4096);
        full.writeBatch();
    }
    EXPECT_FALSE(full.lastFileCommitted());
    EXPECT_TRUE(alerts.contains(
        "Data save error",
        "The file " + target + " could not be written (" + testing::systemMessage(EFBIG) +
            "); any earlier file of that name is unchanged."));
    EXPECT_EQ(read(target), "old contents");
    EXPECT_EQ(temporariesBeside(target), 0);
}

TEST_F(ZoridFormat, SourcesThatCannotBeRead) {
    platform::RecordingAlerts alerts;
    ZoridLoader loader;
    EXPECT_THROW(loader.setSourceFile(write("data.zorid.gz", "x")), ParseError);
    EXPECT_TRUE(alerts.contains("Data source error", "The Source file cannot be read or is not supported"));
    EXPECT_FALSE(loader.retrieveFile().has_value());
    EXPECT_THROW(loader.setSourceFile(path("missing.zorid")), ParseError);
    EXPECT_TRUE(alerts.contains("Data source error", "File not found!"));
    EXPECT_THROW(loader.getStructure(), ParseError);
    EXPECT_TRUE(alerts.contains("Data source error", "No source has been specified"));
    EXPECT_THROW(loader.setFile(std::string("http://example.org/d.zorid")), ParseError);
    EXPECT_EQ(alerts.last().title, "Input File Error");

    // Latin-1 bytes are read as such.
    const auto ds = load("@dataset caf\xe9\n@variable a numeric\n@data\n1\n");
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->relationName(), "caf\u00e9");
    loader.setFile("file://" + write("ok.zorid", "@dataset d\n@variable a numeric\n@data\n1\n"));
    EXPECT_EQ(loader.getDataSet()->numInstances(), 1);
}

TEST_F(ZoridFormat, FailedSavesLeaveTheOldFile) {
    auto ds = InstancesDataset::create("d", {Attr::numeric("a")});
    ds->add(*Instance::make(1, {1}));
    const std::string target = write("old.Zorid", "old contents");
    platform::RecordingAlerts alerts;

    // The temporary file cannot be created: the destination's folder is a file.
    const std::string plain = write("plain", "not a folder");
    ZoridSaver saver;
    saver.setFile(plain + "/old.Zorid");
    EXPECT_TRUE(alerts.contains("Output File", "Error creating the File. " + plain +
                                                   "/old.Zorid cannot be written: " +
                                                   testing::systemMessage(ENOTDIR) + "."));
    saver.setInstances(ds);
    saver.writeBatch();
    // One failure, one alert: the save does not add that nothing was saved.
    EXPECT_EQ(alerts.count(), 1u);
    EXPECT_FALSE(saver.lastFileCommitted());
    EXPECT_EQ(read(plain), "not a folder");
    EXPECT_EQ(read(target), "old contents");
    // A folder at the name a temporary file once had is no obstacle, and is left alone.
    fs::create_directory(target + ".part");

    // A destination that cannot be replaced (a folder) is reported when the file is put in place.
    const std::string folder = path("folder.Zorid");
    fs::create_directories(folder + "/inside");
    ZoridSaver other;
    other.setFile(folder);
    other.setInstances(ds);
    other.writeBatch();
    EXPECT_TRUE(alerts.contains(
        "Data save error",
        "The file " + folder + " could not be written (" + testing::systemMessage(EISDIR) +
            "); any earlier file of that name is unchanged."));
    EXPECT_TRUE(fs::is_directory(folder + "/inside"));
    EXPECT_EQ(temporariesBeside(folder), 0);

    // A successful save replaces the old file.
    ZoridSaver good;
    good.setFile(target);
    EXPECT_TRUE(alerts.contains("Output File", "File exists and will be overridden."));
    EXPECT_EQ(read(target), "old contents");  // untouched until the new file is complete
    good.setInstances(ds);
    good.writeBatch();
    EXPECT_EQ(read(target), "@dataset d\n\n@variable a numeric\n\n@data\n1");
    EXPECT_EQ(good.getWriteMode(), ZoridSaver::CANCEL);
    EXPECT_TRUE(fs::is_directory(target + ".part"));
}

// A full disk fails the save with the alert and leaves the earlier file and no temporary file (injected when
// the file is put in place; a real one, a file that may grow no further, while the rows are written). A file
// that is replaced keeps its permissions, and a link stays a link with the file it leads to replaced.
// Any name the file system takes can be saved: a temporary name beside one of 251 to 255 bytes stays within
// the longest name (a suffix appended went past it, and the save failed with "Error creating the File."). A
// folder that refuses the file is named with the system's reason.
TEST_F(ZoridFormat, EveryLegalNameSavesAndAFolderThatRefusesIsNamed) {
    auto ds = InstancesDataset::create("d", {Attr::numeric("a")});
    ds->add(*Instance::make(1, {1.5}));
    platform::RecordingAlerts alerts;
    for (const std::size_t length : {251u, 253u, 255u}) {
        // Names of that many bytes, the last character a two-byte one.
        const std::string name = std::string(length - 8, 'n') + ".Zorid\xc3\xa9";
        ASSERT_EQ(name.size(), length);
        ZoridSaver native;
        native.setFile(path(name));
        native.setInstances(ds);
        native.writeBatch();
        EXPECT_EQ(read(path(name)), "@dataset d\n\n@variable a numeric\n\n@data\n1.5") << length;
        CSVSaver csv;
        csv.setFile(path(std::string(length - 4, 'c') + ".csv"));
        csv.setInstances(ds);
        csv.writeBatch();
        EXPECT_EQ(read(path(std::string(length - 4, 'c') + ".csv")), "a\n1.5\n") << length;
        EXPECT_TRUE(alerts.empty()) << length << ": " << alerts.last().informativeText;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 6);

    const std::string missing = path("no-such-folder/out.Zorid");
    ZoridSaver nowhere;
    nowhere.setFile(missing);
    EXPECT_TRUE(alerts.contains("Output File", "Error creating the File. " + missing +
                                                   " cannot be written: " + testing::systemMessage(ENOENT) +
                                                   "."));
    if (::geteuid() != 0) {  // the superuser writes into a read-only folder all the same
        const std::string locked = path("locked");
        fs::create_directory(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        CSVSaver refused;
        refused.setFile(locked + "/out.csv");
        EXPECT_TRUE(alerts.contains(
            "Output File", "Error creating the File. " + locked +
                               "/out.csv cannot be written: " + testing::systemMessage(EACCES) + "."));
        fs::permissions(locked, fs::perms::owner_all);
    }
}

TEST_F(ZoridFormat, AFullDiskFailsTheSaveAndASaveKeepsPermissionsAndLinks) {
    auto ds = InstancesDataset::create("d", {Attr::numeric("a")});
    ds->add(*Instance::make(1, {1}));
    const std::string saved = "@dataset d\n\n@variable a numeric\n\n@data\n1";
    const std::string target = write("private.Zorid", "old contents");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("private.Zorid", path("link.Zorid"));
    const auto save = [&](const std::string& file) {
        ZoridSaver saver;
        saver.setFile(file);
        saver.setInstances(ds);
        saver.writeBatch();
    };
    const auto entries = [&] {
        return std::distance(fs::directory_iterator(m_dir), fs::directory_iterator());
    };
    platform::RecordingAlerts alerts;
    // The system's reason follows the name.
    const auto failed = [&](int error) {
        return "The file " + path("link.Zorid") + " could not be written (" + testing::systemMessage(error) +
               "); any earlier file of that name is unchanged.";
    };

    platform::setWriteFailureForTesting([](const std::string&) { return std::optional<int>(ENOSPC); });
    save(path("link.Zorid"));
    platform::setWriteFailureForTesting({});
    EXPECT_TRUE(alerts.contains("Data save error", failed(ENOSPC)));
    EXPECT_EQ(read(target), "old contents");
    EXPECT_EQ(entries(), 2);

    {
        const FileSizeLimit limit(8);
        save(path("link.Zorid"));
    }
    EXPECT_EQ(alerts.count(), 4u);  // "File exists" and the failure, twice
    EXPECT_EQ(alerts.last().informativeText, failed(EFBIG));
    EXPECT_EQ(read(target), "old contents");
    EXPECT_EQ(entries(), 2);

    save(path("link.Zorid"));
    EXPECT_TRUE(fs::is_symlink(path("link.Zorid")));
    EXPECT_EQ(read(target), saved);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entries(), 2);
}

// A save whose file is renamed into place but whose folder then fails to reach the disk is a failed save,
// told as what it is: the earlier file is gone, and a crash may still undo the new one.
TEST_F(ZoridFormat, AFolderThatCannotBeFlushedFailsTheSaveWithTheFileInPlace) {
    auto ds = InstancesDataset::create("d", {Attr::numeric("a")});
    ds->add(*Instance::make(1, {1}));
    const std::string target = write("flushed.Zorid", "old contents");
    platform::RecordingAlerts alerts;
    const std::string folder = m_dir.string();
    platform::setWriteFailureForTesting(
        [&](const std::string& p) { return p == folder ? std::optional<int>(EIO) : std::nullopt; });
    ZoridSaver saver;
    saver.setFile(target);
    saver.setInstances(ds);
    saver.writeBatch();
    platform::setWriteFailureForTesting({});
    EXPECT_FALSE(saver.lastFileCommitted());
    EXPECT_EQ(alerts.last(),
              (platform::AlertRequest{"Data save error",
                                      "The file " + target +
                                          " was written; it is in place, but its folder could not be flushed to "
                                          "the disk, so a crash may still undo it: " + std::strerror(EIO) + ".",
                                      {"Ok"}}));
    EXPECT_EQ(read(target), "@dataset d\n\n@variable a numeric\n\n@data\n1");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(ZoridFormat, IncrementalSaving) {
    auto ds = InstancesDataset::create("d", {Attr::numeric("a"), Attr::nominal("b", {"x", "y"})});
    ZoridSaver saver;
    platform::RecordingAlerts alerts;
    saver.writeIncremental(nullptr);
    EXPECT_TRUE(alerts.contains("Error Saving Data", "Batch and incremental saving cannot be mixed."));
    saver.setRetrieval(ZoridSaver::INCREMENTAL);
    saver.setFile(path("inc.Zorid"));
    saver.setInstances(ds);
    EXPECT_EQ(saver.getWriteMode(), ZoridSaver::STRUCTURE_READY);
    for (int i = 0; i < 101; ++i) {
        const auto row = Instance::make(1, {static_cast<double>(i), static_cast<double>(i % 2)});
        saver.writeIncremental(row.get());
    }
    EXPECT_EQ(saver.incrementalCounter(), 0);  // 0, 1, ..., 100, then back to 0
    EXPECT_FALSE(fs::exists(path("inc.Zorid")));
    saver.writeIncremental(nullptr);
    const std::string text = read(path("inc.Zorid"));
    EXPECT_TRUE(
        text.starts_with("@dataset d\n\n@variable a numeric\n@variable b {x,y}\n\n@data\n\n0,x\n1,y\n"));
    EXPECT_TRUE(text.ends_with("100,x\n"));
    ZoridLoader loader;
    loader.setSourceFile(path("inc.Zorid"));
    EXPECT_EQ(loader.getDataSet()->numInstances(), 101);
}

TEST_F(ZoridFormat, SaverFramework) {
    ZoridSaver saver;
    EXPECT_EQ(saver.getWriteMode(), ZoridSaver::WAIT);
    EXPECT_EQ(saver.getFileExtension(), ".Zorid");
    EXPECT_TRUE(saver.getOptions().empty());
    auto a = InstancesDataset::create("a", {Attr::numeric("x")});
    auto b = InstancesDataset::create("b", {Attr::numeric("y")});
    platform::RecordingAlerts alerts;
    EXPECT_EQ(saver.setStructure(a), ZoridSaver::STRUCTURE_READY);
    EXPECT_EQ(saver.setStructure(InstancesDataset::create("a2", {Attr::numeric("x")})),
              ZoridSaver::STRUCTURE_READY);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(saver.setStructure(b), ZoridSaver::CANCEL);
    EXPECT_TRUE(alerts.contains("Saving File Error",
                                "A structure cannot be set up during an active incremental saving process."));
    EXPECT_EQ(saver.getInstances(), nullptr);
    saver.cancel();
    EXPECT_EQ(saver.getWriteMode(), ZoridSaver::WAIT);
    EXPECT_EQ(ZoridSaver().setStructure(nullptr), ZoridSaver::CANCEL);

    // Options: the input is read as a native file, the output gets the saver's extension.
    const std::string input = write("in.zorid", "@dataset d\n@variable a numeric\n@data\n4\n");
    Strings options{"-i " + input, "-o " + path("out.csv")};
    const Strings before = options;
    ZoridSaver::runFileSaver(saver, options);
    EXPECT_EQ(options, before);
    EXPECT_EQ(read(path("out.Zorid")), "@dataset d\n\n@variable a numeric\n\n@data\n4");
    Strings only{"-o " + path("plain")};
    saver.setOptions(only);
    EXPECT_TRUE(alerts.contains("Input File Error", "No data to save."));
    EXPECT_EQ(saver.retrieveFile(), path("plain.Zorid"));
    EXPECT_EQ(saver.getOptions(), (Strings{"-o " + path("plain.Zorid")}));
    EXPECT_EQ(AbstractFileSaver::makeOptionStr(saver),
              "\nZoridSaver options:\n\n-i <the input file>\n\tThe input file\n-o <the output file>\n\tThe "
              "output file\n");
    saver.setDir(m_dir.string());
    saver.setFilePrefix("run");
    saver.setDirAndPrefix("data", "1");
    EXPECT_EQ(saver.retrieveFile(), path("run_data1.Zorid"));
}

TEST_F(ZoridFormat, LoaderFramework) {
    AbstractFileLoader runner;
    ZoridLoader loader;
    EXPECT_EQ(AbstractFileLoader::makeOptionsStr(loader),
              "\nUsage:\n\tZoridLoader <file .zorid | file .zorid.gz>\n");
    platform::RecordingAlerts alerts;
    Strings empty;
    runner.runFileLoader(loader, empty);
    EXPECT_TRUE(alerts.contains("Options:", "\nUsage:\n\tZoridLoader <file .zorid | file .zorid.gz>\n"));
    const std::string file = write("x.zorid", "@dataset d\n@variable a numeric\n@data\n1\n");
    Strings options{"-h", "-file " + file, "-M ?"};
    runner.runFileLoader(loader, options);
    EXPECT_TRUE(alerts.contains("Help Requested", "Please use Help Menu"));
    EXPECT_EQ(options, (Strings{"-h", "-M ?"}));
    EXPECT_EQ(loader.retrieveFile(), file);

    AbstractFileLoader plain;
    plain.setSource(path("none.csv"));
    EXPECT_TRUE(alerts.contains("Input File Error", "File not found!"));
    EXPECT_FALSE(plain.retrieveFile().has_value());
    plain.setSource(std::nullopt);
    EXPECT_TRUE(alerts.contains("Input File Error", "Source file object is null!"));
    EXPECT_EQ(plain.getDataSet(), nullptr);
    EXPECT_EQ(plain.getFileExtensions(), (Strings{".zorid"}));
    AbstractLoader base;
    base.setSource(file);
    EXPECT_TRUE(alerts.contains("File Loader", "Setting File as source not supported"));
}

}  // namespace
}  // namespace norvatek
