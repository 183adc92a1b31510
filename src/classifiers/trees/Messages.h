/*
 * Holds fixed wording as compile-time constants for the learner's alerts, status line and printed
 * model. Texts with %@ are format strings: the caller runs them through stringWithFormat with one
 * argument for each placeholder, so adding or removing a placeholder means changing the call too.
 */
#pragma once
// Texts the tree learner shows or prints.

namespace norvatek::treemsg {

inline constexpr const char* kNoModel = "Regression Tree: No model built yet.";
inline constexpr const char* kTreeErrorTitle = "Regression Tree Error";
inline constexpr const char* kIllegalOption = "Illegal option";
// The placeholder takes the measure name as the caller spelled it, not the lower-cased form used
// for the comparison.
inline constexpr const char* kMeasureNotSupported = "%@ not supported (REPTree)";
inline constexpr const char* kStopped = "Tree growing stopped.";
// Chosen when the mean of the class or the weighted sum of its squared deviations is not finite,
// as with values 1e200 apart, whose squared distance would be 1e400. The placeholder takes the
// name of the class attribute.
inline constexpr const char* kClassTooLarge =
    "The values of the class \"%@\" are too large for a regression tree: the squares of their deviations lie "
    "beyond the range of numbers. Rescale the class.";
inline constexpr const char* kClassTooSmall =
    "The values of the class \"%@\" are too small for a regression tree: the squares of their deviations lie "
    "below the range of numbers. Rescale the class.";

// The first ten lines of the model text; the tree and its size follow.
inline constexpr const char* kModelHeader[] = {
    "Decision/regression tree using information gain/variance with reduced-error pruning (with backfitting).  "
    "Only sorts values for numeric attributes once. Instances with missing values are dealt with by splitting "
    "them into pieces:",
    "======",
    "",
    "Decision/Regression Tree",
    "============",
    " ",
    " Note on the format of the displayed numbers:",
    " (1) \"(Unnormalized Class Distribution / Average Error). The (unnormalized) class distribution is the class "
    "distribution in the nominal case and holds the sum of squared errors and the weight in the numeric case.",
    " (2)[Class distribution of holdout set/Average Error]\". In the nominal case, it is the class distribution of "
    "hold-out set at node. For numeric case, it is the sum of weights plus sum of weighted targets (i.e. array "
    "with only two elements). ",
    " =================",
};

}  // namespace norvatek::treemsg
