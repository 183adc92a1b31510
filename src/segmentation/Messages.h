#pragma once
// The texts the segmentation engines show: alert titles and informative texts, status lines.

namespace norvatek::segmentationmsg {

// Finite-mixture engine outcomes.
inline constexpr const char* kSegmentationSuccess = "Norvatek Executed Segmentation Successfully!";
inline constexpr const char* kNoError = "No Error.";
// Followed by the text of the failure ("Norvatek Error in Segmentation: %@").
inline constexpr const char* kSegmentationErrorPrefix = "Norvatek Error in Segmentation: ";

// Finite-mixture run setup.
inline constexpr const char* kWarning = "Warning";
inline constexpr const char* kTooManyEntities =
    "Number of Entities is too large - consider saving space options";
inline constexpr const char* kRangeReversed =
    "Minimun clusters to test must be less than maximum - will use minium as fixed number of clusters";
// An input file that is no regular file (printf format: its path, what it is).
inline constexpr const char* kInputNotAFile = "%s is %s, not a file: only a file can be read as input.";
// Data no mixture can be fitted to, refused at set-up (printf formats).
inline constexpr const char* kDataRefused = "Segmentation Data Refused";
inline constexpr const char* kNotAFiniteValue =
    "Variable %ld of entity %s is %s: a mixture is fitted to numbers only, without missing or infinite "
    "values.";
// A variable beyond the scales a fit takes (variable, its largest value or its spread, its power of ten).
inline constexpr const char* kBeyondScale =
    "Variable %ld lies at the scale %s (1e%d): a mixture is fitted to variables whose values lie below "
    "1e140 in magnitude and whose spread lies above 1e-140. Rescale the variable (express it in other "
    "units) and run again.";
inline constexpr const char* kTooFewEntities =
    "A mixture is fitted to at least 2 entities; the data hold %ld.";
inline constexpr const char* kMoreComponentsThanEntities =
    "%ld components need at least as many entities; the data hold %ld.";
inline constexpr const char* kFewerEntitiesThanParameters =
    "A mixture of %ld components of this covariance structure has %ld free parameters, more than the %ld entities "
    "of the data can determine.";
// The engine's limits, named after the code's alert (printf formats: what was asked, the limit).
inline constexpr const char* kEntityLimit = "%ld entities were given; at most %ld can be segmented.";
inline constexpr const char* kVariableLimit = "%ld variables were given; at most %ld can be used.";
inline constexpr const char* kComponentLimit = "%ld segments were asked for; at most %ld can be fitted.";
// The posterior probabilities of the input file (line, entity, component or sum).
inline constexpr const char* kPosteriorOutOfRange =
    "Line %ld of the input file: the posterior probability of entity %ld in component %ld, \"%s\", is not a "
    "number from 0 to 1.";
inline constexpr const char* kPosteriorRowShort =
    "Line %ld of the input file: the row of entity %ld holds %ld of its %ld posterior probabilities.";
inline constexpr const char* kPosteriorRowLong =
    "Line %ld of the input file: the row of entity %ld holds more than %ld posterior probabilities (\"%s\" is "
    "one too many).";
inline constexpr const char* kPosteriorRowsMissing =
    "The input file ends at line %ld: it holds the posterior probabilities of %ld entities, not %ld.";
inline constexpr const char* kPosteriorRowsExtra =
    "Line %ld of the input file holds a row more than the posterior probabilities of the %ld entities of the "
    "data: the file is not one row per entity.";
inline constexpr const char* kPosteriorsDoNotAddUp =
    "Line %ld of the input file: the posterior probabilities of entity %ld add up to %s, not 1.";
// User parameters a sample cannot be simulated from, refused at set-up (printf format: the component).
inline constexpr const char* kParametersRefused = "Segmentation Parameters Refused";
inline constexpr const char* kCovarianceNotPositiveDefinite =
    "The covariance matrix of component %ld is not positive definite (a variance of 0 or below, or a "
    "correlation of 1 or more in size): no sample can be simulated from it.";
inline constexpr const char* kInformationMethod = "Information Based Method";
inline constexpr const char* kInformationMethodText =
    "Please place the original sample at the start of the input file";

// Segmentation run from the current dataset.
inline constexpr const char* kTooFewVariables = "Select at Least 2 Numerical Segmentation Variables";
inline constexpr const char* kTooFewVariablesText = "Use CMD+Click for Non-Contiguous Selections";
inline constexpr const char* kRunningStatus =
    "Running the Segmentation Model: Please wait until the message of termination";
inline constexpr const char* kRunning = "Running Segmentation Model.";
inline constexpr const char* kRunningText =
    "Please wait until the message of finish.\n In case of abnormal termination, check the message and "
    "adjust "
    "the model: \nreduce the number of segments or change the covariance structure. \nYou may need to "
    "relaunch "
    "the application in case of convergence errors.";
inline constexpr const char* kCancelledStatus = "Segmentation Cancelled";
inline constexpr const char* kFailedStatus = "Segmentation Failed";
inline constexpr const char* kFinishedStatus = "Segmentation Finished";
inline constexpr const char* kFailedDot = "Segmentation Failed.";
inline constexpr const char* kUnableToOpenFiles = "Unable to open log/output files";
inline constexpr const char* kFailed = "Segmentation Failed";
inline constexpr const char* kLimitText =
    "ERROR: Too Many observations for the segmentation or too many variables. Limit observations to 5000 and "
    "variables to 40";
inline constexpr const char* kDataMissingText =
    "ERROR as the segmentation data may be missing or in the wrong format";
inline constexpr const char* kExceptionTitle =
    "The segmentation failed- Review the number of segments or the covariance structure- usually the "
    "expectation is unequal variance.";
inline constexpr const char* kFailedBang = "Segmentation Failed!";
inline constexpr const char* kReviewModelText = "You May Need to Review the Model or the Data.";
inline constexpr const char* kReviewModelStatus = "Segmentation Failed - Review the model or the data";
inline constexpr const char* kOutputFile = "Output File";
inline constexpr const char* kOutputFileText =
    "File ZoridDataAndCompleteClassification.out exists and will be overridden";
inline constexpr const char* kIOError = "Input or Output Error";
inline constexpr const char* kFooterText = "Unable to print classification file footer";
inline constexpr const char* kRunFilesNotWritten =
    "The files of the run could not be written (%s); the run has no result.";
inline constexpr const char* kCompleted = "Segmentation Completed";
inline constexpr const char* kCompletedText =
    "View the results in the report below the options, the segments in the Segment Results tab and the plots "
    "in the Visualization tab";
// A final fit that stopped at its iteration cap (g, cap), in the report and the numeric log.
inline constexpr const char* kCapReachedLine =
    "  The EM iterations of the fit of %ld components reached their cap of %d without converging: the "
    "estimates are those of the last iteration\n";
// The end of a run whose final fit stopped at its cap (the numbers of components).
inline constexpr const char* kCapReachedText =
    "The EM iterations reached their cap without converging (fit of %s components): the estimates are those "
    "of the last iteration. Raise the number of iterations of the final fit in the preferences. ";
inline constexpr const char* kCapReachedStatus =
    "Segmentation Finished - the iterations reached their cap without converging";
// A value of a segmentation variable that is not a number (observation, variable, value).
inline constexpr const char* kNotANumberText = "Observation %s: the value \"%s\" of %s is not a number.";

// Mixture library: a covariance matrix close to singular ("Ok" stops the estimation, "Exit" the program too).
inline constexpr const char* kMixSegmentationError = "Norvatek Error in mix Segmentation:";
inline constexpr const char* kNearSingularText =
    "Please Select Ok to stop and select other variables, and Exit to stop.  Covariance matrix (information or "
    "inverse) pivot zero (ie close to singular). Make sure to exclude the classification or dependent variable from "
    "the segmentation variables";

// Mixture library run.
inline constexpr const char* kMixtureRunError = "General Mixed Model Error!";
inline constexpr const char* kMixtureRunErrorText =
    "The following Error was found: %s.  Review the model setup and rerun again.";
inline constexpr const char* kResultsNotWritten = "the result files could not be written (%s)";
// Cross-validation takes every unit of weight apart (the weight total and the limit, printf format).
inline constexpr const char* kCrossValidationWeightTotal =
    "cross-validation takes every unit of weight of the data apart: a weight total of %.0f is beyond the "
    "%.0f "
    "units it can take (the other criteria fit such weights)";
// A Gaussian component whose weight sits on one point of the data, or on one value of a variable
// (component, clusters, model, where it sits, its weight and what of it lies elsewhere; printf format).
inline constexpr const char* kComponentCollapsed =
    "component %d of %d of %s collapsed onto %s: all of its weight of %s%s lies there, so its covariance "
    "shrinks to nothing and the likelihood grows without bound; the model has no fit on these data and "
    "weights (a model with a common volume, fewer clusters or smaller weights may be fitted)";
// A value of the library's data, weight or keyword file that cannot be taken (line, field, file, value).
inline constexpr const char* kFileValueNotANumber = "line %ld, field %ld of %s: \"%s\" is not a number";
inline constexpr const char* kFileValueBeyondRange =
    "line %ld, field %ld of %s: the number %s is beyond the range of a double";
inline constexpr const char* kFileValueNotAModality =
    "line %ld, field %ld of %s: \"%s\" is not a modality of variable %d (a whole number from 1 to %d)";
inline constexpr const char* kFileWeightNegative = "line %ld, field %ld of %s: the weight %s is negative";
// Data in units the library cannot fit (file, variable, its spread or largest value, its power of ten).
inline constexpr const char* kDataBeyondScale =
    "the data of %s lie at a scale the library cannot fit: variable %d is of the order %s (1e%d), and the "
    "squared spreads of the variables must multiply to between 1e-90 and 1e290, with no value of 1e150 or "
    "more. Express the variables in other units";
inline constexpr const char* kWeightCount = "%s holds %ld weights for %ld samples";
// A keyword's value that is not a whole number (line, value, keyword).
inline constexpr const char* kKeywordValueNotAWholeNumber = "line %ld: the value \"%s\" of %s is not a whole number";
inline constexpr const char* kKeywordValueNotANumber = "line %ld: the value \"%s\" of %s is not a number";
inline constexpr const char* kKeywordValueBeyondRange =
    "line %ld: the value %s of %s is beyond the range of a double";
// A word after a keyword's values that is no keyword (line, word, keyword).
inline constexpr const char* kWordAfterKeywordValues =
    "line %ld: the word \"%s\" after the values of %s is no keyword";
inline constexpr const char* kSelectionFailed = "the selection by the %s criterion failed: %s";
inline constexpr const char* kStopped = "Stopped by the user.";

}  // namespace norvatek::segmentationmsg
