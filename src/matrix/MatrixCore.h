#pragma once
// MatrixCore: a Matrix that does not use its own storage but wraps another Matrix (`m_Matrix`) and
// forwards element access, sizing and a little algebra to it. It is the base of the confusion and cost
// matrices of evaluation and the plain matrix container of the logistic models. A new wrapper holds no
// matrix; forwarded reads then answer 0 or an empty result and writes change nothing.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "matrix/Matrix.h"

namespace norvatek {

class MatrixCore : public Matrix {
public:
    MatrixCore() = default;
    // Wraps a copy of `matrix` (its size and elements).
    explicit MatrixCore(const Matrix& matrix) : m_Matrix(std::make_shared<Matrix>(matrix)) {}
    MatrixCore(const MatrixCore& other);
    MatrixCore& operator=(const MatrixCore& other);
    MatrixCore(MatrixCore&&) noexcept = default;
    MatrixCore& operator=(MatrixCore&&) noexcept = default;

    std::string className() const override { return "MatrixCore"; }

    // ---- Sizing: each replaces the wrapped matrix ---------------------------------------------------
    // A new rows x cols matrix of zeros.
    void matrix(long rows, long cols) { m_Matrix = std::make_shared<Matrix>(rows, cols); }
    // A new matrix with the size and the elements of `source`.
    void matrix(const Matrix& source) { m_Matrix = std::make_shared<Matrix>(source); }
    // A new matrix read from the text format.
    void matrixScan(std::string_view text);
    void write(RichTextView& view) const;

    // The wrapped matrix itself (not a copy); null for a new wrapper.
    const std::shared_ptr<Matrix>& getMatrix() const { return m_Matrix; }

    // ---- Element access ------------------------------------------------------------------------------
    double getElement(long row, long col) const { return m_Matrix ? m_Matrix->get(row, col) : 0.0; }
    void setElement(long row, long col, double value) {
        if (m_Matrix) m_Matrix->set(row, col, value);
    }
    void addElement(long row, long col, double value) { setElement(row, col, getElement(row, col) + value); }
    long numRows() const { return m_Matrix ? m_Matrix->getRowDimension() : 0; }
    long numColumns() const { return m_Matrix ? m_Matrix->getColumnDimension() : 0; }
    // Element (row, i) <- values[i] for every given value (at most numColumns of them).
    void setRow(long row, const std::vector<double>& values);
    // Element (i, col) <- values[i] for i < numRows (and i < the number of values).
    void setColumn(long col, const std::vector<double>& values);
    std::vector<double> getRow(long row) const;
    std::vector<double> getColumn(long col) const;
    std::string toString() const { return m_Matrix ? m_Matrix->toString() : std::string(); }
    bool isSymmetric() const { return m_Matrix && m_Matrix->isSymmetric(); }

    // ---- Algebra: new wrappers ----------------------------------------------------------------------
    MatrixCore add(const MatrixCore& other) const;
    MatrixCore multiply(const MatrixCore& other) const;
    MatrixCore transpose() const;
    MatrixCore clone() const { return MatrixCore(*this); }

    // sqrt(a^2 + b^2) without overflow.
    static double hypot(double a, double b);

    // The archive holds the wrapped matrix under the keys of Matrix.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    std::shared_ptr<Matrix> m_Matrix;
};

}  // namespace norvatek
