/*
 * Keeps a dense matrix as one row-major block plus a table of pointers to the start of each row,
 * and covers its creation, copying, resizing, conversion and archiving. The counts, the block and
 * the pointers must change together: code that replaces the block or the column count has to
 * rebuild the pointers, or callers of A() would work on stale memory. Most sizing goes through
 * allocate, which sets all three. Copies take the elements alone, while moves carry labels, log
 * and sample range too.
 */
#include "matrix/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "matrix/Messages.h"
#include "matrix/ZoridStatLinearAlgebra.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Memory.h"
#include "platform/Random.h"

namespace norvatek {

namespace {
// Marks positions for which no value was supplied.
constexpr double kQuietNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

Matrix::Matrix() = default;

Matrix::Matrix(long rows, long cols, double value) {
    matrix(rows, cols, value);
}

// Blocks of megabytes take huge pages where the system offers them: their first writes then cost a few page
// faults instead of one per 4 kB, which on large decompositions and data sets is a good part of the time.
Matrix::Matrix(const Matrix& other) : platform::Codable(other), m_m(other.m_m), m_n(other.m_n) {
    platform::copyHugePaged(m_block, other.m_block);
    // The pointers are rebuilt, not copied, because the other matrix's pointers lead into its own
    // block.
    rebuildRowPointers();
}

Matrix& Matrix::operator=(const Matrix& other) {
    if (this == &other) return *this;
    m_m = other.m_m;
    m_n = other.m_n;
    platform::copyHugePaged(m_block, other.m_block);
    rebuildRowPointers();
    // The target's old labels, log, latch and sample range are dropped, so an assigned matrix ends
    // in the same state as a copy-constructed one.
    m_columnNames.clear();
    m_rowNames.clear();
    m_matrix_err = 0;
    m_outputResults.clear();
    m_t1 = 0;
    m_t2 = 0;
    return *this;
}

// The members already hold their defaults here, so the move assignment can run on a valid empty
// matrix.
Matrix::Matrix(Matrix&& other) noexcept {
    *this = std::move(other);
}

Matrix& Matrix::operator=(Matrix&& other) noexcept {
    if (this == &other) return *this;
    m_m = std::exchange(other.m_m, 0);
    m_n = std::exchange(other.m_n, 0);
    m_block = std::move(other.m_block);
    // Moving a vector hands over its buffer at the same address, so the row pointers stay valid
    // without a rebuild.
    m_rows = std::move(other.m_rows);
    m_columnNames = std::move(other.m_columnNames);
    m_rowNames = std::move(other.m_rowNames);
    m_matrix_err = std::exchange(other.m_matrix_err, 0);
    m_outputResults = std::move(other.m_outputResults);
    m_t1 = std::exchange(other.m_t1, 0);
    m_t2 = std::exchange(other.m_t2, 0);
    // A moved-from vector is valid but its content is unspecified; clearing makes it match the 0 x
    // 0 size set above.
    other.m_block.clear();
    other.m_rows.clear();
    return *this;
}

const ZoridStatLinearAlgebra& Matrix::zoridStat() const {
    return ZoridStatLinearAlgebra::shared();
}

// ---- Storage -----------------------------------------------------------------------------------------

void Matrix::allocate(long rows, long cols, double fill) {
    m_m = rows;
    m_n = cols;
    // A count of zero or less gives an empty block, yet the requested counts are kept: 3 x 0 has
    // three rows, each with a null pointer.
    const long count = (rows > 0 && cols > 0) ? rows * cols : 0;
    platform::assignHugePaged(m_block, static_cast<std::size_t>(count), fill);
    rebuildRowPointers();
}

void Matrix::rebuildRowPointers() {
    m_rows.assign(m_m > 0 ? static_cast<std::size_t>(m_m) : 0, nullptr);
    if (m_block.empty()) return;
    // Row i begins i * n elements into the block: in a 2 x 3 matrix the rows start at 0 and 3.
    for (long i = 0; i < m_m; ++i) m_rows[i] = m_block.data() + i * m_n;
}

void Matrix::setShapeKeepingElements(long rows, long cols) {
    m_m = rows;
    m_n = cols;
    m_rows.assign(m_m > 0 ? static_cast<std::size_t>(m_m) : 0, nullptr);
    // A row gets a pointer only if it ends inside the block. With 6 elements and a 3 x 3 shape,
    // rows 0 and 1 end at 3 and 6, but row 2 would end at 9 and stays null.
    for (long i = 0; i < m_m; ++i)
        if (m_n > 0 && static_cast<std::size_t>((i + 1) * m_n) <= m_block.size()) m_rows[i] = m_block.data() + i * m_n;
}

void Matrix::create() {
    allocate(m_m, m_n, 0.0);
}

void Matrix::matrix(long rows, long cols, double value) {
    allocate(rows, cols, value);
}

void Matrix::matrixRowCol(const double* const* source, long rows, long cols) {
    // The block is refilled before the source is read, so source must not point into this matrix.
    allocate(rows, cols, 0.0);
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j) m_rows[i][j] = source[i][j];
}

// The source must supply at least m rows of n values; the storage stays in place, so pointers
// handed out earlier remain good.
void Matrix::matrix(const double* const* source) {
    for (long i = 0; i < m_m; ++i)
        for (long j = 0; j < m_n; ++j) m_rows[i][j] = source[i][j];
}

void Matrix::matrixArray(const std::vector<double>& values) {
    allocate(static_cast<long>(values.size()), 1, 0.0);
    std::copy(values.begin(), values.end(), m_block.begin());
}

void Matrix::matrixFrom2DArray(const std::vector<std::vector<double>>& columns) {
    if (columns.empty()) {
        allocate(0, 0, 0.0);
        return;
    }
    const long cols = static_cast<long>(columns.size());
    const long rows = static_cast<long>(columns.front().size());
    allocate(rows, cols, kQuietNaN);
    for (long j = 0; j < cols; ++j) {
        const auto& column = columns[j];
        // The first column sets the height: {1, 2, 3} and {4} give 3 x 2 with two NaN under the 4,
        // while values of a later column beyond that height are dropped.
        const long available = std::min<long>(rows, static_cast<long>(column.size()));
        for (long i = 0; i < available; ++i) set(i, j, column[i]);
    }
}

bool Matrix::matrixSizevalRow(const double* packed, long length, long rows) {
    // Integer division makes the next test catch a remainder: 7 values in 2 rows give 3 columns,
    // and 2 * 3 is not 7. Zero rows pass only with length 0.
    const long cols = rows != 0 ? length / rows : 0;
    if (rows < 0 || length != rows * cols) {
        platform::alert(matrixmsg::kMatrixError, matrixmsg::kArrayLengthMultiple);
        return false;
    }
    allocate(rows, cols, 0.0);
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j) set(i, j, packed[i + j * rows]);
    return true;
}

void Matrix::resize(long rows, long cols) {
    // The overlap is copied through a second matrix because a new column count moves the elements:
    // going from 3 to 4 columns, element (1, 0) shifts from position 3 to 4.
    Matrix fresh;
    fresh.allocate(rows, cols, kQuietNaN);
    const long keepRows = std::min(rows, m_m);
    const long keepCols = std::min(cols, m_n);
    for (long i = 0; i < keepRows; ++i)
        for (long j = 0; j < keepCols; ++j) fresh.set(i, j, get(i, j));
    // Only size and elements are taken over, so labels, log and latch survive a resize.
    m_m = fresh.m_m;
    m_n = fresh.m_n;
    m_block = std::move(fresh.m_block);
    rebuildRowPointers();
}

Matrix Matrix::random(long rows, long cols) {
    Matrix out(rows, cols);
    // Whole numbers of 31 bits, as the C library's random() gives them.
    for (double& value : out.m_block) value = static_cast<double>(platform::random::nextUInt64() >> 33);
    return out;
}

Matrix Matrix::identity(long rows, long cols) {
    Matrix out(rows, cols);
    // A rectangular shape gets ones only as far as its shorter side.
    for (long i = 0; i < std::min(rows, cols); ++i) out.set(i, i, 1.0);
    return out;
}

// ---- Conversions and copies --------------------------------------------------------------------------

double Matrix::at(long i, long j) const {
    return inside(i, j) ? get(i, j) : kQuietNaN;
}

std::vector<std::vector<double>> Matrix::matrixTo2DArray() const {
    std::vector<std::vector<double>> columns(static_cast<std::size_t>(std::max(m_n, 0L)));
    for (long j = 0; j < m_n; ++j) {
        columns[j].reserve(static_cast<std::size_t>(std::max(m_m, 0L)));
        for (long i = 0; i < m_m; ++i) columns[j].push_back(get(i, j));
    }
    return columns;
}

std::vector<double> Matrix::getColumnPackedCopy() const {
    std::vector<double> out(m_block.size());
    for (long i = 0; i < m_m; ++i)
        for (long j = 0; j < m_n; ++j) out[i + j * m_m] = get(i, j);
    return out;
}

void Matrix::getArray(const Matrix& other) {
    // Without this exit a self-copy would do needless work.
    if (this == &other) return;
    resize(other.m_m, other.m_n);
    // This overwrites everything resize filled in; unlike operator=, the receiver keeps its labels
    // and log.
    m_block = other.m_block;
    rebuildRowPointers();
}

void Matrix::getArrayCopy(Matrix& other) const {
    other.getArray(*this);
}

Matrix Matrix::constructWithCopy(long rows, long cols) const {
    Matrix out(rows, cols);
    // Reads go through at, which checks the indices, because the requested shape may be larger
    // than the receiver.
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j) out.set(i, j, at(i, j));
    return out;
}

// ---- Archive -----------------------------------------------------------------------------------------

void Matrix::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt(m_m, "m");
    coder.encodeInt(m_n, "n");
    coder.encodeDoubles(m_block, "ArrayA");
}

void Matrix::initWithCoder(platform::KeyedUnarchiver& coder) {
    *this = Matrix();
    const long rows = static_cast<long>(coder.decodeIntInRange("m", 0, INT32_MAX));
    const long cols = static_cast<long>(coder.decodeIntInRange("n", 0, INT32_MAX));
    const auto values = coder.decodeDoubles("ArrayA");
    // The element count must match the shape before anything is copied; with a zero dimension any
    // count is accepted, as no element is used.
    platform::KeyedUnarchiver::require(
        rows == 0 || cols == 0 || values.size() == static_cast<std::size_t>(rows * cols), "ArrayA",
        "holds " + std::to_string(values.size()) + " elements for a " + std::to_string(rows) + " x " +
            std::to_string(cols) + " matrix");
    allocate(rows, cols, 0.0);
    // The copy length comes from the new block, so an empty shape copies nothing even if the
    // archive holds values.
    std::copy(values.begin(), values.begin() + static_cast<long>(m_block.size()), m_block.begin());
}

}  // namespace norvatek
