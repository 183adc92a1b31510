#pragma once
// Matrix: the dense matrix of doubles that the whole system passes around. Elements live in one row-major
// block; `A()` hands out row pointers into it for the numeric routines, which work on it in place. The
// block is also the element store that element reads, copies and the archive use, so the two views of the
// elements can never disagree.
//
// Two families of operations share this layout: the general family here, in which the receiver is the
// matrix operated on (sizing, element access, sub-matrices, arithmetic, text input and output), and the
// econometric family, in which matrices are arguments and failures are integer codes latched in
// `matrix_err`. Dimension errors of the general family are shown as modal alerts, after which the
// operation goes on over the part both operands have.
//
// Indices are 0-based. Element access does not check indices; the sub-matrix operations read positions
// outside the matrix as NaN and skip writes outside it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "matrix/RichTextView.h"
#include "platform/Object.h"

namespace norvatek {

class ZoridStatLinearAlgebra;

class Matrix : public platform::Codable {
public:
    // `init`: a 0 x 0 matrix with empty labels, log and error latch.
    Matrix();
    // Convenience: rows x cols, every element `value` (as `matrix(rows, cols, value)`).
    Matrix(long rows, long cols, double value = 0.0);
    // A copy carries only the size and the elements; labels, log, sample range and latch are fresh.
    Matrix(const Matrix& other);
    Matrix& operator=(const Matrix& other);
    // Moving leaves the source a valid 0 x 0 matrix.
    Matrix(Matrix&& other) noexcept;
    Matrix& operator=(Matrix&& other) noexcept;
    ~Matrix() override = default;

    std::string className() const override { return "Matrix"; }

    // ---- Creation and sizing ---------------------------------------------------------------------
    // Fresh zero-filled storage for the current m x n.
    void create();
    // rows x cols, every element 0 (`matrix:col:`).
    void matrix(long rows, long cols) { matrix(rows, cols, 0.0); }
    // rows x cols, every element `value` (`matrix:col:val:`).
    void matrix(long rows, long cols, double value);
    // rows x cols, element (i, j) <- source[i][j] (`matrix:row:col:`).
    void matrixRowCol(const double* const* source, long rows, long cols);
    // Keeps the size; element (i, j) <- source[i][j] (`matrix:`).
    void matrix(const double* const* source);
    // A count x 1 column of the values.
    void matrixArray(const std::vector<double>& values);
    // Columns given as lists; m is the length of the first column. Missing entries of short columns are
    // NaN; an empty list gives 0 x 0.
    void matrixFrom2DArray(const std::vector<std::vector<double>>& columns);
    // Column-packed input: m = rows, n = length / rows; element (i, j) <- packed[i + j * m]. A length that
    // is not a multiple of rows is refused with an alert and nothing changes; returns whether it was taken.
    bool matrixSizevalRow(const double* packed, long length, long rows);
    // New storage of rows x cols keeping the overlap with the old elements; new positions are NaN.
    void resize(long rows, long cols);
    // A new rows x cols matrix of whole numbers in [0, 2^31 - 1] from the platform generator.
    static Matrix random(long rows, long cols);
    // A new rows x cols matrix with ones on the diagonal.
    static Matrix identity(long rows, long cols);

    // ---- Element access and conversions -----------------------------------------------------------
    long getRowDimension() const { return m_m; }
    long getColumnDimension() const { return m_n; }
    bool isSquare() const { return m_m == m_n; }
    double get(long row, long col) const { return m_block[col + row * m_n]; }
    void set(long row, long col, double value) { m_block[col + row * m_n] = value; }
    // Row pointers into the element block; null while m < 1, and each pointer null while m * n < 1.
    double** A() { return m_m >= 1 ? m_rows.data() : nullptr; }
    const double* const* A() const { return m_m >= 1 ? m_rows.data() : nullptr; }
    // The element block, row-major (the archive's "ArrayA").
    const std::vector<double>& elements() const { return m_block; }

    // n columns of m values each; the inverse of matrixFrom2DArray.
    std::vector<std::vector<double>> matrixTo2DArray() const;
    // Element (i, j) at j + i * n.
    std::vector<double> getRowPackedCopy() const { return m_block; }
    // Element (i, j) at i + j * m.
    std::vector<double> getColumnPackedCopy() const;
    // The receiver becomes an element-wise copy of other.
    void getArray(const Matrix& other);
    // Other becomes an element-wise copy of the receiver.
    void getArrayCopy(Matrix& other) const;

    Matrix copy() const { return Matrix(*this); }
    Matrix clone() const { return copy(); }
    // A new rows x cols matrix whose element (i, j) is the receiver's (i, j); NaN outside the receiver.
    Matrix constructWithCopy(long rows, long cols) const;

    // ---- Archive ("m", "n", "ArrayA") ----------------------------------------------------------------
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    // ---- Error latch of the econometric family -------------------------------------------------------
    // Keeps the first code until it is read or cleared.
    void set_matrix_err(std::int64_t code) {
        if (m_matrix_err == 0) m_matrix_err = code;
    }
    std::int64_t get_matrix_err() {
        const auto code = m_matrix_err;
        m_matrix_err = 0;
        return code;
    }
    void clear_matrix_err() { m_matrix_err = 0; }

    // The linear-algebra back end that the solves, inverses and decompositions call: one stateless
    // service shared by every matrix.
    const ZoridStatLinearAlgebra& zoridStat() const;

    // ---- Labels and message log ----------------------------------------------------------------------
    std::vector<std::string>& columnNames() { return m_columnNames; }
    const std::vector<std::string>& columnNames() const { return m_columnNames; }
    std::vector<std::string>& rowNames() { return m_rowNames; }
    const std::vector<std::string>& rowNames() const { return m_rowNames; }
    std::string& outputResults() { return m_outputResults; }
    const std::string& outputResults() const { return m_outputResults; }

    // ---- Text format ---------------------------------------------------------------------------------
    // Reads the line format: "%" comments, a header "rows columns", then the elements row by row (a line
    // may carry several rows, a row never continues on the next line). Failures show an alert and stop
    // the reading; what was stored so far stays.
    void matrixScan(std::string_view text);
    // The written form of the receiver ("% Rows\tColumns", the counts, "% Matrix elements", one line per
    // row of "%f\t" elements).
    std::string writtenForm() const;
    // Appends the written form to the view in bold blue 12 pt and switches the view to rich text.
    void write(RichTextView& view) const;

    // ---- Sub-matrices (ranges inclusive; empty index lists mean all rows or all columns) ---------------
    Matrix getMatrix(long i0, long i1, long j0, long j1) const;
    Matrix getMatrix(const std::vector<long>& r, const std::vector<long>& c) const;
    Matrix getMatrix(long i0, long i1, const std::vector<long>& c) const;
    Matrix getMatrix(const std::vector<long>& r, long j0, long j1) const;
    void setMatrix(long i0, long i1, long j0, long j1, const Matrix& X);
    void setMatrix(const std::vector<long>& r, const std::vector<long>& c, const Matrix& X);
    void setMatrix(const std::vector<long>& r, long j0, long j1, const Matrix& X);
    void setMatrix(long i0, long i1, const std::vector<long>& c, const Matrix& X);

    // ---- Binding -------------------------------------------------------------------------------------
    // The receiver's rows, then B's; with unequal column counts an alert is shown and the result keeps
    // the receiver's n columns (B's extra columns dropped, its missing ones NaN).
    Matrix rbind(const Matrix& B) const;
    // The receiver's columns, then B's; rows likewise.
    Matrix cbind(const Matrix& B) const;

    // ---- Arithmetic ----------------------------------------------------------------------------------
    // Element-wise operations with B show "Matrix dimensions must agree." when the sizes differ and then
    // run over the receiver's size, taking NaN where B has no element.
    Matrix uminus() const;
    Matrix plus(const Matrix& B) const;
    Matrix& plusEquals(const Matrix& B);
    Matrix minus(const Matrix& B) const;
    Matrix& minusEquals(const Matrix& B);
    Matrix arrayTimes(const Matrix& B) const;
    Matrix& arrayTimesEquals(const Matrix& B);
    Matrix arrayRightDivide(const Matrix& B) const;
    // Despite its name a new matrix; the receiver is not changed.
    Matrix arrayRightDivideEquals(const Matrix& B) const;
    Matrix arrayLeftDivide(const Matrix& B) const;
    Matrix& arrayLeftDivideEquals(const Matrix& B);
    Matrix times(double s) const;
    Matrix& timesEquals(double s);
    // A * B; when B's row count is not n an alert is shown and the result is an empty 0 x 0 matrix.
    Matrix timesMatrix(const Matrix& B) const;
    Matrix transpose() const;
    // Shows the alert when B's size differs; returns whether the sizes agree.
    bool checkMatrixDimensions(const Matrix& B) const;

    // ---- Measures ------------------------------------------------------------------------------------
    double norm1() const;
    double normInf() const;
    double normF() const;
    double trace() const;
    bool isSymmetric() const;

    // Sorts the rows by column 1, then column 0, moving only those two columns.
    void sortTwoColumns();

    // ---- Printable forms -----------------------------------------------------------------------------
    // One line per row, every element preceded by a blank, in a common width.
    std::string toString() const;
    using NumberFormatter = std::function<std::string(double)>;
    // Display form with a fixed-notation formatter of exactly `afterDecimal` decimals, width w + 2.
    void print(RichTextView& view, long width, long afterDecimal) const;
    void print(RichTextView& view, const NumberFormatter& format, long width) const;

private:
    void allocate(long rows, long cols, double fill);
    void rebuildRowPointers();
    // Element (i, j) or NaN outside the matrix.
    double at(long i, long j) const;
    bool inside(long i, long j) const { return i >= 0 && j >= 0 && i < m_m && j < m_n; }
    // Takes over the elements of a result of the receiver's size; labels and log stay.
    Matrix& assignElements(Matrix&& result);
    Matrix elementWise(const Matrix& B, double (*op)(double, double)) const;

    long m_m = 0;
    long m_n = 0;
    std::vector<double> m_block;
    std::vector<double*> m_rows;
    std::vector<std::string> m_columnNames;
    std::vector<std::string> m_rowNames;
    std::int64_t m_matrix_err = 0;
    std::string m_outputResults;
};

}  // namespace norvatek
