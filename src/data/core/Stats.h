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
    // mean = sum / count (count > 0); stdDev from the sums when count > 1, -infinity for a single value,
    // NaN for none.
    void calculateDerived();
    // calculateDerived, then the seven fields as a small table.
    std::string toString();
};

}  // namespace norvatek
