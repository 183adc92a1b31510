#pragma once
// Running sums of weighted values, with the mean and standard deviation derived from them. The numeric
// filters read the fields directly.

#include <limits>
#include <string>

namespace norvatek {

class Stats {
public:
    double count = 0;  // sum of the weights added
    double sum = 0;    // sum of weight * value
    double sumSq = 0;  // sum of weight * value^2
    double stdDev = std::numeric_limits<double>::quiet_NaN();
    double mean = std::numeric_limits<double>::quiet_NaN();
    double min = std::numeric_limits<double>::quiet_NaN();
    double max = std::numeric_limits<double>::quiet_NaN();

    void add(double value) { add(value, 1.0); }
    void add(double value, double weight);
    // Takes a weighted value out of the sums again; min and max stay as they are.
    void subtract(double value) { subtract(value, 1.0); }
    void subtract(double value, double weight);
    // mean = sum / count (count > 0); stdDev from the squared deviations when count > 1, -infinity for a
    // single value, NaN for none.
    void calculateDerived();
    // calculateDerived, then the seven fields as a small table.
    std::string toString();

private:
    // The spread runs beside the plain sums as squared deviations from a running mean (a weighted update
    // that also takes values out again): sumSq - sum^2 / count loses every digit of the spread to a large
    // mean (values near 1e8 with a spread of 1). The update runs on the values less the first one, so that
    // values with a large common part (dates as seconds) keep every digit of their differences, and the
    // squared deviations are held in units of 2^(2 unit), the power of two of the largest value so far, so
    // that they neither overflow near 1e300 nor vanish near 1e-300.
    double shift_ = 0;
    bool hasShift_ = false;
    double runningMean_ = 0;  // of the values less shift_
    double squares_ = 0;
    int unit_ = 0;
    bool hasUnit_ = false;
    void takeUnitOf(double value);
};

}  // namespace norvatek
