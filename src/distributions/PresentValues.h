#pragma once
// The present values of a column whose missing values are NaN, as the numerical library's vector.

#include <cmath>
#include <span>

#include "numerics/NumVector.h"

namespace norvatek {

// The values that are not NaN, in their order.
inline NumVector<double> presentValues(std::span<const double> values) {
    long count = 0;
    for (double v : values) count += std::isnan(v) ? 0 : 1;
    NumVector<double> present(count);
    long i = 0;
    for (double v : values)
        if (!std::isnan(v)) present[i++] = v;
    return present;
}

}  // namespace norvatek
