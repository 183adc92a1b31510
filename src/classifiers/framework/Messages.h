#pragma once
// Every alert title and informative text of the classifier framework, as the user sees them. Spelling
// slips are part of the texts (saved reports and tests compare them) and stay as they are.

namespace norvatek::classifiermsg {

// Density estimators and their utilities
inline constexpr const char* kEstimatorError = "Estimator Error";
inline constexpr const char* kAddValueNotImplemented =
    "Method to add single value is not implemented!\n Estimator should implement IncrementalEstimator.";
inline constexpr const char* kNoModelEstimator = "No model estimator set";
inline constexpr const char* kHelpRequested = "Help requested";
inline constexpr const char* kAttributeIndexOutOfRange = "Option a: attribute index out of range.";
inline constexpr const char* kGetMinMaxError = "Error in Estomator method getMinMax";
inline constexpr const char* kApplicationSupportTitle = "Application Support File Error";
inline constexpr const char* kApplicationSupportMissing = "Application Support folder may be missing";
inline constexpr const char* kEstimatorFileNotWritten = "The file %@ could not be written: %@";

// Help texts of the estimators
inline constexpr const char* kEstimatorDebugTipText =
    "If set to true, estimator may output additional info to the console.";
inline constexpr const char* kEstimatorDebugDescription =
    "\tIf set, estimator is run in debug mode and\n\tmay output additional info to the console";

}  // namespace norvatek::classifiermsg
