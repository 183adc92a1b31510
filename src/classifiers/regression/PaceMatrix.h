#pragma once
// The linear algebra of pace regression on a dense matrix: a QR decomposition built by Householder steps
// over a list of column numbers (the column list), the reordering of that list by forward selection and
// backward elimination according to how much of a response each column explains, non-negative least
// squares on the same steps, back substitution and a few element and block operations.
//
// The column list names the columns taken into the triangular factor R, in order: after the column at
// list position i has been adjoined, rows 0..i of that column hold its R entries and the rows below hold
// 0. A response matrix b receives every row transformation applied to the receiver, so its first rows
// become the coordinates of the response in the orthogonal basis.
//
// Lowering the row count keeps the element block: rows at or beyond the row count stay readable through
// get, which is how a caller reads the residual part of a rotated response after the decomposition.

#include "matrix/Matrix.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class PaceMatrix : public Matrix {
public:
    using ColumnList = std::vector<long>;

    PaceMatrix() = default;
    // rows x cols, every element `value`.
    PaceMatrix(long rows, long cols, double value = 0.0) : Matrix(rows, cols, value) {}
    // The shape and a copy of the values of a matrix.
    explicit PaceMatrix(const Matrix& source) : Matrix(source) {}
    // One column holding the values in order.
    static PaceMatrix column(const std::vector<double>& values);

    std::string className() const override { return "PaceMatrix"; }

    // ---- Shape: the element block is not touched ------------------------------------------------------
    void setRowDimension(long rows) { setShapeKeepingElements(rows, getColumnDimension()); }
    void setColumnDimension(long cols) { setShapeKeepingElements(getRowDimension(), cols); }
    // A new matrix of the current shape holding rows 0..m-1 (hidden rows are left behind).
    PaceMatrix copyVisible() const;

    // ---- Elements and blocks --------------------------------------------------------------------------
    void setPlus(long i, long j, double v) { set(i, j, get(i, j) + v); }
    void setTimes(long i, long j, double v) { set(i, j, get(i, j) * v); }
    using Matrix::setMatrix;
    // Rows i0..i1 x columns j0..j1 set to v.
    void setMatrix(long i0, long i1, long j0, long j1, double v);
    // Rows i0..i1 of column j from values[0], values[1], ...
    void setColumnValues(long i0, long i1, long j, const std::vector<double>& values);
    // All m * n elements from the values, row after row or column after column; any other count alerts
    // "Matrix Error" / "Sizes not match" and changes nothing.
    void setMatrix(const std::vector<double>& values, bool rowFirst);
    double maxAbs() const;
    double maxAbs(long i0, long i1, long j) const;
    double minAbs(long i0, long i1, long j) const;
    bool isEmpty() const;
    std::vector<double> getColumn(long j) const;
    // Rows i0..i1 of column j (empty when i1 < i0).
    std::vector<double> getColumn(long i0, long i1, long j) const;
    // Sum over j = j0..j1 of element (i, j) * B(j, l).
    double times(long i, long j0, long j1, const Matrix& B, long l) const;
    // Down column `a` over rows k0..k1 (alongColumn) or along row `a` over columns k0..k1.
    double sum2(long a, long k0, long k1, bool alongColumn) const;
    // The column sums of squares (alongColumns) or the row sums of squares.
    std::vector<double> sum2(bool alongColumns) const;
    // The receiver's rows, then B's. Unequal column counts alert and bind the columns both have.
    PaceMatrix rbind(const PaceMatrix& B) const;
    // The receiver's columns, then B's. Unequal row counts alert and bind the rows both have.
    PaceMatrix cbind(const PaceMatrix& B) const;
    // r x c independent standard normal draws.
    static Matrix randomNormal(long r, long c);
    // Columns in blocks narrower than 80 characters, four decimals; "null matrix" when empty.
    std::string toText() const;

    // ---- Householder and Givens steps -------------------------------------------------------------------
    // The Householder vector of column j from row k (stored in place); returns [s, h].
    std::array<double, 2> h1(long j, long k);
    // Applies the reflection of column j from row k to column l of Y (Y needs the receiver's row count).
    void h2(long j, long k, double h, PaceMatrix& Y, long l) const;
    // The rotation [c, s] that turns (x, y) into (r, 0); [1, 0] when both are 0.
    static std::array<double, 2> g1(double x, double y);
    // Rotates rows i and k of column j.
    void g2(const std::array<double, 2>& cs, long i, long k, long j);

    // ---- Decomposition over a column list ---------------------------------------------------------------
    // adjoin: takes the column at list position j into R as position ks. Otherwise moves the column at
    // position j back to position ks - 1 and restores the triangular form with rotations.
    void steplsqr(PaceMatrix& b, ColumnList& pvt, long ks, long j, bool adjoin);
    // Decomposition in list order. The first k0 columns are forced (dropped only when their remaining
    // squared norm is at most 1e-15), the others are dropped at 1e-36; afterwards the row counts of the
    // receiver and b are the number of columns taken.
    void lsqr(PaceMatrix& b, ColumnList& pvt, long k0);
    // lsqr, then forward selection when there are more than 200 columns or more columns than rows, then
    // backward elimination. Columns that did not fit into R (more columns than rows) leave the list, so
    // afterwards the list length is the rank.
    void lsqrSelection(PaceMatrix& b, ColumnList& pvt, long k0);
    static bool needsForwardSelection(long rows, long columns) { return columns > 200 || rows < columns; }
    void forward(PaceMatrix& b, ColumnList& pvt, long k0);
    void backward(PaceMatrix& b, ColumnList& pvt, long ks, long kt);
    long mostExplainingColumn(const PaceMatrix& b, const ColumnList& pvt, long k) const;
    long leastExplainingColumn(const PaceMatrix& b, const ColumnList& pvt, long ks, long kt) const;
    // The squared response component explained by the column at list position j placed at position k.
    double columnResponseExplanation(const PaceMatrix& b, const ColumnList& pvt, long j, long k) const;
    // Makes the diagonal of R non-negative, flipping the matching rows of b's first column.
    void positiveDiagonal(PaceMatrix& b, const ColumnList& pvt);
    // Back substitution of every column of B with the first kp columns of R; B's row count becomes kp.
    void rsolve(PaceMatrix& B, const ColumnList& pvt, long kp) const;

    // ---- Non-negative least squares ---------------------------------------------------------------------
    // Minimises |A x - b| over x >= 0 with the receiver as A. Returns the coefficients of the passive
    // columns in list order and cuts pvt to them; alerts and answers nothing when it does not converge
    // within 3 N passes (N the list length; pvt then keeps every entry). A and b are transformed in place.
    std::optional<std::vector<double>> nnls(PaceMatrix& b, ColumnList& pvt);
    // The same with an explicit pass limit.
    std::optional<std::vector<double>> nnls(PaceMatrix& b, ColumnList& pvt, long maxPasses);
    // With the equality constraints C x = d stacked over the problem, heavily weighted.
    std::optional<std::vector<double>> nnlse(const PaceMatrix& b, const PaceMatrix& C, const PaceMatrix& d,
                                             ColumnList& pvt) const;
    // The coefficients sum to 1.
    std::optional<std::vector<double>> nnlse1(const PaceMatrix& b, ColumnList& pvt) const;
};

}  // namespace norvatek
