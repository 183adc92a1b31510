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

}  // namespace norvatek::mixedmsg
