/*
 * Keeps the wording of the learners in one place as compile-time constants, which all including
 * sources share without a definition elsewhere. Titles and texts are separate, and the caller
 * pairs them when it raises an alert. Texts with placeholders are templates: the naive Bayes and
 * hidden naive Bayes learners fill theirs through platform::stringWithFormat, with values in the
 * order the placeholders stand, so rewording must keep their number, kind and order. Logistic
 * regression has a namespace of its own, which lets it use short names such as kNoModel.
 */
#pragma once
// Alert titles, texts and help of the Bayes learners, as the user sees them.

namespace norvatek::bayesmsg {

// Title for refused training and for rows or options that NaiveBayes turns down; trouble in
// merging two models goes under kNaiveBayesException.
inline constexpr const char* kNaiveBayesError = "Naive Bayes Error";
// Raised by setOptions when -K and -D come together, before any option is set. The setters raise
// no such alert: turning one choice on turns the other off.
inline constexpr const char* kKernelAndDiscretization =
    "Can't use both kernel density estimation and discretization!";
inline constexpr const char* kNaiveBayesException = "Naive Bayes Exception";
// Raised when either of the two models uses discretization. Each would have cut its numeric
// attributes by its own rows, so equal value numbers need not mean equal intervals.
inline constexpr const char* kAggregateDiscretized =
    "Unable to aggregate when supervised discretization has been turned on";
// Takes the reason: the difference between the headers, or that a model is not built yet, or that
// one model uses kernel estimators and the other does not.
inline constexpr const char* kHeadersDontMatch = "Can't aggregate - data headers don't match: %@";
// The object handed to aggregate failed the cast to NaiveBayes; the receiver is left unchanged.
inline constexpr const char* kNotANaiveBayes = "Can't aggregate - the other model is no naive Bayes model";
inline constexpr const char* kNaiveBayesModelError = "Naive Bayes Model Error";
// Raised by the updateable learner's own setter, which then leaves discretization off. Its
// setOptions comes here for -D without -K and reads no further options.
inline constexpr const char* kNoDiscretizationWhenUpdateable = "Can't use discretization in NaiveBayesUpdateable!";
inline constexpr const char* kEstimatorError = "Estimator Error";
// For an attribute neither nominal nor numeric. It is shown once per training, however many such
// attributes and classes there are; training goes on with placeholder estimators that learn
// nothing.
inline constexpr const char* kVariableTypeUnknown = "Variable type unknown to Naive Bayes";
// Takes the attribute's name, then the estimator's own text. It is raised for each class whose
// running score is no number after that attribute's factor.
inline constexpr const char* kNaNFromEstimator = "NaN returned from estimator for variable %@ :\n %@";
// An attribute's probabilities are raised to its weight; the second value says what is wrong with it.
inline constexpr const char* kAttributeWeightRefused =
    "The weight of the attribute \"%@\" %@: an attribute's weight must be a finite number of at least 0.";
// Raised after training when a normal estimator's precision lies below 2^-485, and the model is
// dropped. Deviations near 1e-170 show why: their squares, near 1e-340, are below the smallest
// double and become 0. Only the first such attribute is named.
inline constexpr const char* kSpreadUnderflows =
    "The values of the attribute \"%@\" are too small for a normal density: the squares of their deviations lie "
    "below the range of numbers. Rescale the attribute, or use a kernel estimator or discretization.";
// Raised when a mean or standard deviation is not finite, and tested before kSpreadUnderflows.
// Deviations near 1e160 have squares near 1e320, above the largest double of about 1.8e308.
inline constexpr const char* kSpreadOverflows =
    "The values of the attribute \"%@\" are too large for a normal density: the squares of their deviations lie "
    "beyond the range of numbers. Rescale the attribute, or use a kernel estimator or discretization.";

inline constexpr const char* kNaiveBayesInfo =
    "Class for a Naive Bayes classifier using estimator classes. Numeric estimator precision values are "
    "chosen from an analysis of the training data; for that reason this classifier is not updateable. "
    "Use the NaiveBayesUpdateable classifier when an updateable classifier is needed.";
inline constexpr const char* kNaiveBayesUpdateableInfo =
    "Class for a Naive Bayes classifier using estimator classes. This is the updateable version of "
    "NaiveBayes.\n This classifier will use a default precision of 0.1 for numeric attributes when "
    "buildClassifier is called with zero training instances.\n\n";
// The tabs and line breaks in the help texts are part of the option listing's layout; the tip
// texts further down are plain sentences without them.
inline constexpr const char* kKernelHelp =
    "\tUse kernel density estimator rather than normal\n\tdistribution for numeric attributes";
inline constexpr const char* kDiscretizationHelp = "\tUse supervised discretization to process numeric attributes\n";
inline constexpr const char* kOldFormatHelp = "\tDisplay model in old format (good when there are many classes)\n";
inline constexpr const char* kKernelTip =
    "Use a kernel estimator for numeric attributes rather than a normal distribution.";
inline constexpr const char* kDiscretizationTip =
    "Use supervised discretization to convert numeric attributes to nominal ones.";
inline constexpr const char* kOldFormatTip =
    "Use old format for model output. The old format is better when there are many class values. The new "
    "format is better when there are fewer classes and many attributes.";

// Multinomial, complement and hidden naive Bayes
inline constexpr const char* kNegativeCounts = "Numeric attribute values must all be greater or equal to zero.";
inline constexpr const char* kComplementError = "Complement Naive Bayes Estimators Error";
inline constexpr const char* kComplementNotBuilt = "Error. The classifier has not been built properly.";
inline constexpr const char* kMultinomialInfo =
    "Class for building and using a multinomial Naive Bayes classifier.\n\n The core equation for this "
    "classifier:\n\n P[Ci|D] = (P[D|Ci] x P[Ci]) / P[D] (Bayes rule)\n\n where Ci is class i and D is a "
    "document.";
inline constexpr const char* kComplementInfo =
    "Class for building and using a Complement class Naive Bayes classifier.\n\nFor more information see, \n\n";
inline constexpr const char* kNormalizeHelp = "\tNormalize the word weights for each class\n";
// The default is spelled out in the text here and again in kSmoothingTip, so a changed default
// means editing both by hand.
inline constexpr const char* kSmoothingHelp =
    "\tSmoothing value to avoid zero WordGivenClass probabilities (default=1.0).\n";
inline constexpr const char* kNormalizeTip = "Normalizes the word weights for each class.";
inline constexpr const char* kSmoothingTip =
    "Sets the smoothing parameter to avoid zero WordGivenClass probabilities (default=1.0).";
inline constexpr const char* kHNBInfo =
    "Contructs Hidden Naive Bayes classification model with high classification accuracy and AUC.\n\n For "
    "more information refer to:\n\n";
// Title of all alerts of HNB's training, whether for the attributes, the class, the lack of rows
// or the size of the tables.
inline constexpr const char* kHNBError = "Hidden Naive Bayes Error";
// Takes the name of the first attribute found not to be nominal. HNB checks this before it copies
// or counts anything.
inline constexpr const char* kHNBNominalOnly =
    "Hidden Naive Bayes handles nominal attributes and a nominal class only; the attribute \"%@\" is not "
    "nominal.";

// Averaged one-dependence estimators
inline constexpr const char* kAODEError = "Aggregating One-Dependence Estimators Error";
inline constexpr const char* kLaplaceAndWeight = "Can't use Laplace AND m-estimate weight. Choose one.";
inline constexpr const char* kAODEsrTitle = "Aggregating One-Dependence Estimators with Subsumption Resolution";
inline constexpr const char* kWeightIgnored = " Using Laplace Estimation: Weight for m-estimate will be ignored!";
inline constexpr const char* kWAODETitle = "Weightily Averaged One-Dependence Estimators (WAODE)";
inline constexpr const char* kOnlyClass = "Cannot build model (only class attribute present in data!),";
inline constexpr const char* kNominalAttributesOnly =
    "This learner handles nominal attributes and a nominal class only; the attribute \"%@\" is not nominal.";
// Takes the size asked for, then the limit. Both placeholders stand for text, so HNB turns its
// numbers into strings first. With 3 classes and 2,000 values in all, the first would read 3 x
// 2,000 x 2,000 = 12000000.
inline constexpr const char* kCountTablesTooLarge =
    "The count tables would hold %@ entries, more than the limit of %@: use fewer attributes or values.";
inline constexpr const char* kNotTrained = "No model built yet: train the learner before predicting.";
inline constexpr const char* kAODEInfo =
    "Averaged one-dependence estimators: the prediction averages a small space of naive-Bayes-like models, "
    "one for every attribute value frequent enough to serve as the parent of all other attributes, whose "
    "independence assumptions are weaker than those of naive Bayes. Training is a single counting pass and "
    "classification is accurate on many tasks.\n\n Can use an m-estimate for smoothing base probability "
    "estimates in place of the Laplace correction (via option -M).\n Default frequency limit set to 1.";
inline constexpr const char* kAODEsrInfo =
    "AODEsr augments AODE with Subsumption Resolution.AODEsr detects specializations between two attribute "
    "values at classification time and deletes the generalization attribute value.\n";
inline constexpr const char* kWAODEInfo = "WAODE contructs the model called Weightily Averaged One-Dependence Estimators.\n\n";

}  // namespace norvatek::bayesmsg

// Bayesian logistic regression
namespace norvatek::blrmsg {

inline constexpr const char* kErrorTitle = "Bayes Logistic Regression Error";
inline constexpr const char* kWrongSelection =
    "Wrong selection type, -H value should be: 1 for norm-based, 2 for CV-based and 3 for specific value";
inline constexpr const char* kWrongPrior = "Wrong selection type, -P value should be: 1 for Gaussian or 2 for Laplacian";
inline constexpr const char* kNoModel = "Bayesian logistic regression: No model built yet.";
// The model text of a fit the limit of sweeps stopped (the limit, the last change, the tolerance).
inline constexpr const char* kStoppedAtLimit =
    "Not converged: the sweeps stopped at their limit of %ld (-I) while the last one still changed the "
    "margins by %lf of their size, above the tolerance %lf. These coefficients are not the posterior mode; "
    "raise -I.\n\n";
inline constexpr const char* kMissingValuesAbsent =
    "The data hold missing values; each counts as absent (0) in the fit and in predictions.";
// Takes the attribute's name, then the size its values reach. Squares leave the range long before
// the values do: 1e155 is an ordinary double, but its square, 1e310, is not.
inline constexpr const char* kValuesOutOfRange =
    "Values of attribute \"%@\" reach %@: too large for the fit, whose sums of their squares leave the range of "
    "numbers. Rescale the attribute or normalise the data (-N).";
// Takes the range as text, then the hyperparameter used instead as a floating-point number. The
// limits keep a series of products moving: a start of 0 stays 0 under any multiplier, and a
// multiplier of 1 never leaves the start.
inline constexpr const char* kRangeWithoutCandidates =
    "The hyperparameter range %@ gives no candidate values (an R range needs 0 < start <= end and a multiplier "
    "above 1); the specified hyperparameter %lf is used.";

// The learner separates class value 0 from one other: any other class is refused before training.
inline constexpr const char* kTwoClassesOnly =
    "Bayesian logistic regression learns a nominal class of two values; the class \"%@\" has %ld values.";
// Takes the class's name alone; kTwoClassesOnly also takes the number of values, as an integer
// after the name.
inline constexpr const char* kNominalClassOnly =
    "Bayesian logistic regression learns a nominal class of two values; the class \"%@\" is not nominal.";

}  // namespace norvatek::blrmsg
