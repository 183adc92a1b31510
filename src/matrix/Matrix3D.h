#pragma once
// Matrix3D: a dense three-dimensional array of doubles with the general operations of Matrix extended by a
// third index, the slice. Element (i, j, k) is row i, column j, slice k; the elements live in one block
// with the slice index fastest, then the column, then the row (position k + slices (j + columns i)), which
// is also the archive's "ArrayA" order.
//
// As with Matrix, indices are not checked by element access; sub-arrays read positions outside the array
// as NaN and skip writes outside it. Size mismatches of binding and element-wise operations show their
// alert, then work over the receiver's sizes with NaN where the other array has no element.

#include <string>
#include <string_view>
#include <vector>

#include "matrix/Matrix.h"
#include "matrix/RichTextView.h"
#include "platform/Object.h"

namespace norvatek {

class Matrix3D : public platform::Codable {
public:
    Matrix3D() = default;
    Matrix3D(long rows, long cols, long slices, double value = 0.0);

    std::string className() const override { return "Matrix3D"; }

    // ---- Sizing and filling ---------------------------------------------------------------------------------
    // Fresh zero-filled storage for the current sizes.
    void create();
    // New sizes keeping the overlap with the old elements; new positions are NaN.
    void resize(long rows, long cols, long slices);
    void matrix(long rows, long cols, long slices, double value = 0.0);
    // Keeps the sizes; element (i, j, k) <- source[i][j][k] (`matrix:`).
    void matrixFrom(const double* const* const* source);
    // rows x cols x slices, element (i, j, k) <- source[i][j][k] (`matrix:row:col:slice:`).
    void matrixRowColSlice(const double* const* const* source, long rows, long cols, long slices);
    // Column-packed input: element (i, j, k) <- packed[i + rows (j + cols k)], slices = length / (rows cols).
    // A length that is not a multiple of rows x cols shows an alert and changes nothing; returns whether it
    // was taken.
    bool matrixSizeval(const double* packed, long length, long rows, long cols);
    static Matrix3D random(long rows, long cols, long slices);
    // 1 where i = j = k.
    static Matrix3D identity(long rows, long cols, long slices);

    // ---- Access and conversions -----------------------------------------------------------------------------
    long getRowDimension() const { return m_m; }
    long getColumnDimension() const { return m_n; }
    long getSliceDimension() const { return m_k; }
    double get(long i, long j, long k) const { return m_block[index(i, j, k)]; }
    void set(long i, long j, long k, double value) { m_block[index(i, j, k)] = value; }
    // The element block in "ArrayA" order.
    const std::vector<double>& arrayA() const { return m_block; }
    // Takes a block of rows x columns x slices values in "ArrayA" order; other lengths are refused.
    bool setArrayA(const std::vector<double>& values);
    Matrix3D copy() const { return *this; }
    Matrix3D clone() const { return *this; }
    // rows x cols x slices, the receiver's element where it has one, NaN elsewhere.
    Matrix3D constructWithCopy(long rows, long cols, long slices) const;
    void getArray(const Matrix3D& other) { *this = other; }
    void getArrayCopy(Matrix3D& other) const { other = *this; }
    std::vector<double> getRowPackedCopy() const { return m_block; }
    // Element (i, j, k) at i + rows (j + columns k).
    std::vector<double> getColumnPackedCopy() const;

    // ---- Sub-arrays (inclusive ranges; lists of indices) --------------------------------------------------------
    Matrix3D getMatrix(long r1, long r2, long c1, long c2, long s1, long s2) const;
    Matrix3D getMatrix(const std::vector<long>& r, const std::vector<long>& c, const std::vector<long>& s) const;
    Matrix3D getMatrix(long r1, long r2, const std::vector<long>& c, const std::vector<long>& s) const;
    Matrix3D getMatrix(const std::vector<long>& r, long c1, long c2, const std::vector<long>& s) const;
    void setMatrix(long r1, long r2, long c1, long c2, long s1, long s2, const Matrix3D& X);
    void setMatrix(const std::vector<long>& r, const std::vector<long>& c, const std::vector<long>& s,
                   const Matrix3D& X);
    void setMatrix(const std::vector<long>& r, long c1, long c2, long s1, long s2, const Matrix3D& X);
    void setMatrix(long r1, long r2, const std::vector<long>& c, const std::vector<long>& s, const Matrix3D& X);

    // ---- Binding ------------------------------------------------------------------------------------------------
    Matrix3D rbind(const Matrix3D& B) const;
    Matrix3D cbind(const Matrix3D& B) const;
    Matrix3D kbind(const Matrix3D& B) const;

    // ---- Arithmetic and measures -------------------------------------------------------------------------------
    // Columns equal slices.
    bool isSquare() const { return m_n == m_k; }
    // For every row, element (i, j, c) equals (i, c, j).
    bool isSymmetric() const;
    Matrix3D uminus() const;
    Matrix3D plus(const Matrix3D& B) const;
    Matrix3D minus(const Matrix3D& B) const;
    Matrix3D arrayTimes(const Matrix3D& B) const;
    Matrix3D arrayRightDivide(const Matrix3D& B) const;
    // Despite its name a new array; the receiver is not changed.
    Matrix3D arrayRightDivideEquals(const Matrix3D& B) const { return arrayRightDivide(B); }
    Matrix3D arrayLeftDivide(const Matrix3D& B) const;
    Matrix3D& plusEquals(const Matrix3D& B);
    Matrix3D& minusEquals(const Matrix3D& B);
    Matrix3D& arrayTimesEquals(const Matrix3D& B);
    Matrix3D& arrayLeftDivideEquals(const Matrix3D& B);
    Matrix3D times(double s) const;
    Matrix3D& timesEquals(double s);
    // Sum of the elements (i, i, i).
    double trace() const;
    // Shows "Matrix dimensions must agree." when any size differs; returns whether they agree.
    bool checkMatrixDimensions(const Matrix3D& B) const;

    // ---- Archive ("m", "n", "k", "ArrayA") and text ------------------------------------------------------------------
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    // Header "rows columns slices", then per row every column's values for every slice.
    void matrixScan(std::string_view text);
    // "% Rows\tColumns\tSlices", the three counts, "% Matrix elements", one line per row of "%f\t"
    // elements (column by column, slice by slice): what matrixScan reads back.
    std::string writtenForm() const;
    void write(RichTextView& view) const;
    std::string toString() const;
    void print(RichTextView& view, long width, long afterDecimal) const;
    void print(RichTextView& view, const Matrix::NumberFormatter& format, long width) const;

private:
    long index(long i, long j, long k) const { return k + m_k * (j + m_n * i); }
    bool inside(long i, long j, long k) const {
        return i >= 0 && j >= 0 && k >= 0 && i < m_m && j < m_n && k < m_k;
    }
    // Element (i, j, k) or NaN outside the array.
    double at(long i, long j, long k) const { return inside(i, j, k) ? get(i, j, k) : kNaN(); }
    static double kNaN();
    Matrix3D elementWise(const Matrix3D& B, double (*op)(double, double)) const;

    long m_m = 0;
    long m_n = 0;
    long m_k = 0;
    std::vector<double> m_block;
};

}  // namespace norvatek
