#pragma once
// Values of a column as the numerical library's vector. Which values count (finite ones: NaN is missing and
// an infinite value too) is decided in data/core/PresentValues.h alone.

#include <algorithm>
#include <span>

#include "data/core/PresentValues.h"
#include "numerics/NumVector.h"

namespace norvatek {

inline NumVector<double> numVectorOf(std::span<const double> values) {
    NumVector<double> out(static_cast<long>(values.size()));
    std::copy(values.begin(), values.end(), out.begin());
    return out;
}

// The present values of a column, in row order.
inline NumVector<double> presentNumbers(std::span<const double> column) {
    return numVectorOf(presentValues(column));
}

}  // namespace norvatek
