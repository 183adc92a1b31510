#pragma once
// The texts the application shell shows: alerts, window titles, status lines and notices.

namespace norvatek::shellmsg {

// Status line at the end of launch.
inline constexpr const char* kFinishedLaunching = "Finished Launching";
inline constexpr const char* kReady = "Ready";

// Working folders and resource copies.
inline constexpr const char* kApplicationSupportFileError = "Application Support File Error";
inline constexpr const char* kSupportFolderUnusable =
    "Norvatek keeps its sample data and handbooks in the folder \"{}\", which cannot be created or is not a "
    "folder. Make it writable (or set XDG_DATA_HOME to a writable place) and start Norvatek again.";
inline constexpr const char* kNorvatek = "Norvatek";
inline constexpr const char* kCannotFindTestData = "Cannot Find the Test Data at: '{}'.";
inline constexpr const char* kNorvatekError = "Norvatek Error";
// An action that failed in a way its own code did not report: the application goes on.
inline constexpr const char* kActionFailed = "The action could not be completed: {}";
inline constexpr const char* kUnableToCleanUp =
    "Unable to clean up temporary files {} from Caches Directory:{} \n With error: \n{}- Try manual cleaning";
// A resource document that the menus open is missing from the installation.
inline constexpr const char* kMissingDocument =
    "The document \"{}.{}\" is not among the application's resources.";
inline constexpr const char* kCannotOpenDocument =
    "The document \"{}\" could not be opened: no application of the desktop takes it, and the workbench "
    "cannot show it itself.";
// The status line while a document is being opened, and after.
inline constexpr const char* kLookingForViewer = "Looking for the desktop's viewer of \"{}\"...";
inline constexpr const char* kOpeningWithDesktop = "Handing \"{}\" to the desktop's {}...";
inline constexpr const char* kOpenedWithDesktop = "\"{}\" opened by the desktop's {}";
inline constexpr const char* kShownInHandbook = "\"{}\" shown in the handbook";
inline constexpr const char* kNotOpened = "\"{}\" could not be opened";
// Who the document is handed to when the desktop names no application for its type.
inline constexpr const char* kDesktopOpener = "opener";
// The Help menu's web entry: the workbench reads and opens nothing over a network.
inline constexpr const char* kNoNetwork = "Norvatek has no network interface";
inline constexpr const char* kNoNetworkInfo =
    "The workbench opens no web pages and reads no data over a network. Its handbooks and manuals are in the "
    "Handbook & Manuals tab and the Help menu.";

// The data store.
inline constexpr const char* kExpectedAFolder = "Expected a folder to store application data, found a file ({}).";
inline constexpr const char* kFailedToInitializeStore = "Failed to initialize the store";
inline constexpr const char* kErrorBuildingDataFile = "There was an error building up the data file.";
inline constexpr const char* kCheckSupportPath = "Please the Application Support path";
inline constexpr const char* kCouldNotSaveWhileQuitting = "Could not save changes while quitting. Quit anyway?";
inline constexpr const char* kQuittingLosesChanges =
    "Quitting now will lose any changes you have made since the last successful save";

// The stop button.
inline constexpr const char* kStopQuestion = "Please Select Ok to stop, and Continue to continue.";
inline constexpr const char* kStopInformative = "You Selected to stop the execution of the model.";
inline constexpr const char* kRunAlreadyEnded = "The Run Had Already Ended";
inline constexpr const char* kRunAlreadyEndedInfo =
    "It ended while the question was open: nothing was stopped, and its results are complete.";

// Minimizing and restoring the main window.
inline constexpr const char* kAlreadyMiniaturized = "Norvatek is already miniaturized";
inline constexpr const char* kAlreadyMiniaturizedInfo =
    "You May Check the Dock to Open or Open from Window menu";
inline constexpr const char* kAlreadyOpen = "Norvatek is already open";
inline constexpr const char* kAlreadyOpenInfo =
    "You May Miniaturize from Close menu item or the Title bar menu";

// Auxiliary window titles.
inline constexpr const char* kSentimentVisualizationTitle = "Sentiment Anaysis Visualization";
inline constexpr const char* kBayesNetworkVisualizationTitle = "Bayes Network Visualization";

// Main window titles ("%@" of the originals is "{}" here; the spacing is part of each text).
inline constexpr const char* kStartupTitle =
    "Norvatek\u2122: Statistics, Econometrics, Data Mining, and Bayesian Network models";
inline constexpr const char* kWelcomeTitle =
    "Norvatek\u2122: Statistics, Econometrics, Data Mining, Bayesian Network & Text Analytics  {}";
inline constexpr const char* kArrowBlankTitle =
    "Norvatek\u2122: Statistics, Econometrics, Data Mining, Bayesian Network & Text Analytics -> {}";
inline constexpr const char* kArrowTitle =
    "Norvatek\u2122: Statistics, Econometrics, Data Mining, Bayesian Network & Text Analytics ->{}";

// The data gate of the analytical tabs.
inline constexpr const char* kRequiresData = " The selected module requires data to be accessed.";
inline constexpr const char* kRequiresDataInfo =
    "Modelling dataset needs to be loaded first to use or explore analytical modules.\n Load a data set from "
    "Welcome tab. Only then, can a tab corresponding to a desired module be selected. Before loading the "
    "data, "
    "only Welcome and Handbook and Manuals tabs may be selected.\n";
inline constexpr const char* kRegressionNotice = "Accessing Regression and Econometrics Module.";
inline constexpr const char* kRegressionNoticeInfo =
    " \nAdvanced Regression, Mixed Effects,  and Econometrics models require data in Zorid format.\n Make "
    "sure "
    "the data open is in Zorid format (see Help about Zorid format).\n If the current data is in CSV format, "
    "\n "
    "load the data as Zorid in the Statistical Inference tab (\"Load CSV...\" then \"Make Zorid\", or \"Load Zorid...\"), before exploring advanced models.";
inline constexpr const char* kSegmentationNotice = "Accessing Segmentation Module.";
inline constexpr const char* kSegmentationNoticeInfo =
    "\nChoose a segmentation model first then click Set-up Model button.\n The Options tabs will be "
    "accessible. "
    "Advanced  segmentation features may require data in Zorid format.\n Make sure the data open is in Zorid "
    "format (see Help about Zorid format).";
inline constexpr const char* kBayesianNotice =
    "Accessing Bayesian Models, Big Data and Text Analytics Module.";
inline constexpr const char* kBayesianNoticeInfo =
    " \nBayesian Models require a dataset in Zorid format.\n Make sure the data open is in Zorid format (see "
    "Help about Zorid format).\n If the current data is in CSV format, load the data in Zorid format "
    "in the Statistical Inference tab (\"Load CSV...\" then \"Make Zorid\", or \"Load Zorid...\"), before exploring Bayesian models.";
inline constexpr const char* kDataLoaded = "Data loaded.";
inline constexpr const char* kDataLoadedInfo =
    "Dataset Loaded.\n Select a tab corresponding to the desired module to run models within the selected "
    "module or explore the capabilities.\n";

}  // namespace norvatek::shellmsg
