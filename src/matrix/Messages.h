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

}  // namespace norvatek::matrixmsg
