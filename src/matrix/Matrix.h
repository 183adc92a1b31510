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
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "matrix/RichTextView.h"
#include "platform/Object.h"

namespace norvatek {

class ZoridStatLinearAlgebra;
class PrintSink;
class ObservationLabels;
class Matrix;

// A matrix of the econometric family: may be null (nil), owned jointly by whoever holds it.
using MatrixPtr = std::shared_ptr<Matrix>;

// The missing-value code of the econometric family: the largest finite double.
inline constexpr double NADBL = 1.7976931348623157e308;

// One entry of `matrix_block_new`: a rows x cols matrix filled with val.
struct MatrixBlockEntry {
    long nrows = 0;
    long ncols = 0;
    double val = 0.0;
};

// One row of a sort by a column: the key, then the row number that keeps the sort stable.
struct MatrixSortRecord {
    double key = 0.0;
    long row = 0;
};

// One observation of a cross tabulation: both values truncated toward zero.
struct XtabPair {
    double x = 0.0;
    double y = 0.0;
};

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

    // =====================================================================================================
    // Econometric family. The receiver is a service object: only its message log (`outputResults`) is
    // used, for the texts the operations append. Matrices are arguments, any of which may be null; a null
    // matrix is nil or has 0 rows or 0 columns. Codes are those of matrixerr (0 success); a double that
    // cannot be computed is NADBL. Modifier codes: 0 none, 1 transpose the operand, 3 add the result to
    // the destination, 4 subtract it from the destination.
    // =====================================================================================================

    // ---- Constructors ----------------------------------------------------------------------------------
    MatrixPtr zero_matrix_new(long rows, long cols);
    MatrixPtr unit_matrix_new(long rows, long cols);
    MatrixPtr filled_matrix_new(long rows, long cols, double val);
    // Null for k <= 0.
    MatrixPtr identity_matrix_new(long k);
    // The k x k Durbin-Watson difference matrix (0 x 0 for k = 0, null for k < 0).
    MatrixPtr DW_matrix_new(long k);
    MatrixPtr null_matrix_new();
    std::vector<MatrixPtr> matrix_block_new(const std::vector<MatrixBlockEntry>& entries);
    // The column x[t1..t2]; null when t1 < 0, t2 < t1 or t2 beyond x.
    MatrixPtr vector_from_series(std::span<const double> x, long startobs, long endobs);

    // ---- Sizing and filling ----------------------------------------------------------------------------
    // A copy of M resized to rows x cols (-1 keeps a count), new positions NaN; M is unchanged.
    MatrixPtr matrix_reuse(const MatrixPtr& M, long row, long cols);
    long matrix_realloc(const MatrixPtr& M, long row, long col);
    void matrix_init_full(const MatrixPtr& M, long row, long col, const double* const* val);
    void matrix_init(const MatrixPtr& M);
    void matrix_zero(const MatrixPtr& M);
    void matrix_block_zero(const std::vector<MatrixPtr>* list);
    void matrix_fill(const MatrixPtr& M, double val);

    // ---- Copies ----------------------------------------------------------------------------------------
    MatrixPtr matrix_copy(const MatrixPtr& M);
    MatrixPtr matrix_copy_tmp(const MatrixPtr& M);
    MatrixPtr matrix_copy_transpose(const MatrixPtr& M);
    MatrixPtr matrix_copy_mod(const MatrixPtr& M, long mod);
    long matrix_copy_values(const MatrixPtr& targ, const MatrixPtr& src);
    long matrix_copy_data(const MatrixPtr& targ, const MatrixPtr& src);
    long vector_copy_values(const MatrixPtr& targ, const MatrixPtr& src);
    // targ takes src's elements in row-major order, keeping its own shape.
    long matrix_copy_values_shaped(const MatrixPtr& targ, const MatrixPtr& src);
    long matrix_copy_row(const MatrixPtr& dest, long di, const MatrixPtr& src, long si);
    long matrix_get_row(const MatrixPtr& M, long row, const MatrixPtr& vector);
    // The leading diagonal as a min(rows, cols) x 1 column.
    MatrixPtr matrix_get_diagonal(const MatrixPtr& M, long* err);
    // A new matrix holding M's elements; M is left 0 x 0.
    MatrixPtr matrix_steal_data(const MatrixPtr& M);
    void matrix_grab_content(const MatrixPtr& targ, const MatrixPtr& src);
    MatrixPtr matrix_reverse_rows(const MatrixPtr& M);
    MatrixPtr matrix_reverse_cols(const MatrixPtr& M);

    // ---- Element tests and measures ----------------------------------------------------------------------
    bool matrix_xna_check(const MatrixPtr& M);
    // 0 null or not square, 1 square, 2 lower, 3 upper, 4 symmetric, 5 diagonal, 6 identity, 7 1 x 1.
    long matrix_get_structure(const MatrixPtr& M);
    double matrix_trace(const MatrixPtr& M);
    // Mean and variance (divisor n) of the non-NA elements of a row or column vector.
    double vector_mean(const MatrixPtr& v);
    double vector_variance(const MatrixPtr& v);

    // ---- In-place changes ----------------------------------------------------------------------------------
    void matrix_multiply_by_scalar(const MatrixPtr& M, double val);
    long matrix_divide_by_scalar(const MatrixPtr& M, double val);
    void matrix_switch_sign(const MatrixPtr& M);
    void matrix_raise(const MatrixPtr& M, double val);
    long add_scalar_to_matrix(const MatrixPtr& M, double val);
    long subtract_scalar_from_matrix(const MatrixPtr& M, double val);
    // 'U' zeroes the part above the diagonal, any other character the part below.
    long matrix_zero_triangle(const MatrixPtr& M, char t);
    long matrix_zero_upper(const MatrixPtr& M);
    long matrix_zero_lower(const MatrixPtr& M);
    long matrix_I_minus(const MatrixPtr& M);
    long matrix_inscribe_I(const MatrixPtr& M, long row, long col, long n);
    void matrix_xtr_symmetric(const MatrixPtr& M);
    long matrix_add_self_transpose(const MatrixPtr& M);
    long matrix_transpose_in_place(const MatrixPtr& M);
    long square_matrix_transpose(const MatrixPtr& M);

    // ---- Two matrices ------------------------------------------------------------------------------------
    long matrix_add_to(const MatrixPtr& targ, const MatrixPtr& src);
    long matrix_add_transpose_to(const MatrixPtr& targ, const MatrixPtr& src);
    long matrix_subtract_from(const MatrixPtr& targ, const MatrixPtr& src);
    // b <- a - b.
    long matrix_subtract_reversed(const MatrixPtr& a, const MatrixPtr& b);
    long matrix_transpose(const MatrixPtr& targ, const MatrixPtr& src);
    long matrix_vectorize(const MatrixPtr& targ, const MatrixPtr& src);
    long matrix_unvectorize(const MatrixPtr& targ, const MatrixPtr& src);
    long matrix_vectorize_h(const MatrixPtr& targ, const MatrixPtr& src);
    long matrix_unvectorize_h(const MatrixPtr& targ, const MatrixPtr& src);
    long matrix_inscribe_matrix(const MatrixPtr& targ, const MatrixPtr& src, long row, long col, long mod);
    long matrix_extract_matrix(const MatrixPtr& targ, const MatrixPtr& src, long row, long col, long mod);
    MatrixPtr matrix_vectorize_new(const MatrixPtr& M);
    // Appends M to the receiver's log under the title (none when null).
    void matrix_print(const MatrixPtr& M, const char* msg);

    // ---- Comparisons, symmetry, norms, determinants --------------------------------------------------------
    // The relative tolerance of sneq; per thread, 1.5e-12 until set.
    static void matrix_set_equals_tolerance(double tol);
    static void matrix_unset_equals_tolerance();
    long sneq(double x, double y);
    long real_matrix_is_symmetric(const MatrixPtr& M, long verbose);
    long matrix_is_symmetric(const MatrixPtr& M);
    long matrix_is_idempotent(const MatrixPtr& M);
    double matrix_infinity_norm(const MatrixPtr& M);
    double matrix_one_norm(const MatrixPtr& M);
    double det_22(const MatrixPtr& M, long* err);
    double det_33(const MatrixPtr& M, long* err);
    // The determinant of M from the LU factors; with logdet its logarithm (err 1 when it is not positive),
    // with absval as well the logarithm of its absolute value.
    double LU_determinant(const MatrixPtr& M, long logdet, long absval, long* err);
    double matrix_determinant(const MatrixPtr& M, long* err);
    double matrix_log_determinant(const MatrixPtr& M, long* err);
    double matrix_log_abs_determinant(const MatrixPtr& M, long* err);
    // log det of the symmetric positive-definite M through its Cholesky factor.
    double vcv_log_determinant(const MatrixPtr& M);

    // ---- Products and quadratic forms -------------------------------------------------------------------
    // C <- op(A) op(B) under cmod. C must be distinct from A and B.
    long matrix_multiply_mod(const MatrixPtr& A, long amod, const MatrixPtr& B, long bmod, const MatrixPtr& C,
                             long cmod);
    // C <- A B; a 1 x 1 operand acts as a scalar factor.
    long matrix_multiply(const MatrixPtr& A, const MatrixPtr& B, const MatrixPtr& C);
    MatrixPtr matrix_multiply_new(const MatrixPtr& A, const MatrixPtr& B, long* err);
    MatrixPtr matrix_XTX_new(const MatrixPtr& X);
    double vector_dot_product(const MatrixPtr& a, const MatrixPtr& b, long* err);
    double matrix_dot_product(const MatrixPtr& A, long amod, const MatrixPtr& B, long bmod, long* err);
    // C <- A X A' (amod 0) or A' X A (other amod) under cmod; entries of op(A) with |a| <= 1e-20 or NaN
    // take no part. C comes out symmetric, taken from the upper triangle.
    long matrix_qform(const MatrixPtr& A, long amod, const MatrixPtr& X, const MatrixPtr& C, long cmod);
    double scalar_qform(const MatrixPtr& b, const MatrixPtr& X, long* err);
    long matrix_diagonal_sandwich(const MatrixPtr& d, const MatrixPtr& X, const MatrixPtr& DXD);
    long matrix_columnwise_product(const MatrixPtr& A, const MatrixPtr& B, const MatrixPtr& C);
    long matrix_multiply_self_transpose(const MatrixPtr& A, long atr, const MatrixPtr& C, long mod);
    long matmul_mod_w_scalar(double x, const MatrixPtr& M, long mtr, const MatrixPtr& C, long cmod);
    void dgemm(const MatrixPtr& A, long atr, const MatrixPtr& B, long btr, const MatrixPtr& C, long cmod, long m,
               long n, long k);

    // ---- Row and column statistics ----------------------------------------------------------------------
    double row_sum(const MatrixPtr& A, long row);
    double col_sum(const MatrixPtr& A, long col);
    MatrixPtr matrix_sum(const MatrixPtr& A, long bycol, long* err);
    MatrixPtr matrix_row_sum(const MatrixPtr& A, long* err);
    MatrixPtr matrix_col_sum(const MatrixPtr& A, long* err);
    MatrixPtr matrix_row_mean(const MatrixPtr& A, long* err);
    MatrixPtr matrix_column_mean(const MatrixPtr& A, long* err);
    // 1 x n row of column standard deviations, divisor df (the row count when df < 1).
    MatrixPtr matrix_column_sd2(const MatrixPtr& A, long df, long* err);
    MatrixPtr matrix_column_sd(const MatrixPtr& A, long* err);
    double matrix_row_i_mean(const MatrixPtr& A, long row);
    double matrix_column_j_mean(const MatrixPtr& A, long column);
    void matrix_demean_by_row(const MatrixPtr& A);
    void matrix_demean_by_column(const MatrixPtr& A);
    // X'X / T of the column-centred X; X is left centred.
    MatrixPtr matrix_vcv(const MatrixPtr& X);
    MatrixPtr real_covariance_matrix(const MatrixPtr& X, long corr, const MatrixPtr& pxbar, const MatrixPtr& pssx,
                                     long* err);
    MatrixPtr covariance_matrix(const MatrixPtr& X, long corr, long* err);
    // Quantiles of each column over its values that are neither NA nor NaN, interpolated between order
    // statistics at (n - 1) p.
    MatrixPtr matrix_quantiles(const MatrixPtr& A, const MatrixPtr& p, long* err);
    long is_identity_matrix(const MatrixPtr& A);
    long is_zero_matrix(const MatrixPtr& A);
    MatrixPtr matrix_isfinite(const MatrixPtr& A, long* err);
    long matrices_are_equal(const MatrixPtr& A, const MatrixPtr& B, long* err);

    // ---- Sample range, joins, lags ----------------------------------------------------------------------
    long matrix_set_t1(const MatrixPtr& M, long t1);
    long matrix_set_t2(const MatrixPtr& M, long t2);
    long matrix_get_t1(const MatrixPtr& M);
    long matrix_get_t2(const MatrixPtr& M);
    long matrix_is_dated(const MatrixPtr& M);
    long matrix_copy_info(const MatrixPtr& targ, const MatrixPtr& src);
    long matrix_add_info(const MatrixPtr& M);
    MatrixPtr matrix_row_concat(const MatrixPtr& A, const MatrixPtr& B, long* err);
    MatrixPtr matrix_col_concat(const MatrixPtr& A, const MatrixPtr& B, long* err);
    // Despite its name the element-wise sum.
    MatrixPtr matrix_direct_sum(const MatrixPtr& A, const MatrixPtr& B, long* err);
    // mask: one byte per column of B (nonzero selects it), or null for all.
    long matrix_inplace_colcat(const MatrixPtr& A, const MatrixPtr& B, const char* mask);
    MatrixPtr matrix_cumcol(const MatrixPtr& A, long* err);
    MatrixPtr matrix_diffcol(const MatrixPtr& A, double missval, long* err);
    // Column i * n + j of the result is column j lagged by K(i, 0) (a negative order is a lead).
    MatrixPtr matrix_lag(const MatrixPtr& A, const MatrixPtr& K, double missval);
    long matrix_inplace_lag(const MatrixPtr& targ, const MatrixPtr& src, long k);

    // ---- Triangular solves and inversions -----------------------------------------------------------------
    long solveLower(const MatrixPtr& L, const MatrixPtr& y, const MatrixPtr& b, long nrow);
    long solveUpper(const MatrixPtr& U, const MatrixPtr& x, const MatrixPtr& y, long nrow);
    long invertLower(const MatrixPtr& L, long n);
    long invertUpper(const MatrixPtr& U, long n);
    long matrix_mirror(const MatrixPtr& A, char uplo);

    // ---- Printing to an econometric report, names ---------------------------------------------------------
    // Appends M to prn (nothing without one): title line, headings (colnames, else M's column names),
    // row labels (M's row names, else the dataset's observation labels for a dated M), elements.
    static void matrix_print_to_prn(const MatrixPtr& M, const char* msg, long plain,
                                    const std::vector<std::string>* colnames, const ObservationLabels* dset,
                                    PrintSink* prn);
    static void real_matrix_print_to_prn(const MatrixPtr& M, const char* msg, long plain,
                                         const std::vector<std::string>* colnames, const ObservationLabels* dset,
                                         PrintSink* prn);
    static void matrix_print_to_prn(const MatrixPtr& M, const char* msg, PrintSink* prn);
    // Length of the longest "%g" text of the elements, looked at until it reaches 6.
    static long max_numchars(const MatrixPtr& M);
    static long max_label_length(const std::vector<std::string>& names, long n);
    // Five significant digits ("%#.5g"; trailing zero of ".00000" dropped, a short integer part padded).
    static std::string make_numstr(double x);
    // Wrong counts show an alert and change nothing.
    void setRowNames(const std::vector<std::string>& names);
    void setColumnNames(const std::vector<std::string>& names);
    // Sets the column names whatever their count.
    void getColumnNames(const std::vector<std::string>& names) { m_columnNames = names; }
    const std::vector<std::string>& getRowNames() const { return m_rowNames; }
    const std::vector<std::string>& getColumnNames() const { return m_columnNames; }
    long matrix_set_rownames(const MatrixPtr& M, const std::vector<std::string>& rows);
    long matrix_set_colnames(const MatrixPtr& M, const std::vector<std::string>& cols);
    static std::vector<std::string> matrix_get_rownames(const MatrixPtr& M);
    static std::vector<std::string> matrix_get_colnames(const MatrixPtr& M);

    // ---- Solves and factorisations ----------------------------------------------------------------------
    // B <- X with A X = B (B's columns, or B itself when it is a row or a column); 3 for a singular A.
    long LU_solve(const MatrixPtr& A, const MatrixPtr& B);
    long LU_solve_invert(const MatrixPtr& A, const MatrixPtr& B);
    // Square A: LU; tall A: least squares by QR into B's first A.n rows.
    long matrix_solve(const MatrixPtr& A, const MatrixPtr& B);
    // mod 0: A\B; mod 1: A/B.
    MatrixPtr matrix_divide(const MatrixPtr& A, const MatrixPtr& B, long mod, long* err);
    long SVD_solve(const MatrixPtr& A, const MatrixPtr& B, long m, long n, long nrhs);
    long QR_solve(const MatrixPtr& A, const MatrixPtr& B, long row, long col);
    // Packed normal equations P (upper triangle by rows) solved in place into b: 3 when a relative pivot
    // falls below 8e-9 (the caller then switches to QR), 36 for a first pivot <= 0 or a NaN coefficient.
    long native_cholesky_decomp_solve(const MatrixPtr& P, const MatrixPtr& b);
    long cholesky_decomp_solve(const MatrixPtr& A, const MatrixPtr& B);
    // B <- A^-1 B (every column); A ends holding its inverse. 45 when A is not positive definite.
    long cholesky_solve(const MatrixPtr& A, const MatrixPtr& B);
    long cholesky_invert(const MatrixPtr& A);
    // T x = b for the Toeplitz T with first column c and first row r.
    MatrixPtr toeplitz_solve(const MatrixPtr& c, const MatrixPtr& r, const MatrixPtr& b, long* err);
    // M (m x n, m >= n) <- Q, R (n x n) <- R.
    long matrix_QR_decomp(const MatrixPtr& M, const MatrixPtr& R);
    long check_QR_rank(const MatrixPtr& R, long* err, double* rcd);
    long get_R_rank(const MatrixPtr& R);
    long matrix_rank(const MatrixPtr& A, long* err);
    double svd_smin(const MatrixPtr& A);
    long invert_triangular_matrix(const MatrixPtr& T, char uplo);
    // A <- its lower Cholesky factor; 45 when A is not positive definite.
    long matrix_cholesky_decomp(const MatrixPtr& A);
    // A <- L with L L' = A for a positive semidefinite A (a zero pivot gives a zero column).
    long matrix_psd_root(const MatrixPtr& A);

    // ---- Inverses (in place) -------------------------------------------------------------------------------
    long invert_matrix(const MatrixPtr& A);
    long invert_general_matrix(const MatrixPtr& A);
    // A singular symmetric A receives its pseudo-inverse (code 0); an unsymmetric one gives 45.
    long invert_symmetric_matrix(const MatrixPtr& A);
    long invert_symmetric_indef_matrix(const MatrixPtr& A);
    long invert_symmetric_matrix2(const MatrixPtr& A, double* ldet);
    long real_invpd(const MatrixPtr& A, long verbose);
    long invpd(const MatrixPtr& A);
    long maybe_invpd(const MatrixPtr& A);
    long inverse_from_cholesky_decomp(const MatrixPtr& targ, const MatrixPtr& src);
    long invert_packed_symmetric_matrix(const MatrixPtr& v);
    long invert_diagonal_matrix(const MatrixPtr& A);
    long matrix_moore_penrose(const MatrixPtr& A);
    long SVD_invert_matrix(const MatrixPtr& A);

    // ---- Least squares --------------------------------------------------------------------------------------
    long matrix_ols(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& b, const MatrixPtr& vcv,
                    const MatrixPtr& uhat, double* s2);
    MatrixPtr matrix_packed_XTX_new(const MatrixPtr& X, long* nasty);
    double get_ols_error_variance(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& b, long nr);
    long get_ols_vcv(const MatrixPtr& vcv, const double* s2);
    void get_ols_uhat(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& b, const MatrixPtr& uhat);
    long matrix_SVD_ols(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& b, const MatrixPtr& vcv,
                        const MatrixPtr& uhat, double* s2);
    long matrix_QR_ols(const MatrixPtr& Y, const MatrixPtr& X, const MatrixPtr& B, const MatrixPtr& E,
                       const MatrixPtr& XTX, const MatrixPtr& Q);
    long QR_OLS_work(const MatrixPtr& Q, const MatrixPtr& R);
    // NA for a constant y.
    double matrix_r_squared(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& b, long* err);
    long matrix_multi_ols(const MatrixPtr& Y, const MatrixPtr& X, const MatrixPtr& B, const MatrixPtr& E,
                          const MatrixPtr& XTX);
    long matrix_multi_SVD_ols(const MatrixPtr& Y, const MatrixPtr& X, const MatrixPtr& B, const MatrixPtr& E,
                              const MatrixPtr& XTX);
    MatrixPtr build_augmented_XTX(const MatrixPtr& X, const MatrixPtr& R, long* err);
    long matrix_gglse(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& R, const MatrixPtr& q,
                      const MatrixPtr& b);
    void matrix_dgglsse(const MatrixPtr& B, const MatrixPtr& C, const MatrixPtr& D, const MatrixPtr& sol);
    std::vector<double> get_exact_list(const MatrixPtr& R);
    long matrix_restricted_ols(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& R, const MatrixPtr& q,
                               const MatrixPtr& b, const MatrixPtr& vcv, const MatrixPtr& uhat, double* s2);
    long matrix_restricted_multi_ols(const MatrixPtr& Y, const MatrixPtr& X, const MatrixPtr& R, const MatrixPtr& q,
                                     const MatrixPtr& B, const MatrixPtr& U, const MatrixPtr& W);

    // ---- Eigenvalues, singular values, null spaces ------------------------------------------------------------
    // n x 2: eigenvalues (descending) of the symmetric M and zeros.
    MatrixPtr general_matrix_eigenvals(const MatrixPtr& M, long eigenvecs, long* err);
    // Ascending; with eigenvecs M's columns become the eigenvectors.
    MatrixPtr symmetric_matrix_eigenvals(const MatrixPtr& M, long eigenvecs, long* err);
    MatrixPtr symm_matrix_eigenvals_descending(const MatrixPtr& M, long eigenvecs, long* err);
    double get_extreme_eigenvalue(const MatrixPtr& M, long getmax, long* err);
    double symm_matrix_lambda_min(const MatrixPtr& M, long* err);
    double symm_matrix_lambda_max(const MatrixPtr& M, long* err);
    long gensymm_conformable(const MatrixPtr& A, const MatrixPtr& B);
    // A v = lambda B v, ascending; V (when given) receives the eigenvectors.
    MatrixPtr gensymm_eigenvals(const MatrixPtr& A, const MatrixPtr& B, const MatrixPtr& V, long* err);
    // mod 1: full U (m x m); otherwise thin (A must have m >= n).
    long real_matrix_SVD(const MatrixPtr& A, const MatrixPtr& u, const MatrixPtr& s, const MatrixPtr& vt, long mod);
    long matrix_SVD(const MatrixPtr& A, const MatrixPtr& u, const MatrixPtr& s, const MatrixPtr& vt);
    long matrix_SVD_johansen_solve(const MatrixPtr& R0, const MatrixPtr& R1, const MatrixPtr& evals,
                                   const MatrixPtr& B, const MatrixPtr& A, long jrank);
    MatrixPtr matrix_right_nullspace(const MatrixPtr& A, long* err);
    MatrixPtr matrix_left_nullspace(const MatrixPtr& A, long mod, long* err);
    static long max_abs_index(const MatrixPtr& M, long col);
    static void normalize_nullspace(const MatrixPtr& M);
    // Smallest over largest singular value (0 for a singular A).
    double general_matrix_rcond(const MatrixPtr& A, long* err);
    double symmetric_matrix_rcond(const MatrixPtr& A, long* err);
    double matrix_rcond(const MatrixPtr& A, long* err);

    // ---- Conversions between matrices and arrays -----------------------------------------------------------------
    // Number of nonzero entries among the first n (none for a null array).
    static long count_selection(const char* sel, long n);
    static long get_mask_count(const char* mask, long n);
    // n x 1: the first n values of x that are not NA, squared for mod 2. 2 when x holds fewer.
    MatrixPtr vector_from_array(std::span<const double> x, long n, long mod, long* err);
    // The regressand (T x 1) and regressors of a plot fit of kind fit over observations t1..t2 (x = t - t1
    // when xvar is empty); observations with a NA, and for the inverse fit (kind 4) those with x = 0, are
    // left out. Returns 0, 2 (bad range, a non-positive y for the log fit 6) or 35 (nothing left).
    long roziv_plotfit_matrices(std::span<const double> yvar, std::span<const double> xvar, int fit, long t1,
                                long t2, MatrixPtr* py, MatrixPtr* pX);
    MatrixPtr matrix_from_2d_array(const double* const* X, long nrows, long cols);
    MatrixPtr matrix_from_scalar(double x);
    // x[0..n-1] <- row i; 2 for a row outside M or an x shorter than the row.
    long matrix_row_to_array(const MatrixPtr& M, long i, std::span<double> x);
    // A copy of each column (rows x 1); empty with code 2 for a null M.
    std::vector<MatrixPtr> matrix_get_columns(const MatrixPtr& M, long* err);
    // targ takes src's sample range when both have the same, nonzero, number of rows.
    void matrix_transcribe_obs_info(const MatrixPtr& targ, const MatrixPtr& src);
    // Reads nothing; 0.
    long skip_matrix_comment(std::istream& fp, long* err);

    // ---- Distinct values, sorting, selection ----------------------------------------------------------------------
    // Option of matrix_values: the distinct values in ascending order instead of order of appearance.
    static constexpr int kValuesSorted = 0x40000;
    // Column vector of the distinct values of x(0..n-1, 0), NA skipped; every NaN is a value of its own.
    MatrixPtr matrix_values(const MatrixPtr& x, long n, int opt, long* err);
    // Ascending by key (NaN last), equal keys by row number.
    static long compare_rows(const MatrixSortRecord& a, const MatrixSortRecord& b);
    // A copy of A with its rows (and row names) in the stable order of column k.
    MatrixPtr matrix_sort_by_column(const MatrixPtr& A, long k, long* err);
    MatrixPtr matrix_trim_rows(const MatrixPtr& A, long ttop, long tbot, long* err);
    // Per column (rc nonzero) or per row: the minimum (mm 0), maximum (mm > 0) or first element (mm < 0),
    // or with idx > 0 its 1-based position.
    MatrixPtr matrix_minmax(const MatrixPtr& A, long mm, long rc, long idx, long* err);
    // r x c filled row by row from A's elements, recycled; null for an empty A or r, c < 1.
    MatrixPtr matrix_shape(const MatrixPtr& A, long r, long c);
    // The rows (rowsel) or columns of A whose entry of sel is nonzero.
    MatrixPtr matrix_bool_sel(const MatrixPtr& A, const MatrixPtr& sel, long rowsel, int* err);
    // Observations t1..t2 where neither x nor y is NA or NaN.
    static long ok_xy_count(long t1, long t2, std::span<const double> x, std::span<const double> y);
    // Contingency table of the truncated values: rows the distinct x, columns the distinct y, ascending.
    MatrixPtr matrix_xtab(long t1, long t2, std::span<const double> x, std::span<const double> y, long* err);
    MatrixPtr matrix_matrix_xtab(const MatrixPtr& X, const MatrixPtr& Y, long* err);
    // Sorts the pairs and counts them into tab by the row values vx and column values vy.
    static void make_matrix_xtab(std::vector<XtabPair>& pairs, const MatrixPtr& vx, const MatrixPtr& vy,
                                 const MatrixPtr& tab);
    // (G'G)^-1 through the symmetric inverse, whose code is passed on.
    MatrixPtr matrix_GG_inverse(const MatrixPtr& G, long* err);
    static std::vector<MatrixPtr> matrix_array_new(long count);
    // count zero matrices of rows x cols.
    static std::vector<MatrixPtr> matrix_array_new_with_size(long count, long rows, long cols);

    // ---- Quadrature rules and other numeric operations ------------------------------------------------------------
    // Rule kinds: exp(-x^2) (scaled to the standard normal density), 1 on [-1, 1], exp(-x) on [0, inf).
    static constexpr int kGaussHermite = 1;
    static constexpr int kGaussLegendre = 2;
    static constexpr int kGaussLaguerre = 3;
    // Option of matrix_pca: components of the covariance matrix instead of the correlation matrix.
    static constexpr int kPcaCovariance = 4;
    // n x 2: nodes (ascending) and weights; Legendre mapped to [a, b] unless both are NA or the interval
    // is [-1, 1]. 0 x 0 for n = 0; 2 for another method or n < 0.
    MatrixPtr quadrule_matrix_new(long n, int method, double a, double b, long* err);
    // The Hermite rule for the standard normal density: weights summing to 1.
    MatrixPtr gauss_hermite_matrix_new(long n, long* err);
    // Unscaled rule of the kind into x and w (n values each).
    long gauss_quad_basic(long n, int kind, std::span<double> x, std::span<double> w);
    // Jacobi matrix of the kind (diagonal d, off-diagonal e); returns the integral of the weight function.
    static double make_jacobi(long n, int kind, std::span<double> d, std::span<double> e);
    // Eigenvalues of the Jacobi matrix into d (ascending), z carried along as the first row of the
    // eigenvectors. 33 after 30 iterations on one value, 36 when a math error occurred.
    static long diag_jacobi(long n, std::span<double> d, std::span<double> e, std::span<double> z);
    static long legendre_scale(long n, std::span<double> x, std::span<double> w, double a, double b);
    static void hermite_scale(long n, std::span<double> x, std::span<double> w, double mu, double sigma);
    // Sum over lags j = 0..p of w(j) (G_j + G_j') (G_0 once), G_j = sum_t u_t u_{t-j} x_t x_{t-j}'.
    MatrixPtr matrix_covariogram(const MatrixPtr& X, const MatrixPtr& u, const MatrixPtr& w, long p, long* err);
    // dest(a, b) <- X(t, a) X(t - lag, b) for a, b < n.
    static void xtxlag(const MatrixPtr& dest, const MatrixPtr& X, long n, long t, long lag);
    // (p + T) x n: the p rows of x0, then x_t = sum_i A_i x_{t-i} + u_{t-p}; A = [A_1 ... A_p] is n x np.
    MatrixPtr matrix_varsimul(const MatrixPtr& A, const MatrixPtr& U, const MatrixPtr& x0, long* err);
    // np x n: the blocks of A in reverse order, each transposed.
    MatrixPtr reorder_A(const MatrixPtr& A, long n, long np, long* err);
    // T x p scores of the first p principal components of the correlation (or covariance) matrix of X.
    MatrixPtr matrix_pca(const MatrixPtr& X, long p, int opt, long* err);

    // ---- Sequences, random matrices, resampling, exponential, polynomial roots --------------------------------------
    // Distribution codes of the random matrices.
    static constexpr int kUniform = 1;
    static constexpr int kNormal = 2;
    // start, start +- step, ... up to end (|end - start| / step + 1 rows); 2 for step <= 0.
    MatrixPtr matrix_seq(long start, long end, long step, long* err);
    // Fills M row by row: uniform between 0 and (elements - 1), or standard normal. 1 for a null M or
    // another dist; 0 otherwise.
    static long matrix_random_fill(const MatrixPtr& M, int dist);
    // Whole numbers of 31 bits (uniform) or standard normal values; rows or cols 0 give an empty matrix of
    // that shape; null for negative sizes or another dist.
    static MatrixPtr random_matrix_new(long rows, long cols, int dist);
    // M's rows drawn with replacement.
    MatrixPtr matrix_resample(const MatrixPtr& M, long* err);
    // Blocks of b consecutive rows from uniform starts, until the rows of M are filled.
    MatrixPtr matrix_block_resample(const MatrixPtr& M, long b, long* err);
    // The Pade error bound 2^(3 - 2q) (q!)^2 / ((2q + 1) ((2q)!)^2).
    static double mexp_error_eps(int q);
    // exp(M) by Pade approximation with scaling and squaring; 2 for a null or non-square M.
    MatrixPtr matrix_exp(const MatrixPtr& M, long* err);
    // The roots of v(0) + v(1) x + ... : a column of real parts, or real and imaginary parts in two columns.
    MatrixPtr matrix_polroots(const MatrixPtr& v, long* err);

    // ---- Element-wise operations, Kronecker products, powers, complex vectors --------------------------------------
    // Broadcasting code of A (ra x ca) op B (rb x cb), 1..9, with the result size; 0 when not conformable.
    static long dot_op_conf(long ra, long ca, long rb, long cb, long* r, long* c);
    // x op y for op one of * + - / ^ < > = [ ]; 0 for any other.
    static double x_op_y(double x, double y, long op);
    MatrixPtr matrix_dot_op(const MatrixPtr& A, const MatrixPtr& B, long op, long* err);
    // K <- I_p (x) B, A (x) I_r, A (x) B (K of the right size, else 37).
    long matrix_I_kronecker(long p, const MatrixPtr& B, const MatrixPtr& K);
    MatrixPtr matrix_I_kronecker_new(long p, const MatrixPtr& B, long* err);
    long matrix_kronecker_I(const MatrixPtr& A, long r, const MatrixPtr& K);
    MatrixPtr matrix_kronecker_I_new(const MatrixPtr& A, long r, long* err);
    long matrix_kronecker_product(const MatrixPtr& A, const MatrixPtr& B, const MatrixPtr& K);
    MatrixPtr matrix_kronecker_product_new(const MatrixPtr& A, const MatrixPtr& B, long* err);
    // Row i of C <- the blocks A(i, j) B(i, .) for the nonzero A(i, j).
    long matrix_hdproduct(const MatrixPtr& A, const MatrixPtr& B, const MatrixPtr& C);
    MatrixPtr matrix_hdproduct_new(const MatrixPtr& A, const MatrixPtr& B, long* err);
    // Bits of n (element i stands for 2^i); *t <- floor(log2 n); *pow <- 1 when n is a power of 2.
    static std::vector<long> binary_expansion(long n, long* t, long* pow);
    // A^s by repeated squaring.
    MatrixPtr matrix_pow(const MatrixPtr& A, long s, long* err);
    // Row-wise products or quotients of complex vectors (one column real, two columns real and imaginary).
    MatrixPtr matrix_complex_multdiv(const MatrixPtr& A, const MatrixPtr& B, long multiply, long* err);
    MatrixPtr matrix_complex_multiply(const MatrixPtr& A, const MatrixPtr& B, long* err);
    MatrixPtr matrix_complex_divide(const MatrixPtr& A, const MatrixPtr& B, long* err);

    // Sample range (first and last observation of the rows); independent of the dimensions.
    long t1() const { return m_t1; }
    long t2() const { return m_t2; }

protected:
    // Sets the row and column counts without touching the element block, so rows hidden by a lower row
    // count stay readable through get (a subclass keeps the residual part of a decomposition there).
    // Row pointers reach only rows that lie inside the block.
    void setShapeKeepingElements(long rows, long cols);

private:
    void allocate(long rows, long cols, double fill);
    // 0, kSingular when the solver failed (it has shown its alert), or kDataError when the inverse's
    // elements lie beyond the range of doubles (the reason is in this matrix's message log).
    long copyGeneralInverseInto(const MatrixPtr& A);
    // matrix_ols on X as it is (its regressors already in units near 1).
    long olsInItsUnits(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& b, const MatrixPtr& vcv,
                       const MatrixPtr& uhat, double* s2);
    // matrix_ols of the columns of X but the aliased ones (numbers from 0), whose coefficients and
    // covariances are 0: the fit of the other columns, on T less their number of degrees of freedom.
    long olsWithoutAliased(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& b, const MatrixPtr& vcv,
                           const MatrixPtr& uhat, double* s2, const std::vector<long>& aliased);
    // True, with a line naming `operation` and the element in the output text, when A holds an element that
    // is not a finite number.
    bool refuseNonFinite(const MatrixPtr& A, const char* operation);
    bool symmetricEigen(const MatrixPtr& M, long* err, std::vector<double>& values, Matrix& vectors);
    MatrixPtr crossTabulate(std::vector<XtabPair>& pairs, const MatrixPtr& xs, const MatrixPtr& ys, long* err);
    long multiOlsChecks(const MatrixPtr& Y, const MatrixPtr& X, const MatrixPtr& B, const MatrixPtr& E);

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
    long m_t1 = 0;
    long m_t2 = 0;
};

}  // namespace norvatek
