#pragma once
// A two-dimensional normal evaluated along its first coordinate with the second held at a fixed offset
// from its mean: the answer of the numeric-given-numeric conditional estimator for one given value. It
// is built from a 2x2 covariance matrix and learns nothing from added values.

#include "classifiers/framework/Estimator.h"
#include "matrix/Matrix.h"

#include <optional>

namespace norvatek {

class MahalanobisEstimator : public Estimator {
public:
    static constexpr double TWO_PI = 6.283185307179586;

    MahalanobisEstimator() = default;

    std::string className() const override { return "MahalanobisEstimator"; }

    // Inverts the covariance; leaves no inverse (probability 0 everywhere) when it is not 2x2 or is
    // singular. `delta` is the given value's distance from its mean, `mean` the mean of the estimated
    // coordinate.
    void mahalanobisEstimator(const Matrix& covariance, double delta, double mean);
    double normalKernel(double x) const;

    // Takes no values.
    void addValue(double /*data*/, double /*weight*/) override {}
    double getProbability(double data) const override;

    bool hasInverse() const { return m_CovarianceInverse.has_value(); }
    double determinant() const { return m_Determinant; }

    std::string toString() const override;

    // Keyed archive: the base keys, "CovarianceInverse" (four values, row by row, absent without an
    // inverse), "Determinant", "ConstDelta", "ValueMean".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    bool isKindOfMyClass(const Estimator& other) const override {
        return dynamic_cast<const MahalanobisEstimator*>(&other) != nullptr;
    }

private:
    std::optional<Matrix> m_CovarianceInverse;
    double m_Determinant = 0.0;
    double m_ConstDelta = 0.0;
    double m_ValueMean = 0.0;
};

}  // namespace norvatek
