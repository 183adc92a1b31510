#pragma once
// Numbers in the reports are formatted exactly as the C library's printf family formats them: the
// alternate form of %g keeps a trailing point ("123457.") and NaN prints as "nan" in its field.

#include <cstdio>
#include <string>

namespace norvatek {

template <class... Args>
std::string c_format(const char* format, Args... args) {
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<std::size_t>(n));
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, args...);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace norvatek
