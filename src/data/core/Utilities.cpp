/*
 * Edits text without regard to case, formats and rounds numbers in decimal, computes array
 * statistics, and sorts or selects through arrays of positions. Decimal work runs in one chain: a
 * double is split into digits and a point, the digits are rounded, and the text is assembled;
 * roundDouble parses that text back. Quicksort and quickselect share one partition step, whose
 * comparison is a template parameter that decides how NaN is treated. The functions keep no state
 * here, but probRound draws from the platform generator, probToLogOdds may raise an alert, and
 * normalize may throw.
 */
#include "data/core/Utilities.h"

#include "data/DataErrors.h"
#include "data/Messages.h"
#include "data/text/UnicodeText.h"
#include "platform/Alert.h"
#include "platform/Random.h"
#include "platform/Text.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace norvatek {
namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts
// once. The text is taken to be valid UTF-8.
std::size_t codePointCount(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Copies `s`, putting `rep` in place of every case-insensitive occurrence of `sub`.
std::string replaceIgnoringCase(std::string_view s, std::string_view sub, std::string_view rep) {
    // An empty pattern would match at every place with length 0, and the loop would never advance.
    if (sub.empty()) return std::string(s);
    const icu::UnicodeString text = toUnicode(s);
    const icu::UnicodeString pattern = toUnicode(sub);
    const icu::UnicodeString replacement = toUnicode(rep);
    const int32_t m = pattern.length();
    icu::UnicodeString out;
    int32_t i = 0;
    while (i < text.length()) {
        // The bound check comes first so that the compared window always has the pattern's full
        // length in UTF-16 units. The replacement goes straight to the output and is not searched
        // again.
        if (i + m <= text.length() && text.caseCompare(i, m, pattern, U_FOLD_CASE_DEFAULT) == 0) {
            out.append(replacement);
            i += m;
        } else {
            out.append(text.charAt(i));
            ++i;
        }
    }
    return toUtf8(out);
}

// Missing values last; used wherever an ordering must be a strict weak one.
struct MissingLast {
    // Ranks NaN above every number and equal to any other NaN. A plain < would make NaN equivalent
    // to every number, which breaks the ordering that std::sort and std::nth_element require.
    static bool lt(double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); }
    static bool gt(double a, double b) { return lt(b, a); }
};
// The plain comparisons of the partition step: a NaN compares false and stops the scans.
struct RawOrder {
    static bool lt(double a, double b) { return a < b; }
    static bool gt(double a, double b) { return a > b; }
};

// Splits index[l..r] around the middle element's value; without NaN, positions up to the result
// point at values <= pivot and later ones at values >= pivot. For values {3, 1, 2} and index {0,
// 1, 2} the pivot is 1: the right scan stops at 1, the swap gives {1, 0, 2}, the scans cross, and
// 0 is returned. The range must not be empty.
template <typename Order>
long partitionBy(std::span<const double> v, std::vector<long>& index, long l, long r) {
    // The value is read once, because a swap may put another position into the middle slot.
    const double pivot = v[index[(l + r) / 2]];
    while (l < r) {
        while (Order::lt(v[index[l]], pivot) && l < r) ++l;
        while (Order::gt(v[index[r]], pivot) && l < r) --r;
        if (l < r) {
            std::swap(index[l], index[r]);
            ++l;
            --r;
        }
    }
    // The scans can meet on one position that neither has placed; a value above the pivot belongs
    // to the right part.
    if (l == r && Order::gt(v[index[r]], pivot)) --r;
    return r;
}

// Sorts index[left..right] in place and leaves the values alone. A range of one position or none
// is left as it is.
template <typename Order>
void quickSortBy(std::span<const double> v, std::vector<long>& index, long left, long right) {
    // Recurse into the smaller part and loop on the larger one, so the depth stays logarithmic.
    while (left < right) {
        long m = partitionBy<Order>(v, index, left, right);
        // Keeps both parts non-empty, so every round works on a strictly shorter range and the
        // loop ends.
        m = std::clamp(m, left, right - 1);
        if (m - left < right - m) {
            quickSortBy<Order>(v, index, left, m);
            left = m + 1;
        } else {
            quickSortBy<Order>(v, index, m + 1, right);
            right = m;
        }
    }
}

std::vector<long> identityIndex(std::size_t n) {
    std::vector<long> index(n);
    std::iota(index.begin(), index.end(), 0L);
    return index;
}

// Positions in ascending order of value, missing values last, equal values in ascending position.
std::vector<long> sortedPositions(std::span<const double> values) {
    std::vector<long> index = identityIndex(values.size());
    std::sort(index.begin(), index.end(), [&](long i, long j) {
        const double a = values[i], b = values[j];
        if (MissingLast::lt(a, b)) return true;
        if (MissingLast::lt(b, a)) return false;
        // std::sort does not preserve the order of ties, so the position decides them and the
        // result is fully determined.
        return i < j;
    });
    return index;
}

// Decimal digits of |value| (shortest round-trip form) and the position of the decimal point
// counted from the first digit: value = 0.d1d2... * 10^point.
struct DecimalDigits {
    // Significant digits only, without sign or point; 0.00125 is held as "125" with point -2.
    std::string digits;
    int point = 0;
};

// Splits the shortest scientific form: 12.5 prints as "1.25e+01", giving digits "125", exponent 1
// and point 2. The argument must be finite and not negative, since a sign would end up among the
// digits and an infinity has no exponent to read.
DecimalDigits decimalDigits(double magnitude) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = text.find('e');
    DecimalDigits d;
    for (char c : text.substr(0, e))
        if (c != '.') d.digits += c;
    int exponent = 0;
    std::string_view exp = text.substr(e + 1);
    // std::from_chars does not accept a leading plus sign.
    if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    // Scientific form has one digit before the point, while this form has none, hence the shift by
    // one.
    d.point = exponent + 1;
    return d;
}

// Rounds to `keep` leading digits, halves away from zero (on the magnitude).
void roundDigits(DecimalDigits& d, long keep) {
    // The rounding place lies more than one digit left of the first digit, so the value is below
    // half a unit and becomes zero: 0.04 to no decimals has keep -1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    if (keep >= static_cast<long>(d.digits.size())) return;
    // Only the first dropped digit matters, as the digits are already decimal: "125" kept to 2
    // sees '5' and becomes "13".
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (!up) return;
    long i = keep - 1;
    for (; i >= 0; --i) {
        char& c = d.digits[static_cast<std::size_t>(i)];
        if (c == '9') {
            c = '0';
        } else {
            ++c;
            break;
        }
    }
    // The carry ran past the first digit, so the number gains a place: "996" with point 1 (9.96)
    // kept to 2 becomes "100" with point 2. With keep 0 the same step turns 0.6 into "1" with
    // point 1.
    if (i < 0) {
        d.digits.insert(d.digits.begin(), '1');
        ++d.point;
    }
}

}  // namespace

// ---- Text helpers ----------------------------------------------------------------------------------

std::string Utilities::removeSubstring(std::string_view s, std::string_view sub) {
    return replaceIgnoringCase(s, sub, "");
}

std::string Utilities::replaceSubstring(std::string_view s, std::string_view sub, std::string_view rep) {
    return replaceIgnoringCase(s, sub, rep);
}

std::string Utilities::fixStringLength(std::string_view s, long length, bool right) {
    const std::size_t n = codePointCount(s);
    // Must precede the casts below, where a negative length would turn into a huge unsigned one.
    if (length < 0) return right ? std::string(s) : std::string();
    if (n >= static_cast<std::size_t>(length)) return std::string(s);
    if (right) return std::string(s) + std::string(static_cast<std::size_t>(length) - n, ' ');
    // Here n < length, so the subtraction cannot wrap: "3.14" at length 8 gets 8 - 1 - 4 = 3
    // blanks.
    return std::string(static_cast<std::size_t>(length) - 1 - n, ' ') + std::string(s);
}

// An empty array gives "()".
std::string Utilities::arrayToString(std::span<const double> values) {
    return fmt::format("({})", fmt::join(values, ", "));
}

// ---- Number formatting -----------------------------------------------------------------------------

std::string Utilities::doubleToString(double value, long afterDecimalPoint) {
    // NaN, the infinities and zero leave early, because the digit splitting below needs a finite
    // number and the trimming needs a non-zero digit to stop at.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0) return "0";
    DecimalDigits d = decimalDigits(std::fabs(value));
    // The digits to keep are those before the point plus the decimals asked for: 12.345 to 2
    // decimals has point 2 and keeps 4.
    roundDigits(d, static_cast<long>(d.point) + afterDecimalPoint);
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // Leaving before the sign is written means that a small negative value rounded away gives "0"
    // and not "-0".
    if (d.digits.empty()) return "0";

    std::string out;
    if (value < 0) out += '-';
    const long len = static_cast<long>(d.digits.size());
    // A value below 1 needs zeros between the point and its digits: "125" with point -2 gives "0."
    // + "00" + "125".
    if (d.point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.point), '0');
        out += d.digits;
    } else if (d.point >= len) {
        // The zeros trimmed above, or never held, are put back up to the point: "12" with point 4
        // gives "1200".
        out += d.digits;
        out.append(static_cast<std::size_t>(d.point - len), '0');
    } else {
        out.append(d.digits, 0, static_cast<std::size_t>(d.point));
        out += '.';
        out.append(d.digits, static_cast<std::size_t>(d.point));
    }
    return out;
}

std::string Utilities::doubleToString(double value, long width, long afterDecimalPoint) {
    // printf ignores a negative precision and uses its default of six digits.
    const int precision = afterDecimalPoint < 0 ? 6 : static_cast<int>(afterDecimalPoint);
    // Left padding stops one short of the width, and a number too long for it is kept whole.
    return padLeft(fmt::format("{:.{}f}", value, precision), width);
}

// ---- Array statistics ------------------------------------------------------------------------------

double Utilities::sum(std::span<const double> values) {
    double s = 0;
    for (double v : values) s += v;
    return s;
}

// Each value is truncated before it is added, so {1.9, 1.9} gives 2 although the plain sum is 3.8.
long Utilities::sumInt(std::span<const double> values) {
    long s = 0;
    for (double v : values) s += static_cast<long>(v);
    return s;
}

// An empty array gives 0, which avoids 0 / 0.
double Utilities::mean(std::span<const double> values) {
    return values.empty() ? 0.0 : sum(values) / static_cast<double>(values.size());
}

double Utilities::variance(std::span<const double> values) {
    const std::size_t n = values.size();
    if (n < 2) return 0.0;
    const double m = mean(values);
    double ss = 0, s = 0;
    for (double v : values) {
        ss += (v - m) * (v - m);
        s += v - m;
    }
    // The second sum corrects the rounding left in the mean.
    const double var = (ss - s * s / static_cast<double>(n)) / static_cast<double>(n - 1);
    // Rounding may leave a tiny negative number, which would turn a later square root into NaN. A
    // NaN result passes through.
    return var < 0 ? 0.0 : var;
}

long Utilities::maxIndex(std::span<const double> values) {
    long best = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] > values[static_cast<std::size_t>(best)]) best = static_cast<long>(i);
    return best;
}

long Utilities::minIndex(std::span<const double> values) {
    long best = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] < values[static_cast<std::size_t>(best)]) best = static_cast<long>(i);
    return best;
}

// Centres both columns and divides the cross sum by the root of the product of the squared sums;
// the units cancel in that ratio. For {1, 2, 3} and {2, 4, 6} the units are 2 and 4, both columns
// become {0.5, 1, 1.5}, and the result is 0.5 / sqrt(0.25) = 1.
double Utilities::correlation(std::span<const double> y1, std::span<const double> y2, long n) {
    // A count beyond the shorter array is cut to it, so no read goes past either end.
    n = std::min<long>(n, static_cast<long>(std::min(y1.size(), y2.size())));
    if (n < 2) return 1.0;
    const auto count = static_cast<std::size_t>(n);
    // Each column in units of a power of two near its largest magnitude: the coefficient is the same to the
    // last bit, and the squares of values near 1e300 (or 1e-300) stay within the range of numbers.
    const auto unitOf = [count](std::span<const double> y) {
        double largest = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (std::isfinite(y[i])) largest = std::max(largest, std::fabs(y[i]));
        // A column without a finite non-zero value keeps unit 1, which avoids a division by zero.
        return largest > 0 ? std::ldexp(1.0, std::ilogb(largest)) : 1.0;
    };
    const double u1 = unitOf(y1), u2 = unitOf(y2);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < count; ++i) {
        s1 += y1[i] / u1;
        s2 += y2[i] / u2;
    }
    const double av1 = s1 / static_cast<double>(count), av2 = s2 / static_cast<double>(count);
    double y11 = 0, y22 = 0, y12 = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double d1 = y1[i] / u1 - av1, d2 = y2[i] / u2 - av2;
        y11 += d1 * d1;
        y22 += d2 * d2;
        y12 += d1 * d2;
    }
    // A column without spread would lead to a division by zero; 1 is the agreed answer.
    if (y11 * y22 == 0.0) return 1.0;
    return y12 / std::sqrt(std::fabs(y11 * y22));
}

void Utilities::normalize(std::vector<double>& values) {
    normalize(values, sum(values));
}

void Utilities::normalize(std::vector<double>& values, double sum) {
    if (std::isnan(sum)) throw NormalizeError(datamsg::kSumIsNaN, datamsg::kCannotNormalize);
    if (sum == 0.0) throw NormalizeError(datamsg::kSumIsZero, datamsg::kCannotNormalize);
    for (double& v : values) v /= sum;
}

// Subtracting the largest log value makes the largest term exp(0) = 1, so the terms neither
// overflow nor all vanish: {-1000, -1001} gives 1 and 0.368, then about 0.731 and 0.269. An empty
// input gives an empty result, and a NaN among the inputs makes normalize throw.
std::vector<double> Utilities::logs2probs(std::span<const double> logValues) {
    std::vector<double> probs;
    if (logValues.empty()) return probs;
    const double m = logValues[static_cast<std::size_t>(maxIndex(logValues))];
    probs.reserve(logValues.size());
    for (double v : logValues) probs.push_back(std::exp(v - m));
    normalize(probs, sum(probs));
    return probs;
}

double Utilities::probToLogOdds(double p) {
    // The tolerant comparisons let p stray outside [0, 1] by up to 1e-8, so small rounding errors
    // raise no alert.
    if (gr(p, 1) || sm(p, 0)) {
        platform::alert(datamsg::kLogOddsTitle, platform::stringWithFormat(datamsg::kLogOddsText, p),
                        {"Cancel", "Ok"});
        return 0;
    }
    // Pulls the ends inward so that the logarithm stays finite: p = 0 gives about -18.42, p = 1
    // about 18.42, and p = 0.5 still gives 0.
    const double q = p * 0.99999998 + 1e-8;
    return std::log(q / (1 - q));
}

double Utilities::log2(double x) {
    return std::log2(x);
}

// ---- Rounding --------------------------------------------------------------------------------------

long Utilities::round(double value) {
    // NaN must be caught first, as it would pass through the clamp into the conversion.
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 9.2e18;  // keeps the conversion defined
    value = std::clamp(value, -kLimit, kLimit);
    if (value > 0) return static_cast<long>(value + 0.5);
    return -static_cast<long>(std::fabs(value) + 0.5);
}

long Utilities::probRound(double value) {
    // Drawn before any test, so each call uses exactly one random number whatever the value, NaN
    // included.
    const double u = platform::random::nextDouble();
    if (value >= 0) {
        const double f = std::floor(value);
        // For 2.3, a draw of 0.25 gives 3 and a draw of 0.5 gives 2.
        return static_cast<long>(f) + (value - f > u ? 1 : 0);
    }
    const double a = std::fabs(value);
    const double f = std::floor(a);
    // NaN fails the test value >= 0 and therefore arrives here; it must leave before the
    // conversion to long.
    if (std::isnan(a)) return 0;
    return -(static_cast<long>(f) + (a - f > u ? 1 : 0));
}

// Going through the text makes the number agree with what doubleToString prints; the halves are
// judged on the decimal digits, not on the binary value.
double Utilities::roundDouble(double value, long afterDecimalPoint) {
    const std::string text = doubleToString(value, afterDecimalPoint);
    double out = missingValue();
    if (text == "Infinity") return std::numeric_limits<double>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

// ---- Sorting and selection -------------------------------------------------------------------------

std::vector<long> Utilities::sort(std::span<const double> values) {
    return sortedPositions(values);
}

// The tolerance is applied after an exact sort, because "equal within 1e-8" is not transitive and
// cannot serve as a comparator for std::sort.
std::vector<long> Utilities::stableSort(std::span<const double> values) {
    std::vector<long> index = sortedPositions(values);
    const std::size_t n = index.size();
    std::size_t i = 0;
    while (i < n) {
        // Each run is measured from its first value, so it cannot drift: of 0, 0.6e-8 and 1.2e-8
        // the first two form a run and the third starts a new one.
        const double first = values[static_cast<std::size_t>(index[i])];
        std::size_t j = i + 1;
        if (std::isnan(first)) {
            j = n;  // missing values are equal to one another and already in ascending position
        } else {
            while (j < n && eq(first, values[static_cast<std::size_t>(index[j])])) ++j;
            if (j - i > 1)
                std::sort(index.begin() + static_cast<long>(i), index.begin() + static_cast<long>(j));
        }
        i = j;
    }
    return index;
}

std::vector<long> Utilities::sordouble(std::span<const double> values) {
    std::vector<long> index = identityIndex(values.size());
    // Uses the order with missing values last, unlike quickSort, whose raw comparison gives NaN no
    // defined place.
    if (!index.empty()) quickSortBy<MissingLast>(values, index, 0, static_cast<long>(index.size()) - 1);
    return index;
}

double Utilities::kthSmallestValue(std::span<const double> values, long k) {
    if (values.empty()) return missingValue();
    std::vector<double> copy(values.begin(), values.end());
    const long n = static_cast<long>(copy.size());
    // Missing values count towards n and rank last, so a k that reaches into them gives NaN. For
    // {5, 1, 3} and k = 2, position 1 holds 3.
    const long pos = std::clamp(k, 1L, n) - 1;
    std::nth_element(copy.begin(), copy.begin() + pos, copy.end(), MissingLast::lt);
    return copy[static_cast<std::size_t>(pos)];
}

long Utilities::partition(std::span<const double> values, std::vector<long>& index, long l, long r) {
    return partitionBy<RawOrder>(values, index, l, r);
}

void Utilities::quickSort(std::span<const double> values, std::vector<long>& index, long left, long right) {
    quickSortBy<RawOrder>(values, index, left, right);
}

// Narrows [left, right] to the part that holds the wanted rank until one position is left, with k
// always counted from the current left.
long Utilities::select(std::span<const double> values, const std::vector<long>& index, long left, long right,
                       long k) {
    std::vector<long> copy = index;
    while (left < right) {
        const long m = std::clamp(partitionBy<RawOrder>(values, copy, left, right), left, right - 1);
        if (m - left + 1 >= k) {
            right = m;
        } else {
            // The left part holds m - left + 1 smaller ranks, which are skipped: with k = 2 and a
            // left part of one element, the search goes on to the right with k = 1.
            k -= m - left + 1;
            left = m + 1;
        }
    }
    return left;
}

// ---- VozazovStatUtilities --------------------------------------------------------------------------

double VozazovStatUtilities::findMaximumDouble(std::span<const double> values) {
    if (values.empty()) return 0;
    double best = values.front();
    for (double v : values)
        if (v > best) best = v;
    return best;
}

double VozazovStatUtilities::findMinimumDouble(std::span<const double> values) {
    if (values.empty()) return 0;
    double best = values.front();
    for (double v : values)
        if (v < best) best = v;
    return best;
}

namespace {
// The integer value of a number: truncated toward zero, 0 for NaN, clamped to the range of long.
long integerValue(double v) {
    if (std::isnan(v)) return 0;
    // 9.2e18 lies just below 2^63, so the conversion is defined for a 64-bit long.
    return static_cast<long>(std::clamp(v, -9.2e18, 9.2e18));
}
}  // namespace

// NaN takes part as 0 here, so {-3, NaN} gives 0, whereas findMaximumDouble gives -3.
long VozazovStatUtilities::findMaximumInteger(std::span<const double> values) {
    if (values.empty()) return 0;
    long best = integerValue(values.front());
    for (double v : values) best = std::max(best, integerValue(v));
    return best;
}

// Values are truncated before they are compared, so {-0.5, 2} gives 0; a NaN also counts as 0.
long VozazovStatUtilities::findMinimumInteger(std::span<const double> values) {
    if (values.empty()) return 0;
    long best = integerValue(values.front());
    for (double v : values) best = std::min(best, integerValue(v));
    return best;
}

}  // namespace norvatek
