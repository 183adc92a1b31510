/*
 * Holds the wording of the text windows as constant C strings, with no functions and no state.
 * Most entries come in pairs, a title and the text that goes with it, and some titles suit several
 * texts. Entries with %@ or %ld are templates that must be filled before they are shown, and a few
 * are fragments that begin with a space and need a name in front. Being inline constexpr, each is
 * a single object in the whole program, however many sources include the header.
 */
#pragma once
// The texts of the text-analytics windows, as the user reads them (spelling slips kept: saved reports and
// tests compare them).

#include <utility>

namespace norvatek::textwindow {

// ---- Notifications ---------------------------------------------------------------------------------------
inline constexpr const char* kDataDidChange = "DataDidChangeNotification";
// A notification reaches its observers by its name, so the sender and the observer need exactly
// the same characters; using the constant on both sides keeps them equal.
inline constexpr const char* kBigDataDidChange = "BigDataDidChangeNotification";
inline constexpr const char* kTextModelsNotification = "TextModelsNotification";
inline constexpr const char* kTextDataLoaded = "TextDataLoadedNotification";

// ---- Panel ----------------------------------------------------------------------------------------------
inline constexpr const char* kObservation = "Observation";
// The class attribute of the datasets the text loaders make.
inline constexpr const char* kTextClassName = "__class__";
// These are character pointers: comparing one with another pointer by == compares addresses, not
// letters. Wrap one side in std::string_view or std::string to compare the text.
inline constexpr const char* kInstancesMarker = "Instances";
// frequencyChartData compares its site with its own literal "All", not with this constant, so a
// change here does not reach that test.
inline constexpr const char* kAll = "All";
// Adjacent literals are joined with nothing between them, so each piece carries its own space at
// the break. When rewrapping a long text, keep exactly one side's space, or two words run
// together.
inline constexpr const char* kProcessTextStatus =
    "Module for processing text files into Zorid format- Please  indicate the directory and set the "
    "appropriate options before running the model";
inline constexpr const char* kDismissTitle = "Dismiss BigData Window?";
inline constexpr const char* kDismissText = "Window will be dismissed and the options lost.";
// The class is not counted: a class and one other variable are still too few by this wording.
inline constexpr const char* kOnlyOneVariableTitle = "Only one variable selected";
inline constexpr const char* kOnlyOneVariableText = "Please select at least two variables, not including class";
inline constexpr const char* kMissingPatternTitle = "Missing pattern string";
inline constexpr const char* kMissingPatternText = "Please enter the pattern string first";

// ---- Valence run -----------------------------------------------------------------------------------------
inline constexpr const char* kValenceChooseTitle = "Choose File for Sentiment and Emotion Valence Analysis";
// Valence analysis wants one flat directory of text files, unlike kDirectoryLayoutText, which
// describes one subfolder per class.
inline constexpr const char* kValenceChooseText =
    "The analysis requires a single directory with flat text files. Valence Analysis may take long. Be "
    "Patient";
inline constexpr const char* kValenceCompletedTitle = "Valence Analysis Completed";
inline constexpr const char* kValenceCompletedText = "Check the output viewer";
inline constexpr const char* kValenceLayoutTitle = "Assumes the directory to be openend is organized as follows:";
// Here the name of a file becomes the site or source value; in kDirectoryLayoutText the name of a
// subfolder becomes the class value. The two layouts are not interchangeable, so keep the two
// explanations apart.
inline constexpr const char* kValenceLayoutText =
    "The directory must contain plain text files. Text files names will become site/source values whereas "
    "the words in the text contained in the files will be used in Sentiment and Emotion valence analysis. "
    "After choosing the directory, Sentiment and Emotion valence analysis is performed. This may take long "
    "depending on the number and size of the text files. Be patient until the completion message is "
    "posted. Then, check the output viewer.";
// Neither this title nor its text names a particular file or run, so the pair fits any cancelled
// open operation.
inline constexpr const char* kCancelTitle = "You chose to cancel";
inline constexpr const char* kCancelText = "Canceling the file open operation";
// Differs from kMissingModelDataBangTitle only by the missing exclamation mark; a comparison of
// whole texts tells them apart.
inline constexpr const char* kMissingModelDataTitle = "Missing Model Data";
// The \n is part of the text and breaks the line in the alert. This text has a space before its
// hyphen and kMissingValenceFileText has none, so a search for one opening does not find the
// other.
inline constexpr const char* kMissingValenceDataText =
    "Loading data failed - \nPlease make sure the flat text file for Sentiment and Emotion Analysis is "
    "available";
// Suits more than one text: kDirectoryEmptyText for an unusable choice in general,
// kDirectoryNoFileText for a folder without a flat text file, and kTwoSubfoldersText for one with
// fewer than two subfolders.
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
// The %@ takes the description of an error. When there is no error to describe, kOpeningFailedText
// says the same without a placeholder.
inline constexpr const char* kOpeningFailedWithErrorText =
    "Data was not properly installed or did not load with Error:%@!";
inline constexpr const char* kOpeningFailedText = "Data was not properly installed or did not load";
// Takes two long values, the files reached and then the total: 3 and 12 read "scoring 3 of 12
// files". With a printf-style formatter an int or a std::size_t has to be converted to long first.
inline constexpr const char* kValenceRunningStatus = "Valence analysis: scoring %ld of %ld files";
inline constexpr const char* kValenceStoppedStatus = "Valence analysis stopped: no report was made";
// This name says "Analysis", while the completion title kSentimentDoneTitle says "Analytics"; the
// one cannot be found by searching for the other.
inline constexpr const char* kSentimentAnalysisModel = "Sentiment Analysis";

// ---- Options window --------------------------------------------------------------------------------------
inline constexpr const char* kAttributeSelection = "Attribute Selection";
// The two messages on search algorithms below spell this name out in their own text, so renaming
// it means editing them as well.
inline constexpr const char* kRanker = "Ranker";
inline constexpr const char* kBestFirst = "Best First";
inline constexpr const char* kCfsSubset = "CFS Subset";
inline constexpr const char* kTextModelSetupTitle = "Text Model Setup";
// This and the next text state the two halves of one rule: a subset evaluator needs a search other
// than Ranker, and a ranking evaluator needs Ranker. CFS Subset with Ranker calls for this one,
// Gain Ratio with Best First for the next.
inline constexpr const char* kSubsetWithRankerText =
    "Subset Evalutor may not be used with Ranker search algorithm. Select another search algorithm";
inline constexpr const char* kRankingNeedsRankerText =
    "Principal Components, Gain Ratio, and Info Gain Atribute are used with Ranker search algorithm";
inline constexpr const char* kOptionsSetTitle = "Words/N-Grams selection options setup";
inline constexpr const char* kOptionsSetText =
    "Words/N-Grams selection model options are set. You may select words/N-Grams. Push Select "
    "Words/N-Grams button to run the selection model";
// The cancel and reset texts are questions and need a way to answer no, while kOptionsSetText
// above only informs.
inline constexpr const char* kOptionsCancelTitle = "Cancelling Words/N-Grams selection options setup";
inline constexpr const char* kOptionsCancelText = "Are you sure you want to cancel the model options?";
inline constexpr const char* kOptionsResetTitle = "Resetting Model Options to Default";
inline constexpr const char* kOptionsResetText = "Are you sure you want to reset the model options?";

// ---- Loading, runs and files ---------------------------------------------------------------------------
inline constexpr const char* kStopWordFileMissingText =
    "It appears the file selection does not exist. using the default stopwords";
inline constexpr const char* kOpenTextFileTitle = "Opening Text File to process";
// The leading space belongs to the text. The wording also sets the file's layout: text fields
// first, the class last.
inline constexpr const char* kOpenTextFileText =
    " Assume the folowing format: the text file to be opened must be in Zorid format, with  text fields and a "
    "class (nominal or numeric). The class must be the last field. Select OK to supply the data or Cancel to "
    "stop.";
inline constexpr const char* kMissingModelDataBangTitle = "Missing Model Data!";
// Shares its first two sentences with kUnreadableTextFileText; only the ending tells a missing
// file from one that could not be read.
inline constexpr const char* kMissingTextFileText =
    "Loading data failed- Please Check the data and the variables. Enter Model Data Path!";
inline constexpr const char* kUnreadableTextFileText =
    "Loading data failed- Please Check the data and the variables. Please check the dataset and try again!";
// kDataCreatedTitle begins with these same words, so a test on the beginning of a title cannot
// tell the two apart; compare the whole text.
inline constexpr const char* kDataReadyTitle = "Data is created and ready for processing";
inline constexpr const char* kDataReadyText =
    "Set text processing options and then select the Words or N-Grams model or set Word sselction options, "
    "select a Text classification, and then analyze text data using the Run Classifier button.";
// Names the buttons by their labels, as do several texts below. Relabelling Create Data or Analyze
// & Mine Text means changing the wording here too.
inline constexpr const char* kDirectoryLayoutText =
    "Subfolders must contain text files. Subfolders names will become class values whereas the words in the "
    "text contained in the files will be used as independent variable values. After choosing the directory, "
    "click Create Data button first, then select appropriate options, before clicking  Analyze & Mine Text.";
inline constexpr const char* kTwoSubfoldersText =
    "It appears the directory selection is empty or does not contain at least two subfolders, in which the "
    "text files are saved. Please select the directory with that meets the requirements";
inline constexpr const char* kDirectoryOpenedTitle = "Directory is opened";
inline constexpr const char* kDirectoryOpenedText = "Create data using the Create Data button";
inline constexpr const char* kDataCreatedTitle =
    "Data is created and ready for processing with String To Word, Naive Bayes Multinomial or Sentiment "
    "Analysis model";
// Words or n-grams come from a String To Word Vector run alone: the text learners' runs leave the texts as
// they are.
inline constexpr const char* kDataCreatedText =
    "Process text data using the String To Word popup button to select a model \n then push Analyze & Mine "
    "Text to run the model.\n After running String To Word Vector, words or n-grams may be selected by \n "
    "selecting and setting options for attribute selection evaluator and search algorithm. \nClassification of "
    "the words is done by selecting and running a Classification model\n (Stochastic Gradient Descent or "
    "Discriminative Multinomial Naive Bayes";
// Run Classifier or Select Words/N-Grams with texts that are not yet words or n-grams: the step to take.
inline constexpr const char* kWordVectorsFirstTitle = "Words or n-grams are needed first";
// This text and the next share their title and their remedy, a String To Word Vector run, and
// differ in the button that was pushed.
inline constexpr const char* kClassifyWordVectorsFirstText =
    "Run Classifier classifies the words or n-grams of the texts. Make them first: choose String To Word Vector "
    "in the Text model pop-up and push Analyze & Mine Text.";
inline constexpr const char* kSelectWordVectorsFirstText =
    "Select Words/N-Grams selects among the words or n-grams of the texts. Make them first: choose String To "
    "Word Vector in the Text model pop-up and push Analyze & Mine Text.";
// Has the same characters as kMissingModelDataBangTitle, so a title alone does not show which of
// the two cases was met; the text below it does.
inline constexpr const char* kNoDatasetTitle = "Missing Model Data!";
inline constexpr const char* kNoDatasetText = "Please choose a folder and create the text data first";
// The %@ takes the chosen folder. This is the case where subfolders exist but hold no text files,
// as opposed to kTwoSubfoldersText, where the subfolders themselves are too few.
inline constexpr const char* kNoTextFilesText =
    "The sub-folders of %@ hold no text files: there is no text to process. Choose a folder whose "
    "sub-folders "
    "hold the texts of each class.";
inline constexpr const char* kNotImplementedTitle = "Model selected is not yet implemented";
inline constexpr const char* kNotImplementedText = "Choose an implemented model.";
inline constexpr const char* kMissingDependentTitle = "Missing dependent variable";
inline constexpr const char* kWrongOrMissingDependentTitle = "Wrong or missing dependent variable";
inline constexpr const char* kDependentText =
    "Please select the dependent variable first using Dependent/Class Variable PopUp box. Choose among the "
    "nominal variables in the data set.";
inline constexpr const char* kWrongDependentTitle = "Wrong dependent variable";
// A fragment, not a sentence: it starts with a space so that it can follow a model's name
// directly, as in "X requires a  nominal dependent variable". Without that space the name and the
// verb would run together.
inline constexpr const char* kNominalDependentTail =
    " requires a  nominal dependent variable. Please select the dependent variable first using "
    "Dependent/Class Variable PopUp box. Choose among the nominal variables in the data set";
// Stricter than kDependentText: a nominal variable is not enough here, it must also have exactly
// two values.
inline constexpr const char* kSgdDependentText =
    "Please select the dependent variable first using Dependent/Class Variable PopUp box. Stochastic Gradient "
    "Descent requires a binary dependent variable. Choose among the nominal variables with binary values";
inline constexpr const char* kDmnbCapabilityText =
    "This model requires that the string data is processed using String To Word Vector with the results in "
    "numeric attributes and nominal class. The numeric attributes are words, with instance values either word "
    "frequencies or transformed frequencies.";
inline constexpr const char* kCapabilityCheckTitle = "Data capability check!";
inline constexpr const char* kNBTextDoneTitle = "Naive Bayes Multinomial Text model executed successfully";
// Like kNominalDependentTail this is joined after a model's name, whereas kClassifierDoneTitle
// takes the name through %@. Passing this one to a formatter would leave the name out.
inline constexpr const char* kRunDoneNote =
    " model executed successfully. For results, check the output viewer. \n Note: the Word Cloud and 3-D View "
    "buttons require running  Sentiment Analytics model first. \nPlease make sure Sentiment "
    "Analytics model was successfully run first, before accessing the module";
inline constexpr const char* kSentimentDoneTitle = "Sentiment Analytics Model executed successfully";
// The escaped quotes appear as plain quotes around the label of the separate-window choice, which
// must match the label on the panel.
inline constexpr const char* kSentimentDoneText =
    "Choose the Cloud, Site and Measure above the clouds for more detailed results; the report is in the output "
    "below the data. Click the Word Cloud button to view the clouds and charts. For more results on Sentiment "
    "Analysis, click the 3-D View button to view the sentiment network, and tick \"In a separate window\" to "
    "view the cloud in a window of its own.";
inline constexpr const char* kWordVectorDoneTitle = "String to Word Vector model executed successfully";
// A word-vector run whose texts gave no word to keep: the text data stays the panel's.
inline constexpr const char* kNoWordsTitle = "String to Word Vector found no words";
// Word vectors without a word would leave the class as the only attribute, with nothing to predict
// it from; the text therefore lists the settings that can filter out every word.
inline constexpr const char* kNoWordsText =
    "No word or n-gram of the texts passed the tokenizer, the stop words and the minimum frequency, so the "
    "word vectors would hold the class alone. Please check the tokenizer, the n-gram sizes, the stop words "
    "and the minimum frequency, and run the model again.";
inline constexpr const char* kEvaluatorErrorTitle = "Evaluator Selection error!";
inline constexpr const char* kEvaluatorErrorText = "It appears the Evaluator selected  does not exist";
// The 10 is fixed text, not a placeholder, so it has to be edited by hand if the default number of
// folds changes.
inline constexpr const char* kDefaultFoldsTitle = "Using default number of folds (= 10)";
inline constexpr const char* kDefaultFoldsText =
    "You may cancel and set the desired number of folds in iterations/runs text field";
inline constexpr const char* kSelectionErrorTitle = "Attributes selection error";
inline constexpr const char* kDiscretizeText =
    "The selected model requires a nominal dependent variable. Variables will be discretized. If "
    "Discretization fails, please make sure the conditions are met. The Transformations page of the Statistical "
    "Inference tab offers more options for discretization and transformation";
// Ends with a space, which keeps a sentence appended to it apart; whole-text comparisons have to
// include it.
inline constexpr const char* kStringClassText = "The selected model requires a nominal, numeric or date dependent variable. ";
inline constexpr const char* kSelectionFailedTitle = "Attributes selection";
inline constexpr const char* kSelectionFailedText = "Attribute Selection has Failed";
inline constexpr const char* kStopWordsFormatTitle = "Assumes dataset is in the appropiate format Format.";
// States the stop-word format: one word per line, with lines that start with # taken as comments.
inline constexpr const char* kStopWordsFormatText =
    "Please see documentation for Zorid stopwords format: one stopword per line. Line starting with # is "
    "considered as a comment";
inline constexpr const char* kMissingStopWordsTitle = "Missing stopword Data!";
inline constexpr const char* kMissingStopWordsText =
    "Please chose another stopword file. Otherwise the default will be used!";
inline constexpr const char* kSaveOnlySelectedText =
    "Only the data with the attributes (variables) selected will be saved. If no variable is selected, then "
    "all variables will be saved.";
// Serves several causes: no dataset from the chosen attributes, an empty output view, and a failed
// save, whose text kSaveFailedText takes the reason through %@.
inline constexpr const char* kSaveErrorTitle = "Save Data Error!";
inline constexpr const char* kSaveNoDatasetText = "Unable to create data with the selected attributes! Please try again";
inline constexpr const char* kSaveEmptyViewText =
    "It appears the Output Results View is empty! Enter the data in the textviewer first";
inline constexpr const char* kSaveFailedText = "The data was not saved: %@";
// The status line after the output and its data are saved, with the file's path.
inline constexpr const char* kSavedText = "Output and data saved to %@";
// Has the same wording as the title kOpeningFailedTitle, but is named as a text; edit both if they
// are to stay alike.
inline constexpr const char* kOpeningNotSuccessfulText = "Opening Data was not successful";
// Opens the status sequence of a run, and the next three are its possible ends: stopped, finished
// or without a result. The %@ stands inside the sentence, so kWordSelection fits as it is: "Text
// analytics: the word selection is running". The stopped status names no run and takes no
// argument.
inline constexpr const char* kTextRunStatus = "Text analytics: %@ is running";
inline constexpr const char* kTextRunStoppedStatus = "Text analytics: the run was stopped; nothing was changed";
inline constexpr const char* kTextRunFinishedStatus = "Text analytics: %@ has finished; the report is in the output";
inline constexpr const char* kTextRunNoResultStatus = "Text analytics: %@ ended without a result";
// What the word selection is called on the status line.
inline constexpr const char* kWordSelection = "the word selection";
// The name opens this title, so a lower-case phrase such as kWordSelection would start it with a
// small letter; a model's proper name reads correctly.
inline constexpr const char* kClassifierDoneTitle = "%@ model executed successfully";
inline constexpr const char* kClassifierDoneText = "For results, check the output view below the data.";
inline constexpr const char* kChoosingFolderStatus = "Text analytics: choosing the folder of texts";
// The %@ takes the chosen folder. Choosing it reads nothing yet, by this wording: the texts are
// read when Create Data is pushed.
inline constexpr const char* kFolderChosenStatus =
    "Text analytics: the folder %@ is chosen; Create Data reads its texts";

// The panel's fields that need a number, as an alert names them.
inline constexpr std::pair<const char*, const char*> kNumberFields[] = {
    {"wordToKeepField", "Words to keep"},      {"pruneRateField", "Prune rate"},
    {"minFrequencyField", "Minimum frequency"}, {"normField", "Norm"},
    {"lnormField", "L-norm"},                  {"minGramField", "Minimum n-gram"},
    {"maxGramField", "Maximum n-gram"},        {"learningRateField", "Learning rate"},
    {"regularizationRateField", "Regularization"}, {"pctSplitField", "Percentage split"},
    {"maxSelectedAttributes", "Words to select"}};

}  // namespace norvatek::textwindow
