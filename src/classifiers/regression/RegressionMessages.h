#pragma once
// The alert titles and texts of the regression models, as the user sees them. Spelling slips and odd
// blanks are part of the texts (saved reports and tests compare them) and stay as they are.

namespace norvatek::regressionmsg {

// Ridge solver
inline constexpr const char* kRidgeError = "LinearRidge  Regression Error";
inline constexpr const char* kIncorrectWeights = "Incorrect number of weights provided.";
inline constexpr const char* kLinearRegressionError = "Linear Regression Error";
inline constexpr const char* kOneDependent =
    " Data Error: Only one dependent variable allowed. Check Data and Model Setup and try again";

// Regression statistics
inline constexpr const char* kRegressionError = "Regression Error";
inline constexpr const char* kCannotAdjRSquared = "Cannot calculate Adjusted R^2.";
inline constexpr const char* kCannotFStat = "Cannot calculate F-stat.";
inline constexpr const char* kInverseError = "Inverse error.";

// Linear regression
inline constexpr const char* kUnweightedOnly = "Can only compute additional statistics on unweighted data";
inline constexpr const char* kNoModelBuilt = "Linear Regression: No model built yet.";
inline constexpr const char* kModelBuilt = "Linear Regression: Model built.";
inline constexpr const char* kLinearRegressionTitle = "Linear Regression";
inline constexpr const char* kLinearRegressionDebugTitle = "Linear Regression:";
inline constexpr const char* kDeselectedColinear =
    "Deselected colinear attribute: %ld  with standardised coefficient: %f";

// LogitBoost logistic regression
inline constexpr const char* kLogisticRegressionError = "Logistic Regression Error";

// Least median of squares
inline constexpr const char* kLeastMedianError = "Least Meadian Regression Error";
inline constexpr const char* kCombinationError = "Combination nCr error: r must be less that or equal to n.";
inline constexpr const char* kSampleSizeBelowOne =
    "The sample size must be at least 1; the regression is fitted on all rows.";
inline constexpr const char* kTooFewRows =
    "Subsamples need at least two rows; the regression is fitted on all rows.";
inline constexpr const char* kRegressionWarning = "Regression Warning";
inline constexpr const char* kRlsUnbuilt =
    "Robust Linear Square (rls) regression unbuilt due to data issues - Building Linear Regression";
inline constexpr const char* kLmsNotBuilt = "model has not been built";

// Pace regression and its matrix, mixture and least-squares machinery
inline constexpr const char* kMatrixError = "Matrix Error";
inline constexpr const char* kSizesNotMatch = "Sizes not match";
inline constexpr const char* kRowBindingError = "Matrix Row Binding Error";
inline constexpr const char* kUnequalColumns = "unequal numbers of rcolumns";
inline constexpr const char* kColumnBindingError = "Matrix Column Binding Error";
inline constexpr const char* kUnequalRows = "unequal numbers of rows";
inline constexpr const char* kLinearSquaresError = "Linear Squares Model Error";
inline constexpr const char* kNotConverged = "Linear squares model did not converge";
inline constexpr const char* kDiscretizeError = "Discretize Error";
inline constexpr const char* kSizesDoNotMatch = "sizes do not match";
inline constexpr const char* kMixtureError = "Mixture Distribution Error";
inline constexpr const char* kUnknownMethod = "Unknown method";
inline constexpr const char* kNormalMixtureError = "Normal Mixture Error";
inline constexpr const char* kTooSmallDataset = "Too small dataset; size <2";
inline constexpr const char* kChiSquareMixtureError = "Chi Square Mixture Distribution Error";
inline constexpr const char* kTooManySupportPoints = "Too many support points";
inline constexpr const char* kPaceError = "Pace Regression Error";
inline constexpr const char* kUnknownEstimator = "unknown estimator %@ for -E option";
inline constexpr const char* kPaceNoModel = "No Model built yet";
inline constexpr const char* kPaceMissingValues = "missing values not supported!";
inline constexpr const char* kPaceNoModelText = "Pace Regression: No model built yet.";
// Fits pace regression cannot make: refused before any arithmetic (rows, parameters counted with the constant).
inline constexpr const char* kPaceTooFewRows =
    "Pace regression needs more rows than parameters (rows: %ld, parameters: %ld): the noise level cannot be "
    "estimated.";
inline constexpr const char* kPaceNotFinite =
    "The fit gave coefficients that are not finite numbers: the data hold values beyond what the fit can take.";

// The isotonic fit orders observations by their values: one without a number has no place in the order.
inline constexpr const char* kIsotonicError = "Isotonic Regression Error";
inline constexpr const char* kIsotonicNotANumber =
    "Observation %ld has no number for %@ (missing or infinite): isotonic regression needs a number in every "
    "cell. Remove or replace such observations first.";

}  // namespace norvatek::regressionmsg
