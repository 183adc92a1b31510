#pragma once
// The statistics of a fitted linear regression on a dataset whose class is the dependent variable:
// residual sum of squares of a simple regression, R^2, adjusted R^2, the F statistic, standard errors of
// the coefficients (of a simple regression on one attribute, and of a multiple regression on selected
// attributes) and t statistics. Rows are unweighted. Stateless.

#include <optional>
#include <vector>

namespace norvatek {

class AttributeProperties;
class InstancesDataset;

class RegressionAnalysis {
public:
    // Sum over the rows of (y - (slope x + intercept))^2, x the chosen attribute's value; 0 without rows.
    static double calculateSSR(const InstancesDataset& data, const AttributeProperties& chosen, double slope,
                               double intercept);
    // 1 - SSR / SST, SST the unweighted sum of squares about the (weighted) class mean. A constant class
    // gives an infinite or undefined value without an alert.
    static double calculateRSquared(const InstancesDataset& data, double ssr);
    // 1 - (n - 1)(1 - R^2) / (n - k) when n != k, n > 0 and k > 1; otherwise an alert and NaN.
    static double calculateAdjRSquared(double rsq, long n, long k);
    // (R^2 / (k - 1)) / ((1 - R^2) / (n - k)) under the same condition; otherwise an alert and NaN.
    static double calculateFStat(double rsq, long n, long k);
    // Standard errors of the slope and of the intercept of a simple regression with df residual degrees
    // of freedom; nothing after a failed inversion ("Inverse error.").
    static std::optional<std::vector<double>> calculateStdErrorOfCoefChosen(const InstancesDataset& data,
                                                                           const AttributeProperties& chosen,
                                                                           double slope, double intercept,
                                                                           long df);
    // Standard errors of the coefficients of the selected attributes (position order, the class never
    // counts) and of the constant, from the first n rows; k = 1 + the number of selected attributes.
    // Nothing after a failed inversion.
    static std::optional<std::vector<double>> calculateStdErrorOfCoefSelected(const InstancesDataset& data,
                                                                             const std::vector<bool>& selected,
                                                                             double ssr, long n, long k);
    // coefficient_i / standard error_i for i < k; absent standard errors count as zeros.
    static std::vector<double> calculateTStats(const std::vector<double>& coefficients,
                                               const std::optional<std::vector<double>>& standardErrors, long k);
};

}  // namespace norvatek
