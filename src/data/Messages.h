#pragma once
// Every alert title and informative text of the data layer, as the user sees them. Spelling slips are
// part of the texts (saved reports and tests compare them) and stay as they are.

namespace norvatek::datamsg {

// Utilities
inline constexpr const char* kLogOddsTitle = "Error in Calulating Log Odds";
inline constexpr const char* kLogOddsText = "probability To Log Odds: probability must be in [0,1] %lf";
inline constexpr const char* kSumIsNaN = "Sum is NaN";
inline constexpr const char* kSumIsZero = "Sum is zeno";
inline constexpr const char* kCannotNormalize = "Cannot normalize array.";

// Array queue and vector arithmetic
inline constexpr const char* kUnequalDimension = "Unequal Dimension";
inline constexpr const char* kUnequalDimensionLower = "Unequal dimension";
inline constexpr const char* kArrayAdditionError = "Array addition error";
inline constexpr const char* kArrayAdditionInPlaceError = "Array addition in place error";
inline constexpr const char* kArraySubtractionError = "Array substraction error";
inline constexpr const char* kArraySubtractionInPlaceError = "Array substraction in place error";
inline constexpr const char* kArrayMultiplicationError = "Array multiplication error";
inline constexpr const char* kArrayMultiplicationInPlaceError = "Array multiplication in place error";
inline constexpr const char* kArrayDivisionError = "Array division error";
inline constexpr const char* kArrayDivisionInPlaceError = "Array division in place error";
inline constexpr const char* kArrayInnerProductError = "Array innerproduct error";
inline constexpr const char* kArrayPivotingError = "Array pivoting error";
inline constexpr const char* kArrayPivotingText = "index.size() > length";
inline constexpr const char* kVectorAsInstanceError = "Vector/Array as instance error";
inline constexpr const char* kDatatypesNotCompatible = "Datatypes are not compatible";
inline constexpr const char* kNoNumericAttributes = "No numeric attributes in data!";

}  // namespace norvatek::datamsg
