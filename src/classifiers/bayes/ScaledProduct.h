#pragma once
// Products of one probability per attribute, as the one-dependence learners and hidden naive Bayes score a
// class, kept as a mantissa and a power of two. Multiplied out in doubles, the product of a few hundred
// attributes' probabilities runs below the smallest double, every class scores 0 and the scores cannot be
// normalised. Scaling by powers of two is exact: where the plain product stays within range its digits are
// the plain product's, so the distributions are those of plain arithmetic wherever that has an answer.

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>
#include <vector>

namespace norvatek {

// The number value × 2^exponent.
struct ScaledProduct {
    double value = 1.0;
    long exponent = 0;

    void multiply(double factor) {
        value *= factor;
        // Taken back near 1 long before it leaves the range of a double (a factor of the learners is a
        // probability, or a ratio of counts never far from one).
        const double size = std::fabs(value);
        if (size != 0.0 && std::isfinite(size) && (size < 0x1p-400 || size > 0x1p400)) {
            int shift = 0;
            value = std::frexp(value, &shift);
            exponent += shift;
        }
    }
};

namespace scaled {

// The largest exponent among the numbers that are not 0, or 0 when every one is.
inline long largestExponent(std::span<const ScaledProduct> numbers) {
    long largest = LONG_MIN;
    for (const auto& n : numbers)
        if (n.value != 0.0) largest = std::max(largest, n.exponent);
    return largest == LONG_MIN ? 0 : largest;
}

// value × 2^(exponent - common), 0 when that is below the smallest double.
inline double atExponent(const ScaledProduct& n, long common) {
    const long shift = std::clamp(n.exponent - common, -100000L, 100000L);
    return std::ldexp(n.value, static_cast<int>(shift));
}

// The sum of the numbers, added in their order.
inline ScaledProduct sum(std::span<const ScaledProduct> terms) {
    const long common = largestExponent(terms);
    double total = 0.0;
    for (const auto& t : terms) total += atExponent(t, common);
    return {total, common};
}

// The numbers in plain doubles, each divided by the same power of two (so that the largest is near 1): their
// ratios, and so the distribution they normalise to, are the numbers'. A 0 stays 0, a NaN NaN.
inline std::vector<double> commonScale(std::span<const ScaledProduct> numbers) {
    const long common = largestExponent(numbers);
    std::vector<double> out;
    out.reserve(numbers.size());
    for (const auto& n : numbers) out.push_back(atExponent(n, common));
    return out;
}

}  // namespace scaled
}  // namespace norvatek
