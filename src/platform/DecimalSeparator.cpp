/*
 * Keeps one separator for the whole process behind a mutex; readers get a copy that later changes
 * leave alone.
 */
#include "platform/DecimalSeparator.h"

#include <mutex>
#include <utility>

namespace norvatek::platform {
namespace {

// Built on first use, so a static initialiser in another file can already call in.
std::mutex& separatorMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& separatorValue() {
    static std::string value = ".";
    return value;
}

}  // namespace

std::string decimalSeparator() {
    std::lock_guard lock(separatorMutex());
    return separatorValue();
}

void setDecimalSeparator(std::string separator) {
    std::lock_guard lock(separatorMutex());
    separatorValue() = separator.empty() ? std::string(".") : std::move(separator);
}

DecimalSeparatorScope::DecimalSeparatorScope(std::string separator) : m_previous(decimalSeparator()) {
    setDecimalSeparator(std::move(separator));
}

// Nested scopes must end in reverse order, or a stale separator is restored.
DecimalSeparatorScope::~DecimalSeparatorScope() { setDecimalSeparator(m_previous); }

}  // namespace norvatek::platform
