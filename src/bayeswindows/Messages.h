/*
 * Keeps the user-visible texts of the Bayes windows, with a few short keys and resource names, as
 * compile-time constants and without logic. Each one is an inline constexpr pointer to a string
 * literal, so the sources that include the header share one object and nothing is built or freed
 * at run time. Texts with {} are templates whose slots are filled by position, which makes the
 * order of the arguments part of each text. Long texts are adjacent literals that the compiler
 * joins with nothing between them, so a piece that ends inside a sentence must carry its own
 * blank.
 */
#pragma once
// The texts of the Bayes models window, its options window and the network viewer, as the user sees them
// (doubled blanks and slips included: saved reports and tests compare them).

namespace norvatek::bayeswinmsg {

// ---- Notifications --------------------------------------------------------------------------------------
inline constexpr const char* kBayesModelsNotification = "BayesModelsNotification";

// ---- The window's fields that need a number, as an alert names them --------------------------------------
inline constexpr const char* kAlphaField = "Alpha";
// The percent sign is plain text to a {} template, but it would start a conversion in a
// printf-style format, so hand this name over as an argument and not as the format itself.
inline constexpr const char* kSplitField = "Split %";
inline constexpr const char* kSeedField = "Seed";
inline constexpr const char* kRunsField = "Folds / runs";

// ---- Resources ------------------------------------------------------------------------------------------
inline constexpr const char* kModelsResource = "BayesianModels";
// Begins with the whole of kModelsResource, so a lookup has to compare complete names; a test on
// the prefix would match both.
inline constexpr const char* kDefaultsResource = "BayesianModelsDefaults";

// ---- Model names ----------------------------------------------------------------------------------------
inline constexpr const char* kBayesNetwork = "Bayes Network";
inline constexpr const char* kAODE = "Aggregating One Dependence Estimator";
// Extends kAODE by one word, so the two can only be told apart by comparing the full text.
inline constexpr const char* kAODEsr = "Aggregating One Dependence Estimator Specialized";
inline constexpr const char* kBayesianLogistic = "Bayesian Logistic Regression";
inline constexpr const char* kComplementNB = "Complementary Naive Bayes";
inline constexpr const char* kDMNB = "Discriminative Multinomial Naive Bayes";
inline constexpr const char* kHNB = "Hidden Naive Bayes";
// This text also occurs inside the complementary, discriminative, hidden and multinomial names of
// this group, so a substring search for it would hit five models. Compare for equality.
inline constexpr const char* kNaiveBayes = "Naive Bayes";
inline constexpr const char* kNBMultinomial = "Naive Bayes Multinomial";
// Written with a hyphen in One-Dependence, unlike kAODE and kAODEsr. Aligning the spelling would
// change the text that exact comparisons see.
inline constexpr const char* kWAODE = "Weightly Averaged One-Dependence Estimator";

inline constexpr const char* kEstimatorKey = "Estimator";
// One word without a blank, unlike the names meant for reading. The report has its own wording for
// the same matter in kReportAlgorithm.
inline constexpr const char* kSearchAlgorithmKey = "SearchAlgorithm";
inline constexpr const char* kBMAEstimator = "Bayes Model Averaging (BMA) Estimator";
inline constexpr const char* kMultinomialBMAEstimator = "Multinomial BMA Estimator";
inline constexpr const char* kSimpleEstimator = "Simple Estimator";
inline constexpr const char* kFromFile = "FromFile";

inline constexpr const char* kGlobal = "Global";
inline constexpr const char* kLocal = "Local";
inline constexpr const char* kFixed = "Fixed";
inline constexpr const char* kConditionalIndependence = "Conditional Independence";

// ---- Models window --------------------------------------------------------------------------------------
inline constexpr const char* kFormatTitle = "Norvatek data set requirement for Bayesian Models";
// Quotes three button captions and a tab name of another window. The escaped quotes and the dots
// belong to the text, so a caption renamed there has to be renamed here too.
inline constexpr const char* kFormatText =
    "The dataset in not in Zorid format. Load a dataset in Zorid format first, in the Statistical Inference tab (\"Load CSV...\" then \"Make Zorid\", or \"Load Zorid...\").";
inline constexpr const char* kSelectModelStatus =
    "Please Select the model, set general options and then click model specific options before running the "
    "model";
inline constexpr const char* kCleanUpTitle = "Norvatek Error";
// Takes three values in this order: the files, the directory, the error. With a.tmp, /c and
// denied, the last line reads "denied- Try manual cleaning", because the error starts a line of
// its own and the advice follows it directly.
inline constexpr const char* kCleanUpText =
    "Unable to clean up temporary files {} from Caches Directory:{} \n With error: \n{}- Try manual cleaning";
inline constexpr const char* kBayesianFolder = "BayesianFolder";
// The one title in this header with a slot. It has to be filled before it is shown, or the user
// sees the braces.
inline constexpr const char* kMissingOutputTitle = "Missing Output or Log Data with Error:{}";
inline constexpr const char* kMissingOutputText = "Please Make Sure the model has ran successfully";
// The two leading breaks end the previous line and leave an empty one; the closing break puts the
// output itself on a new line.
inline constexpr const char* kOutputHeading = "\n\nOutput: {}\n";

// ---- Run ------------------------------------------------------------------------------------------------
inline constexpr const char* kRequirementRefusedTitle = "Model and Variable Selection Requirements Warning!!";
inline constexpr const char* kRequirementErrorTitle = "Model and Variable Selection Requirements Error!!";
// Differs from kRequirementRefusedTitle only by the second blank before Warning. The two look
// alike on screen but are unequal when compared.
inline constexpr const char* kRequirementNoticeTitle = "Model and Variable Selection Requirements  Warning!!";
// The slot takes a whole text, and the note follows on the next line. Inserted text is not
// searched for slots again, so a requirement text that has its own {} must be filled before it
// goes in here.
inline constexpr const char* kRequirementNoticeText =
    "{}\n. Note: where numeric variables are required, nominal predictors (independent variables) will be "
    "transformed into binary variables";
// Has no slot, so it cannot name the model; the six requirement texts after it each take the
// model's name as their single value.
inline constexpr const char* kRequiresNominalClass =
    "The selected model requires a nominal dependent variable. Variables will be discretized. If "
    "Discretization fails, please make sure the conditions are met. The Transformations page of the Statistical "
    "Inference tab offers more options for discretization and transformation";
inline constexpr const char* kRequiresOneDependence =
    "The selected model: {} requires nominal or string dependent variable and nominal independent  variables "
    "(predictors). Variables will be discretized. If Discretization fails, please make sure the conditions are "
    "met. The Transformations page of the Statistical Inference tab offers more options for discretization and "
    "transformation";
// Asks for the same kinds of variables as kRequiresOneDependence. The strings still differ in the
// letters and blanks around one word, so neither can stand in for the other in a comparison.
inline constexpr const char* kRequiresOneDependenceSpecialized =
    "The selected model: {} requires nominal or string dependent variable and nominal idependent variables "
    "(predictors). Variables will be discretized. If Discretization fails, please make sure the conditions are "
    "met. The Transformations page of the Statistical Inference tab offers more options for discretization and "
    "transformation";
// Accepts binary predictors as well as numeric ones, although the constant's name mentions only
// the latter. In this group the name gives the class first and the predictors second.
inline constexpr const char* kRequiresBinaryClassNumeric =
    "The selected model: {} requires binary dependent variable and binary or numeric independent variables "
    "(predictors). Variables will be discretized. If Discretization fails, please make sure the conditions are "
    "met. The Transformations page of the Statistical Inference tab offers more options for discretization and "
    "transformation";
inline constexpr const char* kRequiresNominalClassNumeric =
    "The selected model: {} requires nominal dependent variable and numeric independent variables "
    "(predictors). Variables will be discretized. If Discretization fails, please make sure the conditions are "
    "met. The Transformations page of the Statistical Inference tab offers more options for discretization and "
    "transformation";
// The narrowest of these requirements: both the class and the predictors have to be binary.
inline constexpr const char* kRequiresBinaryBinary =
    "The selected model: {} requires binary dependent variable and binary independent variables (predictors). "
    "Variables will be discretized. If Discretization fails, please make sure the conditions are met. The "
    "Transformations page of the Statistical Inference tab offers more options for discretization and transformation";
inline constexpr const char* kRequiresNominalNominal =
    "The selected model: {} requires nominal dependent variable and nominal independent variables "
    "(predictors). Variables will be discretized. If Discretization fails, please make sure the conditions are "
    "met. The Transformations page of the Statistical Inference tab offers more options for discretization and "
    "transformation";

inline constexpr const char* kNoPredictorsTitle = "No Predictors Selected";
inline constexpr const char* kNoPredictorsText =
    "Select at least one predictor (independent variable) in the variable list, then run the model again.";

inline constexpr const char* kValidationTitle = "You Selected to supply a validation data.";
// Explains three answers by their captions, so the alert that shows it needs buttons named OK,
// Continue and Cancel. Continue means going on with cross validation and without a validation
// file.
inline constexpr const char* kValidationText =
    "Please Select the Validation Data. Select OK to supply the data, Continue to use the default Cross "
    "Validation or Cancel to stop.";
inline constexpr const char* kMissingModelDataTitle = "Missing Model Data!";
inline constexpr const char* kMissingModelDataText = "Please Enter Model Data Path";
inline constexpr const char* kChoseToCancelTitle = "You chose to cancel";
inline constexpr const char* kChoseToCancelText = "Canceling the file open operation";
// The same words as kMissingModelDataTitle without the exclamation mark. Each title has its own
// text: the other asks for a path, this one for an available file.
inline constexpr const char* kMissingModelDataPanelTitle = "Missing Model Data";
inline constexpr const char* kMissingModelDataPanelText = "Please Make Sure the Database/File is Available";

// Two values joined by underscores, so "a" and "b" give zorid_a_b. The result is a file name, so a
// value with a path separator would change where the file goes.
inline constexpr const char* kReportFileName = "zorid_{}_{}";
// The report's head lines and its rule carry no line break, so whoever writes them has to add one
// after each. kGraphHeading differs in bringing its own breaks on both sides.
inline constexpr const char* kReportDate = "Date: {}";
inline constexpr const char* kReportModel = "Model: {}";
inline constexpr const char* kReportEstimator = "Estimator: {}";
inline constexpr const char* kReportAlgorithm = "Algorithm: {}";
inline constexpr const char* kReportRule = "===============================";
inline constexpr const char* kGraphHeading = "\nBayes Network Graph Model:\n";
inline constexpr const char* kRunFinishedStatus =
    "Model has finished to run. You may check the results in the output log";
inline constexpr const char* kReportWriteTitle = "Bayes Report Not Saved";
// First the path, then the reason. Both are text, so swapping them would still compile and only
// read wrongly.
inline constexpr const char* kReportWriteText = "The report could not be written to {}: {}";
// One of three closing lines which say that no report exists: stopped, not started and failed to
// build. Only the one for a run that did not start has a slot for its name.
inline constexpr const char* kRunStoppedStatus = "The model run was stopped; no report was written.";
// The status line while a run goes on, naming it (the model, and a network's search), and after a run
// that was refused or cancelled before it built anything.
inline constexpr const char* kRunningStatus = "Running {} - Please wait until the run has finished";
// Builds a name that fits the slot of the run texts: "Bayes Network" and "Local" give "Bayes
// Network with Local", and kRunningStatus then starts with "Running Bayes Network with Local". The
// inner text has to be filled first.
inline constexpr const char* kNetworkRunName = "{} with {}";
inline constexpr const char* kRunNotStartedStatus = "{} did not run; no report was written.";
inline constexpr const char* kRunFailedStatus = "The model could not be built; no report was written.";

// ---- Set-up ---------------------------------------------------------------------------------------------
inline constexpr const char* kAdaptModelStatus = "Please select a model which adapts to the dataset";
inline constexpr const char* kModelDatasetErrorTitle = "Selected Model  or Dataset Error";
inline constexpr const char* kModelDatasetErrorText = "The selected model may not be adapted to the dataset";
inline constexpr const char* kExecutedSuccessfully = "Model executed successfully";
// Describes the window's layout, with the report list below the output view, so it has to change
// when that layout does.
inline constexpr const char* kResultsInViewer = "Results can be found in the output view, and the report's file in the list below it";
inline constexpr const char* kImplementedModelStatus = "Please select an implemented model";
inline constexpr const char* kModelErrorTitle = "Selected Model Error";
inline constexpr const char* kModelErrorText = "The selected model may be wrong or not implemented";

// ---- Options window -------------------------------------------------------------------------------------
inline constexpr const char* kSetupTitle = "Bayes Model Setup";
inline constexpr const char* kSetupText =
    "Bayes Model options are set. You May Run the Model. Push the Run Button";
inline constexpr const char* kCancellingTitle = "Cancelling Model Setup";
// The question itself is about cancelling, so a yes drops the options and a no keeps them.
inline constexpr const char* kCancellingText = "Are you sure you want to cancel the model options?";
inline constexpr const char* kResettingTitle = "Resetting Model Options to Default";
inline constexpr const char* kResettingText = "Are you sure you want to reset the model options?";

// ---- Viewer ---------------------------------------------------------------------------------------------
inline constexpr const char* kViewerTitle = "Bayes Network Visualization";
// The closing blank is part of the text and counts in an exact comparison.
inline constexpr const char* kBifErrorTitle = "BIF Data moderl error ";
inline constexpr const char* kBifUnableToLoad = "Unable to load data";
inline constexpr const char* kBifCouldNotParse = "Could not parse JSON file";

}  // namespace norvatek::bayeswinmsg
