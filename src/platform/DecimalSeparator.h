#pragma once
// The user's decimal separator, as the desktop's number settings give it. Reports that must follow the
// user's habit (a CSV delimiter that does not clash with decimal commas, the separator of plot labels)
// read it here instead of the C library's locale, which the toolkit sets from the user's environment and
// which no conversion of a number in a file, archive or report follows (scripts/check-locale-free.sh).

#include <string>

namespace norvatek::platform {

// "." until the application sets it from the desktop's settings.
std::string decimalSeparator();
void setDecimalSeparator(std::string separator);

// Sets the separator for the lifetime of the guard (tests), then restores the previous one.
class DecimalSeparatorScope {
public:
    explicit DecimalSeparatorScope(std::string separator);
    ~DecimalSeparatorScope();
    DecimalSeparatorScope(const DecimalSeparatorScope&) = delete;
    DecimalSeparatorScope& operator=(const DecimalSeparatorScope&) = delete;

private:
    std::string m_previous;
};

}  // namespace norvatek::platform
