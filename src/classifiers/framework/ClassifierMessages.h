#pragma once
// The alert titles and texts of the learner protocol, as the user sees them.

namespace norvatek::classifiermsg {

inline constexpr const char* kClassifierError = "Classifier Error";
inline constexpr const char* kNullDistributionPredicted = "Null distribution predicted!!";
inline constexpr const char* kNoModelClassifier = "No model classifier set";
// A learner that supplies neither a prediction nor a distribution would otherwise ask itself forever.
inline constexpr const char* kNoPredictionDefined =
    "The learner %@ defines neither a prediction nor a class distribution.";

// What a learner learns: checked before any training (the learner's name, then the class's name).
inline constexpr const char* kLearnsNominalClass = "%@ learns a nominal class; the class \"%@\" is not nominal.";
inline constexpr const char* kLearnsNumericClass = "%@ learns a numeric class; the class \"%@\" is not numeric.";
inline constexpr const char* kLearnsNominalOrNumericClass =
    "%@ learns a nominal or a numeric class; the class \"%@\" is neither.";
inline constexpr const char* kNoClassValues =
    "%@ learns from rows with a class value; the class \"%@\" is missing in every row.";

}  // namespace norvatek::classifiermsg
