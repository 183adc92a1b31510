/*
 * Pins down how CSV text becomes records keyed by field name, by comparing whole records with
 * expected ones. Most cases parse a short text in one call through a helper and build the expected
 * record with generated names. The rest drive a parser directly, to read the field names it ends
 * up with, take a single record, or receive rows through a callback.
 */
#include "data/io/CSVParser.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace norvatek {
namespace {

using Record = CSVParser::Record;
using Records = std::vector<Record>;

std::optional<Records> parse(const std::string& text, const std::string& separator = ",",
                             bool header = false) {
    CSVParser parser(text, separator, header);
    return parser.arrayOfParsedRows();
}

// Keys count from 1 and are zero-padded to ten digits, so {"a", "b"} gives FIELD_0000000001 and
// FIELD_0000000002.
Record fields(std::initializer_list<std::string> values) {
    Record record;
    std::size_t j = 1;
    for (const auto& value : values) record[fmt::format("FIELD_{:010d}", j++)] = value;
    return record;
}

TEST(CSVParser, Records) {
    // With "::" as separator, "a::::b:" holds two separators in a row, hence the empty middle
    // field, while the lone last colon stays text.
    const struct {
        const char* text;
        const char* separator;
        Records expected;
    } cases[] = {
        {"a,b,c", ",", {fields({"a", "b", "c"})}},
        {"a,,c", ",", {fields({"a", "", "c"})}},
        {"a,b,", ",", {fields({"a", "b", ""})}},
        {"\"a,b\",c", ",", {fields({"a,b", "c"})}},
        {"\"say \"\"hi\"\"\"", ",", {fields({"say \"hi\""})}},
        {"\"two\nlines\",x\ny", ",", {fields({"two\nlines", "x"}), fields({"y"})}},
        {"1,2\r\n\r\n\n3,4\r\n", ",", {fields({"1", "2"}), fields({"3", "4"})}},
        {"a:b::c", "::", {fields({"a:b", "c"})}},
        {"a::::b:", "::", {fields({"a", "", "b:"})}},
        {"x\xE2\x80\xA8y", ",", {fields({"x"}), fields({"y"})}},
        // A quote that never closes swallows the rest; the record ends with an empty field.
        {"a,\"open,b", ",", {fields({"a", ""})}},
        // Text after a closing quote ends the record and the parse.
        {"\"a\"b,c\nd", ",", {fields({"a"})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto records = parse(c.text, c.separator);
        ASSERT_TRUE(records.has_value());
        EXPECT_EQ(*records, c.expected);
    }
    // A leading line end or an empty text gives no value at all, whereas blank lines after a
    // record are skipped.
    EXPECT_FALSE(parse("\na,b").has_value());
    EXPECT_FALSE(parse("").has_value());
}

TEST(CSVParser, HeaderNamesTheFields) {
    CSVParser parser("x,y\n1,2,3\n4,5", ",", true);
    const auto records = parser.arrayOfParsedRows();
    ASSERT_TRUE(records);
    EXPECT_EQ(*records,
              (Records{{{"x", "1"}, {"y", "2"}, {"FIELD_0000000003", "3"}}, {{"x", "4"}, {"y", "5"}}}));
    // The third name comes from the first data row, which is longer than the header, so it is
    // there only after parsing.
    EXPECT_EQ(parser.fieldNames(), (std::vector<std::string>{"x", "y", "FIELD_0000000003"}));

    // Names given to the initializer are not used by a single record.
    CSVParser line("1,2", ",", true, {"p", "q"});
    EXPECT_EQ(line.parseRecord(), fields({"1", "2"}));

    std::vector<Record> received;
    CSVParser streaming("a\nb\n", ",", false);
    streaming.parseRowsForReceiver([&received](const Record& r) { received.push_back(r); });
    EXPECT_EQ(received, (Records{fields({"a"}), fields({"b"})}));
}

TEST(CSVParser, RefusesUnusableSeparators) {
    // A quote or line end is refused anywhere in the separator, and already by the constructor.
    for (const char* separator : {"", "\"", ";\"", "\n", "a\rb"})
        EXPECT_THROW(CSVParser("a", separator, false), CSVParserError) << separator;
}

}  // namespace
}  // namespace norvatek
