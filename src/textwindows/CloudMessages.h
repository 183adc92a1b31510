#pragma once
// Texts of the text panel's clouds, sentiment table and word-frequency chart, as the user sees them
// (spelling slips included: saved reports and tests compare them).

namespace norvatek::textwindow {

inline constexpr const char* kCreatingCloudTitle = "Creating tag clouds to view!";
inline constexpr const char* kCreatingCloudText = "Please be patient until the cloud is displayed.";
inline constexpr const char* kCloudReadyTitle = "Tag cloud ready";
inline constexpr const char* kCloudReadyText = "Check the separate Tag Cloud Viewer window.";
// The status line while the clouds are made (under the alert that asks for patience), and after.
inline constexpr const char* kCreatingCloudStatus = "Creating tag clouds to view";
inline constexpr const char* kCloudsDrawnStatus = "Tag clouds ready";
inline constexpr const char* kCloudsNotDrawnStatus =
    "Tag clouds not drawn: the number of words to keep is no number";
// A words-to-keep field that holds no whole number when the cloud window is to name it.
inline constexpr const char* kWordsToKeepTitle = "Words to keep";
inline constexpr const char* kWordsToKeepText =
    "The number of words to keep must be a whole number of 0 or more; \"%@\" is not. Please correct the "
    "field and choose the cloud again.";
inline constexpr const char* kMissingTagsTitle = "Missing tags to be used in frequency plotting";
inline constexpr const char* kMissingTagsText = "No wors or tags to plot.";
inline constexpr const char* kSentimentViewTitle = "Sentiment Anaysis Visualization";
inline constexpr const char* kPositiveSeries = "Positive Word";
inline constexpr const char* kNegativeSeries = "Negative Word";
// Status line of a word cloud's build.
inline constexpr const char* kCloudBuildStatus = "Placing the words of the cloud: %ld of %ld";
inline constexpr const char* kCloudStoppedStatus = "Word cloud stopped: %ld of %ld words placed.";

}  // namespace norvatek::textwindow
