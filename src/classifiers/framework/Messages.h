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

// Cost matrix
inline constexpr const char* kMatrixDataInputTitle = "Matrix Error Data Input";
inline constexpr const char* kCostDataInputTitle = "Cost Matrix Error Data Input";
inline constexpr const char* kCostMatrixTitle = "Cost Matrix Error";
inline constexpr const char* kExpectColumns = "Expect number of columns at the first row of the input data";
inline constexpr const char* kTooManyRows = "Too many rows provided";
inline constexpr const char* kTooFewElements = "too few matrix elements provided";
inline constexpr const char* kExpectRows = "Expected number of rows in the first line";
inline constexpr const char* kOnlyNumbersFirst = "Only numbers and comments allowed in cost file! ";
inline constexpr const char* kFirstNumberIndex = "First number in line has to be index of a class! ";
inline constexpr const char* kClassIndexRangeFirst = "Class index out of range! ";
inline constexpr const char* kPrematureEndOfFile = "Premature end of file!";
inline constexpr const char* kPrematureEndOfLine = "Premature end of line!";
inline constexpr const char* kOnlyNumbersSecond = "Only numbers and comments allowed in cost file!!";
inline constexpr const char* kSecondNumberIndex = "Second number in line has to be index of a class!";
inline constexpr const char* kClassIndexRangeSecond = "Class index out of range!";
inline constexpr const char* kDiagonalNonZero = "Diagonal of cost matrix non-zero!";
inline constexpr const char* kPrematureEndOfFine = "Premature end of fine!";
inline constexpr const char* kOnlyNumbersThird = "Only numbers and comments allowed in cost file!";
inline constexpr const char* kOnlyPositiveWeights = "Only positive weights allowed!";
inline constexpr const char* kProbabilityLength = "Length of probability estimates don't match cost matrix";
inline constexpr const char* kNonFixedCosts =
    "Can't resample/reweight instances using non-fixed cost values!";
inline constexpr const char* kClassIndexNotSet = "Class index not set";
inline constexpr const char* kWrongCostFormat = "Misclassification cost matrix has wrong format";
inline constexpr const char* kNegativeCostWeights = "Neg. weights in misclassification cost matrix";

// Confusion matrix and prediction records
inline constexpr const char* kConfusionMatrixTitle = "Confusion Matrix Error";
inline constexpr const char* kCostConfusionSize = "Cost and confusion matrices must be the same size";
inline constexpr const char* kNoPredictedValue = "No predicted value given.";
inline constexpr const char* kNoActualValue = "No actual value given.";
inline constexpr const char* kNominalPredictionTitle = "Nominal Prediction Error";
inline constexpr const char* kNullDistribution = "Null distribution in NominalPrediction.";

// Threshold curves (log lines)
inline constexpr const char* kSkipMissingClass = "%@  Skipping prediction with missing class value";
inline constexpr const char* kSkipNegativeWeight = "%@  Skipping prediction with negative weight";

// Evaluation
inline constexpr const char* kEvaluationError = "Evaluation Error";
inline constexpr const char* kCostNeedsNominal = "Cost matrix requires nominal class";
inline constexpr const char* kCostNotCompatible = "Cost matrix not compatible with data!";
inline constexpr const char* kCorrelationNominal = "Can't compute correlation coefficient: class is nominal!";
inline constexpr const char* kEntropyNumeric = "Can't compute entropy of class prior: class is numeric!";
inline constexpr const char* kKBNumeric = "Can't compute K&B Info score: class is numeric!";
inline constexpr const char* kPriorsTitle = "Evaluation with Priors Error";
inline constexpr const char* kPriorsLength = "Supplied priors array is not of the right length";
inline constexpr const char* kAggregateMismatch =
    "Can't aggregate an evaluation of %ld classes into one of %ld classes.";

}  // namespace norvatek::classifiermsg
