#include "numerics/Fitmed.h"

#include <cmath>
#include <limits>
#include <utility>

#include "numerics/Messages.h"
#include "numerics/NumericsError.h"
#include "numerics/Sorting.h"

namespace norvatek {

double select(long k, NumVector<double>& arr) {
    const long n = arr.count();
    long l = 0, ir = n - 1;
    for (;;) {
        if (ir <= l + 1) {
            if (ir == l + 1 && sortsBefore(arr[ir], arr[l])) std::swap(arr[l], arr[ir]);
            return arr[k];
        }
        const long mid = (l + ir) >> 1;
        std::swap(arr[mid], arr[l + 1]);
        if (sortsBefore(arr[ir], arr[l])) std::swap(arr[l], arr[ir]);
        if (sortsBefore(arr[ir], arr[l + 1])) std::swap(arr[l + 1], arr[ir]);
        if (sortsBefore(arr[l + 1], arr[l])) std::swap(arr[l], arr[l + 1]);
        long i = l + 1, j = ir;
        const double pivot = arr[l + 1];
        for (;;) {
            do ++i;
            while (sortsBefore(arr[i], pivot));
            do --j;
            while (sortsBefore(pivot, arr[j]));
            if (j < i) break;
            std::swap(arr[i], arr[j]);
        }
        arr[l + 1] = arr[j];
        arr[j] = pivot;
        if (j >= k) ir = j - 1;
        if (j <= k) l = i;
    }
}

Fitmed::Fitmed(const NumVector<double>& xx, const NumVector<double>& yy) : ndata(xx.count()), x(xx), y(yy) {
    // The bracket grows by a factor 2.6 a step: 2000 steps pass every finite slope.
    constexpr int maxBracketSteps = 2000;
    // The line is fitted to x counted from its mean and given back in the user's x. Counted from far off 0
    // (a year, a time in seconds), each term of the slope's sign sum is about the origin, and a rounding
    // leftover at one row outweighed the balance of all the others: the slope and the deviation depended on
    // where x was counted from.
    double sx = 0.0, sy = 0.0;
    for (long j = 0; j < ndata; ++j) {
        sx += x[j];
        sy += y[j];
    }
    const double n = static_cast<double>(ndata), meanX = sx / n, meanY = sy / n;
    xc = NumVector<double>(ndata);
    for (long j = 0; j < ndata; ++j) xc[j] = x[j] - meanX;
    // The least-squares start from sums about the means.
    double sxy = 0.0, sxx = 0.0;
    for (long j = 0; j < ndata; ++j) {
        sxy += xc[j] * (y[j] - meanY);
        sxx += xc[j] * xc[j];
    }
    const double del = n * sxx;
    b = sxy / sxx;
    a = meanY;
    double chisq = 0.0;
    for (long j = 0; j < ndata; ++j) {
        const double temp = y[j] - (a + b * xc[j]);
        chisq += temp * temp;
    }
    double sigb = std::sqrt(chisq / del);
    double b1 = b;
    double f1 = rofunc(b1);
    const auto finish = [&] {
        abdev /= ndata;
        a -= b * meanX;  // the intercept at the user's x = 0
    };
    if (sigb > 0.0) {
        double b2 = b + (f1 >= 0.0 ? std::fabs(3.0 * sigb) : -std::fabs(3.0 * sigb));
        double f2 = rofunc(b2);
        if (b2 == b1) {
            finish();
            return;
        }
        for (int step = 0; f1 * f2 > 0.0; ++step) {
            if (step == maxBracketSteps || !std::isfinite(b2)) numericsFail(messages::kFitmedNoBracket);
            b = b2 + 1.6 * (b2 - b1);
            b1 = b2;
            f1 = f2;
            b2 = b;
            f2 = rofunc(b2);
        }
        sigb = 0.01 * sigb;
        while (std::fabs(b2 - b1) > sigb) {
            b = b1 + 0.5 * (b2 - b1);
            if (b == b1 || b == b2) break;
            const double f = rofunc(b);
            if (f * f1 >= 0.0) {
                f1 = f;
                b1 = b;
            } else {
                f2 = f;
                b2 = b;
            }
        }
    }
    finish();
}

double Fitmed::rofunc(double slope) {
    constexpr double eps = std::numeric_limits<double>::epsilon();
    const NumVector<double>& xs = xc.count() == ndata ? xc : x;
    NumVector<double> arr(ndata);
    for (long j = 0; j < ndata; ++j) arr[j] = y[j] - slope * xs[j];
    if ((ndata & 1) == 1) {
        a = select((ndata - 1) >> 1, arr);
    } else {
        const long j = ndata >> 1;
        a = 0.5 * (select(j - 1, arr) + select(j, arr));
    }
    double sum = 0.0;
    abdev = 0.0;
    for (long j = 0; j < ndata; ++j) {
        // The deviation from the same difference the median was taken of: the median row's is exactly 0
        // (y - (b x + a) left a rounding leftover there, counted as a term of the sum).
        double d = (y[j] - slope * xs[j]) - a;
        abdev += std::fabs(d);
        if (y[j] != 0.0) d /= std::fabs(y[j]);
        if (std::fabs(d) > eps) sum += d >= 0.0 ? xs[j] : -xs[j];
    }
    return sum;
}

}  // namespace norvatek
