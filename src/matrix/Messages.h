#pragma once
// Alert titles and informative texts of the matrix library. They are shown as they stand and compared by
// tests, so wording, spacing and capitals are kept exactly.

namespace norvatek::matrixmsg {

// Storage and the packed constructor.
inline constexpr const char* kMatrixError = "Matrix Error";
inline constexpr const char* kArrayLengthMultiple = "Array length must be a multiple of m.";

// Text format reader.
inline constexpr const char* kDataInputTitle = "Matrix Error Data Input";
inline constexpr const char* kExpectColumns = "Expect number of columns at the first row of the input data";
inline constexpr const char* kTooManyRows = "Too many rows provided";
inline constexpr const char* kTooFewElements = "too few matrix elements provided";

// Arithmetic and binding.
inline constexpr const char* kDimensionsMustAgree = "Matrix dimensions must agree.";
inline constexpr const char* kInnerDimensionsMustAgree = "Matrix inner dimensions must agree.";
inline constexpr const char* kRowBindingTitle = "Matrix Row Binding Error";
inline constexpr const char* kUnequalColumns = "unequal numbers of columns";
inline constexpr const char* kColumnBindingTitle = "Matrix Column Binding Error";
inline constexpr const char* kUnequalRows = "unequal numbers of rows";

// Solver back end.
inline constexpr const char* kModelingFailed = "The modeling failed- Review the data and the model";
inline constexpr const char* kSingularGaussJordan = "Singular matrix in findInverseGaussJordan";

// Regression analysis.
inline constexpr const char* kModelFailed = "Model Failed";
inline constexpr const char* kCheckData = "Check the data and try again";
inline constexpr const char* kContinueOrReview = "Continue or Review data and rerun again";
inline constexpr const char* kPolynomialWarning =
    "General Polynomial Fit Warning!. You selected multiple independent variables. Only the first one: %@ "
    "will be "
    "used.";
inline constexpr const char* kLegendreWarning =
    "Legendre Polynomial Fit Warning!. You selected multiple independent variables. Only the first one: %@ "
    "will be "
    "used.";
inline constexpr const char* kAbsoluteDeviationWarning =
    "Least Absolute Deviation Fit Warning!. You selected multiple independent variables. Only the first one: "
    "%@ "
    "will be used.";
inline constexpr const char* kReviewDataAndParameters = "Review data and input parameters";

}  // namespace norvatek::matrixmsg
