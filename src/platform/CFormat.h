#pragma once
// Numbers in the reports are formatted exactly as the C library's printf family formats them in the "C"
// locale: the alternate form of %g keeps its trailing point ("25565.", not "25565.0"), NaN prints as "nan"
// in its field, and the decimal point is "." whatever locale the process runs in. Every report (the
// econometrics engine's, the matrices printed into them) formats its C-style numeric fields through this
// one helper.

#include <cstdio>
#include <string>

namespace norvatek {

// Switches the calling thread to the "C" locale for its lifetime.
class CLocaleScope {
public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    void* m_previous;
};

template <class... Args>
std::string c_format(const char* format, Args... args) {
    const CLocaleScope c;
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
