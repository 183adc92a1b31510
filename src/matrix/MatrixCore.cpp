/*
 * Copies, fills and combines wrappers by delegating to the wrapped matrix. Copying a wrapper
 * duplicates that matrix, so the two can then be changed independently. Reading from text or an
 * archive fills a fresh matrix and installs it only afterwards, so an exception during the read
 * leaves the previous one in place. Algebra leaves its operands alone and wraps the new result.
 */
#include "matrix/MatrixCore.h"

#include <algorithm>
#include <cmath>

#include "platform/KeyedArchive.h"

namespace norvatek {

MatrixCore::MatrixCore(const MatrixCore& other)
    : Matrix(), m_Matrix(other.m_Matrix ? std::make_shared<Matrix>(*other.m_Matrix) : nullptr) {}

MatrixCore& MatrixCore::operator=(const MatrixCore& other) {
    // The base class part is not assigned, since the elements live in m_Matrix alone.
    if (this != &other) m_Matrix = other.m_Matrix ? std::make_shared<Matrix>(*other.m_Matrix) : nullptr;
    return *this;
}

void MatrixCore::matrixScan(std::string_view text) {
    auto read = std::make_shared<Matrix>();
    read->matrixScan(text);
    m_Matrix = std::move(read);
}

void MatrixCore::write(RichTextView& view) const {
    if (m_Matrix) m_Matrix->write(view);
}

void MatrixCore::setRow(long row, const std::vector<double>& values) {
    // Surplus values are ignored, and elements beyond a short list keep their old content.
    const long count = std::min<long>(static_cast<long>(values.size()), numColumns());
    for (long i = 0; i < count; ++i) setElement(row, i, values[i]);
}

void MatrixCore::setColumn(long col, const std::vector<double>& values) {
    const long count = std::min<long>(static_cast<long>(values.size()), numRows());
    for (long i = 0; i < count; ++i) setElement(i, col, values[i]);
}

std::vector<double> MatrixCore::getRow(long row) const {
    std::vector<double> out;
    for (long i = 0; i < numColumns(); ++i) out.push_back(getElement(row, i));
    return out;
}

std::vector<double> MatrixCore::getColumn(long col) const {
    std::vector<double> out;
    for (long i = 0; i < numRows(); ++i) out.push_back(getElement(i, col));
    return out;
}

MatrixCore MatrixCore::add(const MatrixCore& other) const {
    if (!m_Matrix || !other.m_Matrix) return MatrixCore();
    return MatrixCore(m_Matrix->plus(*other.m_Matrix));
}

MatrixCore MatrixCore::multiply(const MatrixCore& other) const {
    if (!m_Matrix || !other.m_Matrix) return MatrixCore();
    // When the inner dimensions differ, timesMatrix returns a default Matrix, so the new wrapper
    // holds that rather than null.
    return MatrixCore(m_Matrix->timesMatrix(*other.m_Matrix));
}

MatrixCore MatrixCore::transpose() const {
    if (!m_Matrix) return MatrixCore();
    return MatrixCore(m_Matrix->transpose());
}

double MatrixCore::hypot(double a, double b) {
    return std::hypot(a, b);
}

// A wrapper without a matrix is archived as a default Matrix, so after reading it back m_Matrix is
// no longer null.
void MatrixCore::encodeWithCoder(platform::KeyedArchiver& coder) const {
    (m_Matrix ? *m_Matrix : Matrix()).encodeWithCoder(coder);
}

void MatrixCore::initWithCoder(platform::KeyedUnarchiver& coder) {
    auto read = std::make_shared<Matrix>();
    read->initWithCoder(coder);
    m_Matrix = std::move(read);
}

}  // namespace norvatek
