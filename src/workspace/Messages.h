/*
 * Holds the wording of the workspace as compile-time C strings that live for the whole run, so
 * nobody frees them. Some are finished texts; others are templates that the caller must fill
 * before showing. The placeholders come in three kinds: "{}" as std::format takes it, "%@" as
 * Cocoa's string formatting takes it, and "%ld", which needs a long. A template moved from one
 * kind to another, or given another number of slots, must change together with its callers. Long
 * texts are split into adjacent literals that the compiler joins with nothing between, so the
 * space at a seam has to stand inside the quotes.
 */
#pragma once
// The texts the statistics workspace shows: alerts, status lines and table labels. Spelling and spacing
// are the system's own and stay as they stand.

namespace norvatek::workspacemsg {

// The title of alerts that pass on a library's own text.
inline constexpr const char* kNorvatek = "Norvatek";

// Status line.
inline constexpr const char* kStartLoadingCsv = "Start Loading Data- Please wait until data is loaded";
// Differs from kStartLoadingCsv only by "the" before "data". They are separate constants, so an
// edit to one does not reach the other.
inline constexpr const char* kStartLoadingZorid = "Start Loading Data- Please wait until the data is loaded";
inline constexpr const char* kOpeningNotSuccessful = "Opening Data not Successful";
inline constexpr const char* kFinishedLoading =
    "Finished Loading Data- Please Check the data and the variables";
// The same as kFinishedLoading but for the small "c" in "check"; folding the two into one would
// change a text that is meant to stay as it stands.
inline constexpr const char* kFinishedLoadingText =
    "Finished Loading Data- Please check the data and the variables";
// A file read with reading options that are not the defaults (those of "CSV Options..." on either road, or
// of the import panel): the status line says which it applied.
inline constexpr const char* kReadWithCsvOptions =
    "Finished Loading Data with the CSV options: separators %@, decimal mark \"%@\", missing value \"%@\"";
// While every window lists the variables of a dataset loaded or changed.
inline constexpr const char* kListingVariables = "Listing the %ld variables in every window- Please wait";
// Ends in the same words as kFinishedLoading, so only its first part tells a failure from a
// success.
inline constexpr const char* kLoadingFailed = "Loading data failed- Please Check the data and the variables";
inline constexpr const char* kNameError =
    "Name of the dataset error- Please Check the data and the variables";
// Goes with kShowingDataFinished as the start and the end of one step; both are finished texts
// without a slot.
inline constexpr const char* kShowingData = "Showing data- Please wait until the data is loaded";
inline constexpr const char* kShowingDataFinished =
    "Loading data  finished- Please Check the data and the variables";

// The reader's choice of file.
inline constexpr const char* kMissingTestData = "Missing Test Data!";
inline constexpr const char* kMissingTestDataInfo = "Test Data was not properly installed!";
inline constexpr const char* kHeaderAssumed = "Assumes Dataset has Column (Variables) Names in the first row";
// Spells out what kHeaderAssumed means for the data: the first row gives the names and so is not
// counted as an observation.
inline constexpr const char* kHeaderAssumedInfo = "The first row will be used as Variables/Column Headers";
inline constexpr const char* kNoHeaderAssumed =
    "Assumes Dataset has no Column (Variables) Names in the first row";
// Promises the pattern of the default names. By this text a file of three columns gets
// Observation, Var1 and Var2, so code that makes such names has to follow the same pattern or the
// text misleads.
inline constexpr const char* kNoHeaderAssumedInfo = "Default: Observation, Var1, Var2, etc will be used";
inline constexpr const char* kChoseToCancel = "You chose to cancel";
inline constexpr const char* kChoseToCancelInfo = "Canceling the file open operation";
inline constexpr const char* kMissingModelData = "Missing Model Data";
inline constexpr const char* kMissingModelDataInfo = "Please Make Sure the Database/File is Available";
inline constexpr const char* kEnterModelDataPath = "Enter Model Data Path!";
// The wording of kMissingModelData with an exclamation mark, kept as a constant of its own.
inline constexpr const char* kMissingModelDataBang = "Missing Model Data!";

// Reading.
inline constexpr const char* kOpeningWasNotSuccessful = "Opening Data was not successful";
// Takes one value, the error. No space follows the colon and the "!" comes right after the slot,
// so the error "bad row" reads "Error:bad row!".
inline constexpr const char* kNotInstalledWithError =
    "Data was not properly installed or did not load with Error:{}!";
// The sentence of kNotInstalledWithError without its slot, for when there is no error text to
// give; the other one left unfilled would show its braces.
inline constexpr const char* kNotInstalled = "Data was not properly installed or did not load";
inline constexpr const char* kNoObservation =
    "Model Data without Observation (numbered record ID) among the Variables";
// Offers two ways out, a new path or Ok, so it only makes sense in an alert that has both a path
// field and an Ok button.
inline constexpr const char* kNoObservationInfo =
    "Enter Model data path with a data set in the expected format or click Ok to use default observation "
    "numbering!";
inline constexpr const char* kNumbering = "Model Data without Observation among the Variables";
// Confirms the second way that kNoObservationInfo offers, the default numbering.
inline constexpr const char* kNumberingInfo = "You chose to use default observation numbering";
inline constexpr const char* kErrorInTheData = "Error in the data";
// Gives only a probable cause. Where the cause is known, kWhatWasFound can add it behind this
// text.
inline constexpr const char* kInadequateFormatting = "Error must be probably due to inadequate formatting";
// What a refused file was found to be; the alert adds it to its text after ": ".
inline constexpr const char* kFileIsEmpty = "the file is empty";
// Kept apart from kFileIsEmpty because such a file does have bytes, only no row with content. Like
// its neighbours it begins in lower case, since it continues a sentence after a colon.
inline constexpr const char* kFileHoldsBlankLinesOnly = "the file holds nothing but blank lines";
inline constexpr const char* kFileIsNotText = "the file is not text (it holds NUL bytes, as binary data does)";
// The first slot takes the alert's text and the second the finding. kInadequateFormatting with
// kFileIsEmpty gives "Error must be probably due to inadequate formatting: the file is empty".
inline constexpr const char* kWhatWasFound = "{}: {}";

// The load dialog and the CSV import.
inline constexpr const char* kFinalFormat =
    "Specify the final format of the  text file to opened: Zorid or csv";
// Separates the two formats in play: the file read is CSV in either case, and the choice concerns
// only what it becomes.
inline constexpr const char* kFinalFormatInfo =
    "The original data must be in CSV format,The destination format of the CSV file will be the one "
    "specified "
    "here.";
// With kMakeZorid, one of the two answers to kFinalFormat; this one leaves the data as CSV.
inline constexpr const char* kKeepCsv = "Keep CSV";
inline constexpr const char* kMakeZorid = "Make Zorid";
inline constexpr const char* kMissingFileToOpen = "Missing file to open";
inline constexpr const char* kMissingFileToOpenInfo =
    "There was a problem selecting the file to open and process";
inline constexpr const char* kSaveQuestion = "Would you like to save the data?";
inline constexpr const char* kSaveQuestionInfo = "The dataset is transformed";
inline constexpr const char* kSaveData = "Save Data";
inline constexpr const char* kSaveDataError = "Save Data Error!";
// Takes the reason as its only value and adds no full stop, so "disk full" gives "The data was not
// saved: disk full".
inline constexpr const char* kNotSaved = "The data was not saved: {}";
// The status line after the data is saved, with the file's path.
inline constexpr const char* kDataSaved = "Data saved to {}";

// Native-format and text loads.
inline constexpr const char* kAssumesZorid = "Assumes Dataset is in Zorid Format.";
inline constexpr const char* kAssumesZoridInfo = "Please see documentation for Zorid Format dataset.";
inline constexpr const char* kPleaseEnterPath = "Please Enter Model Data Path!";
inline constexpr const char* kCheckDataset = "Please check the dataset and try again!";
inline constexpr const char* kMissingModelDataName = "Missing Model Data Name!";

// Saving a copy of the data file.
inline constexpr const char* kCannotSaveData = "Cannot Save Data!";
// A copy is made by reading the data and then writing it. This text and kSavingNotSuccessful tell
// the user which half failed.
inline constexpr const char* kReadingNotSuccessful = "Reading Data was not successful";
inline constexpr const char* kSavingNotSuccessful = "Saving Data was not successful";
// Reminds the user that this option writes a second file and does not change the data in place;
// editing is the road for that.
inline constexpr const char* kSavingNotSuccessfulInfo =
    "You may not want to overwrite the data. Please use edit if you would like to modify the data. This "
    "option "
    "saves a copy.";

// Variable lists.
inline constexpr const char* kAllNonNumeric = "All Variables appear non numeric or with missing values";
// No variable to plot where every variable holds numbers but none holds two different values.
inline constexpr const char* kNoVariableVaries = "No Variable Holds Two Different Values";
// Names no variable and no cause; the lines built from the templates below do that.
inline constexpr const char* kVerifyData = "Data may need to be verified";
// Heads a list with one line per variable, each built from kLeftOutText, kLeftOutOneValue or
// kLeftOutNoValue according to the reason.
inline constexpr const char* kVariablesLeftOut = "Some variables are left out of the statistics and charts";
// One line per variable left out: its name and why.
inline constexpr const char* kLeftOutText = "{}: holds \"{}\" in row {}, which is not a number";
// After the line of a variable that holds numbers and a text: how to read the text as missing.
inline constexpr const char* kLeftOutMissingAdvice =
    ". To read \"{}\" as a missing value, enter it in the missing-value field of the CSV import options.";
// The same advice, as the CSV loader of the import takes it ("%@" for the text).
inline constexpr const char* kImportMissingAdvice =
    "To read \"%@\" as a missing value, enter it in the missing-value field of the CSV import options.";
// Takes only the name, where kLeftOutText takes name, text and row. For "Site" it gives "Site:
// holds a single value".
inline constexpr const char* kLeftOutOneValue = "{}: holds a single value";
// Separate from kLeftOutOneValue because a variable with no values cannot serve even as a sample
// of one number.
inline constexpr const char* kLeftOutNoValue = "{}: holds no values";
// After the lines: where the variables that hold texts or one value are still offered.
inline constexpr const char* kLeftOutStillTested =
    "\n\nA variable that holds texts or a single value stays in the tests' variables: as a Group it "
    "classifies the rows (analysis of variance, contingency tables), and a single value is a sample of "
    "numbers.";
// A variable of texts chosen where a test needs numbers.
inline constexpr const char* kSampleNotNumbers = "Test: %@ needs numbers";
// The slot opens the text and a full stop follows it, so the value should be a whole statement
// without its own stop, such as: Site: holds "north" in row 4, which is not a number.
inline constexpr const char* kSampleNotNumbersInfo = "%@. Move it to Group, or choose a variable of numbers.";
// Why the statistics table shows no moments for the variable.
inline constexpr const char* kMomentsNeedTwoValues =
    "Mean, deviations and quartiles need at least two different values.";
// For a failure other than too few different values, which kMomentsNeedTwoValues covers; it names
// no cause.
inline constexpr const char* kMomentsFailed = "Mean, deviations and quartiles could not be computed.";

// Test runs.
inline constexpr const char* kSurvivalInterpretation =
    "Interpretation of the results depends on how the Variables were loaded in each Browser: You need the "
    "following: Time or Observed events(one sample test) as first variable in Sample 1 and optional right "
    "Censoring variable as second variable in Sample 1 and Optional Strata Variable as third variable in "
    "Sample 1. Group variable needs to be loaded in Group browser or the first Variable in Sample 2 browser "
    "will be used as Offset(probabilities) in one Group/Sample test. Value of Statistic to Test field: "
    "0=Log-Rank-Mantel-Haenszel (default), 1=Kaplan Meier-Wilcoxon-Genan-Breslow (Peto-Peto).";
inline constexpr const char* kSurvivalInterpretationInfo =
    "You chose to run Survival Data Test with the variables Indicated";
// The counterpart of kSurvivalInterpretationInfo for variables that do not fit the test.
inline constexpr const char* kSurvivalNotSetUp =
    "You chose to run Survival Data Test, but the model is not set up propertly.";
// Repeats the variable order and the statistic codes 0 and 1 of kSurvivalInterpretation. If either
// changes, both texts have to change, or the user reads two different rules.
inline constexpr const char* kSurvivalNotSetUpInfo =
    "You need the following: Time or Observed events(one sample test) as first variable in Sample 1, "
    "optional right Censoring variable as second variable in Sample 1, and optional Strata variable as "
    "third variable in Sample 1. Group variable needs to be loaded in Group browser or the first Variable "
    "in Sample 2 browser will be used as Offset(probabilities) for one Group/Sample testing. Value of "
    "Statistic to Test field: 0=Log-Rank-Mantel-Haenszel (default), 1=Kaplan Meier-Wilcoxon-Genan-Breslow "
    "(Peto-Peto))";
inline constexpr const char* kSurvivalFailed = "Test: %@ Has Failed!";
// Differs from kSurvivalFailed only in its small letters; both take the name of the test.
inline constexpr const char* kTestFailed = "Test: %@ has failed!";
inline constexpr const char* kTestFailedInfo = "Please Check the Data Set and The required variables!";
inline constexpr const char* kTestCompleted = "Test: %@ completed!";
inline constexpr const char* kTestCompletedInfo = "You may check the output.";
// The status line while a test, an analysis of variance or a table is computed, and after.
inline constexpr const char* kTestRunning = "%@  Running- Please Wait Until the Results are Shown (Stop ends it)";
// Two spaces follow the name here, as in kTestRunning and kTestRunWithoutResult, so the line keeps
// its shape when the state changes.
inline constexpr const char* kTestRunEnded = "%@  Finished";
// A run refused or failed: no result was written.
inline constexpr const char* kTestRunWithoutResult = "%@  Ended Without a Result";
// Has no slot, unlike kTestRunning, so it is shown as it stands; kGroupingEnded closes it.
inline constexpr const char* kGroupingRunning = "Grouping Data- Please Wait Until the Table is Shown (Stop ends it)";
inline constexpr const char* kGroupingEnded = "Grouping Data Finished";
inline constexpr const char* kDrawingCharts = "Drawing the Scattergram and the Histogram- Please Wait (Stop ends it)";
// The field of the statistic to test, as a field that holds no number is named.
inline constexpr const char* kStatisticField = "Statistic";
inline constexpr const char* kSelectVariables = "Select at Least 1 Numerical Variable in each Set for Statistical Test";
inline constexpr const char* kSelectVariablesInfo =
    "Use CMD+Click for Non-Contiguous Selections. Contingency tables assume Sample 1 variables correspond to "
    "columns";
inline constexpr const char* kOkContinue = "Ok - Continue";
inline constexpr const char* kCancel = "Cancel";
// One of two layouts for a one-way analysis: one column holds the values and another names the
// class of each row. kOneWayByColumns describes the other layout.
inline constexpr const char* kOneWayByClass =
    "The first variable in the Browser will be used for classification and the variable loaded in Sample 1 "
    "Browser as the dependent variable";
// The single slot takes the classification variables as one piece of text, already joined if there
// are several.
inline constexpr const char* kOneWayByClassInfo =
    "You selected One-Way Anova with the following classification variables: %@";
// For a classification variable that is loaded without any values to classify.
inline constexpr const char* kOneWayNoDependent =
    "You chose to use  one Way Anova Test with one classification variable, but the dependent variable is "
    "not loaded in Sample 1 browser";
inline constexpr const char* kOneWayNoDependentInfo =
    "The following is needed: Optional Group/class Variable in Group Browser; Dependent Variable in Sample 1 "
    "Browser";
// The second layout, where each column is a class. Three columns loaded in Sample 1 stand for
// three groups, and no classification variable is needed.
inline constexpr const char* kOneWayByColumns =
    "Without Classification Variables, the Class Columns must be loaded in Sample 1 Browser - Data is "
    "assumed to be in table format with column headers corresponding to classes/groups";
inline constexpr const char* kOneWayByColumnsInfo = "One-Way Anova Test without classification variables";
// One column would be one group, with nothing to compare it to, so two are the least that this
// layout can work with.
inline constexpr const char* kOneWayTwoColumns =
    "One- Way Anova Test without a classification variable requires at least two columns loaded in Sample 1 "
    "browser";
inline constexpr const char* kOneWayTwoColumnsInfo =
    "The following is needed: At least 1 Dependent Variables/Groups/Samples in Sample 1 Browser";
// Names no test, so it fits under both kFactorialTwoClasses and kNestedTwoClasses.
inline constexpr const char* kTwoClassesInfo =
    "The following is needed:  two Group/class Variables in Group Browser; Dependent Variable in Sample 1 "
    "Browser";
// The order counts because the two-factor texts tell Factor A from Factor B.
inline constexpr const char* kInOrderGiven = "The Variable in the Browser will be used in the order given";
inline constexpr const char* kFactorialTwoClasses =
    "You chose to use Factorial Anova Test, but two class variable are not loaded in Group browser";
inline constexpr const char* kNestedTwoClasses =
    "You chose to use Nested Anova Design, but two class variable are not loaded in Group browser";
// The first slot is Factor A and the second Factor B. Both are plain names, so swapped values
// would still format well and merely mislabel the factors.
inline constexpr const char* kFactorialSelected =
    "You selected Factorial Anova with the following classification variables: Factor A: %@ and  Factor B: "
    "%@";
// Same slots in the same order as kFactorialSelected.
inline constexpr const char* kNestedSelected =
    "You selected Nested Design with the following classification variables: Factor A: %@ and  Factor B: %@";
// The classes are there but the values are missing; the opposite case is kFactorialTwoClasses.
inline constexpr const char* kFactorialNoDependent =
    "You chose to use Factorial Anova Test, but the dependent variable is not loaded in Sample 1 browser";
inline constexpr const char* kNestedNoDependent =
    "You chose to use Nested Design ANOVA Test, but the dependent variable is not loaded in Sample 1 browser";

// Analysis of variance.
inline constexpr const char* kMissingClassification = "Missing Classification Variable for One-Way ANOVA test";
inline constexpr const char* kMissingClassificationInfo =
    "Please load a Classification variable in Group Browser and dependent variable in Sample1 browser";
inline constexpr const char* kNoAnovaTable = "There is no Anova Table to Display";
// Follows kNoAnovaTable: a table exists only after an analysis has run.
inline constexpr const char* kNoAnovaTableInfo = "Please Check data and Run Anova";
inline constexpr const char* kEmptyCombination = "Some combinations of the factor levels have no observations";
// The slot at the end takes the combinations that were found empty. With 2 levels of Factor A and
// 3 of Factor B, all 6 combinations need a value, as an empty one has no mean to compare.
inline constexpr const char* kEmptyCombinationInfo =
    "Factorial Anova needs at least one value of the dependent variable for every combination of Factor A "
    "and Factor B: %@";

// Contingency tables.
inline constexpr const char* kSelectTwoForGrouping = "Select 2 Variables for Grouping";
// Fixes the roles by position: the upper variable gives the columns and the lower one the rows, so
// reversing them turns the table on its side.
inline constexpr const char* kSelectTwoForGroupingInfo =
    "The Variables in the Browser will be used in the order from the first (top):column, second: Row";
// Counting needs only the two grouping variables, but an average needs a third one that supplies
// the numbers.
inline constexpr const char* kAveragesNeedDependent =
    "Selected Grouping Type (Averages) requires a dependent variable in Sample 1 browser";
inline constexpr const char* kAveragesNeedDependentInfo =
    "The dependent variable selected in Sample 1 Browser will be averaged in the contingency table";
// Two by two is the least size because the degrees of freedom are (rows - 1) x (columns - 1): 2 x
// 2 gives 1, while a single row or column gives 0 and leaves nothing to test.
inline constexpr const char* kContingencyInsufficient =
    "You chose to use the created contingency table,but you did not create it or the data is insufficient; "
    "Contingency tables assume at least 2 rows and 2 columns";
// Names both ways on: make the table, or turn the option off and load the variables directly.
inline constexpr const char* kContingencyInsufficientInfo =
    "Create the contingency table or unselect the contingency table option and then load the modeling "
    "variables into Sample 1 and/or Sample 2 Browser";
inline constexpr const char* kNoContingencyTable = "There is no Contingency Table to Display";
inline constexpr const char* kNoContingencyTableInfo = "Please Group or Create a Contingency Table";

// Charts.
inline constexpr const char* kChartReadingError = "Error reading test or selected data";
inline constexpr const char* kChartShortInfo =
    "The test data may be not properly installed or the selected data may not be properly loaded";
// Begins with the words of kChartShortInfo and adds a third cause. A scattergram needs one
// numerical variable for each axis, hence the minimum of two.
inline constexpr const char* kChartLongInfo =
    "The test data may be not properly installed or the selected data may not be properly loaded.The data may "
    "not also have enough variables (minimum two numerical variables for plotting)";

}  // namespace norvatek::workspacemsg
