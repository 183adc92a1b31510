#pragma once
// Alert titles and informative texts of the matrix library, the error codes of its econometric family and
// the texts that family appends to a matrix's message log. They are shown as they stand and compared by
// tests, so wording, spacing and capitals are kept exactly.

#include <cstdint>

namespace norvatek {

// Error codes of the econometric family: indices of the econometrics engine's message table, which holds
// their texts. 0 is success.
namespace matrixerr {
inline constexpr std::int64_t kOk = 0;
inline constexpr std::int64_t kNoText = 1;                // a failure without a message of its own
inline constexpr std::int64_t kDataError = 2;             // "Data error"
inline constexpr std::int64_t kSingular = 3;              // "Exact or near collinearity encountered"
inline constexpr std::int64_t kDegreesOfFreedom = 4;      // "Insufficient degrees of freedom for regression"
inline constexpr std::int64_t kOutOfMemory = 13;          // "Out of memory!"
inline constexpr std::int64_t kInvalidArgument = 18;      // "Invalid argument for function"
inline constexpr std::int64_t kNotAvailable = 31;         // "The statistic you requested is not available"
inline constexpr std::int64_t kNotConverged = 33;         // "The convergence criterion was not met"
inline constexpr std::int64_t kMissingValues = 35;        // "Missing values encountered"
inline constexpr std::int64_t kNotANumber = 36;           // "Not a Number in calculation"
inline constexpr std::int64_t kNonConformable = 37;       // "Matrices not conformable for operation"
inline constexpr std::int64_t kNotPositiveDefinite = 45;  // "Matrix is not positive definite"
}  // namespace matrixerr

namespace matrixmsg {

// Storage and the packed constructor.
inline constexpr const char* kMatrixError = "Matrix Error";
inline constexpr const char* kArrayLengthMultiple = "Array length must be a multiple of m.";
inline constexpr const char* kArrayLengthMultipleMN = "Array length must be a multiple of m and n.";

// Text format reader.
inline constexpr const char* kDataInputTitle = "Matrix Error Data Input";
inline constexpr const char* kExpectColumns = "Expect number of columns at the first row of the input data";
inline constexpr const char* kExpectRowsColumnsSlices =
    "Expect number of rows, columns and slices at the first row of the input data";
inline constexpr const char* kTooManyRows = "Too many rows provided";
inline constexpr const char* kTooFewElements = "too few matrix elements provided";
inline constexpr const char* kSizeBeyondFile =
    "The header declares %ld rows and %ld columns, more elements than the %ld bytes of the input can hold";
inline constexpr const char* kNegativeCount = "The header declares %@ %@: a count cannot be negative";
inline constexpr const char* kFieldNotANumber = "Line %ld, field %ld: \"%@\" is not a number";
inline constexpr const char* kFieldBeyondRange = "Line %ld, field %ld: the number %@ is beyond the range of a double";

// Arithmetic and binding.
inline constexpr const char* kDimensionsMustAgree = "Matrix dimensions must agree.";
inline constexpr const char* kInnerDimensionsMustAgree = "Matrix inner dimensions must agree.";
inline constexpr const char* kRowBindingTitle = "Matrix Row Binding Error";
inline constexpr const char* kUnequalColumns = "unequal numbers of columns";
inline constexpr const char* kColumnBindingTitle = "Matrix Column Binding Error";
inline constexpr const char* kUnequalRows = "unequal numbers of rows";

// Three-dimensional matrix: binding.
inline constexpr const char* kRowBinding3DTitle = "3D Matrix Row Binding Error";
inline constexpr const char* kUnequalColumnsSlices = "unequal numbers of columns and slices";
inline constexpr const char* kColumnBinding3DTitle = "3D Matrix Column Binding Error";
inline constexpr const char* kUnequalRowsSlices = "unequal numbers of rows and slices";
inline constexpr const char* kSliceBinding3DTitle = "3D Matrix Slice Binding Error";
inline constexpr const char* kUnequalRowsColumns = "unequal numbers of rows or columns";

// Solver back end.
inline constexpr const char* kModelingFailed = "The modeling failed- Review the data and the model";
inline constexpr const char* kSingularGaussJordan = "Singular matrix in findInverseGaussJordan";

// Eigenvalue decomposition.
inline constexpr const char* kEigenNotSquare = "Matrix must be square.";

// LU decomposition object.
inline constexpr const char* kLinearRegressionError = "Linear Regression Error";
inline constexpr const char* kRowDimensionsMustAgree = "Matrix row dimensions must agree..";
inline constexpr const char* kMatrixIsSingular = "Matrix is singular.";
inline constexpr const char* kMatrixMustBeSquare = "Matrix must be square.";

// Maximisers.
inline constexpr const char* kSingularJacobian = "singular Jacobian in broydn";
inline constexpr const char* kSingularUpdate = "singular update in broydn";
inline constexpr const char* kMaxitsBroydn = "MAXITS exceeded in broydn";
inline constexpr const char* kTooManyIterationsDfpmin =
    "too many iterations in dfpmin:Broyden-Fletcher-Goldfarb-Shanno";

// Regression analysis.
inline constexpr const char* kModelFailed = "Model Failed";
inline constexpr const char* kCheckData = "Check the data and try again";
// The regression report's line naming the columns left out of a fit as exact copies of earlier ones.
inline constexpr const char* kOmittedCollinear = "Omitted due to exact collinearity:";
// printf format: the column (from 1) and the scale of its deviations from its mean.
inline constexpr const char* kCovarianceBeyondRange =
    "The covariances of column %ld lie beyond the range of double precision (its deviations from the mean "
    "are "
    "of the size of %g); rescale the data\n";
inline constexpr const char* kContinueOrReview = "Continue or Review data and rerun again";
// A cell of a fitted variable that is no number.
inline constexpr const char* kCellNotANumber =
    "The variable %@ holds the text \"%@\" in row %ld, which is not a number, and this fit needs numbers. Read "
    "\"%@\" as a missing value (the missing-value field of the CSV import options) and fit again.";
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
// Samples that no least-squares fit can answer, and directions of a design that its tolerance left out.
inline constexpr const char* kFewerObsThanParameters = "No. of obs (%ld) is less than no. of parameters (%ld)";
inline constexpr const char* kObsEqualParameters =
    "No. of obs (%ld) equals the no. of parameters (%ld): no degrees of freedom are left";
inline constexpr const char* kResponseDoesNotVary = "The dependent variable %@ does not vary: it is %@ at every observation";
inline constexpr const char* kSquaresBeyondRange =
    "The largest value of %@ is %@: its square in the fit %@ the range of double precision, so no sum of squares "
    "can be formed; rescale the variable";
// Says which figures a fit without the constant reports.
inline constexpr const char* kUncentredDetermination =
    "(Without intercept: sums of squares about 0; the correlation coefficient is sum(yhat*y) / "
    "sqrt(sum(y^2)*sum(yhat^2)), the square root of R-squared)";
inline constexpr const char* kDirectionsDropped =
    "%ld direction(s) of the design fell below the tolerance %@ times the largest singular value and were left "
    "out of the fit: lower the tolerance to keep them\n";

// Econometric family: constructors and copies.
inline constexpr const char* kCopyValuesNull = "matrix_copy_values: src is NULL\n";
inline constexpr const char* kCopyValuesSize = "matrix_copy_values: targ is %ld x %ld but src is %ld x %ld\n";
inline constexpr const char* kCopyShapedSize =
    "matrix_copy_values_shaped: targ is %ld x %ld but src is %ld x %ld\n";

// Econometric family: element operations and printing into the log.
inline constexpr const char* kAddSelfTransposeSquare = "matrix_add_self_transpose: matrix must be square\n";
inline constexpr const char* kSquareTransposeSquare = "square_matrix_transpose: matrix must be square\n";
inline constexpr const char* kInscribeOutOfBounds = "matrix_inscribe_matrix: out of bounds\n";
inline constexpr const char* kExtractRow = "extract_matrix: requested starting row=%ld, but src has %ld rows\n";
inline constexpr const char* kExtractCol =
    "extract_matrix: requested starting col=%ld, but src has %ld columns \n";
inline constexpr const char* kExtractOutOfBounds = "extract_matrix: out of bounds\n";
inline constexpr const char* kPrintNull = "matrix is NULL";
inline constexpr const char* kPrintError = "Error printing matrix";

// Econometric family: comparisons and determinants.
inline constexpr const char* kRelativeDifference = "relative difference = %g\n";
inline constexpr const char* kSymmetryMismatch = "M(%ld,%ld) = %.16g but M(%ld,%ld) = %.16g\n";
inline constexpr const char* kSymmetryTitle = "Error in matrix_is_symmetric";
inline constexpr const char* kInverseOutOfRange =
    "matrix inverse: the elements of the inverse lie beyond the range of double precision\n";
// printf format: the regressor (counted from 0) whose coefficient's variance leaves the range of doubles.
inline constexpr const char* kOlsVarianceBeyondRange =
    "matrix_ols: the variance of coefficient %ld lies beyond the range of double precision (its regressor is "
    "too large or too small beside the response); rescale the variables\n";
// printf format: a regressor (counted from 0) exactly collinear with the regressors before it.
inline constexpr const char* kOlsAliasedColumn =
    "matrix_ols: regressor %ld is exactly collinear with the regressors before it; it is left out of the fit "
    "(coefficient 0)\n";
inline constexpr const char* kInverseNotFinite =
    "matrix inverse: the matrix holds an element that is not a finite number (infinite or NaN); no inverse\n";
// printf format: an operation refused because its matrix holds an element that is no finite number.
inline constexpr const char* kNotFiniteElement =
    "%s: element (%ld, %ld) of the matrix is %g, not a finite number\n";
inline constexpr const char* kLUDeterminantSquare = "LU_determinant: matrix must be square\n";
inline constexpr const char* kDeterminantNotPositive = "matrix_log_determinant: determinant is <= 0\n";
inline constexpr const char* kVcvSquare = "vcv_log_determinant: matrix must be square\n";
inline constexpr const char* kVcvNotSymmetric = "vcv_log_determinant: matrix is not symmetric\n";
inline constexpr const char* kVcvOutOfMemory = "vcv_log_determinant: out of memory\n";

// Products and quadratic forms.
inline constexpr const char* kProductDistinct =
    "matrix multiplication:\n product matrix must be distinct from both input matrices\n";
inline constexpr const char* kProductAddresses = "a = %p, b = %p, c = %p\n";
inline constexpr const char* kProductNotConformable = " matrix multiply mod: matrices not conformable\n";
inline constexpr const char* kProductRequested = " Requested (%ld x %ld) * (%ld x %ld) = (%ld x %ld)\n";
inline constexpr const char* kMultiplyNewRequested = "matrix_multiply_new: requested (%ld x %ld) * (%ld x %ld)\n";
inline constexpr const char* kQformInner = "matrix_qform: %s is (%ld x %ld) but X is (%ld x %ld)\n";
inline constexpr const char* kQformDestination = "matrix_qform: destination matrix not conformable\n";

// Row and column statistics.
inline constexpr const char* kVcvRowsCols = "matrix_vcv: expected rows >= cols\n";
inline constexpr const char* kMatricesDiffer = "matrices_are_equal:\n a(%ld,%ld) = %.15g but b(%ld,%ld) = %.15g\n";

// Sample range.
inline constexpr const char* kSetT1Error = "Error in Matrix_set_m\n";
inline constexpr const char* kSetT2Error = "Error in Matrix_set_n\n";

// Triangular operations.
inline constexpr const char* kSolveLowerZero =
    "\n Solve with LowerTriangular Matrix error: Diagonal element %ld of the L matrix is zero.\n";
inline constexpr const char* kSolveUpperZero =
    "\n Solve with UpperTriangular Matrix error: Diagonal element %ld of the L matrix is zero.\n";
inline constexpr const char* kInvertLowerZero =
    "\nInvert Lower Triangular Matrix error: Diagonal element %ld of the L matrix is zero.\n";
inline constexpr const char* kInvertUpperZero =
    "\nInvert Upper Triangular Matrix error: Diagonal element %ld of the U matrix is zero.\n";
inline constexpr const char* kMirrorNotSquare = "matrix_mirror: input is not square\n";

// Row and column names.
inline constexpr const char* kColumnNamesTitle = "Matrix Error - Cannot set column names";
inline constexpr const char* kColumnNamesCount =
    "The length of the row array must be equal to the numer of  matrix columns";
inline constexpr const char* kRowNamesTitle = "Matrix Error - Cannot set row names";
inline constexpr const char* kRowNamesCount = "The length of the row name array must be equal to the number of matrix rows";

}  // namespace matrixmsg

}  // namespace norvatek
