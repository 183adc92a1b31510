/*
 * Keeps the wording of a data-mining pane in one place, as C string constants that other sources
 * include and show, print or compare. Some constants are whole texts, others are templates: where
 * a string holds %s, %ld or %@, the caller must format it with arguments of that kind, in that
 * order, before showing it. The exception is kSaveHeader, whose percent signs are plain
 * characters, so it has to be written out as it stands and not passed through a formatter.
 * Constants are pointers, so compare their contents, not the pointers themselves.
 */
#pragma once
// The big-data pane's own texts, as the pane shows and prints them (spelling slips included: saved reports
// and tests compare them).

namespace norvatek::bigdatamsg {

// Buttons.
inline constexpr const char* kContinue = "Continue >>";
// Many alert and status texts below tell the user to press Cancel or Continue, so a renamed button
// means rewording those texts as well.
inline constexpr const char* kCancel = "Cancel";
// "Ok" and "OK" are separate texts, and their constants differ only in case too. Code that checks
// which button was pressed has to use the constant the button was made with.
inline constexpr const char* kOk = "Ok";
inline constexpr const char* kOK = "OK";

// Model names, in the order the model combo box offers them.
inline constexpr const char* kNaiveBayes = "Naive Bayes";
// This text begins with the whole of kNaiveBayes, so a test by prefix would take one model for the
// other. Compare the full string.
inline constexpr const char* kNaiveBayesUpdateable = "Naive Bayes Updateable";
inline constexpr const char* kSGDModel = "Stochastic Gradient Descent (SGD)";

// These three names are written without spaces, unlike the model names above, and match only when
// spelled exactly so.
inline constexpr const char* kIncrementalClassifier = "IncrementalClassifier";
inline constexpr const char* kAggregateableBatchClassifier = "AggregateableBatchClassifier";
inline constexpr const char* kIncrementalRegressor = "IncrementalRegressor";

// Status lines.
inline constexpr const char* kStartLoading = "Start Loading Data- Please wait until the data is loaded";
// The two spaces after "Missing" belong to the text. A tidied copy of it would no longer compare
// equal.
inline constexpr const char* kMissingBigDataPath = "Missing  Big Data data path- Please Check the data path";
inline constexpr const char* kLoadingFailed = "Loading data failed- Please Check the data and the variables";
inline constexpr const char* kFinishedMaster = "Finished processing  Big Data main dataset";
// C++ joins the pieces of a long literal with nothing between them, so the space closing a piece
// is what parts the words. Without it this text would read "selectedthen".
inline constexpr const char* kMissingIncomingStatus =
    "Missing Incoming Data - Please Cancel and check the data path and the variables. If Continue is selected "
    "then only the BigData set will be used";
// Shares its ending about Continue with the status texts before and after it; only the cause
// differs. If Continue ever does something else, all three need the new wording.
inline constexpr const char* kMissingFolderStatus =
    "Missing incoming data folder or bad selection - Please Cancel and check the folder path. If Continue is "
    "selected then only the BigData set will be used";
inline constexpr const char* kMissingNativeFolderStatus =
    "Missing incoming data folder- Please Cancel and check the data path and the variables. If Continue is "
    "selected then only the BigData set will be used";
inline constexpr const char* kOpeningIncomingFailed = "Opening incoming data file not successful";
inline constexpr const char* kOpeningBigDataFailed = "Opening BigData base file not successful";
inline constexpr const char* kFinishedProcessing = "Finished processing data";
// This text and the next differ in their last letters ("error!" and "erron"), so exchanging the
// constants changes what a comparison sees.
inline constexpr const char* kFinishedWithError = "Finished processing data with error!";
inline constexpr const char* kFinishedWithErron = "Finished processing data with erron";
// A search for "Big data job" finds this text and the next but not kClassificationStopped, which
// has "classification" in place of "job". Code that looks for any stop has to test all three.
inline constexpr const char* kStopped = "Big data job stopped";
inline constexpr const char* kJobCancelled = "Big data job cancelled";
inline constexpr const char* kClassificationStopped = "Big data classification stopped";

// Master load.
inline constexpr const char* kMasterFormatTitle = "The Master BigData Database must be in Zorid Format.";
// The pane's alerts name its controls by their titles, and places the application has: CSV data becomes a
// Zorid file in the Statistical Inference tab ("Load CSV...", answered "Make Zorid", then "Save Data").
inline constexpr const char* kMasterFormatText =
    "Big Data base dataset must be in Zorid Format - If not, make a Zorid copy of the CSV data in the "
    "Statistical Inference tab: \"Load CSV...\", answer \"Make Zorid\", then \"Save Data\". Choose the saved "
    "file beside \"Big data (master)\" and process the data again. See the documentation for Zorid Format "
    "dataset more information on the format. Press Continue if the data is in Zorid format";
inline constexpr const char* kMissingBaseTitle = "Missing Base Data Model Data";
inline constexpr const char* kEnterModelDataPath = "Please Enter Model Data Path!";
inline constexpr const char* kMissingBigDataModel = "Missing BigData Model Data.";
// Can be shown as it is. The variant below has a %@ for the file and needs formatting first, or
// the placeholder itself would appear in the alert.
inline constexpr const char* kCheckDataset = "Check the dataset and try again.";
// The same, naming the file that did not load.
inline constexpr const char* kCheckDatasetFile = "Check the dataset and try again: %@ did not load.";
// A run asked for before a master dataset is loaded: where to load one.
inline constexpr const char* kLoadMasterFirst =
    "Choose the master dataset first: \"Choose...\" beside \"Big data (master)\".";
inline constexpr const char* kMissingModelData = "Missing Model Data.";

// Incoming CSV.
inline constexpr const char* kCheckCSVTitle = "Check whether the dataset is in  CSV Format.";
// The sample list mixes single columns, spans and the word "last": 1,4,5-27,50-last means columns
// 1 and 4, columns 5 through 27, and column 50 up to the end. An empty field or -none- forces no
// type.
inline constexpr const char* kCheckCSVText =
    "Expecting incoming dataset in CSV Format - If it is in Zorid format, tick \"Zorid format\" and try again. The "
    "first row of the CSV Data must have column headers. Make sure to cleary identify the  range of attributes to "
    "force type to be NOMINAL, STRING, or DATE. 'first' and 'last' are accepted as well. Examples: first-last or "
    "1,4,5-27,50-last. default: -none- or leave empty. Not cleary identifying NOMNAL or STRING attributes may "
    "produce incomplete data and impact further processing";
inline constexpr const char* kMissingIncomingTitle = "Missing Incoming Model Data";
// Continue here means going on with the master dataset alone, so this text and the folder one
// below offer a way forward beside the correction.
inline constexpr const char* kEnterIncomingPath =
    "Please Enter the right model Data Path or Continue to use the BigData base only!";
inline constexpr const char* kEnterIncomingFolder =
    "Please Enter the right folder path or Continue to use the BigData base only!";
// Each format has one error text for a folder and one for a single file. The CSV pair advises
// ticking "Zorid format", the native pair further down advises unticking it, so a text used in the
// wrong branch would point the user to the setting already in force.
inline constexpr const char* kCSVFolderError =
    "Error processing incoming/transaction folder. Check whether the datasets in the folder are in CSV format or "
    "tick \"Zorid format\" if the datasets are in Zorid format";
inline constexpr const char* kCSVDataError =
    "Error processing incoming/transaction data. Check whether the selected dataset is in CSV format or tick "
    "\"Zorid format\" if the data is in Zorid format";

// Incoming native format.
inline constexpr const char* kCheckNativeTitle = "Check whether the dataset is in Zorid Format.";
inline constexpr const char* kCheckNativeText =
    "Expecting incoming dataset in Zorid Format - If it is CSV, untick \"Zorid format\", or make a Zorid copy of "
    "it in the Statistical Inference tab: \"Load CSV...\", answer \"Make Zorid\", then \"Save Data\". Choose "
    "the saved file beside \"Incoming data\" and process the data again. Please see documentation for Zorid "
    "Format dataset more information on the format.";
// Names the folder option as well as the path, because a directory chosen without that option is
// looked for as a single file and reported as missing.
inline constexpr const char* kMissingIncomingNativeText =
    "Missing Incoming Data - It is also possible that \"is a Folder\" was not ticked but the directory "
    "was selected. Please Cancel to check the data path and the folder option. If Continue is selected then only "
    "the BigData set will be used. Enter the right model Data Path or click Continue to use the BigData base only!";
inline constexpr const char* kMissingNativeFolderTitle = "Missing incoming model data folder";
inline constexpr const char* kEnterNativeFolder =
    "Please Enter the right model data folder path or Continue to use the BigData base only!";
inline constexpr const char* kNativeFileError =
    "Error processing incoming/transaction dataset. Check whether the selected transaction dataset is in Zorid "
    "format or untick \"Zorid format\"";
inline constexpr const char* kNativeFolderError =
    "Error processing incoming/transaction folder. Check whether the datasets in the selected folder are in Zorid "
    "format or untick \"Zorid format\"";

// Summary job.
inline constexpr const char* kMissingIncomingFileTitle = "Missing incoming data file to open";
inline constexpr const char* kMissingIncomingFileText = "There was a problem selecting the file to open and process";
inline constexpr const char* kMissingBigDataFileTitle = "Missing BigData file path";
inline constexpr const char* kMissingBigDataFileText =
    "There was a problem selecting the BigData file to open and process";
inline constexpr const char* kProcessingNativeTitle = "Processing Incoming data in Zorid Format.";
inline constexpr const char* kProcessingNativeText =
    "Expected data is in Zorid Format. If the data is not in Zorid Format, then Cancel and untick \"Zorid format\". "
    "To make a Zorid copy of CSV data, use the Statistical Inference tab: \"Load CSV...\", answer \"Make "
    "Zorid\", then \"Save Data\". Choose the saved file (or its folder) beside \"Incoming data\" and process the "
    "data again";
inline constexpr const char* kProcessingCSVTitle = "Processing Incoming data in CSV Format.";
// States the condition CSV input has to meet: the first row holds the column headers. In a file
// without them, the first row of data would be taken for names.
inline constexpr const char* kProcessingCSVText =
    "Expected data is in CSV Format. It is assumed that that data is in CSV format with the first row containing "
    "the column headers. Please check whether options are well configured. If the data is not in CSV Format, then "
    "Cancel and tick \"Zorid format\"";
inline constexpr const char* kClassIndexTitle = "Class attribute/dependent variable index not set.";
// The index counts from 0, unlike the column ranges in kCheckCSVText, whose sample starts at 1.
// With 5 variables the accepted values are 0 to 4, and the default the text describes is 5 - 1 =
// 4, the last column.
inline constexpr const char* kClassIndexText =
    "Class attribute/dependent variable index is needed for Correlation and Principal componenent analyses. The "
    "class index is set by default to the number of attributes/variables -1. If not, Cancel and set the "
    "appropriate index, from 0, 1, ..., to the number of attributes/variables -1";
inline constexpr const char* kClassIndexInvalidTitle = "Class attribute/dependent variable index is not valid.";
inline constexpr const char* kCorrelationError = "Error in Correlation and Principal Component Analysis";
inline constexpr const char* kMapReduceError = "Error in map reduce";

// Ends its own line after the %s. kAggregatedSeparated below has no closing newline, so whatever
// is printed after it continues on the same line unless it starts with a break.
inline constexpr const char* kAggregatedTasks = "Aggregated Tasks Instances for partial reduce:\n %s\n";
inline constexpr const char* kAggregatedSeparated = "Aggregated Separated Instances:\n %s";
// Headings bring their own line breaks. The two newlines in front end the line before and leave
// one blank line; the one at the end puts the figures on a fresh line.
inline constexpr const char* kCovarianceHeading = "\n\n++++------Covariance ----------++++\n";
inline constexpr const char* kAggregatedCovarianceHeading = "\n\n++++------Aggregated Covariance----------++++\n";
inline constexpr const char* kCorrelationHeading = "\n\n++++------Correlation ----------++++\n";
inline constexpr const char* kAggregatedCorrelationHeading = "\n++++------Aggregated Correlation----------++++\n";
// Has the words of kCorrelationHeading but one newline fewer in front and no space before the
// dashes, so the two can't be exchanged in a report that is compared.
inline constexpr const char* kDirectCorrelationHeading = "\n++++------Correlation----------++++\n";
inline constexpr const char* kEndHeading = "\n\n++++--------END-------------++++\n";
inline constexpr const char* kPCAHeading = "\n\n++++------Principal Components Analysis ----------++++\n";
// A complete block with its own rule and line breaks and no placeholder, so it can be added to the
// output unformatted.
inline constexpr const char* kFailureReport =
    "\n===========Error!=================\nMap and Reduce has failed!\n\n Refer to the displayed error before "
    "proceeding\n";

// Classification.
inline constexpr const char* kMissingDependentTitle = "Missing dependent variable/class";
inline constexpr const char* kMissingDependentText = "Select the dependent variable first";
inline constexpr const char* kWrongDependentTitle = "Wrong type of dependent variable/class";
// Both naive Bayes models want a nominal class, and each has its own text. Stochastic gradient
// descent also takes a numeric one, which is why its condition is worded separately in
// kSGDErrorText.
inline constexpr const char* kUpdateableNeedsNominal = "Naives Bayes Updateable requires a NOMINAL dependent/class variable";
inline constexpr const char* kBatchNeedsNominal = "Naive Bayes Requires a NOMINAL dependent/class vaiable";
inline constexpr const char* kSGDErrorTitle = "Stochastic Gradient Descent model error";
// The single %s stands for the model's name, so the text has to be formatted before it goes into
// an alert.
inline constexpr const char* kSGDErrorText =
    "The selected model: %s requires  numeric or nominal independent variables (predictors) and a numeric or "
    "binomial dependent variable. Please make sure the conditions are met before proceeding or select another "
    "model or another dataset!";
// Aggregation needs at least 2 folds: an empty field, 0 or 1 fits this title, while 2 is already
// enough.
inline constexpr const char* kFoldsTitle =
    "The number of iterations for Aggreateable Evaluation is not set or is less than 2";
inline constexpr const char* kFoldsText =
    "Set the number of iterations in \"Total number of folds\". If no aggregation is needed, untick \"Aggregate "
    "models\".";
inline constexpr const char* kFinishedRunTitle = "Finished running the model successfully!";
// The closing space is part of the text, here and in kRunFailedText. Trimming it would change the
// compared string.
inline constexpr const char* kFinishedRunText = "Check the results in the output viewer ";
inline constexpr const char* kRunFailedTitle = "Running the model failed!";
inline constexpr const char* kRunFailedText = "Check the error in the output viewer ";

inline constexpr const char* kBatchTrained = "Batch trained classifier:\n %s";
// Takes the iteration first and the model's text second. %ld reads a long, so a counter of another
// width needs a cast; for iteration 3 the first line is "Incremental training (iteration 3):".
inline constexpr const char* kIncrementalTraining = "Incremental training (iteration %ld):\n %s";
inline constexpr const char* kNaiveBayesModel = "\n\nNaive Bayes Model:\n %s\n\n";
inline constexpr const char* kSGDWith = "Stochastic Gradient Descent with %s\n";
inline constexpr const char* kSGDRule = "==============================================\n";
inline constexpr const char* kSGDModelText = "Stochastic Gradient Descent (SGD) Model:\n %s\n\n";
inline constexpr const char* kPerformingAggregation = "Performing Aggregateable Evaluation with: %s";
// The 3 is written into the text and not formatted in, so a change of the default number of
// iterations has to be made here too.
inline constexpr const char* kDefaultIterations = "Aggregation with default 3 iterations";
inline constexpr const char* kProcessingFold = "Processing fold: %ld\n";
// The same wording as kIncrementalTraining, but closed with a blank line so that the output of
// successive folds stays apart.
inline constexpr const char* kFoldTraining = "Incremental training (iteration %ld):\n %s\n\n";
inline constexpr const char* kTotalEvaluation = "Aggregated evaluation over %ld folds:\n";

// Loss functions of the SGD run, by the index the learner takes in "-F".
inline constexpr const char* kLossNames[] = {"Hinge Loss", "Log Loss (Logistic Regression",
                                             "Squared Loss (Regression)", "Epsilon Insensitive Regression",
                                             "Huber Loss Regression"};

// Output and saving.
inline constexpr const char* kSaveHeader = "%Output for model\n%+++++++++++++\n\n";
inline constexpr const char* kReadyToSave = "Ready to save a copy";
inline constexpr const char* kReadyToSaveText =
    "The combined dataset can also be saved. The size of tha data may make saving of th dataset inefficient! "
    "Check teh preferred saving options";
// Ends in a space, unlike the two choices after it. Matching the user's choice against a retyped
// "Save Output and Data" would fail; use the constant.
inline constexpr const char* kSaveOutputAndData = "Save Output and Data ";
inline constexpr const char* kSaveDataOnly = "Save Data Only";
inline constexpr const char* kSaveOutputOnly = "Save Output Only";
inline constexpr const char* kOpeningDataFailed = "Opening Data was not successful!";
inline constexpr const char* kNotTransformed = "Data was not properly transformed ";
inline constexpr const char* kSaveDataError = "Save Data Error!";
inline constexpr const char* kOutputEmpty =
    "It appears the Output Results View is empty! Enter the data in the textviewer first";
inline constexpr const char* kNotSaved = "The data was not saved: %s";
// The status line after the output is saved, with the file's path.
inline constexpr const char* kOutputSaved = "Output saved to %s";
inline constexpr const char* kDismissTitle = "Dismiss BigData Window?";
inline constexpr const char* kDismissText = "Window will be dismissed and the options lost.";

// Notifications.
inline constexpr const char* kTextDataLoaded = "TextDataLoadedNotification";
// Notifications are matched by name alone. Sender and observer need this same constant, since a
// differing spelling raises no error and the observer is simply not called.
inline constexpr const char* kBigDataDidChange = "BigDataDidChangeNotification";

// The pane's fields that need a number, as an alert names them.
inline constexpr const char* kVarianceField = "Variance";
inline constexpr const char* kNamesField = "Names";
inline constexpr const char* kComponentsField = "Components";
// The constant speaks of a sample size, but the text shown is "Sampling"; look for that word when
// tracing an alert back to here.
inline constexpr const char* kSampleSizeField = "Sampling";
// Fold number and total number of folds are separate fields, so an alert has to name the one whose
// value could not be read.
inline constexpr const char* kFoldNumberField = "Fold number";
inline constexpr const char* kTotalFoldsField = "Total number of folds";

}  // namespace norvatek::bigdatamsg
