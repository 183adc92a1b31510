#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/MatrixTestSupport.h"

#include "matrix/Matrix.h"
#include "platform/Alert.h"

using namespace norvatek;
using norvatek::testing::rowMajor;
using norvatek::testing::rows;

namespace {

struct ScanCase {
    const char* name;
    std::string text;
    long rows;
    long cols;
    std::vector<double> elements;
    std::string alert;  // informative text of the one alert expected, or empty
};

}  // namespace

TEST(MatrixTextFormat, ScanCases) {
    const std::vector<ScanCase> cases = {
        {"comment, separators", "% a comment\n2 3\n1 2 3\n4;5,6\n", 2, 3, {1, 2, 3, 4, 5, 6}, ""},
        {"two rows on one line", "2 2\n1 2 3 4\n", 2, 2, {1, 2, 3, 4}, ""},
        // A row whose first element is 0 is data, not a line to skip.
        {"row starting with zero", "2 2\n0 1\n3 4\n", 2, 2, {0, 1, 3, 4}, ""},
        {"row of written zeros", "1 2\n0.000000\t-0.000000\t\n", 1, 2, {0, 0}, ""},
        {"blank lines, indents, CRLF and trailing separators",
         "\r\n  2 2 \r\n\t1, 2,\r\n\r\n 3 ; 4 \r\n",
         2,
         2,
         {1, 2, 3, 4},
         ""},
        {"Unicode line separators",
         "2 1\xE2\x80\xA8"
         "5\xC2\x85"
         "6\xE2\x80\xA9",
         2,
         1,
         {5, 6},
         ""},
        {"signs and exponents", "1 3\n-1.5 +2e1 .5\n", 1, 3, {-1.5, 20, 0.5}, ""},
        // A token that is not a number is refused with its line and field wherever it stands: never read as
        // 0, nor its line skipped so that the later rows move up. What was stored before it stays.
        {"text line before the header", "rows and columns\n1 2\n7 8\n", 0, 0, {},
         "Line 1, field 1: \"rows\" is not a number"},
        {"header count that is not a number", "% c\n2 x\n", 0, 0, {}, "Line 2, field 2: \"x\" is not a number"},
        {"element that is not a number", "1 3\n1 x 3\n", 1, 3, {1, 0, 0}, "Line 2, field 2: \"x\" is not a number"},
        {"row starting with a word", "2 2\nfirst 1\n3 4\n", 2, 2, {0, 0, 0, 0},
         "Line 2, field 1: \"first\" is not a number"},
        {"number followed by letters", "1 2\n1 2abc\n", 1, 2, {1, 0}, "Line 2, field 2: \"2abc\" is not a number"},
        {"spelling the writer does not use", "1 2\n1 NaN\n", 1, 2, {1, 0}, "Line 2, field 2: \"NaN\" is not a number"},
        {"number beyond the range of a double", "1 2\n1 -1e309\n", 1, 2, {1, 0},
         "Line 2, field 2: the number -1e309 is beyond the range of a double"},
        {"lines counted with CRLF ends and comments", "% c\r\n2 2\r\n\r\n1 2\r\n3 ;x\r\n", 2, 2, {1, 2, 3, 0},
         "Line 5, field 2: \"x\" is not a number"},
        {"missing rows stay 0", "3 1\n4\n", 3, 1, {4, 0, 0}, ""},
        {"too many rows", "2 2\n1 2\n3 4\n5 6\n", 2, 2, {1, 2, 3, 4}, "Too many rows provided"},
        {"too few elements", "2 3\n1 2\n", 2, 3, {1, 2, 0, 0, 0, 0}, "too few matrix elements provided"},
        {"header without columns",
         "3\n1 2 3\n",
         0,
         0,
         {},
         "Expect number of columns at the first row of the input data"},
        {"comments only", "% nothing\n%\n", 0, 0, {}, ""},
        // A header of no rows is a line to ignore; a negative count is refused, not taken as 0.
        {"header of no rows ignored", "0 2000000000\n2 1\n5\n6\n", 2, 1, {5, 6}, ""},
        // A row count below 1 counts no rows, so its header is ignored too: taken as a matrix of no rows, it
        // would be written with a header of 0 rows, which the reader ignores, and the shape would be lost.
        {"header of a fraction of a row ignored", "0.5 2\n2 1\n5\n6\n", 2, 1, {5, 6}, ""},
        {"negative column count", "5 -1\n", 0, 0, {}, "The header declares -1 columns: a count cannot be negative"},
        {"negative row count", "-3 2\n1 2\n", 0, 0, {}, "The header declares -3 rows: a count cannot be negative"},
        {"sizes beyond the input",
         "2147483647 2147483647",
         0,
         0,
         {},
         "The header declares 2147483647 rows and 2147483647 columns, more elements than the 21 bytes of the "
         "input can hold"},
        {"rows of no columns beyond the input",
         "2000000000 0\n",
         0,
         0,
         {},
         "The header declares 2000000000 rows and 0 columns, more elements than the 13 bytes of the input can "
         "hold"},
        {"columns beyond the input",
         "1 2147483647\n1 2",
         0,
         0,
         {},
         "The header declares 1 rows and 2147483647 columns, more elements than the 16 bytes of the input can "
         "hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingAlerts alerts;
        Matrix m;
        m.matrixScan(c.text);
        EXPECT_EQ(m.getRowDimension(), c.rows);
        EXPECT_EQ(m.getColumnDimension(), c.cols);
        EXPECT_EQ(rowMajor(m), c.elements);
        if (c.alert.empty()) {
            EXPECT_TRUE(alerts.empty());
        } else {
            ASSERT_EQ(alerts.count(), 1u);
            EXPECT_EQ(alerts.last().title, "Matrix Error Data Input");
            EXPECT_EQ(alerts.last().informativeText, c.alert);
        }
    }
}

TEST(MatrixTextFormat, WrittenFormAndReadBack) {
    Matrix m(1, 2);
    m.set(0, 0, 1.5);
    m.set(0, 1, -2);
    EXPECT_EQ(m.writtenForm(), "% Rows\tColumns\n1\t2\n% Matrix elements\n1.500000\t-2.000000\t\n");

    RichTextView view;
    view.append("earlier text\n");
    m.write(view);
    EXPECT_TRUE(view.isRichText());
    EXPECT_EQ(view.string(), "earlier text\n" + m.writtenForm());
    EXPECT_EQ(view.runs().back().style, RichTextStyle::TitleBoldBlue12);

    // Rows that print as zeros, and negative zero, come back as they were written.
    Matrix z(3, 2);
    z.set(0, 1, 0.25);
    z.set(1, 0, -0.0);
    z.set(2, 0, 123456.125);
    z.set(2, 1, -7);
    Matrix back;
    back.matrixScan(z.writtenForm());
    EXPECT_EQ(rowMajor(back), rowMajor(z));

    // Elements that are not finite are written as "%f" prints them, and read back as what was written.
    Matrix special(1, 4);
    special.set(0, 0, std::nan(""));
    special.set(0, 1, -std::nan(""));
    special.set(0, 2, HUGE_VAL);
    special.set(0, 3, -HUGE_VAL);
    EXPECT_EQ(special.writtenForm(), "% Rows\tColumns\n1\t4\n% Matrix elements\nnan\t-nan\tinf\t-inf\t\n");
    platform::RecordingAlerts alerts;
    Matrix specialBack;
    specialBack.matrixScan(special.writtenForm());
    EXPECT_TRUE(alerts.empty());
    ASSERT_EQ(specialBack.getColumnDimension(), 4);
    EXPECT_TRUE(std::isnan(specialBack.get(0, 0)) && !std::signbit(specialBack.get(0, 0)));
    EXPECT_TRUE(std::isnan(specialBack.get(0, 1)) && std::signbit(specialBack.get(0, 1)));
    EXPECT_EQ(specialBack.get(0, 2), HUGE_VAL);
    EXPECT_EQ(specialBack.get(0, 3), -HUGE_VAL);
    EXPECT_EQ(specialBack.writtenForm(), special.writtenForm());
}
