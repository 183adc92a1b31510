#pragma once
// The texts the big-data jobs show: alert titles and informative texts.

namespace norvatek::bigdatamsg {

// Group tree.
inline constexpr const char* kGroupTreeError = "Group tree error";
inline constexpr const char* kNoFirstElement = "No first element of empty set";
inline constexpr const char* kNoLastElement = "No last element of empty set";
inline constexpr const char* kCannotRemoveFromEmpty = "Cannot remove from empty set";
inline constexpr const char* kElementNotFound = "Element %s not found";
inline constexpr const char* kImbalanced = "Imbalanced";
inline constexpr const char* kDepthMismatch = "Depth doesn't match children";
inline constexpr const char* kSizeMismatch = "Sizes doesn't match children";
inline constexpr const char* kCountMismatch = "Counts doesn't match children";
inline constexpr const char* kSplitWrong = "Split is wrong %.5f != %.5f or %ld != %ld";
inline constexpr const char* kIteratorError = "Iterator Error";
inline constexpr const char* kCannotFindNext = "Cannot find next object.";

// T-digest.
inline constexpr const char* kCannotMergeNone = "Can't merge 0 digests";
inline constexpr const char* kDigestErrorText = "Digest error.";
inline constexpr const char* kDigestError = "Digest Error";
inline constexpr const char* kQuantileEstimateError = "Quantile estimate error.";
inline constexpr const char* kInvalidBuffer = "Invalid format for buffer.";
inline constexpr const char* kInvalidSerializedHistogram = "Invalid format for serialized histogram.";

// Quantile estimators.
inline constexpr const char* kQuantileCalculationError = "Quantile Calculation Error";
inline constexpr const char* kFewerThanFive = "Can't return estimate if fewer than 5 values have been seen";
inline constexpr const char* kQuantileCalculatorError = "Quantile Calculator Error";
inline constexpr const char* kNoBinData = "No bin data for attribute at index: %ld";
inline constexpr const char* kUnknownAttribute = "Unknown attribute:  %s";
inline constexpr const char* kNotNumeric = "Attribute:  %s is not numeric";
inline constexpr const char* kQuantileNotComputed = "We haven't computed quantile:  %f";
inline constexpr const char* kIncrementalQuantileInfo =
    "Class for estimating an arbitrary quantile incrementally using the P^2 algorithm. For more information\n\n";

// Bit set.
inline constexpr const char* kBitSetError = "Bit Set Error";
inline constexpr const char* kNegativeBitsCount = "Negative Bits count";
inline constexpr const char* kBitIndexNegative = "bitIndex <0: %ld";
inline constexpr const char* kFromIndexNegativeClear = "fromIndex <0: %ld";
inline constexpr const char* kFromIndexNegative = "fromIndex < 0:  %ld";
inline constexpr const char* kToIndexNegative = "toIndex < 0:  %ld";
inline constexpr const char* kFromAboveTo = "fromIndex:  %ld > toIndex: %ld";

}  // namespace norvatek::bigdatamsg
