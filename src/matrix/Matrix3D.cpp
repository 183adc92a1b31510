/*
 * Stores a three-way array in one vector, which the methods reach through index arithmetic or,
 * where sizes already match, position by position. Sizes and storage change together in matrix(),
 * which the constructor, the loaders and the archive reader go through, so the block length stays
 * the product of the three sizes. Reads that may fall outside go through at(), which yields NaN,
 * and setMatrix tests each target with inside() before writing. Binding is built on setMatrix, and
 * the element-wise operators share elementWise. Size mismatches there are announced by an alert
 * and the work still goes on, so callers get a result either way.
 */
#include "matrix/Matrix3D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "matrix/Messages.h"
#include "matrix/TextFormatSupport.h"
#include "platform/Alert.h"
#include "platform/NumberText.h"
#include "platform/KeyedArchive.h"
#include "platform/Random.h"
#include "platform/Text.h"

namespace norvatek {

namespace {

// Length of one dimension of a selection. An empty list stands for the whole dimension, not for
// nothing, so a selection of zero elements can't be expressed with a list.
long count(const std::vector<long>& list, long all) {
    return list.empty() ? all : static_cast<long>(list.size());
}
// Partner of count(): with an empty list, position k selects index k itself. The two must agree on
// what empty means, or loops bounded by count() would read past the list.
long pick(const std::vector<long>& list, long k) {
    return list.empty() ? k : list[k];
}
// Both ends are included, so 2 to 4 gives 3. A reversed range such as 4 to 2 gives -1, which is
// raised to 0 and makes the loops over it do nothing.
long span(long first, long last) {
    return std::max(last - first + 1, 0L);
}

}  // namespace

// A quiet NaN passes through ordinary arithmetic, which elementWise relies on to mark positions
// the other array lacks.
double Matrix3D::kNaN() {
    return std::numeric_limits<double>::quiet_NaN();
}

Matrix3D::Matrix3D(long rows, long cols, long slices, double value) {
    matrix(rows, cols, slices, value);
}

// ---- Sizing and filling -----------------------------------------------------------------------------------------

void Matrix3D::matrix(long rows, long cols, long slices, double value) {
    // Negative sizes become 0 before the product is taken, so two negative sizes can't multiply
    // into a positive element count.
    m_m = std::max(rows, 0L);
    m_n = std::max(cols, 0L);
    m_k = std::max(slices, 0L);
    // assign overwrites the whole block, so no old element survives, even when the sizes are
    // unchanged.
    m_block.assign(static_cast<std::size_t>(m_m * m_n * m_k), value);
}

void Matrix3D::create() {
    matrix(m_m, m_n, m_k, 0.0);
}

// The copy is complete before it replaces the receiver, so the old elements are still readable at
// their old positions while the new layout is filled.
void Matrix3D::resize(long rows, long cols, long slices) {
    *this = constructWithCopy(rows, cols, slices);
}

// The loops are bounded by the receiver's present sizes, so source must supply at least that many
// pointers and values at each level. With an empty dimension no element is read.
void Matrix3D::matrixFrom(const double* const* const* source) {
    for (long i = 0; i < m_m; ++i)
        for (long j = 0; j < m_n; ++j)
            for (long k = 0; k < m_k; ++k) set(i, j, k, source[i][j][k]);
}

void Matrix3D::matrixRowColSlice(const double* const* const* source, long rows, long cols, long slices) {
    // Sizes must be set first, because matrixFrom takes its loop limits from them.
    matrix(rows, cols, slices);
    matrixFrom(source);
}

bool Matrix3D::matrixSizeval(const double* packed, long length, long rows, long cols) {
    // The division drops any remainder, and the product in the next test exposes it: for 2 x 3,
    // length 24 gives 4 slices and passes, while length 25 also gives 4 but 24 differs from 25.
    // With no rows or no columns slices is 0, which avoids dividing by zero and accepts only
    // length 0.
    const long slices = rows > 0 && cols > 0 ? length / (rows * cols) : 0;
    if (rows < 0 || cols < 0 || length != rows * cols * slices) {
        platform::alert(matrixmsg::kMatrixError, matrixmsg::kArrayLengthMultipleMN);
        return false;
    }
    matrix(rows, cols, slices);
    // The input runs with the row fastest while the block runs with the slice fastest, so elements
    // must be moved one by one rather than copied as a block.
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j)
            for (long k = 0; k < slices; ++k) set(i, j, k, packed[i + rows * (j + cols * k)]);
    return true;
}

// The shift by 33 leaves values from 0 to 2147483647, each of which a double holds exactly.
Matrix3D Matrix3D::random(long rows, long cols, long slices) {
    Matrix3D out(rows, cols, slices);
    // Whole numbers of 31 bits, drawn in index order.
    for (double& value : out.m_block) value = static_cast<double>(platform::random::nextUInt64() >> 33);
    return out;
}

Matrix3D Matrix3D::identity(long rows, long cols, long slices) {
    Matrix3D out(rows, cols, slices);
    // The shortest dimension ends the diagonal: a 2 x 3 x 4 array gets ones at (0, 0, 0) and (1,
    // 1, 1) only.
    for (long i = 0; i < std::min({rows, cols, slices}); ++i) out.set(i, i, i, 1.0);
    return out;
}

// ---- Access and conversions -----------------------------------------------------------------------------------

bool Matrix3D::setArrayA(const std::vector<double>& values) {
    // Only the total is compared, and the receiver's sizes stay as they are. A 2 x 3 x 4 receiver
    // takes any 24 values and reads them by its own layout.
    if (values.size() != m_block.size()) return false;
    m_block = values;
    return true;
}

Matrix3D Matrix3D::constructWithCopy(long rows, long cols, long slices) const {
    Matrix3D out(rows, cols, slices);
    // The limits come from out, whose sizes have already had negatives raised to 0.
    for (long i = 0; i < out.m_m; ++i)
        for (long j = 0; j < out.m_n; ++j)
            for (long k = 0; k < out.m_k; ++k) out.set(i, j, k, at(i, j, k));
    return out;
}

// Inverse of the packing matrixSizeval reads. In a 2 x 3 x 4 array, element (1, 2, 0) goes to 1 +
// 2 * 2 = 5, whereas the block holds it at 0 + 4 * (2 + 3 * 1) = 20.
std::vector<double> Matrix3D::getColumnPackedCopy() const {
    std::vector<double> out(m_block.size());
    for (long i = 0; i < m_m; ++i)
        for (long j = 0; j < m_n; ++j)
            for (long k = 0; k < m_k; ++k) out[i + m_m * (j + m_n * k)] = get(i, j, k);
    return out;
}

// ---- Sub-arrays -------------------------------------------------------------------------------------------------

Matrix3D Matrix3D::getMatrix(long r1, long r2, long c1, long c2, long s1, long s2) const {
    // The result is numbered from 0 whatever the range starts at: with r1 = 2, its row 0 is the
    // receiver's row 2. The range may run past the array, and those positions become NaN.
    Matrix3D out(span(r1, r2), span(c1, c2), span(s1, s2));
    for (long a = 0; a < out.m_m; ++a)
        for (long b = 0; b < out.m_n; ++b)
            for (long c = 0; c < out.m_k; ++c) out.set(a, b, c, at(r1 + a, c1 + b, s1 + c));
    return out;
}

// Lists may reorder or repeat indices: r = {2, 0, 2} gives three rows, the first and last equal.
// An index outside the array gives NaN for its entire row, column or slice.
Matrix3D Matrix3D::getMatrix(const std::vector<long>& r, const std::vector<long>& c,
                             const std::vector<long>& s) const {
    Matrix3D out(count(r, m_m), count(c, m_n), count(s, m_k));
    for (long a = 0; a < out.m_m; ++a)
        for (long b = 0; b < out.m_n; ++b)
            for (long d = 0; d < out.m_k; ++d) out.set(a, b, d, at(pick(r, a), pick(c, b), pick(s, d)));
    return out;
}

Matrix3D Matrix3D::getMatrix(long r1, long r2, const std::vector<long>& c, const std::vector<long>& s) const {
    Matrix3D out(span(r1, r2), count(c, m_n), count(s, m_k));
    for (long a = 0; a < out.m_m; ++a)
        for (long b = 0; b < out.m_n; ++b)
            for (long d = 0; d < out.m_k; ++d) out.set(a, b, d, at(r1 + a, pick(c, b), pick(s, d)));
    return out;
}

Matrix3D Matrix3D::getMatrix(const std::vector<long>& r, long c1, long c2, const std::vector<long>& s) const {
    Matrix3D out(count(r, m_m), span(c1, c2), count(s, m_k));
    for (long a = 0; a < out.m_m; ++a)
        for (long b = 0; b < out.m_n; ++b)
            for (long d = 0; d < out.m_k; ++d) out.set(a, b, d, at(pick(r, a), c1 + b, pick(s, d)));
    return out;
}

// X is read from its own position (0, 0, 0), not from r1, c1, s1. Where X is smaller than the
// ranges, at() supplies NaN and that NaN is written, so old elements there are not kept. The
// receiver never grows.
void Matrix3D::setMatrix(long r1, long r2, long c1, long c2, long s1, long s2, const Matrix3D& X) {
    for (long a = 0; a < span(r1, r2); ++a)
        for (long b = 0; b < span(c1, c2); ++b)
            for (long c = 0; c < span(s1, s2); ++c)
                if (inside(r1 + a, c1 + b, s1 + c)) set(r1 + a, c1 + b, s1 + c, X.at(a, b, c));
}

// An empty list covers the receiver's whole dimension, not that of X. If a list repeats an index,
// the later entry overwrites the earlier one.
void Matrix3D::setMatrix(const std::vector<long>& r, const std::vector<long>& c, const std::vector<long>& s,
                         const Matrix3D& X) {
    for (long a = 0; a < count(r, m_m); ++a)
        for (long b = 0; b < count(c, m_n); ++b)
            for (long d = 0; d < count(s, m_k); ++d) {
                const long i = pick(r, a), j = pick(c, b), k = pick(s, d);
                if (inside(i, j, k)) set(i, j, k, X.at(a, b, d));
            }
}

void Matrix3D::setMatrix(const std::vector<long>& r, long c1, long c2, long s1, long s2, const Matrix3D& X) {
    for (long a = 0; a < count(r, m_m); ++a)
        for (long b = 0; b < span(c1, c2); ++b)
            for (long d = 0; d < span(s1, s2); ++d) {
                const long i = pick(r, a);
                if (inside(i, c1 + b, s1 + d)) set(i, c1 + b, s1 + d, X.at(a, b, d));
            }
}

void Matrix3D::setMatrix(long r1, long r2, const std::vector<long>& c, const std::vector<long>& s,
                         const Matrix3D& X) {
    for (long a = 0; a < span(r1, r2); ++a)
        for (long b = 0; b < count(c, m_n); ++b)
            for (long d = 0; d < count(s, m_k); ++d) {
                const long j = pick(c, b), k = pick(s, d);
                if (inside(r1 + a, j, k)) set(r1 + a, j, k, X.at(a, b, d));
            }
}

// ---- Binding ----------------------------------------------------------------------------------------------------

Matrix3D Matrix3D::rbind(const Matrix3D& B) const {
    // The alert doesn't stop the binding: the result takes the receiver's columns and slices,
    // surplus ones of B are dropped and lacking ones become NaN.
    if (B.m_n != m_n || B.m_k != m_k) platform::alert(matrixmsg::kRowBinding3DTitle, matrixmsg::kUnequalColumnsSlices);
    Matrix3D out(m_m + B.m_m, m_n, m_k);
    out.setMatrix(0, m_m - 1, 0, m_n - 1, 0, m_k - 1, *this);
    // B starts right after the receiver's last row: with 2 rows and 3 rows, the receiver fills
    // rows 0 to 1 and B rows 2 to 4. An empty array gives a range ending one before its start,
    // which span() turns into no work.
    out.setMatrix(m_m, m_m + B.m_m - 1, 0, m_n - 1, 0, m_k - 1, B);
    return out;
}

Matrix3D Matrix3D::cbind(const Matrix3D& B) const {
    if (B.m_m != m_m || B.m_k != m_k) platform::alert(matrixmsg::kColumnBinding3DTitle, matrixmsg::kUnequalRowsSlices);
    Matrix3D out(m_m, m_n + B.m_n, m_k);
    out.setMatrix(0, m_m - 1, 0, m_n - 1, 0, m_k - 1, *this);
    // The column range is shifted by m_n while rows and slices keep the receiver's ranges, so
    // together the two calls write each element of the result.
    out.setMatrix(0, m_m - 1, m_n, m_n + B.m_n - 1, 0, m_k - 1, B);
    return out;
}

Matrix3D Matrix3D::kbind(const Matrix3D& B) const {
    if (B.m_m != m_m || B.m_n != m_n) platform::alert(matrixmsg::kSliceBinding3DTitle, matrixmsg::kUnequalRowsColumns);
    Matrix3D out(m_m, m_n, m_k + B.m_k);
    out.setMatrix(0, m_m - 1, 0, m_n - 1, 0, m_k - 1, *this);
    // The slices of B land after the receiver's own, which spreads them through the block since
    // the slice index is fastest. This is why binding works by index and doesn't append one block
    // to the other.
    out.setMatrix(0, m_m - 1, 0, m_n - 1, m_k, m_k + B.m_k - 1, B);
    return out;
}

// ---- Arithmetic and measures ------------------------------------------------------------------------------------

bool Matrix3D::isSymmetric() const {
    // Symmetry is between column and slice within one row, so those two sizes must match; the
    // number of rows is free. Each pair is compared once, with c below j. NaN differs from itself,
    // so a NaN off the diagonal makes the answer false, while one on the diagonal isn't looked at.
    if (m_n != m_k) return false;
    for (long i = 0; i < m_m; ++i)
        for (long j = 0; j < m_n; ++j)
            for (long c = 0; c < j; ++c)
                if (get(i, j, c) != get(i, c, j)) return false;
    return true;
}

// A mismatch raises the alert as a side effect, so calling this a second time for the same
// operation would show it twice.
bool Matrix3D::checkMatrixDimensions(const Matrix3D& B) const {
    if (B.m_m == m_m && B.m_n == m_n && B.m_k == m_k) return true;
    platform::alert(matrixmsg::kMatrixError, matrixmsg::kDimensionsMustAgree);
    return false;
}

Matrix3D Matrix3D::elementWise(const Matrix3D& B, double (*op)(double, double)) const {
    Matrix3D out(m_m, m_n, m_k);
    if (checkMatrixDimensions(B)) {
        // Equal sizes mean equal layouts, so position p is the same element in both blocks. With
        // differing sizes that fails: position 2 is (0, 1, 0) in a 1 x 2 x 2 array but (0, 0, 2)
        // in a 1 x 2 x 3 one, hence the indexed loop below.
        for (std::size_t p = 0; p < m_block.size(); ++p) out.m_block[p] = op(m_block[p], B.m_block[p]);
        return out;
    }
    // Only the part both arrays have is defined; the rest of the result is NaN.
    for (long i = 0; i < m_m; ++i)
        for (long j = 0; j < m_n; ++j)
            for (long k = 0; k < m_k; ++k) out.set(i, j, k, op(get(i, j, k), B.at(i, j, k)));
    return out;
}

Matrix3D Matrix3D::uminus() const {
    return times(-1.0);
}
Matrix3D Matrix3D::plus(const Matrix3D& B) const {
    return elementWise(B, [](double a, double b) { return a + b; });
}
Matrix3D Matrix3D::minus(const Matrix3D& B) const {
    return elementWise(B, [](double a, double b) { return a - b; });
}
Matrix3D Matrix3D::arrayTimes(const Matrix3D& B) const {
    return elementWise(B, [](double a, double b) { return a * b; });
}
Matrix3D Matrix3D::arrayRightDivide(const Matrix3D& B) const {
    return elementWise(B, [](double a, double b) { return a / b; });
}
// The operands are swapped compared with arrayRightDivide: the receiver is the divisor, so 2 and 6
// give 3.
Matrix3D Matrix3D::arrayLeftDivide(const Matrix3D& B) const {
    return elementWise(B, [](double a, double b) { return b / a; });
}
// The sum is finished in a new array before it is assigned, so B may be the receiver itself. After
// a size mismatch the receiver keeps its sizes, and elements B lacks are lost to NaN.
Matrix3D& Matrix3D::plusEquals(const Matrix3D& B) {
    return *this = plus(B);
}
Matrix3D& Matrix3D::minusEquals(const Matrix3D& B) {
    return *this = minus(B);
}
Matrix3D& Matrix3D::arrayTimesEquals(const Matrix3D& B) {
    return *this = arrayTimes(B);
}
Matrix3D& Matrix3D::arrayLeftDivideEquals(const Matrix3D& B) {
    return *this = arrayLeftDivide(B);
}

Matrix3D Matrix3D::times(double s) const {
    Matrix3D out(*this);
    return out.timesEquals(s);
}

Matrix3D& Matrix3D::timesEquals(double s) {
    for (double& v : m_block) v *= s;
    return *this;
}

double Matrix3D::trace() const {
    double sum = 0.0;
    // Stops at the shortest dimension, so unequal sizes are accepted, and an empty array gives 0.
    for (long i = 0; i < std::min({m_m, m_n, m_k}); ++i) sum += get(i, i, i);
    return sum;
}

// ---- Archive and text -------------------------------------------------------------------------------------------

void Matrix3D::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt(m_m, "m");
    coder.encodeInt(m_n, "n");
    coder.encodeInt(m_k, "k");
    coder.encodeDoubles(m_block, "ArrayA");
}

// The receiver is emptied first, so if the size check throws it is left as a 0 x 0 x 0 array, not
// with its former contents.
void Matrix3D::initWithCoder(platform::KeyedUnarchiver& coder) {
    *this = Matrix3D();
    const long rows = static_cast<long>(coder.decodeInt("m"));
    const long cols = static_cast<long>(coder.decodeInt("n"));
    const long slices = static_cast<long>(coder.decodeInt("k"));
    const auto values = coder.decodeDoubles("ArrayA");
    // Negative sizes are tested separately because two of them could cancel: -2, -3 and 4 also
    // multiply to 24.
    if (rows < 0 || cols < 0 || slices < 0 || values.size() != static_cast<std::size_t>(rows * cols * slices))
        throw platform::ArchiveError("Matrix3D archive holds " + std::to_string(values.size()) + " elements for a " +
                                     std::to_string(rows) + " x " + std::to_string(cols) + " x " +
                                     std::to_string(slices) + " array");
    matrix(rows, cols, slices);
    m_block = values;
}

// Reads the header line, then elements. Any refusal shows an alert and returns: before the sizes
// are accepted the receiver is untouched, afterwards it keeps the elements read so far.
void Matrix3D::matrixScan(std::string_view text) {
    long row = -1;  // header not yet read
    for (const TokenLine& line : tokenLines(text)) {
        const auto& tokens = line.tokens;
        if (row == -1) {
            if (const auto refusal = headerNotNumbers(line, 3)) {
                platform::alert(matrixmsg::kDataInputTitle, *refusal);
                return;
            }
            // A header of no rows is a line to ignore, as every line whose leading number is 0 is.
            if (headerOfNoRows(tokens)) continue;
            if (tokens.size() < 3) {
                platform::alert(matrixmsg::kDataInputTitle, matrixmsg::kExpectRowsColumnsSlices);
                return;
            }
            if (const auto negative = negativeHeaderCount(tokens, {"rows", "columns", "slices"})) {
                platform::alert(matrixmsg::kDataInputTitle, *negative);
                return;
            }
            const long rows = headerCount(tokens[0]), cols = headerCount(tokens[1]), slices = headerCount(tokens[2]);
            // No input declares more elements than it has bytes; an empty dimension still takes its
            // place in the others, so it counts as one.
            const auto bytes = static_cast<long>(text.size());
            // Dividing the byte count avoids a product of three declared sizes that could
            // overflow. For 100 bytes, 4 columns and 5 slices the limit is 100 / 4 / 5 = 5 rows,
            // so 6 are refused before storage is allocated.
            if (rows > bytes / std::max(cols, 1L) / std::max(slices, 1L) ||
                (rows > 0 && cols > bytes / std::max(slices, 1L))) {
                platform::alert(matrixmsg::kDataInputTitle,
                                platform::stringWithFormat(matrixmsg::kSizeBeyondFile, rows, cols * slices, bytes));
                return;
            }
            // Storage starts at 0, so rows the text doesn't supply stay 0 without an alert.
            matrix(rows, cols, slices);
            row = 0;
            continue;
        }
        // One row: every column's values for every slice.
        std::size_t t = 0;
        // A line may hold several rows, but a row can't continue on the next line. With 2 columns
        // and 3 slices, 12 tokens fill two rows, while 7 fill one and then raise the too-few
        // alert.
        while (t < tokens.size()) {
            // Must come before any element is stored, since set() doesn't check its indices. It
            // also ends the loop when there are no columns or slices, where a pass uses up no
            // token.
            if (row >= m_m) {
                platform::alert(matrixmsg::kDataInputTitle, matrixmsg::kTooManyRows);
                return;
            }
            for (long j = 0; j < m_n; ++j)
                for (long k = 0; k < m_k; ++k) {
                    if (t >= tokens.size()) {
                        platform::alert(matrixmsg::kDataInputTitle, matrixmsg::kTooFewElements);
                        return;
                    }
                    std::string refusal;
                    const auto value = readElement(line, t++, refusal);
                    if (!value) {
                        platform::alert(matrixmsg::kDataInputTitle, refusal);
                        return;
                    }
                    set(row, j, k, *value);
                }
            ++row;
        }
    }
}

// The %f format keeps six decimals, so 0.1234567 is written as 0.123457 and reading the text back
// gives the rounded value.
std::string Matrix3D::writtenForm() const {
    std::string out = "% Rows\tColumns\tSlices\n";
    out += platform::stringWithFormat("%ld\t%ld\t%ld\n", m_m, m_n, m_k);
    out += "% Matrix elements\n";
    for (long i = 0; i < m_m; ++i) {
        for (long j = 0; j < m_n; ++j)
            for (long k = 0; k < m_k; ++k) out += platform::stringWithFormat("%f\t", get(i, j, k));
        out += "\n";
    }
    return out;
}

void Matrix3D::write(RichTextView& view) const {
    view.setRichText(true);
    view.append(writtenForm(), RichTextStyle::TitleBoldBlue12);
}

std::string Matrix3D::toString() const {
    // The width of Matrix::toString: the largest value, negative values counting eleven times their size;
    // two decimals as soon as one value is not within 0.01 of a whole number.
    double maxval = 0.0;
    bool fractional = false;
    for (double value : m_block) {
        const double scanned = value < 0.0 ? value * -11.0 : value;
        maxval = std::max(maxval, scanned);
        // For an exact whole number the logarithm is minus infinity, which fails the test. NaN and
        // infinite values fail it too, because the comparison with NaN is false.
        if (std::log10(std::fabs(scanned - std::rint(scanned))) >= -2.0) fractional = true;
    }
    // Zero and infinity have no finite logarithm to convert to a whole width, so they count as
    // magnitude 0.
    const double magnitude = (maxval > 0.0 && std::isfinite(maxval)) ? std::log10(maxval) : 0.0;
    // 123 gives 2.09 + 1, cut to 3. With decimals the extra 3 cover the point and two digits: 12.5
    // gives 1.10 + 4, cut to 5, the length of 12.50. The factor of eleven makes room for the minus
    // sign: -12.5 scans as 137.5 and gives 6.
    const long width = static_cast<long>(magnitude + (fractional ? 4.0 : 1.0));
    const long decimals = fractional ? 2 : 0;
    std::string out;
    for (long i = 0; i < m_m; ++i) {
        for (long j = 0; j < m_n; ++j)
            for (long k = 0; k < m_k; ++k) out += " " + fixedWidth(get(i, j, k), width, decimals);
        out += "\n";
    }
    return out;
}

void Matrix3D::print(RichTextView& view, long width, long afterDecimal) const {
    const long decimals = std::max(afterDecimal, 0L);
    // The two added places separate neighbouring entries: for width 8 and 2 decimals, 3.14 is
    // padded to 10 characters with 6 blanks.
    print(view, [decimals](double value) { return fmt::format("{:.{}f}", value, decimals); }, width + 2);
}

// Prints one block per row index, headed by that index, with a line for each column and the slices
// across it.
void Matrix3D::print(RichTextView& view, const Matrix::NumberFormatter& format, long width) const {
    view.setRichText(true);
    view.append("Matrix: \n", RichTextStyle::TitleBoldBlue12);
    for (long i = 0; i < m_m; ++i) {
        view.append(std::to_string(i) + ":\n");
        for (long j = 0; j < m_n; ++j) {
            for (long k = 0; k < m_k; ++k) {
                const std::string text = format(get(i, j, k));
                // At least one blank follows each entry, so text as long as the width or longer
                // pushes the line out of alignment but doesn't run into the next number.
                const long blanks = std::max(width - static_cast<long>(text.size()), 1L);
                view.append(text + std::string(static_cast<std::size_t>(blanks), ' '), RichTextStyle::MessageFont11);
            }
            view.append("\n");
        }
        view.append("\n");
    }
}

}  // namespace norvatek
