/*
 * Keeps weighted totals in two parallel forms: plain sums, and shifted and scaled squared
 * deviations from which the standard deviation comes. Adding and subtracting update both together.
 * The mean and standard deviation are stale after either until calculateDerived runs.
 */
#include "data/core/Stats.h"

#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

// The unit only grows, and squares already held are rescaled to it. Going from 5 (exponent 3) to
// 20 (exponent 5) multiplies them by 2^-4.
void Stats::takeUnitOf(double value) {
    if (!std::isfinite(value) || value == 0) return;
    int exponent = 0;
    std::frexp(value, &exponent);
    if (!hasUnit_) {
        unit_ = exponent;
        hasUnit_ = true;
    } else if (exponent > unit_) {
        squares_ = std::ldexp(squares_, -2 * (exponent - unit_));
        unit_ = exponent;
    }
}

void Stats::add(double value, double weight) {
    sum += value * weight;
    sumSq += value * value * weight;
    // Must precede the update of squares_, so that the new term and the old sum share one unit.
    takeUnitOf(value);
    if (!hasShift_) {
        shift_ = value;
        hasShift_ = true;
    }
    const double before = count;
    count += weight;
    if (count > 0) {
        const double x = value - shift_;
        const double d = x - runningMean_;
        runningMean_ = before > 0 ? runningMean_ + d * (weight / count) : x;
        // Uses the deviation from the mean before and after the update. Adding 2, then 4 gives
        // deviations 2 and 1 in unit 3, so squares_ is 2/64; calculateDerived takes the root and
        // scales it by 2^3, giving about 1.414.
        if (before > 0) squares_ += weight * std::ldexp(d, -unit_) * std::ldexp(x - runningMean_, -unit_);
    }
    if (std::isnan(min)) {
        min = max = value;
    } else if (value < min) {
        min = value;
    } else if (value > max) {
        max = value;
    }
}

void Stats::subtract(double value, double weight) {
    sum -= value * weight;
    sumSq -= value * value * weight;
    const double before = count;
    count -= weight;
    if (count > 0 && before > 0) {
        const double x = value - shift_;
        const double d = x - runningMean_;
        runningMean_ -= d * (weight / count);
        squares_ -= weight * std::ldexp(d, -unit_) * std::ldexp(x - runningMean_, -unit_);
        // Rounding can leave a tiny negative remainder, which must not reach the square root.
        squares_ = std::max(0.0, squares_);
    } else {
        // With no weight left, the next value added becomes the new shift.
        hasShift_ = false;
        runningMean_ = 0;
        squares_ = 0;
    }
}

void Stats::calculateDerived() {
    mean = stdDev = std::numeric_limits<double>::quiet_NaN();
    if (count > 0) {
        mean = sum / count;
        stdDev = -std::numeric_limits<double>::infinity();
    }
    if (count > 1) {
        const double d = squares_ / (count - 1);
        stdDev = d < 0 ? 0.0 : std::ldexp(std::sqrt(d), unit_);
    }
}

std::string Stats::toString() {
    calculateDerived();
    return platform::stringWithFormat(
        "Count    %lf\nMin     %lf\n Max    %lf\nSum     %lf\nSumSq   %lf\nMean    %lf\nStdDev  %lf\n", count,
        min, max, sum, sumSq, mean, stdDev);
}

}  // namespace norvatek
