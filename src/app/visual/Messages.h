#pragma once
// Texts of the layout, network and cloud windows.

namespace norvatek::visualmsg {

inline constexpr const char* kNodeNamesMissing = "Node names missing";
inline constexpr const char* kCheckNodeNames = "Please check Node names";
inline constexpr const char* kNetworkLabel = "Network";
inline constexpr const char* kNoOpenGL = "The 3-D view needs OpenGL, which this display does not offer.";

}  // namespace norvatek::visualmsg
