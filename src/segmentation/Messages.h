#pragma once
// The texts the segmentation engines show: alert titles and informative texts.

namespace norvatek::segmentationmsg {

// Finite-mixture engine outcomes.
inline constexpr const char* kSegmentationSuccess = "Norvatek Executed Segmentation Successfully!";
inline constexpr const char* kNoError = "No Error.";
// Followed by the text of the failure ("Norvatek Error in Segmentation: %@").
inline constexpr const char* kSegmentationErrorPrefix = "Norvatek Error in Segmentation: ";

// Mixture library run.
inline constexpr const char* kMixtureRunError = "General Mixed Model Error!";
inline constexpr const char* kMixtureRunErrorText =
    "The following Error was found: %s.  Review the model setup and rerun again.";
inline constexpr const char* kStopped = "Stopped by the user.";

}  // namespace norvatek::segmentationmsg
