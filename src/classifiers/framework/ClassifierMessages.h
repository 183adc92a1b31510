#pragma once
// The alert titles and texts of the learner protocol, as the user sees them.

namespace norvatek::classifiermsg {

inline constexpr const char* kClassifierError = "Classifier Error";
inline constexpr const char* kNullDistributionPredicted = "Null distribution predicted!!";
inline constexpr const char* kNoModelClassifier = "No model classifier set";
// A learner that supplies neither a prediction nor a distribution would otherwise ask itself forever.
inline constexpr const char* kNoPredictionDefined =
    "The learner %@ defines neither a prediction nor a class distribution.";

}  // namespace norvatek::classifiermsg
