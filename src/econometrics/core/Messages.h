#pragma once
// Texts of the econometrics engine: the error-code table and the messages its operations append to
// their message texts. Reports and tests compare them, so wording and spacing are kept exactly.

#include <array>
#include <cstdint>

namespace norvatek::econmsg {

// Entry k is the text of error code k; nullptr where a code has no text (0 success, 1, 51).
inline constexpr std::array<const char*, 52> kErrorTexts = {
    nullptr,
    nullptr,
    "Data error",
    "Exact or near collinearity encountered",
    "Insufficient degrees of freedom for regression",
    "Dependent variable is all zeros, aborting regression",
    "Total sum of squares was not positive",
    "Sum of squared residuals negative!",
    "Sorry, command not available for this estimator",
    "Unspecified error -- FIXME",
    "Syntax error in genr formula",
    "This command won't work with the current periodicity",
    "Error attempting to open file",
    "Out of memory!",
    "No formula supplied in genr",
    "Unknown variable name in command",
    "Command has insufficient arguments",
    "This command is implemented only for OLS models",
    "Invalid argument for function",
    "Syntax error in command line",
    "No independent variables left after omissions",
    "No independent variables were omitted",
    "No new independent variables were added",
    "One or more \"added\" vars were already present",
    "Error generating logarithms",
    "Error generating squares",
    "Error generating lagged variables",
    "Attempting to take square root of negative number",
    "Excessive exponent in genr formula",
    "Need valid starting and ending observations",
    "You must include a constant in this sort of model",
    "The statistic you requested is not available",
    "Missing sub-sample information; can't merge data",
    "The convergence criterion was not met",
    "The operation was canceled",
    "Missing values encountered",
    "Not a Number in calculation",
    "Matrices not conformable for operation",
    "Data types not conformable for operation",
    "Wrong data type",
    "Incompatible options",
    "The restrictions do not identify the parameters",
    "External command failed",
    "Maximum length of command line (16384 bytes) exceeded",
    "No dataset is in place",
    "Matrix is not positive definite",
    "Failed to calculate Jacobian",
    "Insufficient observations for this operation",
    "Error executing function",
    "Execution aborted by request",
    "Syntax error in genr formula",
    nullptr,
};

// Command options.
inline constexpr const char* kInvalidShortOption = "Invalid option '-%c'";
inline constexpr const char* kInvalidLongOption = "Invalid option '--%s'";
inline constexpr const char* kAmbiguousLongOption = "Ambiguous option '--%s'";
inline constexpr const char* kOptionLine = " line='%s', ci = %ld\n";
inline constexpr const char* kOptionNeedsParameter = "The option '--%s' requires a parameter";
inline constexpr const char* kLoopOnlyOption = "Warning: option%s ignored outside of loop\n";
inline constexpr const char* kInapplicableOption = "%s: inapplicable option";

// Library settings.
inline constexpr const char* kUnrecognizedInt = "libset_get_int: unrecognized variable '%s'\n";
inline constexpr const char* kUnrecognizedDouble = "libset_get_double: unrecognized variable '%s'\n";

}  // namespace norvatek::econmsg

namespace norvatek {

// The text of an error code, or nullptr for a code without one (any code outside 0..51 included).
inline const char* roziv_errmsg(std::int64_t code) {
    if (code < 0 || code >= static_cast<std::int64_t>(econmsg::kErrorTexts.size())) return nullptr;
    return econmsg::kErrorTexts[static_cast<std::size_t>(code)];
}

}  // namespace norvatek
