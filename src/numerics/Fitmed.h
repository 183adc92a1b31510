#pragma once
// Robust straight-line fit y = a + b x minimising the sum of absolute deviations: the least-squares line
// gives the start, the slope is bracketed and bisected on the sign of the derivative of the absolute
// deviation, and the intercept is the median residual for the slope.

#include "numerics/NumVector.h"

namespace norvatek {

// The k-th smallest (0-based) element of arr by quickselect; rearranges arr. NaN orders last.
double select(long k, NumVector<double>& arr);

struct Fitmed {
    long ndata;
    double a = 0.0, b = 0.0, abdev = 0.0;
    const NumVector<double>& x;
    const NumVector<double>& y;
    NumVector<double> xc;  // x counted from its mean, on which the line is fitted


    // Throws "no bracket for the slope in Fitmed" when the bracket cannot be closed.
    Fitmed(const NumVector<double>& xx, const NumVector<double>& yy);
    // Sets a to the median of y - b x (x counted from its mean once the fit has started) and abdev to the
    // absolute deviation; returns the sum whose sign change marks the best slope.
    double rofunc(double b);
};

}  // namespace norvatek
