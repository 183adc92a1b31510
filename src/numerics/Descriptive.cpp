#include "numerics/Descriptive.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/Messages.h"
#include "numerics/NumericsError.h"
#include "numerics/Sorting.h"

namespace norvatek {
namespace {

bool isConstant(const double* x, long n) {
    for (long i = 1; i < n; ++i)
        if (!(x[i] == x[0])) return false;
    return true;
}

// The mean of the n values times unit, accumulated as the sum of each value times 1/n.
double meanOf(const double* x, long n, double unit) {
    const double w = 1.0 / n;
    double m = 0.0;
    for (long i = 0; i < n; ++i) m += x[i] * unit * w;
    return m;
}

bool columnIsConstant(const zoridMatrix<double>& X, long j, long n) {
    for (long i = 1; i < n; ++i)
        if (!(X[i][j] == X[0][j])) return false;
    return true;
}

// Centres the first n rows of every column in place; a constant column becomes 0.
void centreColumns(zoridMatrix<double>& X, long n) {
    const double w = 1.0 / n;
    for (long j = 0; j < X.ncols(); ++j) {
        if (columnIsConstant(X, j, n)) {
            for (long i = 0; i < n; ++i) X[i][j] = 0.0;
            continue;
        }
        double m = 0.0;
        for (long i = 0; i < n; ++i) m += X[i][j] * w;
        for (long i = 0; i < n; ++i) X[i][j] -= m;
    }
}

// Replaces the first n rows of every column by their midranks.
void rankColumns(zoridMatrix<double>& X, long n) {
    NumVector<double> column(n);
    for (long j = 0; j < X.ncols(); ++j) {
        for (long i = 0; i < n; ++i) column[i] = X[i][j];
        midranks(column.data(), n);
        for (long i = 0; i < n; ++i) X[i][j] = column[i];
    }
}

// out (p x q) = X^T Y / (n - 1) over the first n rows of two centred sets; with `symmetric` (X is Y) only
// j <= k is summed and mirrored.
void crossProducts(const zoridMatrix<double>& X, const zoridMatrix<double>& Y, long n, bool symmetric,
                   zoridMatrix<double>& out) {
    const long p = X.ncols(), q = Y.ncols();
    std::fill_n(out.block(), out.elementCount(), 0.0);
    for (long i = 0; i < n; ++i) {
        const double* xi = X[i];
        const double* yi = Y[i];
        for (long j = 0; j < p; ++j) {
            const double xij = xi[j];
            if (xij == 0.0) continue;
            double* row = out[j];
            for (long k = symmetric ? j : 0; k < q; ++k) row[k] += xij * yi[k];
        }
    }
    const double divisor = static_cast<double>(n - 1);
    for (long j = 0; j < p; ++j)
        for (long k = symmetric ? j : 0; k < q; ++k) {
            out[j][k] /= divisor;
            if (symmetric) out[k][j] = out[j][k];
        }
}

void zero(zoridMatrix<double>& m) {
    std::fill_n(m.block(), m.elementCount(), 0.0);
}

// Pearson correlation of two vectors of n values; 0 for constant or degenerate data.
// 2^-e with 2^e <= the largest finite magnitude among the n values < 2^(e+1); 1 when there is none. Values
// multiplied by it are near 1 whatever their units, exactly (a power of two).
double unitOf(const double* x, long n, long stride = 1) {
    double largest = 0.0;
    for (long i = 0; i < n; ++i)
        if (std::isfinite(x[i * stride])) largest = std::max(largest, std::fabs(x[i * stride]));
    return largest > 0.0 ? std::exp2(-std::ilogb(largest)) : 1.0;
}

// The correlation of each series in units near 1: the sums of squares of series near 1e160 (or 1e-160)
// would leave the range of doubles, and their correlation come out as NaN or 0.
double pearsonOf(const double* x, const double* y, long n) {
    if (n <= 1 || isConstant(x, n) || isConstant(y, n)) return 0.0;
    const double ux = unitOf(x, n), uy = unitOf(y, n);
    double mx = 0.0, my = 0.0;
    for (long i = 0; i < n; ++i) {
        mx += x[i] * ux / static_cast<double>(n);
        my += y[i] * uy / static_cast<double>(n);
    }
    double sxy = 0.0, sxx = 0.0, syy = 0.0;
    for (long i = 0; i < n; ++i) {
        const double dx = x[i] * ux - mx, dy = y[i] * uy - my;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    if (sxx == 0.0 || syy == 0.0) return 0.0;
    return sxy / (std::sqrt(syy) * std::sqrt(sxx));
}

// Order statistic k (0-based) of a scratch copy, NaN ordered last.
double orderStatistic(std::vector<double>& s, long k) {
    std::nth_element(s.begin(), s.begin() + k, s.end(), sortsBefore);
    return s[k];
}

}  // namespace

void midranks(double* values, long n) {
    if (n <= 0) return;
    NumVector<double> sorted(n), positions(n);
    for (long i = 0; i < n; ++i) {
        sorted[i] = values[i];
        positions[i] = static_cast<double>(i);
    }
    sort2(sorted, positions);
    double ties = 0.0;
    crank(sorted, ties);
    for (long i = 0; i < n; ++i) values[static_cast<long>(positions[i])] = sorted[i];
}

void sample_moments(const NumVector<double>& data, double& mean, double& variance, double& skewness,
                    double& kurtosis) {
    mean = variance = skewness = kurtosis = 0.0;
    const long n = data.count();
    if (n <= 0) numericsFail(messages::kSampleMomentsSize);
    // The sums run on the values in units of a power of two near the largest (exact, so ordinary samples
    // keep their bits): the squares of values near 1e+-200 left the range of doubles, and such a sample was
    // refused as one without spread. The variance is then scaled back, infinite (or 0) where the double
    // range cannot hold it, while the standard deviation, skewness and kurtosis are numbers. The deviations
    // are counted from the first value: values counted from a far origin (a year, a timestamp near 1.7e9)
    // keep their digits there, where deviations from a mean taken from 0 lost them (a skewness off in its
    // sixth digit).
    const double unit = unitOf(data.data(), n);
    const double origin = data[0] * unit;
    double sum = 0.0;
    for (double x : data) sum += x * unit - origin;
    const double scaledMean = sum / n;
    mean = (scaledMean + origin) / unit;
    if (n == 1) numericsFail(messages::kMomentVariance);
    double ep = 0.0, ss = 0.0;
    for (double x : data) {
        const double s = x * unit - origin - scaledMean;
        ep += s;
        ss += s * s;
    }
    const double scaledVariance = std::max(0.0, (ss - ep * ep / n) / (n - 1));
    variance = scaledVariance / unit / unit;
    const double sd = std::sqrt(scaledVariance);
    if (sd == 0.0) numericsFail(messages::kMomentVariance);
    double s3 = 0.0, s4 = 0.0;
    for (double x : data) {
        const double z = (x * unit - origin - scaledMean) / sd;
        s3 += z * z * z;
        s4 += z * z * z * z;
    }
    skewness = s3 / n;
    kurtosis = s4 / n - 3.0;
}

void sample_mean_abs_dev(const NumVector<double>& data, double& meanAbsDev) {
    meanAbsDev = 0.0;
    const long n = data.count();
    if (n <= 0) numericsFail(messages::kMeanAbsDevSize);
    // Counted from the first value: values counted from a far origin (a year, a timestamp near 1.7e9) keep
    // the digits of their deviations, which a mean taken from 0 lost.
    const double origin = data[0];
    double sum = 0.0;
    for (double x : data) sum += x - origin;
    const double mean = sum / n;
    double dev = 0.0;
    for (double x : data) dev += std::fabs(x - origin - mean);
    meanAbsDev = dev / n;
}

void sample_median(const NumVector<double>& data, long& n, double& median) {
    n = data.count();
    median = 0.0;
    if (n <= 0) numericsFail(messages::kMedianSize);
    if (n == 1) {
        median = data[0];
    } else if (n == 2) {
        median = 0.5 * (data[0] + data[1]);
    } else {
        std::vector<double> s(data.begin(), data.end());
        const double upper = orderStatistic(s, n / 2);
        if (n % 2 == 1) {
            median = upper;
        } else {
            // After the partition every element before n/2 orders at or before it.
            const double lower = *std::max_element(s.begin(), s.begin() + n / 2, sortsBefore);
            median = 0.5 * (lower + upper);
        }
    }
}

void sample_percentile(const NumVector<double>& data, double p, double& percentile) {
    percentile = 0.0;
    const long n = data.count();
    if (n <= 0) numericsFail(messages::kPercentileSize);
    if (!(p >= 0.0 && p <= 100.0)) numericsFail(messages::kPercentileP);
    std::vector<double> s(data.begin(), data.end());
    if (p == 0.0) {
        percentile = *std::min_element(s.begin(), s.end(), sortsBefore);
        return;
    }
    if (p == 100.0) {
        percentile = *std::max_element(s.begin(), s.end(), sortsBefore);
        return;
    }
    const double h = (n - 1) * p / 100.0;
    const long k = static_cast<long>(std::floor(h));
    const double f = h - k;
    const double sk = orderStatistic(s, k);
    if (f == 0.0) {
        percentile = sk;
        return;
    }
    const double sk1 = *std::min_element(s.begin() + k + 1, s.end(), sortsBefore);
    percentile = (1.0 - f) * sk + f * sk1;
}

void sample_percentiles(const NumVector<double>& data, std::span<const double> p, std::span<double> percentiles) {
    const long n = data.count();
    if (n <= 0) numericsFail(messages::kPercentileSize);
    for (const double point : p)
        if (!(point >= 0.0 && point <= 100.0)) numericsFail(messages::kPercentileP);
    struct Point {
        long k;
        double f;
        std::size_t slot;
    };
    std::vector<Point> points;
    points.reserve(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        // 0 and 100 are the least and the greatest value, as in sample_percentile.
        const double h = p[i] == 0.0 ? 0.0 : p[i] == 100.0 ? static_cast<double>(n - 1) : (n - 1) * p[i] / 100.0;
        const long k = static_cast<long>(std::floor(h));
        points.push_back({k, h - static_cast<double>(k), i});
    }
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.k < b.k; });
    std::vector<double> s(data.begin(), data.end());
    long from = 0;  // every value before `from` orders at or before every value from it on
    for (const Point& point : points) {
        if (point.k >= from) {
            std::nth_element(s.begin() + from, s.begin() + point.k, s.end(), sortsBefore);
            from = point.k + 1;
        }
        const double sk = s[static_cast<std::size_t>(point.k)];
        double value = sk;
        if (point.f != 0.0) {
            const double sk1 = *std::min_element(s.begin() + point.k + 1, s.end(), sortsBefore);
            value = (1.0 - point.f) * sk + point.f * sk1;
        }
        percentiles[point.slot] = value;
    }
}

double covariance2(const NumVector<double>& x, const NumVector<double>& y, long& n) {
    n = x.count();
    if (n <= 0) numericsFail(messages::kCovarianceSize);
    if (y.count() <= 0) numericsFail(messages::kCovarianceYEmpty);
    if (y.count() < n) numericsFail(messages::kCovarianceYShort);
    if (n <= 1 || isConstant(x.data(), n) || isConstant(y.data(), n)) return 0.0;
    // Each sample in units near 1 (exactly, a power of two), the sum scaled back at the end: products of
    // deviations near 1e+-155 left the range of doubles (NaN from inf - inf).
    const double ux = unitOf(x.data(), n), uy = unitOf(y.data(), n);
    const double mx = meanOf(x.data(), n, ux), my = meanOf(y.data(), n, uy);
    double sxy = 0.0;
    for (long i = 0; i < n; ++i) sxy += (x[i] * ux - mx) * (y[i] * uy - my);
    return sxy / (n - 1) / ux / uy;
}

double pearson2(const NumVector<double>& x, const NumVector<double>& y) {
    const long n = x.count();
    if (n <= 0) numericsFail(messages::kPearsonSize);
    if (y.count() <= 0) numericsFail(messages::kPearsonYEmpty);
    if (y.count() < n) numericsFail(messages::kPearsonYShort);
    return pearsonOf(x.data(), y.data(), n);
}

double spearman2(const NumVector<double>& x, const NumVector<double>& y, long& n) {
    n = x.count();
    if (n <= 0) numericsFail(messages::kSpearmanSize);
    if (y.count() <= 0) numericsFail(messages::kSpearmanYEmpty);
    if (y.count() < n) numericsFail(messages::kSpearmanYShort);
    if (n < 2) return 0.0;
    std::vector<double> rx(x.begin(), x.end()), ry(y.begin(), y.begin() + n);
    midranks(rx.data(), n);
    midranks(ry.data(), n);
    return pearsonOf(rx.data(), ry.data(), n);
}

void covariance_matrix(zoridMatrix<double>& X, long& n, long& p, zoridMatrix<double>& cov) {
    n = X.nrows();
    p = X.ncols();
    if (n <= 0 || p <= 0) numericsFail(messages::kCovarianceMatrixSize);
    cov.resize(p, p);
    if (n < 2) {
        zero(cov);
        return;
    }
    centreColumns(X, n);
    crossProducts(X, X, n, true, cov);
}

namespace {

// Divides the covariance entries by the product of the standard deviations (0 where one is 0).
void normalise(zoridMatrix<double>& out, const NumVector<double>& sdRows, const NumVector<double>& sdCols) {
    for (long j = 0; j < out.nrows(); ++j)
        for (long k = 0; k < out.ncols(); ++k)
            out[j][k] = (sdRows[j] == 0.0 || sdCols[k] == 0.0) ? 0.0 : out[j][k] / (sdRows[j] * sdCols[k]);
}

// Each column of X times its unit (and back, exactly, afterwards): correlations do not depend on the units,
// but the sums of squares of columns near 1e160 or 1e-160 would leave the range of doubles.
NumVector<double> toUnits(zoridMatrix<double>& X) {
    const long n = X.nrows();
    NumVector<double> unit(X.ncols(), 1.0);
    for (long j = 0; j < X.ncols(); ++j) {
        unit[j] = n > 0 ? unitOf(X[0] + j, n, X.ncols()) : 1.0;
        for (long i = 0; i < n; ++i) X[i][j] *= unit[j];
    }
    return unit;
}
void fromUnits(zoridMatrix<double>& X, const NumVector<double>& unit) {
    for (long i = 0; i < X.nrows(); ++i)
        for (long j = 0; j < X.ncols(); ++j) X[i][j] /= unit[j];
}

void pearsonMatrixOf(zoridMatrix<double>& X, zoridMatrix<double>& corr) {
    const NumVector<double> unit = toUnits(X);
    long n = 0, p = 0;
    covariance_matrix(X, n, p, corr);
    fromUnits(X, unit);
    NumVector<double> sd(p);
    for (long k = 0; k < p; ++k) sd[k] = std::sqrt(corr[k][k]);
    normalise(corr, sd, sd);
}

// Column standard deviations of a centred set over its first n rows.
NumVector<double> centredSd(const zoridMatrix<double>& X, long n) {
    NumVector<double> sd(X.ncols(), 0.0);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < X.ncols(); ++j) sd[j] += X[i][j] * X[i][j];
    for (long j = 0; j < X.ncols(); ++j) sd[j] = std::sqrt(sd[j] / (n - 1));
    return sd;
}

void pearsonCrossOf(zoridMatrix<double>& X, zoridMatrix<double>& Y, zoridMatrix<double>& corr) {
    const long n = X.nrows();
    const NumVector<double> ux = toUnits(X), uy = toUnits(Y);
    centreColumns(X, n);
    centreColumns(Y, n);
    crossProducts(X, Y, n, false, corr);
    normalise(corr, centredSd(X, n), centredSd(Y, n));
    fromUnits(X, ux);
    fromUnits(Y, uy);
}

}  // namespace

void pearson_matrix(zoridMatrix<double>& X, zoridMatrix<double>& corr) {
    if (X.nrows() <= 0 || X.ncols() <= 0) numericsFail(messages::kPearsonMatrixSize);
    pearsonMatrixOf(X, corr);
}

void spearman_matrix(zoridMatrix<double>& X, zoridMatrix<double>& corr) {
    const long n = X.nrows(), p = X.ncols();
    if (n <= 0 || p <= 0) numericsFail(messages::kSpearmanMatrixSize);
    corr.resize(p, p);
    if (n < 2) {
        zero(corr);
        return;
    }
    rankColumns(X, n);
    pearsonMatrixOf(X, corr);
}

void cross_covariance_matrix(zoridMatrix<double>& X, zoridMatrix<double>& Y, zoridMatrix<double>& cov) {
    const long n = X.nrows(), p = X.ncols(), q = Y.ncols();
    // A Y with fewer observations than X cannot be paired row by row: refuse it like the other sizes.
    if (n <= 0 || p <= 0 || q <= 0 || Y.nrows() < n) numericsFail(messages::kCrossCovarianceSize);
    cov.resize(p, q);
    if (n < 2) {
        zero(cov);
        return;
    }
    centreColumns(X, n);
    centreColumns(Y, n);
    crossProducts(X, Y, n, false, cov);
}

void pearson_cross_matrix(zoridMatrix<double>& X, zoridMatrix<double>& Y, zoridMatrix<double>& corr) {
    const long n = X.nrows();
    if (n <= 0) numericsFail(messages::kPearsonCrossN);
    if (X.ncols() <= 0) numericsFail(messages::kPearsonCrossP);
    if (Y.ncols() <= 0) numericsFail(messages::kPearsonCrossQ);
    if (Y.nrows() < n) numericsFail(messages::kPearsonCrossYShort);
    corr.resize(X.ncols(), Y.ncols());
    if (n < 2) {
        zero(corr);
        return;
    }
    pearsonCrossOf(X, Y, corr);
}

void spearman_cross_matrix(zoridMatrix<double>& X, zoridMatrix<double>& Y, long& n, long& p, long& q,
                           zoridMatrix<double>& corr) {
    n = X.nrows();
    p = X.ncols();
    q = Y.ncols();
    if (n <= 0) numericsFail(messages::kSpearmanCrossN);
    if (p <= 0) numericsFail(messages::kSpearmanCrossP);
    if (q <= 0) numericsFail(messages::kSpearmanCrossQ);
    if (Y.nrows() < n) numericsFail(messages::kSpearmanCrossYShort);
    corr.resize(p, q);
    if (n < 2) {
        zero(corr);
        return;
    }
    rankColumns(X, n);
    rankColumns(Y, n);
    pearsonCrossOf(X, Y, corr);
}

}  // namespace norvatek
