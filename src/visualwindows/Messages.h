#pragma once
// Texts of the layout, network and cloud windows.

namespace norvatek::visualmsg {

inline constexpr const char* kNodeNamesMissing = "Node names missing";
inline constexpr const char* kCheckNodeNames = "Please check Node names";
inline constexpr const char* kNetworkLabel = "Network";
inline constexpr const char* kNoOpenGL = "The 3-D view needs OpenGL, which this display does not offer.";
// Over the 3-D view while it has no network to show: what to do to see one.
inline constexpr const char* kNoNetworkYet =
    "No sentiment network to show yet. In Bayesian, Big Data & Text > Text Analytics, open a folder of texts "
    "whose sub-folders name their classes, choose the model \"Sentiment Analysis\" and press "
    "\"Analyze & Mine Text\"; then \"3-D View\" shows the network of the classes and their words.";

// The cloud window.
inline constexpr const char* kCloudWindowTitle = "Tags Cloud Visualization";
inline constexpr const char* kCreatingClouds = "Creating tag clouds to view in a separate window!";
// Filled with the number of words kept; the two double blanks are part of the text.
inline constexpr const char* kCreatingCloudsInfo =
    "Please be patient until the cloud is displayed in  the separate Tag Cloud Viewer window. \n Negative "
    "(Red), "
    "Positive (Green), Yellow (Stock), and Blue (Market Index)  Sentiment Words and Tags Cloud:\n Selected "
    "among "
    "more frequent or top {} tags";

}  // namespace norvatek::visualmsg
