#pragma once
// The classical curve fits of the regression window: straight-line and multiple linear least squares,
// a general polynomial and a Legendre series of degree 9, a quadratic surface in two variables (all by
// singular value decomposition, Fitsvd) and the least-absolute-deviation line (Fitmed). The analysis reads
// the window's rows of text values, drops rows with missing values ("."), fits the model and writes its
// text report with an analysis-of-variance table.
//
// Residuals are y - fitted in every model and the residual degrees of freedom are n minus the number of
// fitted parameters; statistics that do not exist for the data (no spread in y, no degrees of freedom
// left) are printed as "NA". A basis column exactly collinear with earlier ones (an independent variable
// that copies others, a power of a variable with few values) is left out of the fit, as the report says,
// and every other figure is that of the fit without it.

#include <map>

#include <optional>
#include <string>
#include <vector>
#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {

// One data row: variable name -> value as text.
using RegressionRow = std::map<std::string, std::string>;

// The numbers of one basis-model fit.
struct RegressionFit {
    std::vector<double> a;   // coefficients, in basis order (a[0] the constant term)
    std::vector<double> se;  // standard errors sqrt(chisq C_jj / nu); NaN when nu <= 0
    std::vector<double> t;   // a / se
    std::vector<double> yhat;
    std::vector<double> e;    // y - yhat
    double chisq = 0.0;       // residual sum of squares
    long nu = 0;              // n minus the number of fitted parameters
    double sst = 0.0;         // sum of (y - mean)^2
    double r = 0.0;           // correlation of yhat and y (about 0 without the constant); NaN when sst = 0
    double r2 = 0.0;          // 1 - chisq / sst; NaN when sst = 0
    double adjustedR2 = 0.0;  // 1 - (1 - r2)(n - 1) / nu; NaN when nu <= 0
    // Basis positions left out of the fit as exact copies of earlier columns (the constant first); their
    // coefficient, standard error and t are NaN, and the other figures are those of the fit without them.
    std::vector<long> aliased;
    // False for a fit without its constant: the sums of squares are then taken about 0, not about the mean
    // (the total n degrees of freedom, the regression as many as the parameters), as R's lm does.
    bool centred = true;
    // Directions of the design below the singular-value tolerance, left out of the fit (the report says so).
    long dropped = 0;
    double tolerance = 0.0;
};

class ZoridStatRegression {
public:
    static const ZoridStatRegression& shared();

    // The fit of one of the four basis models on prepared columns (X: n x k, y: n values), without alerts
    // or report. The one-variable models use column 0 of X. Throws NumericsError from the decomposition.
    RegressionFit fitBasisModel(const std::string& model, const zoridMatrix<double>& X,
                                const NumVector<double>& y, long intercept, double tolerance) const;

    // Fits `model` ("Simple Linear Least-Squares", "Polynomial Regression", "Legendre Polynomial",
    // "Quadratic Linear Least-Squares", "Least Absolute Deviation") of `dependent` on `independent`.
    // tolerance: relative singular-value threshold (1e-5 when absent; 0 or below selects the
    // decomposition's default). intercept: 1 with, 0 without. On success output is replaced by the
    // report; flag becomes "YES" when the run fails or the user cancels, "NO" when the user continues past
    // a warning, and is left alone otherwise.
    // `cancelled`, when given, is set when the user cancels the one-variable question (the flag is then
    // "YES" as for a failure, and the caller may tell the two apart).
    void regressionAnalysis(const std::vector<RegressionRow>& data, const std::string& dependent,
                            const std::vector<std::string>& independent, const std::string& model,
                            std::optional<double> tolerance, long intercept, std::string& output,
                            std::string& flag, bool* cancelled = nullptr) const;

    // The four-line ANOVA table: regression (k = nindependent degrees of freedom), deviations
    // (sample - k - 1) and total (sample - 1); ssYhat is not used. Not centred (a fit without its
    // constant, ssY the sum of squares about 0): deviations sample - k and total sample.
    std::string createAnovaTableForRegression(double ssY, double ssYhat, double chiSq, long sample,
                                              long nindependent, bool centred = true) const;
};

}  // namespace norvatek
