/*
 * Supplies the fixed wording of the segmentation windows as compile-time constants, with no
 * functions and no state. Being inline, each constant is a single object across the whole program,
 * so any source file can include the header without a separate definition. Some texts are complete
 * as they stand; others are templates whose %@ or %ld markers must be filled in before display.
 * Alerts are largely laid out in pairs, a heading followed by its body under the same name with
 * Text added, so the two halves should be edited together.
 */
#pragma once
// The texts the segmentation windows show: alert messages and informative texts, status-line texts and
// the fixed titles of their charts, kept verbatim (spelling slips included: saved reports and tests
// compare them).

namespace norvatek::segmentwinmsg {

// ---- Segmentation pane ------------------------------------------------------------------------------
inline constexpr const char* kFiniteMixtureModel = "Finite Mixture Gaussian Model";
// Fills the placeholders of the setup text in the same way as the finite-mixture name, so
// rewording it changes every message built from it.
inline constexpr const char* kGeneralMixtureModel = "General Mixture Model";
inline constexpr const char* kNoVariablesSelected = "No Variables Selected!";
// The offer to use all variables matches what getSegmentVariables in
// DynamicSegmentationController.h is documented to do after this alert: with nothing chosen it
// returns every variable of the last load. If that fallback changes, this sentence has to change
// with it.
inline constexpr const char* kNoVariablesSelectedText = "Please select model vaariables or OK to use all variables";
// The space after the full stop is part of the text, so an exact comparison must include it.
inline constexpr const char* kSettingUpPreferences = "Setting up Preferences for Mixture Segmentation Model. ";
// Both placeholders take the model's name.
inline constexpr const char* kSetupFiniteMixtureText =
    "You chose segmentation with %@. \nSetup options for the model first, in the %@ section, before running "
    "the model.\n After setting up options, click OK button.\n To run the model click on the Run "
    "Model button for the selected model";
// Each %@ takes its own argument, so the model name is passed twice. With "General Mixture Model"
// the text opens "You chose segmentation with General Mixture Model. Setup options for the model
// first, in the General Mixture Model section". Unlike the finite-mixture version, it has no line
// break after the first sentence, so the two cannot be swapped where texts are compared.
inline constexpr const char* kSetupGeneralMixtureText =
    "You chose segmentation with %@. Setup options for the model first, in the %@ section, before running the "
    "model.\n After setting up options, click OK button.\n To run the model click on the Run Model "
    "button for the selected model";

// ---- Results and output -------------------------------------------------------------------------------
inline constexpr const char* kNotConverged = "Segmentation may have finished with error or did not converge!";
inline constexpr const char* kNotConvergedText = "Please review the segmentation model and the data";
// Shares its opening words with kNotConverged, up to "with error". Code that tells the two
// outcomes apart has to compare the whole string, since a prefix match would accept both.
inline constexpr const char* kFewSegments = "Segmentation may have finished with error!";
inline constexpr const char* kFewSegmentsText =
    "Please review the segmentation model and the data. Check the results in the report below the options";
inline constexpr const char* kFinishedSuccessfully = "Segmentation finished successfully";
// The leading newlines set each file apart: the first ends whatever line came before and the
// second leaves a blank one. For "a.txt" the view gains an empty line, then "Output: a.txt", and
// the file's content can start on the next line.
inline constexpr const char* kOutputHeader = "\n\nOutput: %@\n";
// Nothing separates the colon from the marker, so the inserted text follows it directly, as in
// "Error:not found".
inline constexpr const char* kMissingOutput = "Missing Output or Log Data with Error:%@";
inline constexpr const char* kMissingOutputText = "Please Make Sure the model has ran successfully";
// The entry's name, the folder's path, the reason.
inline constexpr const char* kUnableToClean =
    "Unable to clean up temporary files %@ from Caches Directory:%@ \n With error: \n%@- Try manual cleaning";

// ---- Pane charts ----------------------------------------------------------------------------------------
inline constexpr const char* kSelectProfilingVariables = "Please select variables for Segment profiling";
inline constexpr const char* kSelectProfilingVariablesText =
    "The first selected variables that were included in the segmentation model will be used.";
inline constexpr const char* kNoDataToPlot = "No Data to Plot";
inline constexpr const char* kNoDataToPlotText = "Please check the data or select other variables";
inline constexpr const char* kScattergramDataError = "Error reading test or selected data for Scattergram";
inline constexpr const char* kScattergramDataErrorText =
    "The test data may be not properly installed or the selected data may not be properly loaded";
inline constexpr const char* kSegmentProportion = "Segment Proportion";
// Doubles as an instruction to the user, so it holds only while a click on a bar of the averages
// chart brings up the legend.
inline constexpr const char* kAveragesTitle = "Averages - click bars to see the legend";
inline constexpr const char* kSegmentsAxis = "Segments";
inline constexpr const char* kAverageAxis = "Average";
inline constexpr const char* kScattergramTitle = "Variables Scattergram";
inline constexpr const char* kScattergram = "Scattergram";

// ---- Mixture-model options pane -------------------------------------------------------------------------
inline constexpr const char* kCancellingOptions = "Cancelling Model Options Setup?";
inline constexpr const char* kCancellingOptionsText = "Do you really want to cancel model options setup?";
inline constexpr const char* kLoadModellingData = "Please Load the Modelling Data";
inline constexpr const char* kLoadModellingDataText = "Setup the Model After Loading the Data";
inline constexpr const char* kOptionsSet = "Segmentation Model Options Set";
inline constexpr const char* kOptionsSetText = "You May Run the Segmentation. Push OK Button";
// The angle brackets are literal and mark where the inserted value begins and ends, so an empty
// value still shows as "<>".
inline constexpr const char* kFeedPicker = "FeedPicker: selected <%@>";

// ---- Keyword file -------------------------------------------------------------------------------------
inline constexpr const char* kEnterDataFile = "Please Enter Data File";
inline constexpr const char* kEnterDataFileText = "Data file may be missing or wrong";
inline constexpr const char* kSnapshotError = "Error= %@";

// ---- Mixture run ----------------------------------------------------------------------------------------
inline constexpr const char* kTooFewVariables = "Select at Least 2 Numerical Segmentation Variables";
inline constexpr const char* kTooFewVariablesText = "Use CMD+Click for Non-Contiguous Selections";
inline constexpr const char* kRunningStatus =
    "Running the Segmentation Model: Please wait until the message of termination";
inline constexpr const char* kRunning = "Running Segmentation Model";
inline constexpr const char* kRunningText =
    "Please wait until the message of finish.\n In case of abnormal termination, check the message and adjust "
    "the model: \nchange model and strategy,\nreduce the number of segments, or change the covariance "
    "structure. \nYou may need to relaunch the application in case of convergence errors.";
inline constexpr const char* kCancelledStatus = "Segmentation Cancelled";
inline constexpr const char* kSegmentationError = "Segmentation Error!";
inline constexpr const char* kNoSegmentsText =
    "The segmentation failed to create the segments- Review the set up of the model and rerun.";
inline constexpr const char* kFailedStatus = "Segmentation Failed";
inline constexpr const char* kCompleted = "Segmentation Completed Successfully!";
inline constexpr const char* kCompletedText = "You may now select outputs in the output browser to view the results";
// Differs from kCompleted after the word "Successfully", where that one has an exclamation mark
// and this one a dash and a hint. kFinishedSuccessfully is a third wording, so the three are not
// interchangeable in comparisons.
inline constexpr const char* kCompletedStatus = "Segmentation Completed Successfully - Check the output results";
inline constexpr const char* kRunException =
    "The segmentation failed- Review the number of segments or the covariance structure- usually the "
    "expectation is unequal variance.";
inline constexpr const char* kModelingFailed = "The modeling failed- Review the data and the model";
inline constexpr const char* kStopped = "Stopped by the user.";

// A file of a run that could not be written (the earlier file, if any, is left as it was): the path and
// the reason.
inline constexpr const char* kWriteFailed = "Unable to Write the File";
// Order matters because the markers are filled from left to right: path first, reason second.
// "/tmp/out.txt" and "disk full" give two lines, the path above the reason.
inline constexpr const char* kWriteFailedText = "%@\n%@";

// ---- Segment results view ---------------------------------------------------------------------------
inline constexpr const char* kSegmentsUpdating = "Segmentation is finished - Updating Data with new segments.";
// States that the refresh is already done, so it belongs after the tables and browsers are
// reloaded, whereas kSegmentsUpdating announces the work beforehand.
inline constexpr const char* kSegmentsUpdated = "Tables and Browsers updated with refreshed data.";
// Takes a long, unlike the %@ templates. A narrower integer should be converted to long first,
// because printf-style formatting requires the argument type to match. Segment 3 gives "No Stocks
// with Segment: 3".
inline constexpr const char* kNoStocksWithSegment = "No Stocks with Segment: %ld";
inline constexpr const char* kNoStocksWithSegmentText =
    "No Stocks with the Selected Segment in the database - Check segments in Segment Analysis tab and Select again";
inline constexpr const char* kSegmentDataUnreadable = "Unable to Read the Segment Data";
inline constexpr const char* kRefreshingData = "Refreshing Data";
inline constexpr const char* kRefreshWithNewData = "Refresh With New Data";
inline constexpr const char* kRefreshWithNewDataText = "Refreshing with Newly Refreshed or Segmentation Data.";
inline constexpr const char* kStockProfiles = "Stock Profiles";
inline constexpr const char* kFinishedRefreshing = "Finished Refreshing Data";
inline constexpr const char* kFinishedRefreshingText = "Select a Segment to Refresh Selected Stocks by Segment Browser";
// Contains the whole of kFinishedRefreshingText after the semicolon, so a change to that
// instruction should be made in both. The closing space counts in exact comparisons.
inline constexpr const char* kFinishedRefreshingStatus =
    "Finished Refreshing Data - Run Segmentation to create Segments; Select a Segment to Refresh Selected Stocks "
    "by Segment Browser ";
// A view that interprets HTML would read the bracketed name as a tag and hide it, so the filled
// text needs to be shown as plain text.
inline constexpr const char* kBestStocksForSegment = "Best Stocks for Segment: <%@>";
inline constexpr const char* kStockUpdate = "Stock Update";
inline constexpr const char* kDeleteRecords = "Delete records";
inline constexpr const char* kDeleteRecordsText = "By Clicking OK, the record will be deleted from the database";
inline constexpr const char* kNoStocksDatabase = "Cannot Find the Stocks Database:'%@'.";
// A notification name, not wording for the user. Poster and observer must use exactly the same
// characters, including the lower-case first letter, so both sides should take it from here and it
// should never be reworded or translated.
inline constexpr const char* kSectorDataStateDidChangeNotification = "sectorDataStateDidChangeNotification";


// ---- Finite-mixture preferences ---------------------------------------------------------------------
inline constexpr const char* kSetupFailed = "Setup Failed. Cancelling...Are You Sure You Want to Cancel?";
// OK here means abandoning the setup, the reverse of its usual sense of going ahead. Code that
// handles the answer must treat OK as the cancelling choice.
inline constexpr const char* kSetupFailedText = "Pushing OK will Cancel and Start Over Again";
inline constexpr const char* kExtraNotForAllocation = "Extra Options does not apply for allocation models";
inline constexpr const char* kExtraNotForAllocationText = "See Model Selection in Setup";
inline constexpr const char* kCheckVariablesEntitiesComponents = "Check the number of variables, Entities, or Components";
inline constexpr const char* kEntitiesAboveComponents = "Entities must be greater than components";
inline constexpr const char* kEnterOutputFile = "Enter Output File";
inline constexpr const char* kSeeOutputOptionsTab = "See Output Options Tab";
inline constexpr const char* kEnterSimulationInput =
    "Enter Input File Containing Model Parameters (Mean and Covariance for each Component";
inline constexpr const char* kEnterSeeds = "Enter Seeds";
inline constexpr const char* kSeeStartingMethodsTab = "See Starting Methods Tab";
inline constexpr const char* kSelectBootstrapOrError = "Select BootStrapping or Standard Error/Simple Analysis";
inline constexpr const char* kSelectBootstrapOrErrorText = "Options in Bootstrap and Standard Error Analysis";
inline constexpr const char* kCheckVariablesEntities = "Check the number of variables or Entities";
inline constexpr const char* kSelectDifferentDataSet = "Select Different Data Set";
inline constexpr const char* kSelectCovariance = "Select Covariance Structure";
inline constexpr const char* kSeeCovarianceTab = "See Covariance Tab";
inline constexpr const char* kPleaseSeeCovarianceTab = "Please See Covariance Tab";
inline constexpr const char* kEnterBootstrapOutput = "Enter Bootstrap Output File";
// Separate from kComponentsMin, which lacks the words "to test". Both state the same limit: 2 is
// acceptable and 1 is not.
inline constexpr const char* kComponentsToTest = "Number of Components to test Must Be >=2 !";
inline constexpr const char* kEnterComponents = "Enter Number of Components!";
inline constexpr const char* kSeeBootstrapOptionsTab = "See Bootstrap Options Tab";
// The figure 10 is plain text in this and the next three messages, with no placeholder. Whatever
// check raises them has to let 10 through and stop 9 to agree with the wording, and a changed
// minimum must be edited in each.
inline constexpr const char* kBootstrapReplicationsMin = "Enter Bootstrap Replications min >= 10";
inline constexpr const char* kKMeansStartsMin = "Enter K-Means Starts min >= 10";
inline constexpr const char* kRandomStartsMin = "Enter Random Starts min >= 10";
inline constexpr const char* kErrorReplicationsMin = "Enter Standard Error Analysis Replications min >= 10";
inline constexpr const char* kInformationBased = "Information Based Estimation Used With Unrestricted Covariance Only";
// Reports a change as already made, so it is true only if the covariance setting is switched along
// with the alert.
inline constexpr const char* kInformationBasedText = "Change was made in Covariance & Output Tab";
inline constexpr const char* kComponentsMin = "Number of Components Must Be >=2 !";
inline constexpr const char* kSelectInitialization = "Select Cluster Initialization Method";
inline constexpr const char* kSelectAutomaticGrouping = "Select Automatic Initial Grouping Method";
inline constexpr const char* kCheckAutomaticReplications = "Check Automatic Grouping Replications (K-means/Random Starts)";
inline constexpr const char* kEnterStartInput =
    "Enter Input File with Model Parameters (Mean and Covariance for each Component) or Classification";
inline constexpr const char* kCheckPercentage = "Check Percentage Data in Setup Tab ";
// Only announces the reset; the code that shows it must itself put the percentage back to 100.
inline constexpr const char* kPercentageReset = "System Reset by default to 100 percent";
inline constexpr const char* kCheckClusters = "Check the number of clusters";
// The comparison is strict: a range of 2 to 3 clusters satisfies it, while 3 to 3 does not.
inline constexpr const char* kCheckClustersText = "Minimum number of clusters must be smaller than Maximum.";
// Tells the user what continuing does to the range: with a minimum of 4, the maximum becomes 5.
// The handler for this choice has to apply exactly that rule.
inline constexpr const char* kContinueWithMaxMinPlusOne = "Continue anyway-with Max=Min+1";
inline constexpr const char* kTryAgain = "Try again";
inline constexpr const char* kSeeBootstrapErrorTab = "See Bootstrap & Standard Error Tab";
inline constexpr const char* kSignificanceAboveOne = "Enter significance level > 1";
inline constexpr const char* kEnterModelInput = "Enter Input File Containing  Model Parameters";
inline constexpr const char* kCheckVariablesEntitiesLower = "Please check the number of variables or entities";
inline constexpr const char* kSelectTEstimation = "Select Estimation Method for t-degrees of freedom";
inline constexpr const char* kSeeExtraOptionsTab = "See ExtraOptions Tab";
inline constexpr const char* kTCountMismatch = "Enter number of t-NU  = number of components";
// Together with the heading this gives the accepted format: one nonzero value per component,
// separated by commas. For three components, "4,5,6" fits, while "4,5" is too short and "4,0,6"
// contains a zero.
inline constexpr const char* kTCountMismatchText = "Separate with comma, no 0";
inline constexpr const char* kTOnlyWithBootstrap = "T-Distribution used only with Bootstrap selection/options";
inline constexpr const char* kTOnlyWithBootstrapText = "Select bootstrap models/Options";
// Differs from kCancellingOptions only in its capitals, and the body below it leaves out the word
// "options". Merging the two pairs would change what one of the panes shows.
inline constexpr const char* kCancellingSetup = "Cancelling model options setup?";
inline constexpr const char* kCancellingSetupText = "Do you really want to cancel model setup?";
inline constexpr const char* kCancellingChoice = "Cancelling";
// Begins with a space, which keeps it apart from any text placed directly before it.
inline constexpr const char* kFileNotOpened = " The file will not be opened";
inline constexpr const char* kOpeningModel = "Opening Existing Data or Model";
inline constexpr const char* kOpeningModelText = "Click OK o continue";
inline constexpr const char* kMissingModelData = "Missing Model Data!";
inline constexpr const char* kMissingModelDataText = "Please Enter Model Data Path!";
// Has two spaces before "Gaussian", so a search for the value of kFiniteMixtureModel does not find
// it here.
inline constexpr const char* kFiniteMixtureSetup = "Setting up Preferences for Finite Mixture  Gaussian Model.";
// Carries the model name in its own words and has no placeholders, so it can be shown without
// formatting. Renaming kFiniteMixtureModel does not reach it; the section name has to be edited
// here as well.
inline constexpr const char* kFiniteMixtureSetupText =
    "Setup options for the model first, in the Finite Mixture Gaussian Model section, before running the "
    "model.\n After setting up options, click OK button.\n To run the model click on the Run Model "
    "button.";

// The preferences' typed numbers, as an alert names them.
inline constexpr const char* kFlexibleBetaField = "Flexible sorting beta";
// Like the other field names, it has no closing punctuation, so it can be placed inside an alert's
// sentence.
inline constexpr const char* kStartToleranceField = "Start tolerance";
inline constexpr const char* kFinalToleranceField = "Final tolerance";

}  // namespace norvatek::segmentwinmsg
