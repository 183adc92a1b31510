/*
 * Gives the workspace's messages one home as compile-time string constants, so code that shows a
 * message names it instead of repeating the literal. Nothing here runs or holds state: each
 * constant points to a null-terminated literal that lives as long as the program, so a user of it
 * has nothing to copy for lifetime or to free. Many texts come as a headline and a longer
 * explanation, the second under the same name with Info added. Two texts carry a {} placeholder
 * and are complete only after formatting; the others can be shown as they are.
 */
#pragma once
// The texts the statistics workspace shows: alerts, status lines and table labels. Spelling and spacing
// are the system's own and stay as they stand.

namespace norvatek::workspacemsg {

// Status line.
inline constexpr const char* kStartLoadingCsv = "Start Loading Data- Please wait until data is loaded";
// Differs from the CSV text only by "the" before "data is loaded", so the two constants are not
// interchangeable where the exact text matters.
inline constexpr const char* kStartLoadingZorid = "Start Loading Data- Please wait until the data is loaded";
inline constexpr const char* kOpeningNotSuccessful = "Opening Data not Successful";
inline constexpr const char* kFinishedLoading =
    "Finished Loading Data- Please Check the data and the variables";
// Same sentence as kFinishedLoading except for the lower-case "check"; merging the two would
// change what one of the loads shows.
inline constexpr const char* kFinishedLoadingText =
    "Finished Loading Data- Please check the data and the variables";
inline constexpr const char* kLoadingFailed = "Loading data failed- Please Check the data and the variables";
inline constexpr const char* kNameError =
    "Name of the dataset error- Please Check the data and the variables";
inline constexpr const char* kShowingData = "Showing data- Please wait until the data is loaded";
inline constexpr const char* kShowingDataFinished =
    "Loading data  finished- Please Check the data and the variables";

// The reader's choice of file.
inline constexpr const char* kMissingTestData = "Missing Test Data!";
inline constexpr const char* kMissingTestDataInfo = "Test Data was not properly installed!";
inline constexpr const char* kHeaderAssumed = "Assumes Dataset has Column (Variables) Names in the first row";
inline constexpr const char* kHeaderAssumedInfo = "The first row will be used as Variables/Column Headers";
inline constexpr const char* kNoHeaderAssumed =
    "Assumes Dataset has no Column (Variables) Names in the first row";
// Spells out the default column names, so it has to change together with the code that makes them:
// a file with three columns is announced as Observation, Var1, Var2.
inline constexpr const char* kNoHeaderAssumedInfo = "Default: Observation, Var1, Var2, etc will be used";
inline constexpr const char* kChoseToCancel = "You chose to cancel";
inline constexpr const char* kChoseToCancelInfo = "Canceling the file open operation";
inline constexpr const char* kMissingModelData = "Missing Model Data";
inline constexpr const char* kMissingModelDataInfo = "Please Make Sure the Database/File is Available";
inline constexpr const char* kEnterModelDataPath = "Enter Model Data Path!";
// The headline of kMissingModelData with an exclamation mark, kept apart because the two are
// distinct texts on screen.
inline constexpr const char* kMissingModelDataBang = "Missing Model Data!";

// Reading.
inline constexpr const char* kOpeningWasNotSuccessful = "Opening Data was not successful";
// The {} takes the error's text through a format call; with "code 5" it ends "did not load with
// Error:code 5!". Shown unformatted, the braces would reach the user. kNotInstalled is the wording
// for when there is no error text to insert.
inline constexpr const char* kNotInstalledWithError =
    "Data was not properly installed or did not load with Error:{}!";
inline constexpr const char* kNotInstalled = "Data was not properly installed or did not load";
inline constexpr const char* kNoObservation =
    "Model Data without Observation (numbered record ID) among the Variables";
// The text tells the user to click Ok, so the alert that carries it needs a button of that name,
// and Ok has to lead to the default numbering.
inline constexpr const char* kNoObservationInfo =
    "Enter Model data path with a data set in the expected format or click Ok to use default observation "
    "numbering!";
inline constexpr const char* kNumbering = "Model Data without Observation among the Variables";
inline constexpr const char* kNumberingInfo = "You chose to use default observation numbering";
inline constexpr const char* kErrorInTheData = "Error in the data";
inline constexpr const char* kInadequateFormatting = "Error must be probably due to inadequate formatting";

// The load dialog and the CSV import.
inline constexpr const char* kFinalFormat =
    "Specify the final format of the  text file to opened: Zorid or csv";
// Adjacent literals are joined by the compiler with nothing between them, so the space before each
// closing quote is what separates the words: "the one " "specified " "here." reads "the one
// specified here."
inline constexpr const char* kFinalFormatInfo =
    "The original data must be in CSV format,The destination format of the CSV file will be the one "
    "specified "
    "here.";
// This and kMakeZorid name the two outcomes that kFinalFormat asks the user to choose between.
inline constexpr const char* kKeepCsv = "Keep CSV";
inline constexpr const char* kMakeZorid = "Make Zorid";
inline constexpr const char* kMissingFileToOpen = "Missing file to open";
inline constexpr const char* kMissingFileToOpenInfo =
    "There was a problem selecting the file to open and process";
inline constexpr const char* kSaveQuestion = "Would you like to save the data?";
inline constexpr const char* kSaveQuestionInfo = "The dataset is transformed";
inline constexpr const char* kSaveData = "Save Data";
inline constexpr const char* kSaveDataError = "Save Data Error!";
// The {} takes the reason for the failure, so this text also has to pass through a format call
// before it is shown.
inline constexpr const char* kNotSaved = "The data was not saved: {}";

// Native-format and text loads.
inline constexpr const char* kAssumesZorid = "Assumes Dataset is in Zorid Format.";
inline constexpr const char* kAssumesZoridInfo = "Please see documentation for Zorid Format dataset.";
inline constexpr const char* kPleaseEnterPath = "Please Enter Model Data Path!";
inline constexpr const char* kCheckDataset = "Please check the dataset and try again!";
inline constexpr const char* kMissingModelDataName = "Missing Model Data Name!";

// Saving a copy of the data file.
inline constexpr const char* kCannotSaveData = "Cannot Save Data!";
inline constexpr const char* kReadingNotSuccessful = "Reading Data was not successful";
inline constexpr const char* kSavingNotSuccessful = "Saving Data was not successful";
// The trailing spaces inside the pieces keep "This option saves a copy." readable once they are
// joined; rewrapping the lines must preserve them.
inline constexpr const char* kSavingNotSuccessfulInfo =
    "You may not want to overwrite the data. Please use edit if you would like to modify the data. This "
    "option "
    "saves a copy.";

// Variable lists.
inline constexpr const char* kAllNonNumeric = "All Variables appear non numeric or with missing values";
inline constexpr const char* kVerifyData = "Data may need to be verified";

}  // namespace norvatek::workspacemsg
