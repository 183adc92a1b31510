#pragma once
// Texts of the layout, network and cloud windows.

namespace norvatek::visualmsg {

inline constexpr const char* kNodeNamesMissing = "Node names missing";
inline constexpr const char* kCheckNodeNames = "Please check Node names";
inline constexpr const char* kNetworkLabel = "Network";
inline constexpr const char* kNoOpenGL = "The 3-D view needs OpenGL, which this display does not offer.";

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
