#pragma once
// Texts of the econometrics engine: the error-code table and the messages its operations append to
// their message texts. Reports and tests compare them, so wording and spacing are kept exactly.

#include <array>
#include <cstddef>
#include <cstdint>

#include "econometrics/core/EngineCodes.h"

namespace norvatek::econmsg {

// One row per error code, in code order; a code without a text has none (0 success, 1, 51).
struct ErrorText {
    EngineErrorCode code;
    const char* text;
};
inline constexpr std::array<ErrorText, E_CODE_COUNT> kErrorTable = {{
    {E_OK, nullptr},
    {E_FAILED, nullptr},
    {E_DATA, "Data error"},
    {E_COLLINEAR, "Exact or near collinearity encountered"},
    {E_DEGREES_OF_FREEDOM, "Insufficient degrees of freedom for regression"},
    {E_ZERO_DEPENDENT, "Dependent variable is all zeros, aborting regression"},
    {E_TSS_NOT_POSITIVE, "Total sum of squares was not positive"},
    {E_SSR_NEGATIVE, "Sum of squared residuals negative!"},
    {E_NOT_FOR_ESTIMATOR, "Sorry, command not available for this estimator"},
    {E_UNSPECIFIED, "Unspecified error -- FIXME"},
    {E_FORMULA_SYNTAX, "Syntax error in genr formula"},
    {E_PERIODICITY, "This command won't work with the current periodicity"},
    {E_FILE_OPEN, "Error attempting to open file"},
    {E_ALLOC, "Out of memory!"},
    {E_NO_FORMULA, "No formula supplied in genr"},
    {E_UNKNOWN_VARIABLE, "Unknown variable name in command"},
    {E_ARGS, "Command has insufficient arguments"},
    {E_OLS_ONLY, "This command is implemented only for OLS models"},
    {E_INVALID_ARG, "Invalid argument for function"},
    {E_SYNTAX, "Syntax error in command line"},
    {E_NO_VARS_LEFT, "No independent variables left after omissions"},
    {E_NONE_OMITTED, "No independent variables were omitted"},
    {E_NONE_ADDED, "No new independent variables were added"},
    {E_ADDED_PRESENT, "One or more \"added\" vars were already present"},
    {E_LOGS, "Error generating logarithms"},
    {E_SQUARES, "Error generating squares"},
    {E_LAGS, "Error generating lagged variables"},
    {E_SQRT_NEGATIVE, "Attempting to take square root of negative number"},
    {E_EXPONENT, "Excessive exponent in genr formula"},
    {E_OBS_RANGE, "Need valid starting and ending observations"},
    {E_NO_CONSTANT, "You must include a constant in this sort of model"},
    {E_STAT_NOT_AVAILABLE, "The statistic you requested is not available"},
    {E_NO_MERGE, "Missing sub-sample information; can't merge data"},
    {E_NO_CONVERGENCE, "The convergence criterion was not met"},
    {E_CANCELED, "The operation was canceled"},
    {E_MISSING, "Missing values encountered"},
    {E_NAN, "Not a Number in calculation"},
    {E_NONCONFORMABLE, "Matrices not conformable for operation"},
    {E_TYPES_NONCONFORMABLE, "Data types not conformable for operation"},
    {E_WRONG_TYPE, "Wrong data type"},
    {E_OPTIONS, "Incompatible options"},
    {E_NOT_IDENTIFIED, "The restrictions do not identify the parameters"},
    {E_EXTERNAL, "External command failed"},
    {E_LINE_TOO_LONG, "Maximum length of command line (16384 bytes) exceeded"},
    {E_NO_DATASET, "No dataset is in place"},
    {E_NOT_POSITIVE_DEFINITE, "Matrix is not positive definite"},
    {E_JACOBIAN, "Failed to calculate Jacobian"},
    {E_TOO_FEW_OBS, "Insufficient observations for this operation"},
    {E_FUNCTION, "Error executing function"},
    {E_ABORTED, "Execution aborted by request"},
    {E_FORMULA_PARSE, "Syntax error in genr formula"},
    {E_UNUSED, nullptr},
}};

// The table is read by position, so every row must sit at its own code.
consteval bool errorRowsInCodeOrder() {
    for (std::size_t k = 0; k < kErrorTable.size(); ++k)
        if (kErrorTable[k].code != static_cast<std::int64_t>(k)) return false;
    return true;
}
static_assert(errorRowsInCodeOrder(), "a row of the error text table is not at the position of its code");

// Command options.
inline constexpr const char* kInvalidShortOption = "Invalid option '-%c'";
inline constexpr const char* kInvalidLongOption = "Invalid option '--%s'";
inline constexpr const char* kAmbiguousLongOption = "Ambiguous option '--%s'";
inline constexpr const char* kOptionLine = " line='%s', ci = %ld\n";
inline constexpr const char* kOptionNeedsParameter = "The option '--%s' requires a parameter";
inline constexpr const char* kLoopOnlyOption = "Warning: option%s ignored outside of loop\n";
inline constexpr const char* kInapplicableOption = "%s: inapplicable option";

// Samples that no fit can answer: fewer observations than parameters, as many as parameters (nothing is
// left to measure the error), a dependent variable with one value.
inline constexpr const char* kFewerObsThanParameters =
    "\n No. of obs (%ld) is less than no. of parameters (%ld)\n";
inline constexpr const char* kObsEqualParameters =
    "\n No. of obs (%ld) equals the no. of parameters (%ld): no degrees of freedom are left\n";
inline constexpr const char* kConstantDependent =
    "\n The dependent variable %s does not vary: it is %g at every observation\n";
inline constexpr const char* kDependentAllMissing =
    "\n The dependent variable %s is missing at every observation: no row can be used\n";

// Tobit limits that leave no observation between them: every observation censored, so that nothing
// measures the spread of the latent variable.
inline constexpr const char* kTobitLimitsCrossed =
    "\n The lower censoring limit (%g) is above the upper one (%g): every observation would be censored\n";
inline constexpr const char* kTobitAllCensored =
    "\n Every observation is censored (%ld at the lower limit, %ld at the upper): the model has no "
    "estimate without observations between the limits\n";

// Data whose arithmetic leaves the range of doubles: a series whose squares overflow or underflow, an
// estimate or its variance that does.
inline constexpr const char* kSquaresBeyondRange =
    "\n The largest value of %s is %g: its square %s the range of double precision, so no sum of squares can "
    "be formed; rescale the variable\n";
// printf format: a series whose variance (the %g) a double does not hold, so that no distance from the
// centroid can be formed.
inline constexpr const char* kVarianceBeyondRange =
    "\n The variance of %s is %g: it lies beyond the range of double precision, so no distance can be formed; "
    "rescale the series\n";
// printf format: the series and the largest deviation of its values from their mean.
inline constexpr const char* kDeviationsBeyondRange =
    "\n The values of %s deviate from their mean by at most %g: their variance lies below the range of "
    "double "
    "precision, so no distance can be formed; rescale the series\n";
inline constexpr const char* kEstimateBeyondRange =
    "\n The estimate of %s or its variance lies beyond the range of double precision; rescale the "
    "variables\n";

// Random-effects probit: sigma_u without a unit of several observations; a quadrature rule whose
// estimates move with the number of points (the check's points, ln(sigma_u^2) and log-likelihood, then the
// rule's), or whose check did not converge; the status line then.
inline constexpr const char* kReprobitSingleObservations =
    "reprobit: every unit has a single observation, so sigma_u is not identified\n";
inline constexpr const char* kReprobitQuadratureMoves =
    "Warning: the estimates move with the number of quadrature points: with %ld points ln(sigma_u^2) = %g "
    "and the log-likelihood %g, with %ld points %g and %g; the digits printed are not reliable\n";
inline constexpr const char* kReprobitQuadratureUnchecked =
    "Warning: the %ld-point quadrature could not be checked: the fit with %ld points did not converge\n";
inline constexpr const char* kReprobitQuadratureStatus =
    "Random-effects probit: the estimates of the %ld-point quadrature are not reliable";

// Library settings.
inline constexpr const char* kUnrecognizedInt = "libset_get_int: unrecognized variable '%s'\n";
inline constexpr const char* kUnrecognizedDouble = "libset_get_double: unrecognized variable '%s'\n";

}  // namespace norvatek::econmsg

namespace norvatek {

// The text of an error code, or nullptr for a code without one (any code outside the table included).
inline const char* roziv_errmsg(std::int64_t code) {
    if (code < E_OK || code >= E_CODE_COUNT) return nullptr;
    return econmsg::kErrorTable[static_cast<std::size_t>(code)].text;
}

}  // namespace norvatek
