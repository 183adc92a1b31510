/*
 * Holds the wording of the transformation panel's alerts and status lines, kept apart from the
 * code that decides when each is shown. Most of the texts go out as they stand, in pairs of an
 * alert's title and its explanation. The ones with a %s are printf formats: they must pass through
 * fmt::sprintf with one string argument before they are displayed, so a change of wording has to
 * keep that placeholder.
 */
#pragma once
// The texts of the transformation panel. Spelling and spacing are the system's own and stay as they stand.

namespace norvatek::transformmsg {

// Put on the status line before a run checks its input; every return of the run then hands a
// different text to clearMessage.
inline constexpr const char* kTransforming = "Transforming Data- Please wait until the data is transformed";
// The shared status text of a refused run and of a filter that returns no dataset. The reason
// itself is in the alert, not here.
inline constexpr const char* kTransformFailed = "Data transformation failed- Please check the data and the variables";
inline constexpr const char* kFinished = "Finished Loading Data- Please Check the data and the variables";
// The title for two refusals: no row selected at all, and a selection with no usable variable left
// in it. The explanation below the title tells them apart.
inline constexpr const char* kNoVariables = "You chose to transform the data but did not select variables";
inline constexpr const char* kSelectVariables =
    "The following is needed:  Select one or more variables to transform and transformation method from the popup "
    "menu";
// Used when rows were selected but none survives the check that skips the name "observation",
// compared without regard to case.
inline constexpr const char* kSelectVariablesNotObservation =
    "The following is needed:  Select one or more variables (excluding Observation or Identifier) to transform and "
    "the transformation method from the popup menu";
// Why the panel's controls are off while the data is kept as CSV.
inline constexpr const char* kNeedsNativeData =
    "Transformations work on native data: load the file with \"Load CSV...\" and \"Make Zorid\", or with "
    "\"Load Zorid...\".";
inline constexpr const char* kNoMethodSelected = "No transformation method was selected";
inline constexpr const char* kChoosingError = "Error chosing the transformation method";
// Explains a run started with none of the expression, transform and discretize boxes on.
inline constexpr const char* kChoosingErrorInfo =
    "The following is needed:  select a transformation method from the popup menu and set appropriate options and "
    "the variables to transform";
inline constexpr const char* kExpression = "You chose to transform the data with an Expression";
// Shown on each run of an expression, before the filter starts. It informs and does not end the
// run.
inline constexpr const char* kExpressionInfo =
    "The following is needed:  Enter the transformation expression in the text field: the 'X' letter refers to the "
    "variable value. MIN,MAX,MEAN,SD refer respectively to minimum, maximum, mean and standard deviation of the "
    "observations for the variable. \n\tSupported operators are +, -, *, /, pow, log, abs, cos, exp, sqrt, tan, "
    "sin, ceil, floor, rint, (, ),X,MEAN, MAX, MIN, SD, COUNT, SUM, SUMSQUARED, ifelse \n\tExample: "
    "pow(X,3)/((X-MEAN)/(MAX-MIN)*ifelse(X<0,0,ln(X))+ifelse(![X>3 && X<9]).\n\t  Default transformation is: "
    "(X-MEAN)/(SD)";
inline constexpr const char* kMethod = "You chose to transform the data with a Method";
inline constexpr const char* kMethodInfo = "The following is needed:  Select a transformation method from the popup menu";
inline constexpr const char* kDiscretizationError = "Error selecting the discretization method";
inline constexpr const char* kNeedsDependent = "The discretization method requires a dependent variable";
inline constexpr const char* kClassError = "Error selecting the class attributes";
inline constexpr const char* kClassNominal = "Class Attribute must be nominal or binary";
inline constexpr const char* kSaveQuestion =
    "Some observations may have NaN values (for example in case of log(0) or sqrt(negative number).  Would you "
    "like to save the data? If yes, for discretisation, before using the data, the quoted values in the ordinal "
    "values in the header need to match the uquoted data values and vice versa.";
inline constexpr const char* kTransformed = "The dataset is transformed";
inline constexpr const char* kSaveDataError = "Save Data Error!";
inline constexpr const char* kNotSaved = "The data was not saved: %s";
// The status line after the data is saved, with the file's path.
inline constexpr const char* kDataSaved = "Data saved to %s";
// A selected name that is no attribute of the current dataset, and a method the panel does not know.
inline constexpr const char* kUnknownVariable = "The variable %s is not a variable of the current dataset.";
// The %s is empty when the pop-up has no selection, because the run then looks up an empty method
// name.
inline constexpr const char* kUnknownMethod = "The method %s is not a discretization method.";
inline constexpr const char* kNoDataset = "There is no dataset to transform: load native data first.";
// An alert title; the text below it is the message of the error the filter threw.
inline constexpr const char* kFilterFailed = "The transformation did not produce a dataset; the data is unchanged.";
// Status line only: a stop asked for by the user raises no alert.
inline constexpr const char* kStopped = "Stopped by the user.";

}  // namespace norvatek::transformmsg
