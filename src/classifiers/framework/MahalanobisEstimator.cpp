/*
 * Evaluates a two-dimensional normal kernel for a given offset in the second coordinate.
 * mahalanobisEstimator or initWithCoder has to supply the inverse covariance first; getProbability
 * then turns a value into a distance from the mean and passes it to normalKernel. Whether the
 * optional inverse is present is the one sign of a usable state: without it, probabilities are 0
 * and the text says so.
 */
#include "classifiers/framework/MahalanobisEstimator.h"

#include "data/core/Utilities.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <cmath>

namespace norvatek {

void MahalanobisEstimator::mahalanobisEstimator(const Matrix& covariance, double delta, double mean) {
    m_CovarianceInverse.reset();
    // Each early return leaves the inverse empty, while the determinant, offset and mean keep
    // their earlier values.
    if (covariance.getRowDimension() != 2 || covariance.getColumnDimension() != 2) return;
    double a = covariance.get(0, 0), b = covariance.get(0, 1);
    double c = covariance.get(1, 0), d = covariance.get(1, 1);
    if (a == 0.0) {
        a = c;
        c = 0.0;
        std::swap(b, d);
    }
    if (a == 0.0) return;
    // What remains of d after eliminating the first column; 0 means that the rows are dependent.
    // For the rows (4, 2) and (2, 3) it is 3 - 2 * 2 / 4 = 2, and the inverse becomes (0.375,
    // -0.25) and (-0.25, 0.5).
    const double denom = d - c * b / a;
    if (denom == 0.0) return;
    m_Determinant = covariance.get(0, 0) * covariance.get(1, 1) - covariance.get(1, 0) * covariance.get(0, 1);
    Matrix inverse(2, 2);
    inverse.set(0, 0, 1.0 / a + (c * b / a) / a / denom);
    inverse.set(0, 1, -b / a / denom);
    inverse.set(1, 0, -c / a / denom);
    inverse.set(1, 1, 1.0 / denom);
    m_CovarianceInverse = std::move(inverse);
    m_ConstDelta = delta;
    m_ValueMean = mean;
}

double MahalanobisEstimator::normalKernel(double x) const {
    if (!m_CovarianceInverse) return 0.0;
    Matrix p(1, 2);
    p.set(0, 0, x);
    p.set(0, 1, m_ConstDelta);
    // Row times inverse times column gives a 1x1 matrix. With that inverse, x = 2 and an offset of
    // 0, q is 4 * 0.375 = 1.5.
    const double q = p.timesMatrix(*m_CovarianceInverse).timesMatrix(p.transpose()).get(0, 0);
    return std::exp(-q / 2.0) / (std::sqrt(TWO_PI) * m_Determinant);
}

double MahalanobisEstimator::getProbability(double data) const {
    if (!m_CovarianceInverse) return 0.0;
    // The stored offset is already a distance from its mean, so the value must become one as well.
    return normalKernel(data - m_ValueMean);
}

std::string MahalanobisEstimator::toString() const {
    if (!m_CovarianceInverse) return "No covariance inverse\n";
    return platform::stringWithFormat(
        "Mahalanovis Distribution. Mean = %@ ConditionalOffset = %@ Covariance Matrix: Determinant = %lf   "
        "Inverse:\n %@",
        Utilities::doubleToString(m_ValueMean, 4, 2), Utilities::doubleToString(m_ConstDelta, 4, 2),
        m_Determinant, m_CovarianceInverse->toString());
}

void MahalanobisEstimator::encodeWithCoder(platform::KeyedArchiver& coder) const {
    Estimator::encodeWithCoder(coder);
    // A missing key is how the archive records that there is no inverse.
    if (m_CovarianceInverse) coder.encodeDoubles(m_CovarianceInverse->elements(), "CovarianceInverse");
    coder.encodeDouble(m_Determinant, "Determinant");
    coder.encodeDouble(m_ConstDelta, "ConstDelta");
    coder.encodeDouble(m_ValueMean, "ValueMean");
}

void MahalanobisEstimator::initWithCoder(platform::KeyedUnarchiver& coder) {
    Estimator::initWithCoder(coder);
    m_CovarianceInverse.reset();
    if (coder.containsValueForKey("CovarianceInverse")) {
        // The inverse of a covariance: its quadratic form, the exponent of the density, is positive.
        const std::vector<double> cells = coder.decodeFinites("CovarianceInverse", 4);
        // The quadratic form depends only on the average of the two off-diagonal cells. It is
        // positive for every non-zero vector exactly when a and this determinant are both above 0.
        const double a = cells[0], offDiagonal = (cells[1] + cells[2]) / 2.0, d = cells[3];
        coder.require(a > 0 && a * d - offDiagonal * offDiagonal > 0, "CovarianceInverse",
                      "is not the inverse of a covariance");
        Matrix inverse(2, 2);
        // Cells are stored row by row, so cell 2 goes to row 1, column 0.
        for (long i = 0; i < 4; ++i) inverse.set(i / 2, i % 2, cells[static_cast<std::size_t>(i)]);
        m_CovarianceInverse = std::move(inverse);
    }
    // The density divides by the covariance's determinant, which is above 0 when there is an inverse.
    m_Determinant =
        m_CovarianceInverse ? coder.decodePositive("Determinant") : coder.decodeDouble("Determinant");
    m_ConstDelta = coder.decodeFinite("ConstDelta");
    m_ValueMean = coder.decodeFinite("ValueMean");
}

}  // namespace norvatek
