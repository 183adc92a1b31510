/*
 * Turns a fitted linear model into the figures of a regression report. The sum of squared
 * residuals comes first: R^2 is taken from it, and adjusted R^2 and the F statistic are taken from
 * R^2. Both standard error functions only build a design matrix, with the constant in the last
 * column, and hand it to one shared inversion. Their result, which may be absent, goes on to the t
 * statistics in the same coefficient order. Nothing is kept between calls, so the caller carries
 * each figure to the next.
 */
#include "classifiers/regression/RegressionAnalysis.h"

#include "classifiers/regression/RegressionMessages.h"
#include "data/core/InstancesDataset.h"
#include "matrix/ZoridStatLinearAlgebra.h"
#include "numerics/NumericsError.h"
#include "platform/Alert.h"

#include <cmath>
#include <limits>

namespace norvatek {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// sqrt of the diagonal of (X'X)^-1 * scale for the n x k design X; nothing when X'X cannot be inverted.
// Any failure of the inversion counts, as does an inverse that is not finite.
std::optional<std::vector<double>> standardErrors(const Matrix& X, double scale) {
    // The k x k product is overwritten by its own inverse below, so every later read of A is a
    // read of the inverse.
    Matrix A = X.transpose().timesMatrix(X);
    const long k = A.getRowDimension();
    bool ok = k >= 1;
    if (ok) {
        try {
            A.zoridStat().findInverse(A.A(), k);
        } catch (const NumericsError&) {
            ok = false;
        }
    }
    // An inversion can end without an exception and still leave infinities or NaN, so each cell is
    // checked before a root is taken.
    for (long i = 0; ok && i < k; ++i)
        for (long j = 0; j < k; ++j)
            if (!std::isfinite(A.get(i, j))) ok = false;
    if (!ok) {
        platform::alert(regressionmsg::kRegressionError, regressionmsg::kInverseError);
        return std::nullopt;
    }
    std::vector<double> errors(static_cast<std::size_t>(k));
    // For x = 0, 1, 2 with a constant, X'X is [5 3; 3 3] and the diagonal of its inverse is 0.5
    // and 0.8333; a scale of 2 gives errors of 1 and about 1.291.
    for (long i = 0; i < k; ++i) errors[static_cast<std::size_t>(i)] = std::sqrt(A.get(i, i) * scale);
    return errors;
}

// Here k counts the constant too. Ruling out n = k and k = 1 keeps the divisors n - k and k - 1 of
// the callers away from zero.
bool statisticsDefined(long n, long k) {
    return n != k && n > 0 && k > 1;
}

}  // namespace

double RegressionAnalysis::calculateSSR(const InstancesDataset& data, const AttributeProperties& chosen,
                                        double slope, double intercept) {
    const long x = chosen.index();
    double ssr = 0.0;
    for (const auto& row : data.enumerateInstances()) {
        // One NaN in the attribute or the class makes the whole sum NaN, so rows with missing
        // values have to be left out by the caller.
        const double residual = row->classValue() - (slope * row->valueIndex(x) + intercept);
        ssr += residual * residual;
    }
    return ssr;
}

double RegressionAnalysis::calculateRSquared(const InstancesDataset& data, double ssr) {
    const double mean = data.meanOrModeIndex(data.classIndex());
    double sst = 0.0;
    for (const auto& row : data.enumerateInstances()) {
        const double d = row->classValue() - mean;
        sst += d * d;
    }
    // With squares about the mean of 10 and residual squares of 2 this is 0.8.
    return 1.0 - ssr / sst;
}

double RegressionAnalysis::calculateAdjRSquared(double rsq, long n, long k) {
    if (!statisticsDefined(n, k)) {
        platform::alert(regressionmsg::kRegressionError, regressionmsg::kCannotAdjRSquared);
        return kNaN;
    }
    // R^2 = 0.8 with n = 12 and k = 2 gives 1 - 11 * 0.2 / 10 = 0.78.
    return 1.0 - static_cast<double>(n - 1) * (1.0 - rsq) / static_cast<double>(n - k);
}

double RegressionAnalysis::calculateFStat(double rsq, long n, long k) {
    if (!statisticsDefined(n, k)) {
        platform::alert(regressionmsg::kRegressionError, regressionmsg::kCannotFStat);
        return kNaN;
    }
    // The same figures give (0.8 / 1) / (0.2 / 10) = 40.
    return (rsq / static_cast<double>(k - 1)) / ((1.0 - rsq) / static_cast<double>(n - k));
}

std::optional<std::vector<double>> RegressionAnalysis::calculateStdErrorOfCoefChosen(
    const InstancesDataset& data, const AttributeProperties& chosen, double slope, double intercept, long df) {
    const double ssr = calculateSSR(data, chosen, slope, intercept);
    const long n = data.numInstances();
    Matrix X(n, 2);
    for (long i = 0; i < n; ++i) {
        // Column 0 holds the attribute and column 1 the constant, which fixes the order of the
        // result: slope first, then intercept.
        X.set(i, 0, data.instance(i)->valueIndex(chosen.index()));
        X.set(i, 1, 1.0);
    }
    return standardErrors(X, ssr / static_cast<double>(df));
}

std::optional<std::vector<double>> RegressionAnalysis::calculateStdErrorOfCoefSelected(
    const InstancesDataset& data, const std::vector<bool>& selected, double ssr, long n, long k) {
    if (k < 1 || n < 0) return std::nullopt;
    const long classIndex = data.classIndex();
    Matrix X(n, k);
    for (long i = 0; i < n && i < data.numInstances(); ++i) {
        const auto& row = *data.instance(i);
        long column = 0;
        for (long a = 0; a < data.numAttributes() && a < static_cast<long>(selected.size()); ++a) {
            if (a == classIndex || !selected[static_cast<std::size_t>(a)]) continue;
            // Selected attributes are packed to the left and column k - 1 stays free for the
            // constant. With attributes 0 and 3 selected and k = 3 they fill columns 0 and 1; the
            // bound keeps a surplus selection from writing over the constant.
            if (column < k - 1) X.set(i, column, row.valueIndex(a));
            ++column;
        }
        X.set(i, k - 1, 1.0);
    }
    return standardErrors(X, ssr / static_cast<double>(n - k));
}

std::vector<double> RegressionAnalysis::calculateTStats(const std::vector<double>& coefficients,
                                                        const std::optional<std::vector<double>>& standardErrors,
                                                        long k) {
    // A negative k would turn into a huge size in the cast, so it is raised to 0 and gives an
    // empty result.
    std::vector<double> t(static_cast<std::size_t>(std::max(0L, k)));
    for (long i = 0; i < k; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const double coefficient = slot < coefficients.size() ? coefficients[slot] : kNaN;
        // An error of 0 makes the quotient infinite, or NaN when the coefficient is 0 as well.
        const double error = standardErrors && slot < standardErrors->size() ? (*standardErrors)[slot] : 0.0;
        t[slot] = coefficient / error;
    }
    return t;
}

}  // namespace norvatek
