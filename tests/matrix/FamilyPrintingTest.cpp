// Printing a matrix into an econometric report, and row and column names.

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "matrix/Matrix.h"
#include "matrix/MatrixTestSupport.h"
#include "matrix/ObservationLabels.h"
#include "matrix/PrintSink.h"
#include "platform/Alert.h"

using namespace norvatek;
using norvatek::testing::ptr;

namespace {

// Pins the exact text that Matrix's printing code writes, and how it handles row and column names.
// A print goes through a helper that gives the matrix a fresh in-memory sink and hands back the
// collected string, so no case sees another's output. One test compares whole reports, the next
// the number formatting and width functions, and the last the name setters, with alerts captured
// by a recorder.
class TextSink : public PrintSink {
public:
    int format() const override { return kPlain; }
    char delimiter() const override { return ','; }
    void append(std::string_view text) override { m_text += text; }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// Annual observations from 1980.
class AnnualLabels : public ObservationLabels {
public:
    // The index is zero-based: t = 3 gives "1983".
    std::string ntodate(long t) const override { return std::to_string(1980 + t); }
    long max_obs_marker_length() const override { return 4; }
};

// Only the matrix and title are required. The result is a copy, because the sink that owns the
// text is destroyed on return.
std::string printed(const MatrixPtr& M, const char* title, long plain = 0,
                    const std::vector<std::string>* headings = nullptr, const ObservationLabels* dset = nullptr) {
    TextSink sink;
    Matrix::matrix_print_to_prn(M, title, plain, headings, dset, &sink);
    return sink.text();
}

}  // namespace

TEST(FamilyPrinting, GoldenTexts) {
    const auto small = ptr({{1, 2}, {3, 4}});
    const auto named = ptr({{1, 2}, {3, 4}});
    named->setRowNames({"a", "bb"});
    const std::vector<std::string> headings{"x", "y"};
    auto dated = ptr({{0.5}, {1.25}});
    Matrix s;
    // The stored dates count from 0: 3 and 4 cover the two rows. They print as "t1 = 4, t2 = 5"
    // without labels, and as 1983 and 1984 with them.
    s.matrix_set_t1(dated, 3);
    s.matrix_set_t2(dated, 4);
    const AnnualLabels labels;

    // Spacing is part of each expected text. Integers 1 to 4 take the longest number plus two,
    // here 3 characters, and a space follows each number. In the named case the row name takes 2,
    // a space 1 and the column 12, so "x" ends at character 15.
    const struct {
        std::string text, expected;
    } cases[] = {
        {printed(nullptr, "T"), "T: matrix is NULL\n"},
        {printed(nullptr, ""), "matrix is NULL\n"},
        {printed(std::make_shared<Matrix>(0, 3), nullptr), "matrix is empty (0 x 3)\n"},
        {printed(std::make_shared<Matrix>(0, 3), "E"), "E: matrix is empty (0 x 3)\n"},
        {printed(small, "M"), "M (2 x 2) \n\n  1   2 \n  3   4 \n\n"},
        {printed(small, "M", 1), "  1   2 \n  3   4 \n\n"},
        {printed(ptr({{0.123456, -0.0}}), nullptr), "     0.12346       0.0000 \n\n"},
        {printed(ptr({{1e6, 2}}), nullptr), "  1e+06       2 \n\n"},
        {printed(ptr({{1234567, 2}}), nullptr), "  1.2346e+06       2.0000 \n\n"},
        // Five significant digits before the point keep C's bare trailing point.
        {printed(ptr({{25565, 0.123456}}), nullptr), "      25565.      0.12346 \n\n"},
        {printed(named, nullptr, 0, &headings),
         "              x            y \n a            1            2 \nbb            3            4 \n\n"},
        {printed(dated, "D", 0, nullptr, &labels), "D (2 x 1) \n\n1983    0.5 \n1984   1.25 \n\n"},
        {printed(dated, "D"), "D (2 x 1) [t1 = 4, t2 = 5]\n\n   0.5 \n  1.25 \n\n"},
        // A missing element prints as NA, in either form (it printed as 1.7977e+308).
        {printed(ptr({{1, NADBL}}), nullptr), "   1   NA \n\n"},
        {printed(ptr({{0.123456, NADBL}}), nullptr), "     0.12346           NA \n\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);

    // A nullptr cannot become the long flag, so this call picks a different overload from the one
    // used above.
    Matrix::matrix_print_to_prn(small, "M", nullptr);  // no sink: nothing happens
}

TEST(FamilyPrinting, FiveDigitNumbersAndWidths) {
    EXPECT_EQ(Matrix::make_numstr(-0.0), "0.0000");
    EXPECT_EQ(Matrix::make_numstr(std::nan("")), "nan");
    EXPECT_EQ(Matrix::make_numstr(2.0), "2.0000");
    EXPECT_EQ(Matrix::make_numstr(-123.456), "-123.46");
    EXPECT_EQ(Matrix::make_numstr(25565), "25565.");
    EXPECT_EQ(Matrix::make_numstr(12345.6), "12346.");
    // The longest entry, 0.123456, sets the result with its 8 characters.
    EXPECT_EQ(Matrix::max_numchars(ptr({{1, 22, 0.123456, 4}})), 8);
    EXPECT_EQ(Matrix::max_numchars(ptr({{1, 22}})), 2);
    EXPECT_EQ(Matrix::max_label_length({"a", "abc", "ab"}, 2), 3);
    // The second argument limits how many labels are measured, so a count of 0 gives 0 although
    // "a" has length 1.
    EXPECT_EQ(Matrix::max_label_length({"a"}, 0), 0);
}

TEST(FamilyPrinting, NamesWithWrongCountAlertAndChangeNothing) {
    // Must exist before the failing calls so that it receives their alerts.
    platform::RecordingAlerts alerts;
    Matrix M(2, 3);
    M.setRowNames({"r1", "r2"});
    M.setRowNames({"only"});
    EXPECT_EQ(M.getRowNames(), (std::vector<std::string>{"r1", "r2"}));
    // The valid call raised no alert. ASSERT stops here on a mismatch, before last() is read.
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "Matrix Error - Cannot set row names");
    M.setColumnNames({"a", "b"});
    EXPECT_TRUE(M.getColumnNames().empty());
    EXPECT_EQ(alerts.last(), (platform::AlertRequest{"Matrix Error - Cannot set column names",
                                                     "The length of the row array must be equal to the numer of  "
                                                     "matrix columns",
                                                     {"Ok"}}));
    // Given an argument, this stores the names without comparing counts: two are kept for three
    // columns.
    M.getColumnNames(std::vector<std::string>{"any", "count"});
    EXPECT_EQ(M.getColumnNames().size(), 2u);
    EXPECT_EQ(M.matrix_set_rownames(nullptr, {}), 2);
}
