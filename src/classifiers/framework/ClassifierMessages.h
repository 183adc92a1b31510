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
inline constexpr const char* kNoClassAttribute = "%@ learns a class; the data \"%@\" have no class attribute.";
inline constexpr const char* kNoClassValues =
    "%@ learns from rows with a class value; the class \"%@\" is missing in every row.";
// Data that leave a learner no row to learn from (the learner's name, then the data's).
inline constexpr const char* kNoRows = "%@ learns from rows; the data \"%@\" hold none.";
inline constexpr const char* kNoWeightedRows =
    "%@ learns from rows of a weight above 0; every row of the data \"%@\" with a class value weighs 0.";

// Attributes of kinds a learner does not use, left out of its model (the learner's name, then the names).
inline constexpr const char* kLeavesOutAttribute =
    "%@ leaves out the attribute %@: it learns from numeric and nominal attributes only.";
inline constexpr const char* kLeavesOutAttributes =
    "%@ leaves out the attributes %@: it learns from numeric and nominal attributes only.";
// Attributes left out by a learner that reads every value as a count of a word (the learner's name, then the
// names).
inline constexpr const char* kLeavesOutNonCount =
    "%@ leaves out the attribute %@: it counts words in plain numeric attributes only (a nominal label, a date, "
    "a string or a relation is no count).";
inline constexpr const char* kLeavesOutNonCounts =
    "%@ leaves out the attributes %@: it counts words in plain numeric attributes only (a nominal label, a "
    "date, a string or a relation is no count).";
// An attribute of a kind a learner does not take at all (the learner's name, the attribute's, its kind).
inline constexpr const char* kRefusesAttribute =
    "%@ learns from numeric and nominal attributes only; the attribute \"%@\" is a %@ attribute.";
// A training that a numerical failure ended (the learner's name, the data's, the failure's text), and the
// span of the rows' weights when they are not all 1 (the least, then the largest).
inline constexpr const char* kTrainingFailedNumerically = "%@ could not be trained on the data \"%@\": %@";
inline constexpr const char* kTrainingRowsWeigh = " The rows weigh from %g to %g.";
// A row weight that no sum can take.
inline constexpr const char* kRowWeightRefused =
    "%@ learns from rows whose weight is a number of at least 0; the row %ld has the weight %@.";
inline constexpr const char* kRowWeightRefusedInUpdate =
    "%@ learns from rows whose weight is a number of at least 0; a row of the weight %@ was not learnt.";

}  // namespace norvatek::classifiermsg
