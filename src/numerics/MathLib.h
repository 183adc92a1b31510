#pragma once
// The special-function library's shared ground: error reporting through `mtherr` with its error kinds
// and the flag callers read, the machine constants, and the polynomial and Chebyshev evaluators.
//
// Routines of the library never throw and never return error codes: a routine that meets a bad argument
// or an unrepresentable result reports through mtherr (two log lines and math_error_flag) and returns a
// fixed fallback value; the caller takes the flag afterwards. The flag, the quiet hook and the sign of
// the last gamma value are kept per thread, so analyses running in parallel do not see each other's
// errors.

#include "numerics/Polynomials.h"

namespace norvatek::cephes {

// The library object. Every routine is a free function here; the p-value layer holds one of these only
// to pass it along.
class MathLib {};

// Math error kinds.
enum MathErrorKind : long {
    kNoError = 0,
    kDomain = 1,
    kSingularity = 2,
    kOverflow = 3,
    kUnderflow = 4,
    kTotalLoss = 5,
    kPartialLoss = 6,
    kUnknown = 7,
};

// 0, or the kind of the most recent report since the flag was last taken.
inline thread_local long math_error_flag = 0;
// Sign (+1 or -1) of the last value computed by gamma or lgam.
inline thread_local long sgngam = 1;

// Reports an error of routine `name`: logs "<name> " and "<kind text> error[ (arg = <arg>)]" and sets
// math_error_flag (kinds outside 1..7 count as 7). A null name installs `hook` as the quiet hook
// instead; while a quiet hook is installed reports are neither logged nor flagged. Returns 0.
int mtherr(const char* name, long kind, bool hasArg, const void* hook, double arg);
int mtherr_with_arg(const char* name, long kind, double arg);
int mtherr_no_arg(const char* name, long kind);
// Returns math_error_flag and clears it.
long take_math_error();
void set_math_error_hook(const void* hook);
// The quiet hook installed now (null when reports are logged and flagged).
const void* math_error_hook();
long gamma_sign();

// Keeps the library quiet while it lives and puts back the hook it found, so that scopes nest.
class QuietMathScope {
public:
    QuietMathScope() : previous_(math_error_hook()) { set_math_error_hook(this); }
    ~QuietMathScope() { set_math_error_hook(previous_); }
    QuietMathScope(const QuietMathScope&) = delete;
    QuietMathScope& operator=(const QuietMathScope&) = delete;

private:
    const void* previous_;
};

inline constexpr double MACHEP = 2.220446049250313e-16;  // 2^-52
inline constexpr double MAXNUM = 1.7976931348623157e308;
inline constexpr double MAXLOG = 708.3964185322641;  // ln 2^1022
inline constexpr double MINLOG = -708.3964185322641;
inline constexpr double MAXGAM = 171.6243769563027;
inline constexpr double PI = 3.141592653589793;
inline constexpr double PIO4 = 0.7853981633974483;
inline constexpr double SQRT2 = 1.4142135623730951;
inline constexpr double SQRTH = 0.7071067811865476;
inline constexpr double SQ2OPI = 0.7978845608028654;
inline constexpr double THPIO4 = 2.356194490192345;
inline constexpr double TWOOPI = 0.6366197723675814;
inline constexpr double LS2PI = 0.9189385332046728;  // ln sqrt(2 pi)
inline constexpr double LOGPI = 1.1447298858494002;
inline constexpr double SQTPI = 2.5066282746310007;  // sqrt(2 pi)
inline constexpr double EULER = 0.5772156649015329;

}  // namespace norvatek::cephes
