#pragma once
// The numbers the econometrics engine passes around: the command index that names a command or model
// kind (stored in a model record's `ci`, the key of the option table) and the error code an operation
// returns or stores in a model's `errcode`. The values are fixed: stored models, option rows and reports
// rely on them, so a name may be added but a value never changes. The names are unscoped enumerators
// because the engine keeps these numbers in int64 fields (a model's `ci` and `errcode`) and compares them
// there; a routine that fails answers the `EngineError` type below, which a bare number does not convert to.

#include <cstdint>

namespace norvatek {

// Command indexes (1 to 134 for commands; the transform codes of generated series share the numbering
// and reach 138). Named after the command word where the command has one.
enum CommandIndex : std::int64_t {
    CI_NONE = 0,                  // no command (the record of a covariance matrix)
    CI_ANOVA = 3,
    CI_AR = 5,                    // autoregressive errors of any order
    CI_AR1 = 6,                   // first-order autoregressive errors
    CI_ARELLANO_BOND = 7,
    CI_ARCH = 8,                  // WLS with ARCH weights
    CI_ARMA = 9,
    CI_BIPROBIT = 10,             // bivariate probit
    CI_CORR = 18,                 // correlation matrix
    CI_DIFF = 24,                 // transform: first difference
    CI_DYNAMIC_PANEL = 27,
    CI_DUMMY = 28,                // transform: dummy for one value
    CI_DURATION = 29,
    CI_END = 32,                  // the line that closes a block command
    CI_PLOT_OPTION = 38,          // the command whose "plot" option may take a parameter
    CI_FOREIGN = 39,
    CI_FREQ = 41,                 // frequency distribution
    CI_GARCH = 44,
    CI_GMM = 46,
    CI_GRAPH_STYLE = 47,          // the command of "with-lines", "with-impulses" and "with-lp"
    CI_HECKIT = 50,
    CI_HETERO_CORRECTED = 52,     // heteroskedasticity-corrected least squares
    CI_INTREG = 57,               // interval regression
    CI_KALMAN = 59,
    CI_LAD = 62,
    CI_LAG = 63,                  // transform: lag (a lead when negative)
    CI_LOG_DIFF = 64,             // transform: log difference
    CI_LOGISTIC = 67,
    CI_LOGIT = 68,
    CI_LOG = 69,                  // transform: logarithm
    CI_MLE = 75,                  // maximum likelihood
    CI_MATRIX_TABLE = 77,         // coefficient table printed from matrices ("z" column)
    CI_HIGH_PRECISION_OLS = 79,
    CI_NEGBIN = 80,               // negative binomial, both variants
    CI_NLS = 81,                  // nonlinear least squares
    CI_OLS = 84,
    CI_AUTO_OPTION = 85,          // the command whose "auto" option may take a parameter
    CI_ORTHDEV = 87,              // transform: forward orthogonal deviation
    CI_PANEL = 89,
    CI_SAVE_OPTION = 90,          // the command whose "save" option may take a parameter
    CI_POISSON = 93,
    CI_PROBIT = 96,
    CI_QUANTREG = 98,
    CI_RESTRICT = 104,
    CI_SEASONAL_DIFF = 109,       // transform: seasonal difference
    CI_SQUARE = 118,              // transform: square, or product of two series
    CI_SYSTEM = 122,
    CI_TOBIT = 124,
    CI_IV = 125,                  // instrumental variables (two-stage least squares, LIML, GMM)
    CI_OLS_VARIANT = 126,         // printed as OLS, without the model statistics block
    CI_IMPULSE_RESPONSES = 129,   // the command of the "impulse-responses" option
    CI_WLS = 131,
    CI_LOOP_CONTROL = 134,        // continue, next, quit
    CI_RECIPROCAL = 138,          // transform: 1/x
};

// Error codes. 0 is success; every other code has the text of the same position in the engine's error
// text table (econometrics/core/Messages.h), which checks its length and order against this enum at
// compile time. E_CODE_COUNT stays last: a code added before it without a text fails the build.
enum EngineErrorCode : std::int64_t {
    E_OK = 0,
    E_FAILED = 1,                 // a failure without a text of its own (bad option, unscalable plot)
    E_DATA = 2,
    E_COLLINEAR = 3,
    E_DEGREES_OF_FREEDOM = 4,
    E_ZERO_DEPENDENT = 5,
    E_TSS_NOT_POSITIVE = 6,
    E_SSR_NEGATIVE = 7,
    E_NOT_FOR_ESTIMATOR = 8,
    E_UNSPECIFIED = 9,
    E_FORMULA_SYNTAX = 10,
    E_PERIODICITY = 11,
    E_FILE_OPEN = 12,
    E_ALLOC = 13,
    E_NO_FORMULA = 14,
    E_UNKNOWN_VARIABLE = 15,
    E_ARGS = 16,
    E_OLS_ONLY = 17,
    E_INVALID_ARG = 18,
    E_SYNTAX = 19,
    E_NO_VARS_LEFT = 20,
    E_NONE_OMITTED = 21,
    E_NONE_ADDED = 22,
    E_ADDED_PRESENT = 23,
    E_LOGS = 24,
    E_SQUARES = 25,
    E_LAGS = 26,
    E_SQRT_NEGATIVE = 27,
    E_EXPONENT = 28,
    E_OBS_RANGE = 29,
    E_NO_CONSTANT = 30,
    E_STAT_NOT_AVAILABLE = 31,
    E_NO_MERGE = 32,
    E_NO_CONVERGENCE = 33,
    E_CANCELED = 34,
    E_MISSING = 35,
    E_NAN = 36,
    E_NONCONFORMABLE = 37,
    E_TYPES_NONCONFORMABLE = 38,
    E_WRONG_TYPE = 39,
    E_OPTIONS = 40,
    E_NOT_IDENTIFIED = 41,
    E_EXTERNAL = 42,
    E_LINE_TOO_LONG = 43,
    E_NO_DATASET = 44,
    E_NOT_POSITIVE_DEFINITE = 45,
    E_JACOBIAN = 46,
    E_TOO_FEW_OBS = 47,
    E_FUNCTION = 48,
    E_ABORTED = 49,
    E_FORMULA_PARSE = 50,         // same text as E_FORMULA_SYNTAX
    E_UNUSED = 51,                // reserved, without a text
    E_CODE_COUNT,
};

// What a routine of the engine answers: success (E_OK) or one of the codes above. It is made from a name
// only, so a routine cannot answer a bare number such as 36. A code kept as a number (a model's
// `errcode`, an `int* err` out parameter) becomes an EngineError through `fromStored` and goes back
// through `code()`, at that one boundary. It tests true when it is a failure, and compares with the
// plain number that reports print.
class EngineError {
public:
    constexpr EngineError() noexcept = default;
    constexpr EngineError(EngineErrorCode code) noexcept : m_code(code) {}
    static constexpr EngineError fromStored(std::int64_t code) noexcept { return EngineError(code); }

    constexpr std::int64_t code() const noexcept { return m_code; }
    constexpr explicit operator bool() const noexcept { return m_code != E_OK; }

    friend constexpr bool operator==(EngineError, EngineError) noexcept = default;
    friend constexpr bool operator==(EngineError a, std::int64_t code) noexcept { return a.m_code == code; }

private:
    constexpr explicit EngineError(std::int64_t code) noexcept : m_code(code) {}
    std::int64_t m_code = E_OK;
};

}  // namespace norvatek
