#pragma once
// The texts the segmentation engines show: alert titles and informative texts.

namespace norvatek::segmentationmsg {

// Mixture library run.
inline constexpr const char* kMixtureRunError = "General Mixed Model Error!";
inline constexpr const char* kMixtureRunErrorText =
    "The following Error was found: %s.  Review the model setup and rerun again.";
inline constexpr const char* kStopped = "Stopped by the user.";

}  // namespace norvatek::segmentationmsg
