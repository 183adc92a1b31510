#pragma once
// The texts of the text-analytics windows, as the user reads them (spelling slips kept: saved reports and
// tests compare them).

namespace norvatek::textwindow {

// ---- Notifications ---------------------------------------------------------------------------------------
inline constexpr const char* kDataDidChange = "DataDidChangeNotification";
inline constexpr const char* kBigDataDidChange = "BigDataDidChangeNotification";
inline constexpr const char* kTextModelsNotification = "TextModelsNotification";
inline constexpr const char* kTextDataLoaded = "TextDataLoadedNotification";

// ---- Panel ----------------------------------------------------------------------------------------------
inline constexpr const char* kObservation = "Observation";
inline constexpr const char* kInstancesMarker = "Instances";
inline constexpr const char* kAll = "All";
inline constexpr const char* kProcessTextStatus =
    "Module for processing text files into Zorid format- Please  indicate the directory and set the "
    "appropriate options before running the model";
inline constexpr const char* kDismissTitle = "Dismiss BigData Window?";
inline constexpr const char* kDismissText = "Window will be dismissed and the options lost.";
inline constexpr const char* kOnlyOneVariableTitle = "Only one variable selected";
inline constexpr const char* kOnlyOneVariableText = "Please select at least two variables, not including class";
inline constexpr const char* kMissingPatternTitle = "Missing pattern string";
inline constexpr const char* kMissingPatternText = "Please enter the pattern string first";

// ---- Valence run -----------------------------------------------------------------------------------------
inline constexpr const char* kValenceChooseTitle = "Choose File for Sentiment and Emotion Valence Analysis";
inline constexpr const char* kValenceChooseText =
    "The analysis requires a single directory with flat text files. Valence Analysis may take long. Be "
    "Patient";
inline constexpr const char* kValenceCompletedTitle = "Valence Analysis Completed";
inline constexpr const char* kValenceCompletedText = "Check the output viewer";
inline constexpr const char* kValenceLayoutTitle = "Assumes the directory to be openend is organized as follows:";
inline constexpr const char* kValenceLayoutText =
    "The directory must contain plain text files. Text files names will become site/source values whereas "
    "the words in the text contained in the files will be used in Sentiment and Emotion valence analysis. "
    "After choosing the directory, Sentiment and Emotion valence analysis is performed. This may take long "
    "depending on the number and size of the text files. Be patient until the completion message is "
    "posted. Then, check the output viewer.";
inline constexpr const char* kCancelTitle = "You chose to cancel";
inline constexpr const char* kCancelText = "Canceling the file open operation";
inline constexpr const char* kMissingModelDataTitle = "Missing Model Data";
inline constexpr const char* kMissingValenceDataText =
    "Loading data failed - \nPlease make sure the flat text file for Sentiment and Emotion Analysis is "
    "available";
inline constexpr const char* kDirectoryErrorTitle = "Directory selection error!";
inline constexpr const char* kDirectoryEmptyText =
    "It appears the directory selection is empty or does not meet the requirements. Please select the "
    "directory first";
inline constexpr const char* kDirectoryNoFileText =
    "It appears the directory selection is empty or does not contain at least one flat text file. Please "
    "select the directory with that meets the requirements";
inline constexpr const char* kMissingValenceFileTitle = "Missing text file for valence analysis";
inline constexpr const char* kMissingValenceFileText =
    "Loading data failed- \nMake Sure the flat text file for Valence/Emotion Analysis is available. Enter "
    "Model Data Path!";
inline constexpr const char* kOpeningFailedTitle = "Opening Data was not successful";
inline constexpr const char* kOpeningFailedWithErrorText =
    "Data was not properly installed or did not load with Error:%@!";
inline constexpr const char* kOpeningFailedText = "Data was not properly installed or did not load";
inline constexpr const char* kValenceRunningStatus = "Valence analysis: scoring %ld of %ld files";
inline constexpr const char* kValenceStoppedStatus = "Valence analysis stopped: no report was made";
inline constexpr const char* kSentimentAnalysisModel = "Sentiment Analysis";

// ---- Options window --------------------------------------------------------------------------------------
inline constexpr const char* kAttributeSelection = "Attribute Selection";
inline constexpr const char* kRanker = "Ranker";
inline constexpr const char* kBestFirst = "Best First";
inline constexpr const char* kCfsSubset = "CFS Subset";
inline constexpr const char* kTextModelSetupTitle = "Text Model Setup";
inline constexpr const char* kSubsetWithRankerText =
    "Subset Evalutor may not be used with Ranker search algorithm. Select another search algorithm";
inline constexpr const char* kRankingNeedsRankerText =
    "Principal Components, Gain Ratio, and Info Gain Atribute are used with Ranker search algorithm";
inline constexpr const char* kOptionsSetTitle = "Words/N-Grams selection options setup";
inline constexpr const char* kOptionsSetText =
    "Words/N-Grams selection model options are set. You may select words/N-Grams. Push Select "
    "Words/N-Grams button to run the selection model";
inline constexpr const char* kOptionsCancelTitle = "Cancelling Words/N-Grams selection options setup";
inline constexpr const char* kOptionsCancelText = "Are you sure you want to cancel the model options?";
inline constexpr const char* kOptionsResetTitle = "Resetting Model Options to Default";
inline constexpr const char* kOptionsResetText = "Are you sure you want to reset the model options?";

}  // namespace norvatek::textwindow
