/*
 * Turns error reports from the special functions into log lines and a per-thread flag that the
 * caller reads and clears. Reports pass through mtherr; a quiet hook, when one is installed, stops
 * them before either happens. The hook is only compared with null and handed back, never called or
 * dereferenced.
 */
#include "numerics/MathLib.h"

#include <fmt/printf.h>

#include "platform/Log.h"

namespace norvatek::cephes {
namespace {

thread_local const void* quietHook = nullptr;

// Indexed by the error kind, so the order has to follow MathErrorKind from 0 to 7.
constexpr const char* kKindText[] = {"no error",
                                     "domain",
                                     "singularity",
                                     "overflow",
                                     "underflow",
                                     "total loss of precision",
                                     "partial loss of precision",
                                     "unknown"};

}  // namespace

int mtherr(const char* name, long kind, bool hasArg, const void* hook, double arg) {
    if (name == nullptr) {
        quietHook = hook;
        return 0;
    }
    // Leaves a flag set by an earlier report in place.
    if (quietHook != nullptr) return 0;
    platform::logMessage(platform::LogLevel::Warning, fmt::sprintf("%s ", name));
    // A kind of 9 becomes 7, which also keeps the index into kKindText in range.
    const long normalised = (kind >= 1 && kind <= 7) ? kind : kUnknown;
    math_error_flag = normalised;
    if (hasArg) {
        platform::logMessage(platform::LogLevel::Warning,
                             fmt::sprintf("%s error (arg = %g)\n", kKindText[normalised], arg));
    } else {
        platform::logMessage(platform::LogLevel::Warning, fmt::sprintf("%s error\n", kKindText[normalised]));
    }
    return 0;
}

int mtherr_with_arg(const char* name, long kind, double arg) {
    return mtherr(name, kind, true, nullptr, arg);
}
int mtherr_no_arg(const char* name, long kind) {
    return mtherr(name, kind, false, nullptr, 0.0);
}

long take_math_error() {
    const long kind = math_error_flag;
    math_error_flag = 0;
    return kind;
}

void set_math_error_hook(const void* hook) {
    quietHook = hook;
}

const void* math_error_hook() {
    return quietHook;
}

long gamma_sign() {
    return sgngam;
}

}  // namespace norvatek::cephes
