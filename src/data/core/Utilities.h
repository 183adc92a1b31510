#pragma once
// The general helper of the whole system: the missing-value marker, tolerant comparisons of doubles,
// small text helpers, number formatting for reports, statistics over arrays, rounding, and index sorting
// and selection. It holds no state that matters, so nearly every operation is a static member; an
// instance may still be created and used where a caller keeps one.
//
// Index arrays: the sorting and selection operations answer positions into a value array and never
// reorder the values themselves.

#include "data/core/cmplx.h"
#include "platform/Object.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace norvatek {

class Utilities {
public:
    static constexpr double kLn2 = 0.6931471805599453;
    // Kept for callers that read it; the comparisons below use their own tolerance kTolerance.
    static constexpr double Small = 1e-6;
    static constexpr double kTolerance = 1e-8;

    // ---- Missing values ---------------------------------------------------------------------------
    // The quiet NaN 0x7FF8000000000000; any NaN counts as missing.
    static double missingValue() { return std::numeric_limits<double>::quiet_NaN(); }
    static bool isMissingValue(double value) { return value != value; }

    // ---- Introspection of stored objects -------------------------------------------------------------
    // Properties are never read from an object: always nothing.
    static std::shared_ptr<platform::Object> readProperties(const std::shared_ptr<platform::Object>&) {
        return nullptr;
    }
    // The class given, unchanged.
    static const std::type_info* getArrayClass(const std::type_info* arrayClass) { return arrayClass; }
    // The number of array dimensions of a class or of an object: 0, no value here is an array type.
    static long getArrayDimensions(const std::type_info*) { return 0; }
    static long getArrayDimensionsId(const std::shared_ptr<platform::Object>&) { return 0; }

    // ---- Comparisons with tolerance 1e-8 (strict: a NaN operand always answers false) ----------------
    static bool eq(double a, double b) { return b - a < kTolerance && a - b < kTolerance; }
    static bool gr(double a, double b) { return a - b > kTolerance; }
    static bool sm(double a, double b) { return b - a > kTolerance; }
    static bool grOrEq(double a, double b) { return b - a < kTolerance; }
    static bool smOrEq(double a, double b) { return a - b < kTolerance; }

    // ---- Text helpers --------------------------------------------------------------------------------
    // Every occurrence of `sub` removed / replaced; matching ignores letter case (Unicode case folding).
    static std::string removeSubstring(std::string_view s, std::string_view sub);
    static std::string replaceSubstring(std::string_view s, std::string_view sub, std::string_view rep);
    // Widths count Unicode code points. A text at least `length` long comes back unchanged (never cut).
    // Right padding fills to exactly `length`; left padding puts (length - 1 - n) blanks in front, so
    // it yields length - 1 characters. A negative length with left padding gives the empty text.
    static std::string padLeft(std::string_view s, long length) { return fixStringLength(s, length, false); }
    static std::string padRight(std::string_view s, long length) { return fixStringLength(s, length, true); }
    static std::string fixStringLength(std::string_view s, long length, bool right);
    // "(1, 0.5, 3)".
    static std::string arrayToString(std::span<const double> values);

    // ---- Quoting and escapes of option values and of the native dataset format ---------------------
    // Backslash, single quote, tab, double quote and percent sign escaped with a backslash, then line
    // feeds and carriage returns as \n and \r.
    static std::string backQuoteChars(std::string_view text);
    // The exact inverse of backQuoteChars; an unknown escape is kept as it stands.
    static std::string unbackQuoteChars(std::string_view text);
    static std::string convertNewLines(std::string_view text);
    // Escaped and enclosed in double quotes when the text holds a double quote, percent sign, backslash,
    // white space or a line break, or any of { , ? " } or a blank; otherwise unchanged.
    static std::string quote(std::string_view text);
    // A text enclosed in single quotes loses them and its escapes; any other text is unchanged.
    static std::string unquote(std::string_view text);

    // ---- Option arrays (elements "-name value", flags "-name", "--" separator, "" consumed) ----------
    // Position of the option's element, -1 when absent; the search passes over empty elements, elements
    // without a leading minus, and numbers ("-5"), and ends at an element beginning with "--".
    static long getOptionPos(std::string_view name, const std::vector<std::string>& options);
    // True when the flag was present; its element is removed.
    static bool getFlag(std::string_view name, std::vector<std::string>& options);
    // The value (blanks and tabs trimmed, possibly empty) with its element removed; nothing when absent.
    // An option given without a value alerts "Malformed Option!" and stays in the array.
    static std::optional<std::string> getOption(std::string_view name, std::vector<std::string>& options);
    // Alerts "Conflicting Options Found!" with the elements nobody read; the array is unchanged.
    static void checkForRemainingOptions(const std::vector<std::string>& options);
    // The elements after "--", which are blanked in the source together with "--"; nothing without "--".
    static std::optional<std::vector<std::string>> partitionOptions(std::vector<std::string>& options);
    // Elements separated by white space; an element in double quotes keeps its blanks and has its
    // escapes decoded. The exact inverse of joinOptions (empty elements aside).
    static std::vector<std::string> splitOptions(std::string_view optionString);
    // Elements joined by blanks; an element holding white space or a double quote is written
    // in double quotes with its special characters escaped. Empty elements are skipped.
    static std::string joinOptions(const std::vector<std::string>& options);
    // A new object of the named registered class, which must be a Base; alert "Class Error" and nothing
    // otherwise. An option handler is given the options (which it consumes) and left-overs are reported.
    template <typename Base>
    static std::shared_ptr<Base> forName(std::string_view className, std::vector<std::string>* options) {
        auto object = createNamed(
            className, [](const platform::Object& o) { return dynamic_cast<const Base*>(&o) != nullptr; },
            options);
        return std::dynamic_pointer_cast<Base>(object);
    }
    // xlogx(sum of the counts) - sum of xlogx(count), over the counts truncated to integers.
    static double info(std::span<const double> counts);

    // ---- Number formatting ---------------------------------------------------------------------------
    // The shortest decimal form of the value rounded to n decimals, halves away from zero, with "." as
    // decimal point, no grouping, no trailing zeros and no point for a whole number: (0.125, 2) -> "0.13",
    // (2.0, 3) -> "2", (-2.5, 0) -> "-3". A negative n rounds to tens, hundreds, ... NaN gives "NaN".
    static std::string doubleToString(double value, long afterDecimalPoint);
    // printf "%lf" with precision n, then padLeft(width): (3.14159, 8, 2) -> "   3.14".
    static std::string doubleToString(double value, long width, long afterDecimalPoint);

    // ---- Array statistics ----------------------------------------------------------------------------
    static double sum(std::span<const double> values);
    // Sum of the values truncated toward zero.
    static long sumInt(std::span<const double> values);
    static double mean(std::span<const double> values);
    // Sample variance (n - 1), computed in two passes; 0 below two values.
    static double variance(std::span<const double> values);
    // Position of the largest / smallest value, the first on ties, 0 for an empty array. A NaN never
    // displaces the running value, and a NaN at position 0 is never displaced.
    static long maxIndex(std::span<const double> values);
    static long minIndex(std::span<const double> values);
    // Pearson correlation of the first n pairs; 1 when n < 2 or when either array has no spread.
    static double correlation(std::span<const double> y1, std::span<const double> y2, long n);
    // Divides every element by the sum of the elements / by `sum`. Throws NormalizeError ("Sum is NaN",
    // "Sum is zeno") and leaves the array untouched when the sum is NaN or 0.
    static void normalize(std::vector<double>& values);
    static void normalize(std::vector<double>& values, double sum);
    // Probabilities proportional to exp of the log values.
    static std::vector<double> logs2probs(std::span<const double> logValues);
    // ln(p' / (1 - p')) with p' = p * 0.99999998 + 1e-8. A p outside [0, 1] alerts and answers 0.
    static double probToLogOdds(double p);
    static double xlogx(long c) {
        return c == 0 ? 0.0 : static_cast<double>(c) * log2(static_cast<double>(c));
    }
    static double log2(double x);

    // ---- Rounding ------------------------------------------------------------------------------------
    // Halves away from zero.
    static long round(double value);
    // floor(x), plus 1 with probability equal to the fractional part (mirrored for negative values).
    static long probRound(double value);
    // doubleToString(value, n) read back as a double.
    static double roundDouble(double value, long afterDecimalPoint);

    // ---- Sorting and selection -----------------------------------------------------------------------
    // Positions that put the values in ascending order; equal values in ascending position; missing
    // values last (in ascending position).
    static std::vector<long> sort(std::span<const double> values);
    // As sort, but values within 1e-8 of the first value of a run count as equal.
    static std::vector<long> stableSort(std::span<const double> values);
    // The quicksort order of the positions (missing values last) without ordering equal values.
    static std::vector<long> sordouble(std::span<const double> values);
    // The k-th smallest value (k counted from 1; clamped to 1..n); NaN for an empty array.
    static double kthSmallestValue(std::span<const double> values, long k);
    // One partition step over index[l..r] by the values they point at, comparing with < and > (a NaN
    // stops the scans); returns the split position.
    static long partition(std::span<const double> values, std::vector<long>& index, long l, long r);
    // Sorts index[left..right] by the values they point at.
    static void quickSort(std::span<const double> values, std::vector<long>& index, long left, long right);
    // Quickselect over a private copy of `index` (the caller's array is unchanged); returns the position
    // in that partitioned copy at which the k-th smallest of index[left..right] stands.
    static long select(std::span<const double> values, const std::vector<long>& index, long left, long right,
                       long k);

    // ---- Distribution helpers and random numbers ------------------------------------------------------
    // Standard normal P(Z <= x), in double precision.
    static double normalProbability(double x);
    static double pnorm(double x) { return normalProbability(x); }
    // The forms with mean and sd alert and answer NaN when sd <= 0 (a NaN sd passes). The array forms
    // keep x and take one mean per element; a bad sd alerts once per element.
    static double pnorm(double x, double mean, double sd);
    static std::vector<double> pnormArray(double x, std::span<const double> means, double sd);
    static double dnorm(double x);
    static double dnorm(double x, double mean, double sd);
    static std::vector<double> dnormArray(double x, std::span<const double> means, double sd);
    static double dnormLog(double x);
    static double dnormLog(double x, double mean, double sd);
    static std::vector<double> dnormLogArray(double x, std::span<const double> means, double sd);
    // Chi-square with one degree of freedom, central and with noncentrality ncp, in closed form. The
    // densities are +inf at x = 0; a negative x gives NaN.
    static double pchisq(double x);
    static double pchisq(double x, double ncp);
    static std::vector<double> pchisqArray(double x, std::span<const double> ncps);
    static double dchisq(double x);
    static double dchisq(double x, double ncp);
    static std::vector<double> dchisqArray(double x, std::span<const double> ncps);
    static double dchisqLog(double x);
    static double dchisqLog(double x, double ncp);
    static std::vector<double> dchisqLogArray(double x, std::span<const double> ncps);
    // A standard normal deviate by the polar method, from the platform generator's 32-bit draws.
    static double nextGaussian();
    // n deviates mean + sd * nextGaussian (n copies of mean when sd is 0); alert and nothing when sd < 0.
    static std::optional<std::vector<double>> rnorm(long n, double mean, double sd);
    // n values min + u (max - min), u a 32-bit draw scaled to [0, 1); alert and nothing when min > max.
    static std::optional<std::vector<double>> runiform(long n, double min, double max);
    // n values (nextGaussian + sqrt(ncp))^2.
    static std::vector<double> rchisq(long n, double ncp);
    // n! for n <= 12; all 64 bits set above.
    static std::uint64_t getFactorial(std::uint64_t n);
    // sqrt(a^2 + b^2) without overflow.
    static double hypot(double a, double b);
    static double square(double x) { return x * x; }
    // The m complex roots of sum xcof[j] z^j (j = 0..m), by Newton iteration with deflation and a
    // polishing step on the original polynomial; `cof` is a work area of m + 1 values. The roots go into
    // root[0], root[1], ... in the order found (a complex root followed by its conjugate); records are
    // appended when `root` holds too few. Result 0 on success, 1 for m < 1, 2 for m > 36, 4 when xcof[m]
    // is 0, 3 when five tries do not converge. Throws NorvatekError when xcof or cof is shorter
    // than m + 1.
    static long polrt(std::span<const double> xcof, std::span<double> cof, long m, std::vector<cmplx>& root);

private:
    static std::shared_ptr<platform::Object> createNamed(
        std::string_view className, const std::function<bool(const platform::Object&)>& isBase,
        std::vector<std::string>* options);
};

// The extremes of arrays for the statistics and segmentation windows.
class VozazovStatUtilities {
public:
    void setResponseClass(bool responseClass) { yAtrribute = responseClass; }
    bool responseClass() const { return yAtrribute; }

    // 0 for an empty array; otherwise the first value, replaced by every strictly larger (smaller) one.
    // In the double forms a NaN never replaces the running value; a NaN first element is returned.
    static double findMaximumDouble(std::span<const double> values);
    static double findMinimumDouble(std::span<const double> values);
    // The same over the values truncated toward zero.
    static long findMaximumInteger(std::span<const double> values);
    static long findMinimumInteger(std::span<const double> values);

private:
    bool yAtrribute = false;
};

}  // namespace norvatek
