/*
 * Keeps the wording of attribute selection's alerts in one place as compile-time constants, titles
 * apart from texts. Texts holding %s or %ld are printf patterns: a caller such as
 * OneRattributeEval or PrincipalComponents fills them with fmt::sprintf and hands the result to
 * platform::alert together with a title. The number, order and types of the placeholders are
 * therefore a contract with those calls. The patterns are checked at run time, so a changed
 * placeholder still compiles and the mismatch shows up when the alert is raised.
 */
#pragma once
// Alert titles and texts of attribute selection, as users see them.

namespace norvatek::asmsg {

inline constexpr const char* kEvaluatorError = "Evaluator Error";
inline constexpr const char* kSearchModelError = "Search Model Error";
inline constexpr const char* kNoModel = "No model classifier set";

// Driver.
inline constexpr const char* kNotPerformed = "Attribute selection has not been performed yet!";
inline constexpr const char* kCantXvalTransformer = "Can't cross validate an attribute transformer.";
inline constexpr const char* kSubsetNeedsOtherSearch = " %s,  must use a search method other than Ranker";
inline constexpr const char* kAttributeNeedsRanker =
    " Attribute Evaluator must use the Ranker as a search method";
inline constexpr const char* kSelectionErrorTitle = "Attribute Selection Error";
inline constexpr const char* kRankingErrorTitle = "Ranking error";
inline constexpr const char* kRankingNotPerformed = "Ranking has not been performed";
// Differs from kSelectionErrorTitle in the small e of "error" alone; the two are unequal strings
// to code that compares titles.
inline constexpr const char* kSelectionLowerErrorTitle = "Attribute Selection error";
inline constexpr const char* kNoFeatureSelection = "No feature selection has been performed yet!";
inline constexpr const char* kStopped = "Attribute selection stopped.";
inline constexpr const char* kSelecting = "Selecting attributes...";
// Data without a row to measure the attributes by (the data's name; the class's name first where given).
inline constexpr const char* kNoRowsToSelectBy =
    "The data \"%s\" hold no rows: there is nothing to measure the attributes by, so nothing is ranked or "
    "selected.";
inline constexpr const char* kClassMissingInEveryRow =
    "The class \"%s\" is missing in every row of the data \"%s\": there is nothing to measure the attributes "
    "against, so nothing is ranked or selected.";
// Here rows with a class value exist but carry no weight. Rows without a class value play no part
// in this text, whereas kEveryRowWeighsZero speaks of the whole data.
inline constexpr const char* kEveryClassedRowWeighsZero =
    "Every row of the data \"%s\" with a class value weighs 0: there is nothing to measure the attributes "
    "by, so nothing is ranked or selected.";
inline constexpr const char* kEveryRowWeighsZero =
    "Every row of the data \"%s\" weighs 0: there is nothing to measure the attributes by, so nothing is "
    "ranked or selected.";

// Option entry.
inline constexpr const char* kHelpRequested = "Help requested.";
inline constexpr const char* kNoTrainingFile = "No training file given.";
inline constexpr const char* kClassOutOfRange = "Class index out of range";
inline constexpr const char* kNoSearchGiven = "No search method given";

// Greedy stepwise.
inline constexpr const char* kGreedyTitle = "Greedy Stepwise Error";
inline constexpr const char* kNotSubsetEvaluator = "%s is not a Subset evaluator";
inline constexpr const char* kSearchBeforeRanking =
    "Search must be performed before attributes can be ranked.";
inline constexpr const char* kMoreThanExist = "More attributes requested than exist in the data.";

// Best first.
inline constexpr const char* kBestFirstTitle = "Best First Error";
// The same sentence as kNotSubsetEvaluator but for the exclamation mark; both take one string, so
// a change of wording has to be made in both.
inline constexpr const char* kNotSubsetEvaluatorBang = "%s is not a Subset evaluator!";
inline constexpr const char* kBadTermination = "Value of min number of non -mprving nodes must be > 0.";
inline constexpr const char* kListEmpty = "List is empty, getLinkAt";
inline constexpr const char* kGetLinkRange = "index out of range in Best First, getLink At";
inline constexpr const char* kRemoveLinkRange = "index out of range in Best First, removeLink At";

// Ranker.
inline constexpr const char* kRankerTitle = "Reorder Attributes";
inline constexpr const char* kNotAttributeEvaluator = "%s is not a Attribute evaluator!";
inline constexpr const char* kRankerNoSearch =
    "Search must be performed before a ranked attribute list can be obtained";

// The attribute selection filter.
inline constexpr const char* kFilterTitle = "Attribute Selection Error";
inline constexpr const char* kFilterNoXval =
    "Cross validation is not a valid option when using attribute selection as a Filter.";
inline constexpr const char* kFilterNoInput = "No input instance format defined";
// Ends in a line break of its own, so a caller that joins it to more text needs no separator.
inline constexpr const char* kFilterNoSelection = "No selected attributes\n";

}  // namespace norvatek::asmsg

namespace norvatek::asmsg {

// Evaluators.
inline constexpr const char* kEvaluatorNeedsNominalClass = "%s needs a nominal class attribute.";
// An evaluator that cross-validates each attribute, on fewer rows than its folds (the evaluator's name, the
// folds, the data's name, its rows).
inline constexpr const char* kMoreFoldsThanRows =
    "Can't have more folds than instances! %s cross-validates each attribute in %ld folds, and the data \"%s\" "
    "hold %ld rows to evaluate them by: nothing is ranked or selected.";
// Takes the attribute's name first and then its kind, a word that has to read well after "a".
inline constexpr const char* kEvaluatorRefusesAttribute =
    "%s evaluates numeric and nominal attributes only; the attribute \"%s\" is a %s attribute.";
inline constexpr const char* kReliefTitle = "Relief Attributes";
inline constexpr const char* kSigmaPositive = "value of sigma must be > 0!";
inline constexpr const char* kNeighboursPositive = "number of neighbours must be > 0!";
inline constexpr const char* kPcaTitle = "Principal Components";
// Takes the name of the first prepared attribute whose variance is not finite. Values near 1e200
// have squares near 1e400, past the largest double of about 1.8e308. The advice to leave out -C
// holds because correlations are computed on rescaled columns.
inline constexpr const char* kPcaCovarianceTooLarge =
    "The values of the attribute \"%s\" are too large for a covariance matrix: their squares lie beyond the "
    "range "
    "of numbers. Standardize the data instead of centring it (leave out -C), or rescale the attribute.";
// Raised for a variance under about 1e-292, the limit set in covarianceOutOfRange. Values near
// 1e-150, with squares near 1e-300, fall under it.
inline constexpr const char* kPcaCovarianceTooSmall =
    "The values of the attribute \"%s\" are too small for a covariance matrix: their squares lie below the "
    "range "
    "of numbers. Standardize the data instead of centring it (leave out -C), or rescale the attribute.";
// The %ld is the row count of the data given to the build, passed as a long. Zero rows or a single
// row end here too, since no attribute can then take two values.
inline constexpr const char* kPcaNothingVaries =
    "No attribute other than the class takes two different values in the %ld rows of the data (a missing "
    "value "
    "counts as the attribute's mean): principal components need at least one attribute that varies. Nothing "
    "is "
    "selected.";
// A title of its own for a row handed over before a build; a row whose header differs is reported
// under kPcaTitle.
inline constexpr const char* kPcaConvertTitle = "Principal Components - Convert Instance";
inline constexpr const char* kPcaNotBuilt = "Principal components hasn't been built yet";
// The %s receives the description of the first mismatch from the header comparison, or "no header"
// for a row that belongs to no data set.
inline constexpr const char* kPcaHeaders =
    "Can't convert instance: header's don't match: PrincipalComponents\n %s";

}  // namespace norvatek::asmsg
