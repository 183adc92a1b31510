// The general family of Matrix: sub-matrices, binding, arithmetic, measures and printable forms.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <cblas.h>

#include "matrix/Matrix.h"
#include "matrix/Messages.h"
#include "matrix/TextFormatSupport.h"
#include "platform/Alert.h"
#include "platform/Text.h"

namespace norvatek {

namespace {

// Products with fewer multiply-adds than this run in the plain loop, whose summation order (increasing
// index from 0.0) the reports' last digits follow; larger ones go to BLAS.
constexpr double kBlasProductThreshold = 32.0 * 32.0 * 32.0;

// An empty index list stands for the whole dimension, here and in pickIndex: with {4, 2} the count
// is 2 and position 1 picks index 2, while with {} the count is `all` and position 1 picks 1.
long countIndices(const std::vector<long>& list, long all) {
    return list.empty() ? all : static_cast<long>(list.size());
}
long pickIndex(const std::vector<long>& list, long k) {
    return list.empty() ? k : list[k];
}

}  // namespace

// ---- Sub-matrices ------------------------------------------------------------------------------------

Matrix Matrix::getMatrix(long i0, long i1, long j0, long j1) const {
    // Both bounds are inclusive, so i0 = 2 and i1 = 4 give three rows. A range whose end lies
    // before its start is clamped to size 0, and the loops then copy nothing.
    Matrix out(std::max(i1 - i0 + 1, 0L), std::max(j1 - j0 + 1, 0L));
    for (long i = i0; i <= i1; ++i)
        for (long j = j0; j <= j1; ++j) out.set(i - i0, j - j0, at(i, j));
    return out;
}

// Rows and columns come out in list order, and an index listed twice is copied twice. An empty
// list selects the whole dimension.
Matrix Matrix::getMatrix(const std::vector<long>& r, const std::vector<long>& c) const {
    const long rows = countIndices(r, m_m);
    const long cols = countIndices(c, m_n);
    Matrix out(rows, cols);
    for (long a = 0; a < rows; ++a)
        for (long b = 0; b < cols; ++b) out.set(a, b, at(pickIndex(r, a), pickIndex(c, b)));
    return out;
}

Matrix Matrix::getMatrix(long i0, long i1, const std::vector<long>& c) const {
    // The list is counted directly here, without countIndices: an empty c gives a result with no
    // columns, not all of them. The overload that takes a row list and a column range treats an
    // empty r the same way.
    const long cols = static_cast<long>(c.size());
    Matrix out(std::max(i1 - i0 + 1, 0L), cols);
    for (long i = i0; i <= i1; ++i)
        for (long b = 0; b < cols; ++b) out.set(i - i0, b, at(i, c[b]));
    return out;
}

Matrix Matrix::getMatrix(const std::vector<long>& r, long j0, long j1) const {
    const long rows = static_cast<long>(r.size());
    Matrix out(rows, std::max(j1 - j0 + 1, 0L));
    for (long a = 0; a < rows; ++a)
        for (long j = j0; j <= j1; ++j) out.set(a, j - j0, at(r[a], j));
    return out;
}

// X is read relative to the target corner, so its element (0, 0) lands on (i0, j0). Targets
// outside this matrix are skipped; the matrix never grows to take them.
void Matrix::setMatrix(long i0, long i1, long j0, long j1, const Matrix& X) {
    for (long i = i0; i <= i1; ++i)
        for (long j = j0; j <= j1; ++j)
            if (inside(i, j)) set(i, j, X.at(i - i0, j - j0));
}

// Unlike in the getter with two lists, an empty list writes nothing. When an index is repeated,
// the later entry overwrites the earlier one.
void Matrix::setMatrix(const std::vector<long>& r, const std::vector<long>& c, const Matrix& X) {
    for (long a = 0; a < static_cast<long>(r.size()); ++a)
        for (long b = 0; b < static_cast<long>(c.size()); ++b)
            if (inside(r[a], c[b])) set(r[a], c[b], X.at(a, b));
}

void Matrix::setMatrix(const std::vector<long>& r, long j0, long j1, const Matrix& X) {
    for (long a = 0; a < static_cast<long>(r.size()); ++a)
        for (long j = j0; j <= j1; ++j)
            if (inside(r[a], j)) set(r[a], j, X.at(a, j - j0));
}

void Matrix::setMatrix(long i0, long i1, const std::vector<long>& c, const Matrix& X) {
    for (long i = i0; i <= i1; ++i)
        for (long b = 0; b < static_cast<long>(c.size()); ++b)
            if (inside(i, c[b])) set(i, c[b], X.at(i - i0, b));
}

// ---- Binding -----------------------------------------------------------------------------------------

Matrix Matrix::rbind(const Matrix& B) const {
    // The alert does not end the binding. The result keeps the column count of this matrix, so
    // further columns of B are dropped.
    if (B.m_n != m_n) platform::alert(matrixmsg::kRowBindingTitle, matrixmsg::kUnequalColumns);
    Matrix out(m_m + std::max(B.m_m, 0L), m_n);
    out.setMatrix(0, m_m - 1, 0, m_n - 1, *this);
    // The rows of B follow directly: with 2 rows here and 3 in B, they fill rows 2 to 4.
    out.setMatrix(m_m, m_m + B.m_m - 1, 0, m_n - 1, B);
    return out;
}

Matrix Matrix::cbind(const Matrix& B) const {
    if (B.m_m != m_m) platform::alert(matrixmsg::kColumnBindingTitle, matrixmsg::kUnequalRows);
    Matrix out(m_m, m_n + std::max(B.m_n, 0L));
    out.setMatrix(0, m_m - 1, 0, m_n - 1, *this);
    out.setMatrix(0, m_m - 1, m_n, m_n + B.m_n - 1, B);
    return out;
}

// ---- Arithmetic --------------------------------------------------------------------------------------

bool Matrix::checkMatrixDimensions(const Matrix& B) const {
    if (B.m_m == m_m && B.m_n == m_n) return true;
    platform::alert(matrixmsg::kMatrixError, matrixmsg::kDimensionsMustAgree);
    return false;
}

// Shared kernel of the element-by-element operations. The element of this matrix is the first
// argument of op and that of B the second, which matters for the divisions. The result has the
// shape of this matrix even when the dimensions differ, and assignElements relies on that. As op
// is a plain function pointer, a lambda passed here cannot capture anything.
Matrix Matrix::elementWise(const Matrix& B, double (*op)(double, double)) const {
    Matrix out(m_m, m_n);
    if (checkMatrixDimensions(B)) {
        // Equal dimensions mean equal block layouts, so one running index addresses the same
        // element in all three blocks.
        for (std::size_t k = 0; k < m_block.size(); ++k) out.m_block[k] = op(m_block[k], B.m_block[k]);
    } else {
        // Only the part both operands have is defined; the rest of the result is NaN.
        for (long i = 0; i < m_m; ++i)
            for (long j = 0; j < m_n; ++j) out.set(i, j, op(get(i, j), B.at(i, j)));
    }
    return out;
}

// Takes over the elements only, not the dimensions, so the result must have the shape of this
// matrix. The result is complete before the old block is replaced, which lets an operand be this
// matrix itself.
Matrix& Matrix::assignElements(Matrix&& result) {
    m_block = std::move(result.m_block);
    // The row pointers refer into the element block; after the move they would still point at the
    // old storage.
    rebuildRowPointers();
    return *this;
}

Matrix Matrix::uminus() const {
    Matrix out(m_m, m_n);
    for (std::size_t k = 0; k < m_block.size(); ++k) out.m_block[k] = -m_block[k];
    return out;
}

Matrix Matrix::plus(const Matrix& B) const {
    return elementWise(B, [](double a, double b) { return a + b; });
}
Matrix& Matrix::plusEquals(const Matrix& B) {
    return assignElements(plus(B));
}
Matrix Matrix::minus(const Matrix& B) const {
    return elementWise(B, [](double a, double b) { return a - b; });
}
Matrix& Matrix::minusEquals(const Matrix& B) {
    return assignElements(minus(B));
}
Matrix Matrix::arrayTimes(const Matrix& B) const {
    return elementWise(B, [](double a, double b) { return a * b; });
}
Matrix& Matrix::arrayTimesEquals(const Matrix& B) {
    return assignElements(arrayTimes(B));
}
Matrix Matrix::arrayRightDivide(const Matrix& B) const {
    return elementWise(B, [](double a, double b) { return a / b; });
}
Matrix Matrix::arrayRightDivideEquals(const Matrix& B) const {
    return arrayRightDivide(B);
}
// The operands are reversed against arrayRightDivide: 2 here and 6 in B give 6 / 2 = 3.
Matrix Matrix::arrayLeftDivide(const Matrix& B) const {
    return elementWise(B, [](double a, double b) { return b / a; });
}
Matrix& Matrix::arrayLeftDivideEquals(const Matrix& B) {
    return assignElements(arrayLeftDivide(B));
}

Matrix Matrix::times(double s) const {
    Matrix out(m_m, m_n);
    for (std::size_t k = 0; k < m_block.size(); ++k) out.m_block[k] = s * m_block[k];
    return out;
}

// Scales in place, so the block stays where it is and the row pointers remain valid.
Matrix& Matrix::timesEquals(double s) {
    for (double& value : m_block) value *= s;
    return *this;
}

Matrix Matrix::timesMatrix(const Matrix& B) const {
    if (B.m_m != m_n) {
        platform::alert(matrixmsg::kMatrixError, matrixmsg::kInnerDimensionsMustAgree);
        return Matrix();
    }
    Matrix C(m_m, B.m_n);
    // Without result elements there is nothing to compute. If only the inner dimension is 0, C
    // does have elements, and the plain loop below fills them with empty sums of 0.0.
    if (C.m_block.empty()) return C;
    // Multiplied as doubles so that large dimensions cannot overflow an integer product. Two 32 x
    // 32 matrices give 32768 and just reach BLAS; 31 x 32 by 32 x 32 gives 31744 and stays in the
    // loop.
    const double work = static_cast<double>(m_m) * static_cast<double>(m_n) * static_cast<double>(B.m_n);
    if (work >= kBlasProductThreshold && m_n > 0) {
        // In row-major order the leading dimension of each block is its column count. The factor
        // 0.0 makes BLAS overwrite C instead of adding to it.
        cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, static_cast<int>(m_m), static_cast<int>(B.m_n),
                    static_cast<int>(m_n), 1.0, m_block.data(), static_cast<int>(m_n), B.m_block.data(),
                    static_cast<int>(B.m_n), 0.0, C.m_block.data(), static_cast<int>(C.m_n));
        return C;
    }
    // Each column of B is gathered into a contiguous buffer once, so the inner sum runs over two
    // contiguous arrays rather than striding through the rows of B.
    std::vector<double> column(static_cast<std::size_t>(m_n));
    for (long k = 0; k < B.m_n; ++k) {
        for (long t = 0; t < m_n; ++t) column[t] = B.get(t, k);
        for (long i = 0; i < m_m; ++i) {
            const double* row = m_rows[i];
            double sum = 0.0;
            for (long t = 0; t < m_n; ++t) sum += row[t] * column[t];
            C.set(i, k, sum);
        }
    }
    return C;
}

Matrix Matrix::transpose() const {
    Matrix out(m_n, m_m);
    for (long i = 0; i < m_m; ++i)
        for (long j = 0; j < m_n; ++j) out.set(j, i, get(i, j));
    return out;
}

// ---- Measures ----------------------------------------------------------------------------------------

double Matrix::norm1() const {
    // Largest column sum of magnitudes, 0 for an empty matrix. For the rows (1, -2) and (3, 4) the
    // sums are 4 and 6, so the result is 6; normInf adds along the rows instead, 3 and 7, and
    // gives 7.
    double best = 0.0;
    for (long j = 0; j < m_n; ++j) {
        double sum = 0.0;
        for (long i = 0; i < m_m; ++i) sum += std::fabs(get(i, j));
        best = std::max(best, sum);
    }
    return best;
}

double Matrix::normInf() const {
    double best = 0.0;
    for (long i = 0; i < m_m; ++i) {
        double sum = 0.0;
        for (long j = 0; j < m_n; ++j) sum += std::fabs(get(i, j));
        best = std::max(best, sum);
    }
    return best;
}

double Matrix::normF() const {
    double r = 0.0;
    // Folding with hypot avoids squaring large elements, which could overflow: 3, 4, 12 run
    // through 3 and 5 to 13.
    for (double value : m_block) r = std::hypot(r, value);
    return r;
}

double Matrix::trace() const {
    double sum = 0.0;
    // A matrix that is not square is summed along the diagonal it has, up to the shorter
    // dimension.
    for (long i = 0; i < std::min(m_m, m_n); ++i) sum += get(i, i);
    return sum;
}

bool Matrix::isSymmetric() const {
    if (m_m != m_n) return false;
    // Each pair is compared once, from below the diagonal. Equality is exact, without tolerance,
    // and a NaN on either side fails it.
    for (long i = 0; i < m_m; ++i)
        for (long j = 0; j < i; ++j)
            if (!(get(i, j) == get(j, i))) return false;
    // The pair loop never visits the diagonal, so a NaN there needs its own test.
    for (long i = 0; i < m_m; ++i)
        if (std::isnan(get(i, i))) return false;
    return true;
}

// Bubble sort of the rows, ascending by column 1 and then by column 0: (5, 2), (1, 3), (4, 2)
// become (4, 2), (5, 2), (1, 3). Only the first two columns are exchanged; further columns keep
// their place.
void Matrix::sortTwoColumns() {
    if (m_n < 2) return;
    for (long p = 0; p < m_m - 1; ++p) {
        // After each pass the largest remaining row has reached the end, so the next pass stops
        // one row earlier.
        for (long i = 0; i < m_m - 1 - p; ++i) {
            const double key = get(i, 1), nextKey = get(i + 1, 1);
            if (key > nextKey || (key == nextKey && get(i, 0) > get(i + 1, 0))) {
                for (long j = 0; j < 2; ++j) {
                    const double t = get(i, j);
                    set(i, j, get(i + 1, j));
                    set(i + 1, j, t);
                }
            }
        }
    }
}

// ---- Printable forms ---------------------------------------------------------------------------------

void Matrix::print(RichTextView& view, long width, long afterDecimal) const {
    // A negative count is raised to 0 because fmt does not accept a negative precision.
    const long decimals = std::max(afterDecimal, 0L);
    print(
        view, [decimals](double value) { return fmt::format("{:.{}f}", value, decimals); }, width + 2);
}

void Matrix::print(RichTextView& view, const NumberFormatter& format, long width) const {
    view.setRichText(true);
    const std::string title = "Matrix: \n";
    if (view.string().empty()) {
        view.setString(title, RichTextStyle::TitleBoldBlue12);
    } else {
        view.append("\n\n\n");
        view.append(title, RichTextStyle::TitleBoldBlue12);
    }
    view.append(std::string(49, '=') + '\n');
    view.selectAll();
    for (long i = 0; i < m_m; ++i) {
        for (long j = 0; j < m_n; ++j) {
            const std::string text = format(get(i, j));
            const long length = static_cast<long>(text.size());
            // At width 8 a text of 5 characters gets 3 blanks, one of exactly 8 still gets 1 as a
            // separator, and a longer one gets none.
            const long blanks = width - length >= 0 ? std::max(width - length, 1L) : 0L;
            view.append(text + std::string(static_cast<std::size_t>(blanks), ' '),
                        RichTextStyle::MessageFont11);
            view.selectAll();
        }
        view.append("\n\n");
        view.selectAll();
    }
    view.append("\n");
    view.selectAll();
}

}  // namespace norvatek

namespace norvatek {

std::string Matrix::toString() const {
    // A common width from the largest value, where negative values count eleven times their size to
    // leave room for the sign; two decimals as soon as one value is not within 0.01 of a whole number.
    double maxval = 0.0;
    bool fractional = false;
    for (double value : m_block) {
        // The scaling makes the logarithm count the sign: -5 becomes 55, whose width is 2, enough
        // for "-5".
        const double scanned = value < 0.0 ? value * -11.0 : value;
        maxval = std::max(maxval, scanned);
        // A whole number has distance 0 and a logarithm of minus infinity, so it never sets the
        // flag. Negative values are tested after scaling: -2.005 counts as 22.055 and turns the
        // decimals on.
        if (std::log10(std::fabs(scanned - std::rint(scanned))) >= -2.0) fractional = true;
    }
    // Without a positive finite largest value (all zeros, or an infinity) the width of 1 stands in.
    const double magnitude = (maxval > 0.0 && std::isfinite(maxval)) ? std::log10(maxval) : 0.0;
    // The cast cuts off the fraction: a largest value of 123 gives 2.09 + 1, so 3 digits; 12.34
    // gives 1.09 + 4, so 5 places for digits, point and two decimals.
    const long width = static_cast<long>(magnitude + (fractional ? 4.0 : 1.0));
    const long decimals = fractional ? 2 : 0;
    std::string out;
    for (long i = 0; i < m_m; ++i) {
        for (long j = 0; j < m_n; ++j) out += " " + fixedWidth(get(i, j), width, decimals);
        out += "\n";
    }
    return out;
}

}  // namespace norvatek
