#pragma once
// The initialization data file of the econometrics and mixed-effects windows: starting values of a
// mixed-effects fit. The first non-blank line holds the residual variance (sigma squared) alone; every
// further line holds variances of the random effects, which form one list, line by line and left to right
// (the rows of the variance matrix in order).
//
// Values are separated by commas, semicolons, vertical bars, blanks or tabs; a run of blanks counts as
// one separator, and a value may stand in double quotes. Each value is a number, whole: a field that holds
// no number (two separators with nothing between them, a separator at either end of a line, a word, a
// number with letters after it, a quote that never closes), or a first line of more than one value ("70,5"
// written with a decimal comma), makes the whole file unusable: a starting variance of 0, or of the digits
// before a slip of the keyboard, would silently change the fit.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

struct InitializationData {
    double sigmaSquared = 0.0;
    std::vector<double> variances;
};

// Why a file was refused: a field that holds no number (its line and field named in `reason`; a text with
// no line at all has no reason), or a starting value no fit can start from.
struct InitializationRefusal {
    std::string reason;
    bool missingNumber = false;
};

// Nothing when a value is missing, or when the text holds no line at all. A starting value that no fit can
// start from is refused too: a residual variance that is not above 0, or any value beyond the range of
// numbers (which reads as an infinity). Each refusal says why in `refusal` when given.
std::optional<InitializationData> readInitializationData(std::string_view text,
                                                         InitializationRefusal* refusal = nullptr);

// Why the starting variances of q random effects (the matrix row by row) cannot start a fit: a diagonal
// entry not above 0, a matrix that is not symmetric or not positive definite. Nothing when they can.
std::optional<std::string> startingVariancesRefusal(const std::vector<double>& values, long q);

}  // namespace norvatek
