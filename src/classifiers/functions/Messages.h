/*
 * Supplies the wording SGD uses for its alerts, status line, option help and tips. A text with %@
 * or %ld is a template for platform::stringWithFormat, and its placeholders must keep the order
 * and types of the arguments SGD.cpp passes. Rates and losses arrive already formatted with %g, so
 * they fill a %@.
 */
#pragma once
// Alert titles, texts and help of the function learners, as the user sees them.

namespace norvatek::functionsmsg {

inline constexpr const char* kSGDError = "Stochastic gradient descent (SGD) Error";
// Also shown when the object handed to aggregate is not an SGD.
inline constexpr const char* kSGDNoModel = "No model built yet, can't aggregate";
inline constexpr const char* kSGDHeadersDontMatch = "Can't aggregate - data headers dont match: %@";
inline constexpr const char* kSGDWeightLength =
    "Can't aggregate - SDG to aggregate has weight vector that differs in length from ours.";
// finalizeAggregation sets the model count back to 0, so calling it twice in a row ends here.
inline constexpr const char* kSGDNothingToFinalize =
    "Unable to finalize aggregation - haven't seen any models to aggregate";
// Shown at every tenth epoch counted from one: 25 epochs give 1, 11 and 21.
inline constexpr const char* kSGDProgress = "SGD: epoch %ld of %ld";
// Training whose weights leave the finite numbers has no model.
inline constexpr const char* kSGDDivergedTitle = "Stochastic gradient descent (SGD) diverged";
// The number is m_t less its starting 1; the update that meets the non-finite score is not
// counted.
inline constexpr const char* kSGDDiverged =
    "After %ld updates the weights are no longer finite numbers: the learning rate %@ is too large for the scale "
    "of the data. Normalize (standardize) the data or lower the learning rate; no model was built.";
// Raised unless the last mean loss is at most twice the first: from 0.5, a rise to 1.0 passes and
// one to 1.2 does not.
inline constexpr const char* kSGDLossGrew =
    "Over %ld epochs the mean loss grew from %@ to %@: the learning rate %@ is too large for the scale of the "
    "data. Normalize (standardize) the data or lower the learning rate; no model was built.";
// Not shown after a divergence, because updateClassifier then returns before it looks at the
// weights.
inline constexpr const char* kSGDNotTrained = "The model has not been built yet: train it (on an empty dataset "
                                              "for streaming) before updating it.";

// The loss decides the class the learner can take; other data are refused before training.
inline constexpr const char* kSGDTwoClassesOnly =
    "The hinge and log losses learn a nominal class of two values; the class \"%@\" has %ld values.";
inline constexpr const char* kSGDNominalClassOnly =
    "The hinge and log losses learn a nominal class of two values; the class \"%@\" is not nominal.";
inline constexpr const char* kSGDNumericClassOnly =
    "The squared, epsilon-insensitive and Huber losses learn a numeric class; the class \"%@\" is not numeric.";

inline constexpr const char* kSGDInfo =
    "Implements stochastic gradient descent for learning various linear models (binary class SVM, binary "
    "class logistic regression, squared loss, Huber loss and epsilon-insensitive loss linear regression). "
    "Globally replaces all missing values and transforms nominal attributes into binary ones. It also "
    "normalizes all attributes, so the coefficients in the output are based on the normalized data. For "
    "numeric class attributes, the squared, Huber or epsilon-insensitive loss function must be used. "
    "Epsilon-insensitive and Huber loss may require a much higher learning rate.";

// These codes also index the loss names in SGD::toString, so both must change together.
inline constexpr const char* kLossHelp =
    "\tSet the loss function to minimize.\n\t0 = hinge loss (SVM), 1 = log loss (logistic regression),\n\t2 = "
    "squared loss (regression), 3 = epsilon insensitive loss (regression)\n\t4 = Huber loss (regression).\n\t"
    "(default = 0)";
inline constexpr const char* kLearningRateHelp =
    "\tThe learning rate. If normalization is\n\tturned off (as it is automatically for streaming data), then "
    "the\n\tdefault learning rate will need to be reduced (try 0.0001).\n\t(default = 0.01).";
// Each update multiplies the weights, but not the bias, by 1 - rate * lambda / rows: with the
// defaults and 100 rows, by 1 - 1e-8.
inline constexpr const char* kLambdaHelp = "\tThe lambda regularization constant (default = 0.0001)";
// With 0 epochs the weights stay at their starting 1.0, ready for streaming.
inline constexpr const char* kEpochsHelp = "\tThe number of epochs to perform (batch learning only, default = 500)";
inline constexpr const char* kEpsilonHelp =
    "\tThe epsilon threshold (epsilon-insenstive and Huber loss only, default = 1e-3)";
inline constexpr const char* kDontNormalizeHelp = "\tDon't normalize the data";
// Values still missing add nothing to the score and leave their weight's step out.
inline constexpr const char* kDontReplaceMissingHelp = "\tDon't replace missing values";

inline constexpr const char* kLossTip =
    "The loss function to use. Hinge loss (SVM), log loss (logistic regression) or squared loss (regression).";
inline constexpr const char* kLearningRateTip =
    "The learning rate. If normalization is turned off (as it is automatically for streaming data), then the "
    "default learning rate will need to be reduced (try 0.0001).";
inline constexpr const char* kLambdaTip = "The regularization constant. (default = 0.0001)";
inline constexpr const char* kEpochsTip =
    "The number of epochs to perform (batch learning). The total number of iterations is epochs * num  "
    "instances.";
// With a threshold of 0.5, an error of 0.3 costs 0 (epsilon-insensitive) or 0.045 (Huber), and an
// error of 2 costs 1.5 or 0.875.
inline constexpr const char* kEpsilonTip =
    "The epsilon threshold for epsilon insensitive and Huber loss. An error with absolute value less that "
    "this threshold has loss of 0 for epsilon insensitive loss. For Huber loss this is the boundary between "
    "the quadratic and linear parts of the loss function.";
inline constexpr const char* kDontNormalizeTip = "Turn normalization off";
inline constexpr const char* kDontReplaceMissingTip = "Turn off global replacement of missing values";

}  // namespace norvatek::functionsmsg
