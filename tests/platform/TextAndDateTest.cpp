#include "ProcessLocaleScope.h"
#include "platform/DateFormat.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <locale>
#include <optional>

using namespace norvatek::platform;

TEST(Text, HtmlToPlainText) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<p>a&amp;b</p><script>x</script><b>c</b>d", "a&b cd"},
        {"plain text", "plain text"},
        {"  padded \n\t text  ", "padded text"},
        {"x<!-- hidden <b> -->y", "xy"},
        {"<div>one</div><div>two</div>", "one two"},
        {"a<span>b</span><EM>c</EM>", "abc"},
        {"1 < 2 &lt;b&gt; &#65;&#x42; &eacute; &unknown; &", "1 < 2 <b> AB \xC3\xA9 &unknown; &"},
        {"<SCRIPT type='x'>if (a<b) {}</SCRIPT>after", "after"},
        {"", ""},
    };
    for (const auto& [html, text] : cases) EXPECT_EQ(htmlToPlainText(html), text) << html;
}

namespace {
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};
}  // namespace

TEST(NumberText, OneReaderWithNamedRules) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        std::optional<double> leading, whole;
    };
    const Case cases[] = {
        {"5", 5, 5},          {" 5", 5, 5},           {"\t-2.5e1 ", -25, -25}, {"+3", 3, 3},
        {".5", 0.5, 0.5},     {"-.5", -0.5, -0.5},    {"2abc", 2, {}},         {"12.", 12, 12},
        {"inf", {}, {}},      {"nan", {}, {}},        {"Infinity", {}, {}},     {"-NaN", {}, {}},
        {"0x1A", 0, {}},      {"1e999", inf, inf},    {"-1e999", -inf, -inf},  {"1e-999", 0, 0},
        {"", {}, {}},         {"-", {}, {}},          {"+-3", {}, {}},          {".", {}, {}},
        {"1,5", 1, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readNumber(c.text, NumberRule::Leading), c.leading) << c.text;
        EXPECT_EQ(readNumber(c.text, NumberRule::Whole), c.whole) << c.text;
    }
}

// The rules of the readers that differ from the data cells' rule, on texts where each differs from it.
TEST(NumberText, NamedRulesWhereTheyDifferFromTheCells) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        NumberRule rule;
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"whole", NumberRule::Whole, "2abc", {}},
        {"whole", NumberRule::Whole, "1e5 x", {}},
        {"metadata", NumberRule::AttributeMetadata, "\n12", 12},
        {"metadata", NumberRule::AttributeMetadata, "\r\f-3.5x", -3.5},
        {"bound", NumberRule::AttributeBound, "\v.5", 0.5},
        {"bound", NumberRule::AttributeBound, "INF", inf},
        {"bound", NumberRule::AttributeBound, "-Inf \t", -inf},
        {"bound", NumberRule::AttributeBound, "+iNf", inf},
        // A data file's cells: the infinities as the dataset savers write them read back.
        {"cell", NumberRule::DataCell, "Infinity", inf},
        {"cell", NumberRule::DataCell, " -Infinity\t", -inf},
        {"cell", NumberRule::DataCell, "+Infinity", inf},
        {"whole cell", NumberRule::WholeDataCell, "-Infinity ", -inf},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readNumber(c.text, c.rule), c.expected) << c.name << " " << c.text;
        EXPECT_NE(readNumber(c.text), c.expected) << "the cells' rule reads it alike: " << c.text;
    }
    // The infinities by name stand alone: no blank before them, nothing but blanks after them.
    for (const char* text : {" inf", "infinity", "inf x", "--inf", "\finf"})
        EXPECT_EQ(readNumber(text, NumberRule::AttributeBound), std::nullopt) << text;
    // The writers' spelling only, and nothing but blanks after it.
    for (const char* text : {"infinity", "INFINITY", "inf", "Infinityx", "Infinity 1", "--Infinity"})
        EXPECT_EQ(readNumber(text, NumberRule::DataCell), std::nullopt) << text;
    EXPECT_EQ(readNumber("2abc", NumberRule::WholeDataCell), std::nullopt);
}

TEST(Text, FormatUsesPointWhateverTheLocale) {
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    const std::locale comma(std::locale::classic(), new CommaDecimal);
    const std::locale savedGlobal = std::locale::global(comma);  // locale on purpose: what is tested
    // A comma-decimal C locale too, where the machine has one.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) std::setlocale(LC_ALL, "fr_FR.UTF-8");
    EXPECT_EQ(stringWithFormat("%.4f", 0.5), "0.5000");
    EXPECT_EQ(stringWithFormat("%@ has %ld rows (%.2f%%)", std::string("Iris"), 150L, 12.345),
              "Iris has 150 rows (12.35%)");
    EXPECT_EQ(stringWithFormat("%d/%5.1f|%-4s|", 7, 1234.56, "ab"), "7/1234.6|ab  |");
    std::locale::global(savedGlobal);  // locale on purpose: put back
    std::setlocale(LC_ALL, savedC.c_str());
}

// A report's date reads the same in every locale: the month's English name and the 12-hour clock, with the
// zone's offset, also under a German locale in a zone a quarter hour off the hour.
TEST(DateFormat, ReportDatesHaveOneFormInEveryLocale) {
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        const norvatek::testing::ProcessLocaleScope scope(locale);
        setDefaultTimeZone("Pacific/Chatham");
        EXPECT_EQ(reportDate(1797428697.0), "Dec 17, 2026, 3:29:57 AM GMT+13:45") << locale;
        setDefaultTimeZone("UTC");
        EXPECT_EQ(reportDate(0.0), "Jan 1, 1970, 12:00:00 AM UTC") << locale;
    }
    setDefaultTimeZone("");
}

TEST(DateFormat, PatternRoundTripAndStrictRefusal) {
    setDefaultTimeZone("UTC");
    DateFormatter formatter("yyyy-MM-dd'T'HH:mm:ss");
    auto seconds = formatter.parse("2020-02-29T13:45:10");
    ASSERT_TRUE(seconds.has_value());
    EXPECT_DOUBLE_EQ(*seconds, 1582983910.0);
    EXPECT_EQ(formatter.format(*seconds), "2020-02-29T13:45:10");
    for (const char* bad : {"2020-13-45T00:00:00", "2021-02-29T00:00:00", "2020-01-01", "2020-01-01T00:00:00x", ""})
        EXPECT_FALSE(formatter.parse(bad).has_value()) << bad;
    EXPECT_EQ(DateFormatter("dd/MM/yyyy").format(0), "01/01/1970");
    setDefaultTimeZone("");
}

// A wall time the zone skips as its clocks go forward was refused ("2021-03-14T02:00:00" in New York), so
// that a file written in another zone did not open: it reads at the offset in force before the gap, the gap's
// length later; a wall time the zone goes through twice reads at the earlier of its two offsets. Either reads
// back as itself, and the parse stays strict otherwise.
TEST(DateFormat, WallTimesInADaylightSavingGapOrRepeatedReadInEveryZone) {
    const struct {
        const char* zone;
        const char* text;
        double seconds;
    } cases[] = {
        {"America/New_York", "2021-03-14T02:00:00", 1615705200},  // 02:00 EST, 07:00 UTC, 03:00 EDT
        {"America/New_York", "2021-03-14T02:30:00", 1615707000},
        {"Europe/Berlin", "2021-03-28T02:15:00", 1616894100},
        {"Pacific/Chatham", "2021-09-26T03:00:00", 1632579300},  // +12:45 before its gap from 02:45
        {"Australia/Sydney", "2021-10-03T02:30:00", 1633192200},
        {"America/New_York", "2021-11-07T01:30:00", 1636263000},  // EDT, the first of the two
        {"Europe/Berlin", "2021-10-31T02:30:00", 1635640200},
        {"Australia/Sydney", "2021-04-04T02:30:00", 1617463800},
        {"America/New_York", "2021-03-14T01:00:00", 1615701600},  // away from the change, as ever
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.text);
        setDefaultTimeZone(c.zone);
        const DateFormatter formatter("yyyy-MM-dd'T'HH:mm:ss");
        const auto seconds = formatter.parse(c.text);
        ASSERT_TRUE(seconds.has_value());
        EXPECT_EQ(*seconds, c.seconds);
        EXPECT_TRUE(formatter.holds(*seconds, c.text));
        EXPECT_FALSE(formatter.parse("2021-03-14T24:30:00").has_value());
        EXPECT_FALSE(formatter.parse("2021-02-29T02:30:00").has_value());
    }
    setDefaultTimeZone("");
}

// Every text a pattern writes reads back as the same date, also where the pattern's literals are digits
// that a number before them could take, and nothing short of the pattern's closing literal is read.
TEST(DateFormat, WrittenTextsReadBackAsTheSameDate) {
    setDefaultTimeZone("UTC");
    const char* patterns[] = {"yyyy-MM-dd HH:mm:ss4", "yyyy1MM2dd", "HH:mm:ss'45'", "yyyy-MM-dd'T'",
                              "yyyy-MM-dd' (x)'"};
    const double dates[] = {0, 1582983910, 1582983954, 951782400 + 3599, 2e9};
    for (const char* pattern : patterns) {
        DateFormatter formatter(pattern);
        for (double date : dates) {
            const std::string text = formatter.format(date);
            const auto back = formatter.parse(text);
            ASSERT_TRUE(back.has_value()) << pattern << " " << text;
            EXPECT_EQ(formatter.format(*back), text) << pattern;
        }
    }
    EXPECT_FALSE(DateFormatter("yyyy-MM-dd'T'").parse("2020-01-01").has_value());
    EXPECT_FALSE(DateFormatter("yyyy-MM-dd' (x)'").parse("2020-01-01 (").has_value());
    EXPECT_FALSE(DateFormatter("HH:mm:ss4").parse("10:00:05").has_value());
    setDefaultTimeZone("");
}
