#pragma once
// Alert titles, texts and help of the Bayes learners, as the user sees them.

namespace norvatek::bayesmsg {

inline constexpr const char* kNaiveBayesError = "Naive Bayes Error";
inline constexpr const char* kKernelAndDiscretization =
    "Can't use both kernel density estimation and discretization!";
inline constexpr const char* kNaiveBayesException = "Naive Bayes Exception";
inline constexpr const char* kAggregateDiscretized =
    "Unable to aggregate when supervised discretization has been turned on";
inline constexpr const char* kHeadersDontMatch = "Can't aggregate - data headers don't match: %@";
inline constexpr const char* kNotANaiveBayes = "Can't aggregate - the other model is no naive Bayes model";
inline constexpr const char* kNaiveBayesModelError = "Naive Bayes Model Error";
inline constexpr const char* kNoDiscretizationWhenUpdateable = "Can't use discretization in NaiveBayesUpdateable!";
inline constexpr const char* kEstimatorError = "Estimator Error";
inline constexpr const char* kVariableTypeUnknown = "Variable type unknown to Naive Bayes";
inline constexpr const char* kNaNFromEstimator = "NaN returned from estimator for variable %@ :\n %@";

inline constexpr const char* kNaiveBayesInfo =
    "Class for a Naive Bayes classifier using estimator classes. Numeric estimator precision values are "
    "chosen from an analysis of the training data; for that reason this classifier is not updateable. "
    "Use the NaiveBayesUpdateable classifier when an updateable classifier is needed.";
inline constexpr const char* kNaiveBayesUpdateableInfo =
    "Class for a Naive Bayes classifier using estimator classes. This is the updateable version of "
    "NaiveBayes.\n This classifier will use a default precision of 0.1 for numeric attributes when "
    "buildClassifier is called with zero training instances.\n\n";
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

}  // namespace norvatek::bayesmsg
