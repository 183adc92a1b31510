#pragma once
// The context a model fit runs on: the labels and response name its report uses and the output text it
// appends its report and messages to. One object serves one fit on one thread. The LINPACK and EISPACK
// routines the fits call (numerics/Linpack.h, numerics/Eispack.h) keep no state, so they are called
// directly rather than through handles.

#include <fmt/printf.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class FitLib {
public:
    FitLib() = default;

    // One label per fixed effect, in the order of the coefficients, and one per random effect.
    std::vector<std::string> fixedLabels;
    std::vector<std::string> randomLabels;
    std::string responseName;
    // The caller's output text; may be null (the quantile-regression fits run without one).
    std::shared_ptr<std::string> output;

    // Appends text to the output. Without an output text the message goes to the system log instead, so
    // that a fit's error messages are never lost; the fit goes on either way.
    void append(std::string_view text);

    // append(fmt::sprintf(format, args...)), for the printf-style texts of the fits.
    template <typename... Args>
    void appendFormat(const char* format, const Args&... args) {
        append(fmt::sprintf(format, args...));
    }
};

}  // namespace norvatek
