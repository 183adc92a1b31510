/*
 * Supplies the constant texts that other code puts into alerts, status lines and reports; nothing
 * here computes anything. A text is either complete as it stands or a format string, and two
 * placeholder styles occur. The `{}` ones, all under initialization data, are filled by
 * `fmt::format` in `readInitializationData` and `startingVariancesRefusal`. The `%s` and `%ld`
 * ones follow printf rules and take their arguments in the order written. A change to the number,
 * order or kind of placeholders therefore has to be made together with the call that fills them.
 * Each constant points to a string literal, which lives as long as the program, so nobody has to
 * free or copy it.
 */
#pragma once
// The texts the model windows show: alerts, status lines and report headers. Spelling and spacing are
// the system's own and stay as they stand.

namespace norvatek::modelwindowsmsg {

// ---- Variable lists and the model dataset ----------------------------------------------------------------
inline constexpr const char* kDependentIntercept = "Dependent Variable Cannot be Intercept";
inline constexpr const char* kSelectAnother = "Please select another variable";
// A model dataset needs a dependent column, and no column twice.
inline constexpr const char* kModelSpecification = "Model Specification Error";
// Takes one argument, the column name, which appears between the single quotes.
inline constexpr const char* kNoDependentColumn = "The dependent variable '%s' is not a variable of the dataset.";
// A dependent read as labels because a text stands among its numbers (a peer's "NA"): a fit on it would use
// the labels' numbers.
inline constexpr const char* kDependentHoldsLabels =
    "The dependent variable '%s' holds labels, not numbers (it was read as a nominal or text column), and "
    "this "
    "fit needs numbers. Read it as numbers when the data is loaded (leave it out of the nominal and string "
    "columns of the CSV import options), or choose another dependent variable.";
// Takes three arguments: the column's name, the text found in it, and that same text again. For a
// column `yield` holding `NA`, the arguments are `yield`, `NA`, `NA`; leaving out the repeat would
// leave the last `%s` without a value.
inline constexpr const char* kDependentTextAmongNumbers =
    "The dependent variable '%s' holds the text \"%s\" among its numbers, so it was read as labels, and this "
    "fit needs numbers. Read \"%s\" as a missing value when the data is loaded (the -M option, or the "
    "missing-value field of the CSV import options) and fit again.";
inline constexpr const char* kDependentAlsoEffect =
    "The dependent variable '%s' is also chosen as an effect. Please remove it from the effect lists.";

// ---- The windows' fields that need a number, as an alert names them -------------------------------------
inline constexpr const char* kToleranceField = "Tolerance";
inline constexpr const char* kModelToleranceField = "Model tolerance";
inline constexpr const char* kMaxIterationsField = "Maximum iterations";
inline constexpr const char* kLearningRateField = "Learning rate";
// One label covers both readings of the field, folds or iterations, so an alert built with it fits
// either.
inline constexpr const char* kFoldsIterationsField = "Folds / iterations";
inline constexpr const char* kSeedField = "Seed";
// The percent sign is a literal part of the label. Pass this text as an argument to a `%s`, not as
// a printf format itself, where a lone `%` at the end would be an incomplete conversion.
inline constexpr const char* kTrainingPercentField = "Training %";
inline constexpr const char* kLowerBoundField = "Lower bound";
inline constexpr const char* kUpperBoundField = "Upper bound";
inline constexpr const char* kQuantileField = "Quantile";
inline constexpr const char* kEmIterationsField = "EM iterations";

// ---- The regression window's record editing: the names of its undoable actions ---------------------------
inline constexpr const char* kInsertRecord = "Insert Record";
inline constexpr const char* kDeleteRecord = "Delete Record";
// The shown text is the bare word "Edit", without the "Record" that the two action names above
// carry.
inline constexpr const char* kEditRecord = "Edit";

// ---- Initialization data --------------------------------------------------------------------------------
inline constexpr const char* kOpeningInitialization = "Opening Initialization Data";
// What the file holds (the same for both windows that read it: the mixed-effects fit is its only reader).
inline constexpr const char* kInitializationNoticeEconometrics =
    "Assumes Dataset is numerical, non missing. It must have sigma squared  value in row one. The following "
    "rows (from row 2,..) contains the variance of random effects. Columns are separated by a comma or space.";
// The last sentence describes the square matrix that `startingVariancesRefusal` indexes. With 3
// random effects the rows after the first hold 3 values each, 9 in all, and they become one list;
// the entry in row 2, column 3 is then `values[1 * 3 + 2]`, that is `values[5]`.
inline constexpr const char* kInitializationNoticeMixed =
    "Assumes Dataset is numerical, non missing. It must have sigma squared  value in row one. The following "
    "rows (from row 2,..) contains the variance of random effects. Columns are separated by a comma or space. "
    "Number of rows=number of columns = number of random effects.";
inline constexpr const char* kChoseToCancel = "You chose to cancel";
// As elsewhere in these texts, the `Info` suffix marks the longer explanation that belongs to the
// short text of the same name, so the two should be reworded together.
inline constexpr const char* kChoseToCancelInfo = "Canceling the file open operation";
inline constexpr const char* kMissingModelData = "Missing Model Data";
inline constexpr const char* kMissingModelDataInfo = "Please Make Sure the Database/File is Available";
inline constexpr const char* kMissingStartingValues = "Missing Starting Values Data!";
inline constexpr const char* kEnterDataPath = "Please Enter Data Path!";
inline constexpr const char* kOpeningDataNotSuccessfulEconometrics = "Opening Data was not successful";
// Differs from the econometrics text above only in the small "d" of "data". Merging the two
// constants would change what one of the windows shows.
inline constexpr const char* kOpeningDataNotSuccessfulMixed = "Opening data was not successful";
inline constexpr const char* kDataDidNotLoad = "Data did not load properly with Error:%s!";
inline constexpr const char* kMissingNumbers = "Data contains missing numbers";
inline constexpr const char* kInitializationErrorEconometrics = "Initialization data error";
inline constexpr const char* kInitializationErrorMixed = "Initialization data errot";
// One explanation serves both titles above. It offers two ways on, new data or no initialization,
// and `kNewData` and `kProceed` carry the matching words; a change to the choices here has to
// reach those two as well.
inline constexpr const char* kInitializationErrorInfo =
    "Initialization did not load properly. Select new data or proceed without  data initialization";
inline constexpr const char* kNewData = "New Data";
inline constexpr const char* kProceed = "Proceed";
// The field of the initialization data that holds no number (line and field from 1).
inline constexpr const char* kInitializationFieldEmpty = "Line {}, field {} is empty.";
inline constexpr const char* kInitializationFieldNotANumber = "Line {}, field {}: \"{}\" is not a number.";
inline constexpr const char* kInitializationQuoteNotClosed = "Line {}, field {}: its double quote is never closed.";
inline constexpr const char* kInitializationFirstLineOneValue =
    "Line {} holds {} values: the first line holds the residual variance (sigma squared) alone.";
// Starting values no fit can start from.
inline constexpr const char* kSigmaSquaredRefused =
    "The starting residual variance (sigma squared) must be a number above 0, not {}.";
// Passed on without formatting, so a placeholder added here would be shown as it is. It names no
// line because the check runs after all lines have been joined into one list. Only infinite or NaN
// values bring it up; a negative value passes this check, since entries off the diagonal may be
// negative.
inline constexpr const char* kVarianceOutOfRange =
    "A starting variance lies beyond the range of numbers.";
// Filled with the index plus one and the diagonal value, so the user counts random effects from 1.
// With q = 2 and the list 0.5, 0.1, 0.1, -0.5, the second diagonal entry is `values[3]`, and the
// text reads "random effect 2 must be above 0, not -0.5".
inline constexpr const char* kVarianceNotPositive =
    "The starting variance of random effect {} must be above 0, not {}.";
// The check compares each entry below the diagonal with its mirror above it, so the row named is
// greater than the column. With q = 2 and the list 1, 0.2, 0.3, 1, the entry 0.3 in row 2, column
// 1 meets 0.2 in row 1, column 2, and the message names row 2, column 1. The comparison is exact:
// values rounded differently in the two halves are refused.
inline constexpr const char* kVariancesNotSymmetric =
    "The starting variances are not symmetric: row {}, column {} differs from its mirror.";
// Reached only once the diagonal is positive and the matrix symmetric, as a matrix can pass both
// tests and still fail. For 1, 2, 2, 1 with q = 2, the first pivot is 1 and the factor below it 2,
// so the second pivot is 1 - 2 * 2 = -3, which is not above 0. The text is copied without
// formatting and names no entry, since the fault lies in the matrix as a whole.
inline constexpr const char* kVariancesNotPositiveDefinite =
    "The starting variances do not form a positive definite matrix.";
// The starting variances must fill the square matrix of the random effects.
inline constexpr const char* kStartingVariancesCount =
    "The initialization data holds %ld variances of random effects; the model has %ld random effects, so it "
    "needs %ld. Select new data or run without data initialization.";

// ---- Set-up confirmation --------------------------------------------------------------------------------
inline constexpr const char* kFormulaNotSet = "The fixed effects model may not be setup properly";
inline constexpr const char* kFormulaNotSetEconometrics =
    "Please Check the interaction fields.  Model is not set properly (Regressor Effects Field  may be empty)";
// The same advice as for econometrics, except that the field is called Fixed Effects here and
// Regressor Effects there. Each text has to follow the label of its own window.
inline constexpr const char* kFormulaNotSetMixed =
    "Please Check the interaction fields.  Model is not set properly (Fixed Effects Field  may be empty)";
inline constexpr const char* kSetUpEconometrics = "Econometrics Model parameters are set.";
// The leading space belongs to the text and keeps it apart from a sentence it is appended to.
inline constexpr const char* kSetUpEconometricsInfo = " Click Run Model to run Econometrics model";
inline constexpr const char* kSetUpMixed = "Model parameters are set.";
inline constexpr const char* kSetUpMixedInfo = " Click Run Model to run the model";
inline constexpr const char* kCancellingEconometrics = "Cancelling Model Setup";
inline constexpr const char* kCancellingMixed = "Cancelling Mixed Model Setup";
inline constexpr const char* kSureToCancel = "Are you sure you want to cancel?";

// ---- Output view ----------------------------------------------------------------------------------------
inline constexpr const char* kOutputHeader = "\nOutput Results.\nDate: %s\n";
// A pattern for a date formatter, not a text to show. In this notation `MMM` is the short month
// name, `dd` the two-digit day and `yyyy` the full year; capitals matter, as a small `mm` stands
// for minutes.
inline constexpr const char* kDatePattern = "MMM dd, yyyy";
// A single line feed, not an empty string. Its length is 1, so a plain emptiness test on a text
// set to it answers false.
inline constexpr const char* kOutputCleared = "\n";
inline constexpr const char* kOutputShown = "---VozazovStatistics---";
inline constexpr const char* kSaveModelError = "Save Model Error!";
inline constexpr const char* kOutputEmpty =
    "It appears the Output Results View is empty! Load the  model output in the Output Resuts first";
inline constexpr const char* kModelNotSaved = "The model was not saved: %s";
// The status line after a report is saved, with the file's path.
inline constexpr const char* kModelSaved = "Output saved to %s";
inline constexpr const char* kEnterModelDataPath = "Please Enter Model Data Path!";
inline constexpr const char* kReadErrorEconometrics =
    "Data was not properly installed, did not load or loaded with Error:%s!";
inline constexpr const char* kReadErrorOthers = "Data was not properly installed or did not load with Error:%s!";
// A fragment in lower case without a full stop, so that it can fill the `%s` of a longer message
// such as `kReadErrorOthers`.
inline constexpr const char* kNotUtf8 = "the file is not UTF-8 text";

// ---- Econometrics window --------------------------------------------------------------------------------
inline constexpr const char* kSelectAModel = "Select a Model";
inline constexpr const char* kEconometricsNotSetUp = "Running Econometrics model not successful";
inline constexpr const char* kEconometricsNotSetUpInfo = "Please set up the Econometrics Model before running it.";
inline constexpr const char* kEconometricsNotRun = "Running Econometrics model was not successful";
inline constexpr const char* kCheckResponse = "Please Check Response, Regressors and Other Model Options.";
inline constexpr const char* kEconometricsRegressionNotRun = "Running Econometrics Regression was not successful";
inline constexpr const char* kCheckBounds = "Please Check Bounds Variables for Interval Regression Model.";
inline constexpr const char* kTobitDefaults = "Using defaults vaues for upper and lower bound for Tobit regression";
inline constexpr const char* kMixedEffectsNotRun = "Running mixed effects was not successful";
inline constexpr const char* kCheckData = "Please Check Data.";
// The wording relies on an alert with both an Ok and a Cancel button: Ok goes on with default
// weights, Cancel goes back to choose a weight variable. Other buttons or meanings would need
// another text.
inline constexpr const char* kSettingNotSuccessfulWeights =
    "Setting the model was not successful -   click Ok button to continue with the default weights or Cancel "
    "button to reset the model with a weight variable";
inline constexpr const char* kWeightsNotSetUp =
    "Weighted Least Squares Model is not properly setup. You may choose to proceed with default weight in the "
    "data or reset the model once again.";
inline constexpr const char* kAnovaNotRun = "Running ANOVA model was not successful";
// States the rule for a selection: one treatment alone is a one-way analysis, one treatment with
// one block variable a two-way analysis, and a second block variable is too many.
inline constexpr const char* kAnovaSelection =
    "Please select one treatment (for one-way) and at most one block variable (for two-way) for ANOVA model.";

// ---- Mixed-effects window -------------------------------------------------------------------------------
inline constexpr const char* kMixedNotSetUp = "Running Mixed Effects  or Generalized Linear Mixed model not successful";
// The `\n` breaks the text into the message and a note. The note quotes the Setup Parameters
// button by its label, so renaming the button means changing this text too.
inline constexpr const char* kMixedNotSetUpInfo =
    "Please set up the Mixed Effects or Generalized Linear Mixed Model before running it.\n Note: click Setup "
    "Parameters button after choosing variables, parameters and factors";
inline constexpr const char* kCheckMixedResponse = "Please Check Response, Fixed and Random Effects Model.";
inline constexpr const char* kCheckMixedFormulas = "Please Check Fixed and Random Effects Model.";
inline constexpr const char* kSettingNotSuccessful = "Setting the model was not successful";
// The intercept counts as a fixed effect here, so choosing it alone meets the requirement. As a
// dependent variable it is refused, with `kDependentIntercept`.
inline constexpr const char* kSetFixedEffects =
    "Model is not properly setup - set fixed effects variables. At least one variable, including the intercept "
    "may be selected.";

// ---- Runs: status line and outcome ------------------------------------------------------------------------
inline constexpr const char* kStarting =
    "%s  Starting- Please Wait Until the Message Notifying that the Regression is Finished";
// `kStarting`, this text, `kRunCancelled` and `kFinishedWithError` share one shape, a single `%s`
// followed by two spaces, so the same argument fits whichever of them is chosen. A second
// placeholder in one would break that.
inline constexpr const char* kFinishedSuccessfully =
    "%s  Finished Successfully- Please Check the Output Log for the results once the output is available";
inline constexpr const char* kRunCancelled = "%s  Cancelled- nothing was run";
inline constexpr const char* kFinishedWithError =
    "%s  Finished With Error- Please Check the Output Log for the results once the output is available";
inline constexpr const char* kStoppedByUser = "Stopped by the user.";
// A run refused (or cancelled) before it started; its alert says why.
inline constexpr const char* kRunRefused = "The model was not run- Please Check the Model and the Variables";
// A gradient descent that ran all its epochs while its loss still moved: the model is reported and says so.
inline constexpr const char* kDescentNotConverged =
    "\nThe descent did not converge in its %ld epochs: the mean loss of the last epoch, %s, still differs from "
    "the one before, %s, by more than 0.1%%; raise the number of epochs or the learning rate.\n";
// The short form for the status line, complete without arguments. The report's form above takes
// the number of epochs as a long and the two losses as texts already formatted, and it writes
// `0.1%%` because a printf format needs the sign doubled to show `0.1%`.
inline constexpr const char* kDescentNotConvergedStatus = "The descent did not converge within its epochs.";
inline constexpr const char* kRunFailed = "Test: %s Has Failed!";
inline constexpr const char* kCheckDataSet = "Please Check the Data Set and The required variables!";

// ---- Generalized linear and Tobit runs --------------------------------------------------------------------
inline constexpr const char* kDefaultWeight = "--Default Weight--";
// The double dashes set this entry, like `kDefaultWeight` and `kNoCensor`, apart from the names of
// columns. Compared by text alone, a column with exactly this name could not be told from the
// entry.
inline constexpr const char* kNoDenominator = "--No Denominator Variable--";
inline constexpr const char* kNoCensor = "--No Censor Variable--";
inline constexpr const char* kGeneralLinearNotRun = "Running General Linear  model was not successful";
inline constexpr const char* kCheckGeneralLinear = "Please Check Generalized Linear Model.";
inline constexpr const char* kBinomialDenominator =
    "The Binomial Family requires a Numeric Denominator Variable - Change the nominal or string format to numeric";
inline constexpr const char* kCoxCensor = "The Selection of the Cox Family requires a Censor Variable";
// Follows on from `kCoxCensor`: that text is for a missing censor variable, this one for a censor
// variable that is present but held as nominal or string.
inline constexpr const char* kCoxNumericCensor =
    "The Selection of the Cox Family requires a Numeric Censor Variable - Change the nominal or string format to "
    "numeric";
inline constexpr const char* kTobitNotRun = "Running Tobit Regression model was not successful";
inline constexpr const char* kCheckTobit = "Please Check Tobit Regression Model.";
inline constexpr const char* kTobitCensorTitle = "Running  general linear model was not successful";
inline constexpr const char* kTobitCensor = "The Selection of the Tobit Regression requires a Censor Variable";
// Belongs with `kTobitNumericCensor`, as `kTobitCensorTitle` belongs with `kTobitCensor`. The
// titles are worded differently, so swapping them changes the alert.
inline constexpr const char* kTobitNumericCensorTitle = "Running  Tobit Regression model was not successful";
inline constexpr const char* kTobitNumericCensor =
    "The Selection of the Tobit Regression requires a Numeric Censor Variable - Change the nominal or string "
    "format to numeric";

// ---- Regression window ------------------------------------------------------------------------------------
inline constexpr const char* kPleaseSelectModel = "Please select a regression model";
inline constexpr const char* kModelSelection = "Model Selection";
inline constexpr const char* kRegressionNotSuccessful = "Running regression was not successful";
inline constexpr const char* kFormulaEmpty =
    "Please Check Model with interaction. The Model is not set (Field  may be empty)";
inline constexpr const char* kFormulaNoFrame = "Please Check Model with interaction.";
inline constexpr const char* kRunningWithModel = "Running Regression Analysis with Model: %s.";
// The models are listed as plain text, tied to no table in this header, so a model that gains or
// loses the format requirement has to be added or removed here by hand. The text also expects
// Continue and Cancel as the answers.
inline constexpr const char* kZoridNotice =
    " The following models require Zorid format: General Linear Model, Generalized Linear Models, General Robust "
    "Regression, Isotonic Regression, Logistic Regression, Mixed Effects Models, Multinomial Logistic "
    "Regression,Poisson Regression, Ridge Regression, General Linear Least-Squares, Stepwise Linear "
    "Least-Squares, Tobit Regression. Click Continue if data is in Zorid format, or Cancel to select a different "
    "model or load data in the required format.";
inline constexpr const char* kAnalysisCompleted = "Analysis with: %s completed!";
inline constexpr const char* kRegressionCompleted = "Regression Analysis with: %s completed!";
inline constexpr const char* kMayCheckOutput = "You may check the output";
inline constexpr const char* kRegressionFailed = "Regression Analysis with Model: %s Has Failed!";
inline constexpr const char* kCheckDataSetShort = "Check the Data Set and The required variables!";
// Read with `kAllVariablesUsed`, this is a notice and not a refusal: an empty selection means that
// every variable takes part.
inline constexpr const char* kNoVariablesSelected = "No Variables Selected!";
inline constexpr const char* kAllVariablesUsed = "All Variables will be used";

// ---- Regression model dispatcher ----------------------------------------------------------------------------
inline constexpr const char* kNoModelSelected = "No regression model was selected";
inline constexpr const char* kSelectModelFirst = "Please select a model first.";
// The text admits a date as well as a number, although the constant's name mentions only the
// numeric case.
inline constexpr const char* kRequiresNumericDependent =
    "The selected model: %s requires numeric or date dependent variable. Please make sure the conditions are met "
    "before proceeding.";
inline constexpr const char* kRequiresBinaryPredictors =
    "The selected model: %s requires  binary or date independent variables (predictors). Please make sure the "
    "conditions are met before proceeding.";
inline constexpr const char* kRequiresNumericOrNominalPredictors =
    "The selected model: %s requires  numeric or nominal independent variables (predictors). Please make sure the "
    "conditions are met before proceeding.";
inline constexpr const char* kRequiresNumericDependentSgd =
    "The selected model: %s requires  numeric or nominal independent variables (predictors) and a numeric "
    "dependent variable. Please make sure the conditions are met before proceeding.";
// Matches the text above except for the dependent variable, which must be binary here and numeric
// there. Picking the wrong one would tell the user to change a column that already fits.
inline constexpr const char* kRequiresBinaryDependentSgd =
    "The selected model: %s requires  numeric or nominal independent variables (predictors) and a binary "
    "dependent variable. Please make sure the conditions are met before proceeding.";
inline constexpr const char* kRequiresNominalOrDateDependent =
    "The selected model: %s requires  nominal or date dependent variable. Please make sure the conditions are met "
    "before proceeding.";
// Stricter than `kRequiresNominalOrDateDependent`: a date does not meet this requirement.
inline constexpr const char* kRequiresNominalDependent =
    "The selected model: %s requires  nominal dependent variable. Please make sure the conditions are met before "
    "proceeding.";
inline constexpr const char* kRequiresNumericOrDateDependentLinear =
    "The selected model: %s requires  numeric or date dependent variable. Please make sure the conditions are met "
    "before proceeding.";
inline constexpr const char* kSupplyValidation = "You Selected to supply a validation data.";
// Explains three answers: OK supplies a file, Continue falls back on the default cross validation,
// and Cancel stops. An alert with only two buttons would leave one of them out of reach.
inline constexpr const char* kSupplyValidationInfo =
    "Please Select the Validation Data. Select OK to supply the data, Continue to use the default Cross "
    "Validation or Cancel to stop.";
inline constexpr const char* kMissingModelDataBang = "Missing Model Data!";
inline constexpr const char* kFailedRequirements = "Model Failed Variables Requirements";
inline constexpr const char* kModelAndVariableSelection = "Model and Variable Selection";
inline constexpr const char* kConfirmNote =
    "%s\n. Note: where numeric variables are required, nominal predictors (independent variables) will be "
    "transformed into binary variables";
// The `%s` text comes first and the note starts on a new line. It differs from `kConfirmNote` only
// in what follows the line break, so the two are close but not the same string.
inline constexpr const char* kIsotonicNote =
    "%s\n Note: where numeric variables are required, nominal predictors (independent variables) will be "
    "transformed into binary variables";
inline constexpr const char* kNominalNotAppropriate = "Nominal Dependent Variable for Regression Model: %s not appropriate!";
inline constexpr const char* kSelectAnotherModel = "Please select another model or another dataset!";
inline constexpr const char* kNotYetImplemented = "Regression Analysis with Model: %s not yet implemented!";
// Learning by stochastic gradient descent needs the row-by-row training task, which this build lacks.
inline constexpr const char* kNoTrainingTask =
    "The row-by-row training task that runs stochastic gradient descent is not available in this build.";

}  // namespace norvatek::modelwindowsmsg
