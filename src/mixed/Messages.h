#pragma once
// Alert titles and informative texts of the mixed-effects and additive models, and the log lines of their
// fitters. They are shown as they stand and compared by tests, so wording and spacing are kept exactly.

namespace norvatek::mixedmsg {

// Families and links of the additive-model fitter.
inline constexpr const char* kModelSpecificationTitle = "Error in Model Specification";
inline constexpr const char* kFamilyErrorDeviance = "  error in family specification ";
inline constexpr const char* kFamilyErrorWeight = "(  error in family specification )";
inline constexpr const char* kLinkError = "(  error in link specification )";

// B-spline evaluation (printf format): a knot index past the end of the knot sequence.
inline constexpr const char* kKnotIndexPastEnd = "i+j, lent  %6ld  %6ld";

// The formula front end and its runs.
inline constexpr const char* kSpecErrorTitle = "Model Specification Error";
inline constexpr const char* kSpecWarningTitle = "Model Specification Warning";
inline constexpr const char* kTwoSidedFormula = "\n Formula must be a two sided formula";
inline constexpr const char* kMissingData = "\nMissing Data";
inline constexpr const char* kFixedEffectsFormula =
    "\nFixed-effects model must be a formula of the form \"dependent ~ predictors\"";
inline constexpr const char* kIntervalBounds = "\n Interval Regression Requires lower and upper dependent variables";
inline constexpr const char* kBadWeights = "\n negative weights or weights of zero are not allowed";
inline constexpr const char* kTreatmentNotNominal =
    "\n Treatment variable should be defined as nominal; by default it is assumed discrete";
inline constexpr const char* kBlockNotNominal =
    "\n Block variable should defined as nominal; by default it is assumed discrete";
// printf formats: an unknown model name; a subset row outside the data (row, number of rows).
inline constexpr const char* kUnknownModel = "\n Unknown regression model \"%s\"";
inline constexpr const char* kSubsetOutside = "\n Subset row %ld is outside the data (rows 0 to %ld)";
inline constexpr const char* kNoSpecification = "\n No model specification is set";

// The work store of the numerical fitters.
inline constexpr const char* kScratchTooShort = "error in jdaloc, scratch vector is too short\n";

}  // namespace norvatek::mixedmsg
