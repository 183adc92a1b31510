/*
 * Holds the texts as compile-time constants that any source file can include without a duplicate
 * definition, since they are inline. Texts with placeholders are format strings: %ld takes a long
 * and %@ takes a piece of text, filled from left to right. Changing the number, order or type of
 * the placeholders therefore means changing the calls that fill them. Line breaks, tabs and outer
 * spaces inside the quotes belong to the text, and adjacent literals join without a space between
 * them.
 */
#pragma once
// Every alert title and informative text of the classifier framework, as the user sees them. Spelling
// slips are part of the texts (saved reports and tests compare them) and stay as they are.

namespace norvatek::classifiermsg {

// Density estimators and their utilities
inline constexpr const char* kEstimatorError = "Estimator Error";
// The number asked for comes first, then the limit: 300 and 256 read "of 300 symbols is more than
// it can hold (at most 256)".
inline constexpr const char* kTooManySymbols = "A discrete estimator of %ld symbols is more than it can hold (at most %ld).";
// A single text with a line break in the middle, so it shows as two lines.
inline constexpr const char* kAddValueNotImplemented =
    "Method to add single value is not implemented!\n Estimator should implement IncrementalEstimator.";
inline constexpr const char* kNoModelEstimator = "No model estimator set";
inline constexpr const char* kHelpRequested = "Help requested";
inline constexpr const char* kAttributeIndexOutOfRange = "Option a: attribute index out of range.";
// Differs from kMinMaxProgramError, which names the same method in other words; the two are not
// interchangeable where texts are compared.
inline constexpr const char* kGetMinMaxError = "Error in Estomator method getMinMax";
inline constexpr const char* kApplicationSupportTitle = "Application Support File Error";
inline constexpr const char* kApplicationSupportMissing = "Application Support folder may be missing";
// Takes the file first and the reason second. Both are text, so swapping them still formats but
// reads wrongly.
inline constexpr const char* kEstimatorFileNotWritten = "The file %@ could not be written: %@";

// Help texts of the estimators
inline constexpr const char* kEstimatorDebugTipText =
    "If set to true, estimator may output additional info to the console.";
// Says the same as the tip text above, but laid out for an option listing: each line starts with a
// tab and the break is fixed in the text.
inline constexpr const char* kEstimatorDebugDescription =
    "\tIf set, estimator is run in debug mode and\n\tmay output additional info to the console";

// Cost matrix
inline constexpr const char* kMatrixDataInputTitle = "Matrix Error Data Input";
// One of three similar titles: this one and the one above concern data input, and the next has no
// such limit.
inline constexpr const char* kCostDataInputTitle = "Cost Matrix Error Data Input";
inline constexpr const char* kCostMatrixTitle = "Cost Matrix Error";
// Asks for the number of columns, while kExpectRows asks for the number of rows; a matrix file's
// first line holds both, as kCostFileRefused explains.
inline constexpr const char* kExpectColumns = "Expect number of columns at the first row of the input data";
inline constexpr const char* kTooManyRows = "Too many rows provided";
inline constexpr const char* kTooFewElements = "too few matrix elements provided";
inline constexpr const char* kExpectRows = "Expected number of rows in the first line";
// The first of three texts that differ only in their ending: "! " here, "!!" in the second and "!"
// in the third. Merging them would change what a comparison of texts sees.
inline constexpr const char* kOnlyNumbersFirst = "Only numbers and comments allowed in cost file! ";
// Together with kSecondNumberIndex and kOnlyPositiveWeights this follows the three numbers of a
// cost line: actual class, predicted class, cost.
inline constexpr const char* kFirstNumberIndex = "First number in line has to be index of a class! ";
inline constexpr const char* kClassIndexRangeFirst = "Class index out of range! ";
inline constexpr const char* kPrematureEndOfFile = "Premature end of file!";
inline constexpr const char* kPrematureEndOfLine = "Premature end of line!";
inline constexpr const char* kOnlyNumbersSecond = "Only numbers and comments allowed in cost file!!";
inline constexpr const char* kSecondNumberIndex = "Second number in line has to be index of a class!";
// Lacks the closing space that kClassIndexRangeFirst has.
inline constexpr const char* kClassIndexRangeSecond = "Class index out of range!";
inline constexpr const char* kDiagonalNonZero = "Diagonal of cost matrix non-zero!";
// Differs from kPrematureEndOfLine in its last word, so the two stay separate constants.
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
// Cells of the two matrices are matched by position, which needs equal dimensions.
inline constexpr const char* kCostConfusionSize = "Cost and confusion matrices must be the same size";
inline constexpr const char* kNoPredictedValue = "No predicted value given.";
inline constexpr const char* kNoActualValue = "No actual value given.";
inline constexpr const char* kNominalPredictionTitle = "Nominal Prediction Error";
inline constexpr const char* kNullDistribution = "Null distribution in NominalPrediction.";

// Threshold curves (log lines)
inline constexpr const char* kSkipMissingClass = "%@  Skipping prediction with missing class value";
// The placeholder opens the line and two spaces follow it, the same layout as the text above, so
// both log lines align.
inline constexpr const char* kSkipNegativeWeight = "%@  Skipping prediction with negative weight";

// Evaluation
inline constexpr const char* kEvaluationError = "Evaluation Error";
// Training data that a model of coefficients cannot be measured on, and a fit whose squared errors exceed
// the total sum of squares.
inline constexpr const char* kFewerObsThanCoefficients =
    "No. of rows (%ld) is less than the no. of coefficients (%ld): the model cannot be estimated";
// Equality is a case of its own: 5 rows and 5 coefficients leave 5 - 5 = 0 degrees of freedom, and
// an error variance would divide by 0. Rows come first, then coefficients, as in the text above.
inline constexpr const char* kObsEqualCoefficients =
    "No. of rows (%ld) equals the no. of coefficients (%ld): no degrees of freedom are left";
// The class name comes first, then its constant value. Both are %@, so a numeric value has to be
// turned into text beforehand.
inline constexpr const char* kClassDoesNotVary = "The class %@ does not vary: it is %@ at every row";
// With a total of 10 and squared errors of 12, the explained part would be -2 and the coefficient
// of determination -0.2, which is why none of these figures is given.
inline constexpr const char* kSquaredErrorsAboveTotal =
    "The squared errors of the fit exceed the total sum of squares about the mean (a fit that is not least "
    "squares, or one without its constant), so no part of it is explained: no regression sum of squares, F or "
    "coefficient of determination.";
inline constexpr const char* kCostNeedsNominal = "Cost matrix requires nominal class";
inline constexpr const char* kCostNotCompatible = "Cost matrix not compatible with data!";
// The opposite condition to the next two: a correlation needs a numeric class, while the entropy
// and the K&B score need a nominal one.
inline constexpr const char* kCorrelationNominal = "Can't compute correlation coefficient: class is nominal!";
inline constexpr const char* kEntropyNumeric = "Can't compute entropy of class prior: class is numeric!";
inline constexpr const char* kKBNumeric = "Can't compute K&B Info score: class is numeric!";
inline constexpr const char* kPriorsTitle = "Evaluation with Priors Error";
inline constexpr const char* kPriorsLength = "Supplied priors array is not of the right length";
// Both placeholders are class counts, so a swap would go unnoticed by the formatting: the
// evaluation being added comes first, the receiving one second.
inline constexpr const char* kAggregateMismatch =
    "Can't aggregate an evaluation of %ld classes into one of %ld classes.";

// Evaluation reports
inline constexpr const char* kEvaluationWarning = "Evaluation Warning";
inline constexpr const char* kPriorsDisabledComplexity =
    "Priors disabled, cannot print complexity statistics!";
inline constexpr const char* kNoConfusionMatrix = "Evaluation: No confusion matrix possible!";
inline constexpr const char* kMarginNeedsNominal = "Class must be nominal for margin distribution!";
inline constexpr const char* kUnspecifiedError = "Unspecied Error in Evaluation Model!";
// The pieces join into one line; the space at the end of "Area " keeps it apart from "Under". The
// text brings its own final line break.
inline constexpr const char* kClassDetailsNote =
    "( Note: PR = Precision Recall;  TP = True positive; FP = False positive; AU = Area Under curve ; AUPR = "
    "Area "
    "Under Precision Recall curve; ROC = Receiver Operator Characteristic )\n";

// Evaluation driver
inline constexpr const char* kEvaluationHelpTitle = "Evaluation Help";
// Begins with a line break and puts a full stop after the placeholder, so the inserted text should
// not end with one.
inline constexpr const char* kHelpRequestedFormat = "\nHelp requested. %@.";
inline constexpr const char* kXmlNotSupported = "XML Options not supported at the moment";
// Covers two causes in one text: a classifier that cannot learn further, or no test file.
inline constexpr const char* kTrainAndModelFile =
    "Classifier not incremental, or no test file provided: can't use both train and model file.";
// Names the missing model file, while the next text names the missing test file; the training file
// is absent in both.
inline constexpr const char* kNoTrainingNoModel = "No training file and no object input file given.";
inline constexpr const char* kNoTrainingNoTest = "No training file and no test file given.";
inline constexpr const char* kCsvOptionsOnly = "CSV Options supported at the moment for validation data";
inline constexpr const char* kSplitWithCrossValidation =
    "Percentage split cannot be used in conjunction with cross-validation";
// Both bounds are excluded, because 0 or 100 percent would leave one of the two sets empty.
inline constexpr const char* kSplitOutOfRange = "Percentage split value needs be >0 and <100.";
inline constexpr const char* kSplitMissing = "Percentage split is missing.";
// Ends by announcing another attempt, so it reads as a notice of progress and not as a final
// refusal.
inline constexpr const char* kSplitNotSuccessful =
    "Percentage split not successful. One set contains class values with just one value. Randomizing the "
    "split....";
// The run of spaces at the end is part of the constant; trimming it changes the text.
inline constexpr const char* kTrainTestIncompatible =
    "Train and test file not compatible!                              ";
// A label of the test file that the training rows do not have (the attribute's name, then the label).
inline constexpr const char* kTestLabelUnseen =
    "The test file's attribute \"%@\" holds the label \"%@\", which the training data do not have: train and "
    "test file are not compatible.";
// Concerns a file that gives no dataset at all, unlike the two texts above, which concern a
// dataset that does not match the training data.
inline constexpr const char* kTestFileUnreadable = "The test file %@ cannot be read as a dataset.";
// Training data without a row to learn from and count (the data's name; the class's name first where given).
inline constexpr const char* kNoRowsToEvaluate =
    "The data \"%@\" hold no rows: there is nothing to train the learner on or to evaluate it by.";
// Here rows exist but none has a class value, which is a different cause from having no rows.
inline constexpr const char* kClassMissingInEveryRow =
    "The class \"%@\" is missing in every row of the data \"%@\": there is nothing to train the learner on "
    "or to evaluate it by.";
// Here class values exist, but the total weight is 0, so a weighted mean or rate would have
// nothing to divide by.
inline constexpr const char* kEveryClassedRowWeighsZero =
    "Every row of the data \"%@\" with a class value weighs 0: there is nothing to train the learner on or "
    "to evaluate it by.";
inline constexpr const char* kNoTemplate = "No actual dataset provided to use as template";
inline constexpr const char* kModelingEvaluationError = "Modeling evaluation error";
// Ends with its own line break, unlike its neighbours.
inline constexpr const char* kOutputClassFailed =
    "Failed to instantiate class for classification output: %@\n";
// Differs from kEvaluationError only in the small "e" of the second word.
inline constexpr const char* kEvaluationErrorLower = "Evaluation error";
inline constexpr const char* kCannotPrintDistribution = "Cannot print distribution!";
// Quotes the switches -k and -t, so the text has to follow if those options are renamed.
inline constexpr const char* kComplexityNeedsTraining =
    "Cannot print complexity statistics ('-k') without training file ('-t')!";
// The inserted text forms the first line and the note follows on the next.
inline constexpr const char* kUnableToPrintPredictions = "%@\nNOTE: unable to print the predictions.";
inline constexpr const char* kClassLabelUnknown = "Class label '%@'";
inline constexpr const char* kCostFileUnreadable = "The cost file %@ could not be read.";
// For a file that was opened but whose content does not parse as costs, where kCostFileUnreadable
// is about reading the file itself. It describes both accepted layouts and says that the run ends.
inline constexpr const char* kCostFileRefused =
    "The cost file %@ could not be read as costs, so the run stops. A matrix file begins with a line holding its "
    "numbers of rows and columns; a file of triples holds one \"actual predicted cost\" line per cost.";
inline constexpr const char* kStoppedByUser = "Stopped by the user.";

// Prediction output
inline constexpr const char* kInputOutputError = "Input or Output Error";
// Header, statistics and footer have separate texts, so the user can tell how far the output got.
inline constexpr const char* kUnableToPrintHeader = "Unable to print classification file header";
inline constexpr const char* kUnableToPrintStatistics = "Unable to print classification statistics";
inline constexpr const char* kUnableToPrintFooter = "Unable to print classification file footer";
inline constexpr const char* kBufferIsNull = "Buffer is null!";
inline constexpr const char* kNoDatasetStructure = "No dataset structure provided!";

// Baseline classifiers
inline constexpr const char* kOneRTitle = "One R Model Error";
// Announces a fallback to another model, whereas kOneRNoAttributes names no substitute.
inline constexpr const char* kOneROnlyClass =
    "Cannot build model (only class attribute present in data!), using ZeroR model instead!";
inline constexpr const char* kOneRNoAttributes = "No attributes found to work with!";
// The class name is set inside escaped quotation marks, so it is passed without quotes of its own.
inline constexpr const char* kOneRNominalClassOnly = "OneR learns a nominal class; the class \"%@\" is not nominal.";
inline constexpr const char* kOneROnlyMissing = "Only missing values in the training data!";

// Meta-classifier bases
inline constexpr const char* kClassifierEvaluationError = "Classifier Evaluation Error";
inline constexpr const char* kInvalidClassifierSpec = "Invalid classifier specification string";
inline constexpr const char* kIteratedTitle = "Error in Iterated Classifier";
inline constexpr const char* kNoBaseClassifier = "A base classifier has not been specified!";

// Vote
inline constexpr const char* kVoteError = "Vote Error";
inline constexpr const char* kVoteFileReadError = "Vote file read error";
inline constexpr const char* kVoteNoModel = "Vote: No model built yet.";
// Says that the path is not a usable file; the next text is for a file that exists but holds
// something other than a classifier.
inline constexpr const char* kNotAValidFile = "\"%@\" does not seem to be a valid file!";
inline constexpr const char* kNoClassifierInFile = "\"%@\" does not contain a classifier!";

// Estimator checks
inline constexpr const char* kNoEstimatorOption = "A estimator must be specified with the -W option.";
// The counterpart of kNoTypeSet: one is for more than one type, the other for none, since exactly
// one is expected.
inline constexpr const char* kOnlyOneType = "Expected to have only one type set used wrongly.";
inline constexpr const char* kNoTypeSet = "No type set.";
inline constexpr const char* kErrorInData = "Error in Data";
inline constexpr const char* kMinMaxProgramError = "Error in Program, privat method getMinMax";
// This text and the next three tell apart what changed in a dataset: its header, the number of
// rows, their content or their weights.
inline constexpr const char* kHeaderModified = "Header has been modified";
inline constexpr const char* kInstanceCountChanged = "number of instances has changed";
inline constexpr const char* kInstancesChanged = "instances has changed";
inline constexpr const char* kWeightsChanged = "instances weights have changed";
inline constexpr const char* kSettingUpTests = "Error estimator setting up tests";
// Building twice from the same data is expected to give the same estimator.
inline constexpr const char* kBuildResultsDiffer = "Results differ between buildEstimator calls";
inline constexpr const char* kSettingUpForTests = "Error estimator setting up for tests";
inline constexpr const char* kEvalFail = "evalFail";

// Filtered classifiers
inline constexpr const char* kFilteredClassifierError = "Filtered Classifier Error";
inline constexpr const char* kInvalidFilterSpec = "Invalid filter specification string";
// Plural, and distinct from kNoBaseClassifier and kNoBaseClassifierSet, which report the same lack
// for a single classifier in different words.
inline constexpr const char* kNoBaseClassifiers = "No base classifiers have been set!";
inline constexpr const char* kFilterQueueNotEmpty = "Filter output queue not empty!";
// Has two spaces before "immediately" and describes the same condition as kFilterNotAvailable in
// other words.
inline constexpr const char* kFilterNotImmediate =
    "Filter didn't make the test instance  immediately available!";
inline constexpr const char* kCannotBeGraphed = "Classifier: %@ cannot be graphed";
inline constexpr const char* kCannotPartition = "Classifier: %@ cannot generate a partition";
inline constexpr const char* kFilteredUpdateableError = "Filtered Updateable Classifier Error";
// The placeholder takes the name of the required base type; the space before the exclamation mark
// is part of the text.
inline constexpr const char* kMustBeDerivedFrom = "Classifier must be derived from: %@ !";
// Differs from kFilterErrorLower only in its capital "E".
inline constexpr const char* kFilterErrorUpper = "Filter Error";
inline constexpr const char* kFilterErrorLower = "Filter error";
inline constexpr const char* kAggregateFilterError = "Aggregate Filter error";
inline constexpr const char* kNotInitialized = "PreconstructedFilter: %@  has not been initialized!";
inline constexpr const char* kFilterFileMissing =
    "The serialized filter  %@   does not seem to exit on the file system!!";
inline constexpr const char* kNoBaseClassifierSet = "No base classifier set!";
inline constexpr const char* kNoFilterSet = "No filter set!";
inline constexpr const char* kFilterNotAvailable = "Filter did not make instance available immediately!";
// Concerns a base classifier that cannot be aggregated at all, while kNotSameType concerns two
// that can but differ in type.
inline constexpr const char* kCannotAggregate =
    "Can't aggregate because base classifier is not Aggregateable!";
inline constexpr const char* kNotSameType =
    "The base classifier to aggregate is not of the same type as our base classifier!";
inline constexpr const char* kMustBeUpdateable = "Base classifier ( %@  ) must be updateable!";
// What a filter leaves of the training data must still be something to learn (the filter's name first).
inline constexpr const char* kFilterRemovesClass =
    "The filter %@ removes the class \"%@\": the learner %@ has no class left to learn.";
// Three arguments of mixed kind in a fixed order: filter name, number of rows before filtering as
// a long, learner name. Passing the learner before the count would mismatch the placeholders.
inline constexpr const char* kFilterLeavesNoRows =
    "The filter %@ leaves none of the %ld rows: the learner %@ has no rows left to learn from.";

}  // namespace norvatek::classifiermsg
