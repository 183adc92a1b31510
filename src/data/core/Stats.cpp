#include "data/core/Stats.h"

#include "platform/Text.h"

#include <cmath>

namespace norvatek {

void Stats::add(double value, double weight) {
    sum += value * weight;
    sumSq += value * value * weight;
    count += weight;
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
    count -= weight;
}

void Stats::calculateDerived() {
    mean = stdDev = std::numeric_limits<double>::quiet_NaN();
    if (count > 0) {
        mean = sum / count;
        stdDev = -std::numeric_limits<double>::infinity();
    }
    if (count > 1) {
        // The sums run across added and subtracted values, so the one-pass form is kept here.
        const double d = (sumSq - sum * sum / count) / (count - 1);
        stdDev = d < 0 ? 0.0 : std::sqrt(d);
    }
}

std::string Stats::toString() {
    calculateDerived();
    return platform::stringWithFormat(
        "Count    %lf\nMin     %lf\n Max    %lf\nSum     %lf\nSumSq   %lf\nMean    %lf\nStdDev  %lf\n", count,
        min, max, sum, sumSq, mean, stdDev);
}

}  // namespace norvatek
