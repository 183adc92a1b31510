#include "numerics/ClassicalTests.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/DistributionObjects.h"
#include "numerics/Messages.h"
#include "numerics/NumericsError.h"
#include "numerics/Sorting.h"
#include "numerics/specfun.h"
#include "platform/StatusLine.h"

namespace norvatek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two-sided Student probability of t with df degrees of freedom.
double studentTwoSided(double t, double df) {
    return betai(0.5 * df, 0.5, df / (df + t * t));
}

double square(double v) {
    return v * v;
}

// The tests that compare every pair of rows or points take seconds on 10^5 rows: their loops hear the stop
// button once per row.
void pollStop() {
    if (platform::computationRunning() && platform::pollStopRequest()) throw platform::StopRequestedError();
}

// Significance of a standard normal score, as the rank tests report it.
double normalTwoSided(double z) {
    return erfcc(std::fabs(z) / 1.4142136);
}

}  // namespace

void moment(const NumVector<double>& data, double& ave, double& adev, double& sdev, double& var, double& skew,
            double& curt) {
    const long n = data.count();
    if (n <= 1) numericsFail(messages::kMomentN);
    // The sums run on the values scaled by a power of two that brings the largest near 1, and each figure
    // is scaled back by its own power: the squares and fourth powers of values near 1e200 overflowed (and
    // near 1e-200 vanished), so that such a sample was refused as one of zero variance. Scaling by a power
    // of two is exact, so every other sample gives the same bits as unscaled sums; a variance beyond the
    // double range comes out infinite, its square root and the rest still finite. The deviations are counted
    // from the first value: the mean of values counted from a far origin (a year, a timestamp near 1.7e9)
    // keeps its digits there, and the skewness and kurtosis with it, which deviations from a mean taken from
    // 0 lost (a skewness off in its sixth digit).
    double largest = 0.0;
    for (double x : data) largest = std::max(largest, std::fabs(x));
    int exponent = 0;
    if (std::isfinite(largest) && largest > 0.0) std::frexp(largest, &exponent);
    const double origin = std::ldexp(data[0], -exponent);
    const auto scaled = [exponent, origin](double x) { return std::ldexp(x, -exponent) - origin; };
    double s = 0.0;
    for (double x : data) s += scaled(x);
    const double mean = s / n;
    double ep = 0.0, absolute = 0.0, squares = 0.0, cubes = 0.0, fourths = 0.0;
    for (double x : data) {
        const double d = scaled(x) - mean;
        ep += d;
        absolute += std::fabs(d);
        const double p2 = d * d;
        squares += p2;
        cubes += p2 * d;
        fourths += p2 * p2;
    }
    ave = std::ldexp(mean + origin, exponent);
    if (squares == 0.0 || !(squares > ep * ep / n)) {
        sdev = 0.0;
        numericsFail(messages::kMomentVariance);
    }
    adev = std::ldexp(absolute / n, exponent);
    const double variance = (squares - ep * ep / n) / (n - 1);
    const double deviation = std::sqrt(variance);
    var = std::ldexp(variance, 2 * exponent);
    sdev = std::ldexp(deviation, exponent);
    skew = cubes / (n * variance * deviation);
    curt = fourths / (n * variance * variance) - 3.0;
}

namespace {
// The mean and variance of data times `unit`, the mean counted from `origin` (in those units).
void avevarIn(const NumVector<double>& data, double unit, double& ave, double& var, double origin = 0.0) {
    const long n = data.count();
    ave = 0.0;
    for (double x : data) ave += x * unit - origin;
    ave /= n;
    double ep = 0.0;
    var = 0.0;
    for (double x : data) {
        const double s = (x * unit - origin) - ave;
        ep += s;
        var += s * s;
    }
    var = (var - ep * ep / n) / (n - 1);
}

// The first value of the two samples, in units: the means of both are counted from it, so that samples
// counted from a far origin (a year, a timestamp near 1.7e9) keep the digits of their difference, which two
// means taken from 0 lose before they are compared.
double commonOrigin(const NumVector<double>& data1, const NumVector<double>& data2, double unit) {
    for (const NumVector<double>* data : {&data1, &data2})
        for (double x : *data)
            if (std::isfinite(x)) return x * unit;
    return 0.0;
}

// 2^-e with 2^e <= the largest finite magnitude in both samples < 2^(e+1); 1 when there is none. The
// two-sample statistics are the same in any units, and their sums of squares run on both samples times
// this one power of two (exact, so ordinary samples give the same bits): the variances of samples near
// 1e160 overflowed (t of 0) and those near 1e-160 underflowed (t infinite).
double commonUnit(const NumVector<double>& data1, const NumVector<double>& data2) {
    double largest = 0.0;
    for (const NumVector<double>* data : {&data1, &data2})
        for (double x : *data)
            if (std::isfinite(x)) largest = std::max(largest, std::fabs(x));
    return largest > 0.0 ? std::exp2(-std::ilogb(largest)) : 1.0;
}
}  // namespace

void avevar(const NumVector<double>& data, double& ave, double& var) {
    avevarIn(data, 1.0, ave, var);
}

void ttest(const NumVector<double>& data1, const NumVector<double>& data2, double& t, double& prob) {
    const double n1 = data1.count(), n2 = data2.count();
    const double unit = commonUnit(data1, data2), origin = commonOrigin(data1, data2, unit);
    double ave1, var1, ave2, var2;
    avevarIn(data1, unit, ave1, var1, origin);
    avevarIn(data2, unit, ave2, var2, origin);
    const double df = n1 + n2 - 2.0;
    const double svar = ((n1 - 1.0) * var1 + (n2 - 1.0) * var2) / df;
    t = (ave1 - ave2) / std::sqrt(svar * (1.0 / n1 + 1.0 / n2));
    prob = studentTwoSided(t, df);
}

void tutest(const NumVector<double>& data1, const NumVector<double>& data2, double& t, double& prob) {
    const double n1 = data1.count(), n2 = data2.count();
    const double unit = commonUnit(data1, data2), origin = commonOrigin(data1, data2, unit);
    double ave1, var1, ave2, var2;
    avevarIn(data1, unit, ave1, var1, origin);
    avevarIn(data2, unit, ave2, var2, origin);
    const double e1 = var1 / n1, e2 = var2 / n2;
    t = (ave1 - ave2) / std::sqrt(e1 + e2);
    const double df = square(e1 + e2) / (square(e1) / (n1 - 1.0) + square(e2) / (n2 - 1.0));
    prob = studentTwoSided(t, df);
}

void tptest(const NumVector<double>& data1, const NumVector<double>& data2, double& t, double& prob) {
    // The differences first, then their mean and variance: var1 + var2 - 2 cov is the variance of the
    // differences, and values counted from a far origin (timestamps near 1.7e9) keep their digits in the
    // differences, where the two means and the covariance taken from 0 lost them (t off by 1e-4).
    const long n = data1.count();
    const double unit = commonUnit(data1, data2);
    NumVector<double> differences(n);
    for (long j = 0; j < n; ++j) differences[j] = data1[j] * unit - data2[j] * unit;
    double ave, var;
    avevarIn(differences, 1.0, ave, var);
    const double df = n - 1.0;
    const double sd = std::sqrt(var / n);
    t = ave / sd;
    prob = studentTwoSided(t, df);
}

void ftest(const NumVector<double>& data1, const NumVector<double>& data2, double& f, double& prob) {
    const double n1 = data1.count(), n2 = data2.count();
    const double unit = commonUnit(data1, data2);
    double ave1, var1, ave2, var2, df1, df2;
    avevarIn(data1, unit, ave1, var1);
    avevarIn(data2, unit, ave2, var2);
    if (var1 > var2) {
        f = var1 / var2;
        df1 = n1 - 1.0;
        df2 = n2 - 1.0;
    } else {
        f = var2 / var1;
        df1 = n2 - 1.0;
        df2 = n1 - 1.0;
    }
    prob = 2.0 * betai(0.5 * df2, 0.5 * df1, df2 / (df2 + df1 * f));
    if (prob > 1.0) prob = 2.0 - prob;
}

void chsone(const NumVector<double>& bins, const NumVector<double>& ebins, double& df, double& chsq,
            double& prob, long knstrn) {
    const long nbin = bins.count();
    df = static_cast<double>(nbin - knstrn);
    chsq = 0.0;
    for (long j = 0; j < nbin; ++j) {
        if (ebins[j] < 0.0 || (ebins[j] == 0.0 && bins[j] > 0.0)) numericsFail(messages::kChsoneExpected);
        if (ebins[j] == 0.0 && bins[j] == 0.0) {
            --df;
        } else {
            chsq += square(bins[j] - ebins[j]) / ebins[j];
        }
    }
    prob = gammq(0.5 * df, 0.5 * chsq);
}

void chstwo(const NumVector<double>& bins1, const NumVector<double>& bins2, double& df, double& chsq,
            double& prob, long knstrn) {
    const long nbin = bins1.count();
    df = static_cast<double>(nbin - knstrn);
    chsq = 0.0;
    for (long j = 0; j < nbin; ++j) {
        if (bins1[j] == 0.0 && bins2[j] == 0.0) {
            --df;
        } else {
            chsq += square(bins1[j] - bins2[j]) / (bins1[j] + bins2[j]);
        }
    }
    prob = gammq(0.5 * df, 0.5 * chsq);
}

void cntab(const zoridMatrix<long>& nn, double& chisq, double& df, double& prob, double& cramrv,
           double& ccc) {
    constexpr double tiny = 1e-30;
    const long ni = nn.nrows(), nj = nn.ncols();
    NumVector<double> sumi(ni, 0.0), sumj(nj, 0.0);
    double sum = 0.0;
    long nni = ni, nnj = nj;
    for (long i = 0; i < ni; ++i) {
        for (long j = 0; j < nj; ++j) {
            sumi[i] += static_cast<double>(nn[i][j]);
            sum += static_cast<double>(nn[i][j]);
        }
        if (sumi[i] == 0.0) --nni;
    }
    for (long j = 0; j < nj; ++j) {
        for (long i = 0; i < ni; ++i) sumj[j] += static_cast<double>(nn[i][j]);
        if (sumj[j] == 0.0) --nnj;
    }
    df = static_cast<double>(nni * nnj - nni - nnj + 1);
    chisq = 0.0;
    for (long i = 0; i < ni; ++i) {
        for (long j = 0; j < nj; ++j) {
            const double expected = sumj[j] * sumi[i] / sum;
            chisq += square(static_cast<double>(nn[i][j]) - expected) / (expected + tiny);
        }
    }
    prob = gammq(0.5 * df, 0.5 * chisq);
    const long minij = std::min(nni, nnj) - 1;
    cramrv = std::sqrt(chisq / (sum * static_cast<double>(minij)));
    ccc = std::sqrt(chisq / (chisq + sum));
}

void pearsn(const NumVector<double>& x, const NumVector<double>& y, double& r, double& prob, double& z) {
    constexpr double tiny = 1e-20;
    const long n = x.count();
    // Each series' deviations in units of a power of two near its largest deviation (exact): the guard tiny
    // is then negligible beside sqrt(sxx syy) as it is meant to be, and the sums of squares stay within
    // doubles, where series near 1e-25 had a correlation of 0, series near 1e160 none at all, and series
    // counted from a far origin (timestamps near 1.7e9, whose deviations were tiny beside the values' unit)
    // a correlation off in its third digit.
    const auto unitOf = [n](const NumVector<double>& v) {
        double largest = 0.0;
        for (long j = 0; j < n; ++j)
            if (std::isfinite(v[j])) largest = std::max(largest, std::fabs(v[j]));
        return largest > 0.0 ? std::exp2(-std::ilogb(largest)) : 1.0;
    };
    const auto deviations = [n, &unitOf](const NumVector<double>& v) {
        const double unit = unitOf(v);
        double mean = 0.0;
        for (long j = 0; j < n; ++j) mean += v[j] * unit;
        mean /= n;
        NumVector<double> d(n);
        for (long j = 0; j < n; ++j) d[j] = v[j] * unit - mean;
        const double again = unitOf(d);
        for (long j = 0; j < n; ++j) d[j] *= again;
        return d;
    };
    const NumVector<double> dx = deviations(x), dy = deviations(y);
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (long j = 0; j < n; ++j) {
        sxx += dx[j] * dx[j];
        syy += dy[j] * dy[j];
        sxy += dx[j] * dy[j];
    }
    r = sxy / (std::sqrt(sxx * syy) + tiny);
    z = 0.5 * std::log((1.0 + r + tiny) / (1.0 - r + tiny));
    const double df = n - 2.0;
    const double t = r * std::sqrt(df / ((1.0 - r + tiny) * (1.0 + r + tiny)));
    prob = studentTwoSided(t, df);
}

void spear(const NumVector<double>& data1, const NumVector<double>& data2, double& d, double& zd,
           double& probd, double& rs, double& probrs) {
    const long n = data1.count();
    NumVector<double> w1(data1), w2(n);
    std::copy_n(data2.data(), n, w2.data());
    double sf, sg;
    sort2(w1, w2);
    crank(w1, sf);
    sort2(w2, w1);
    crank(w2, sg);
    d = 0.0;
    for (long j = 0; j < n; ++j) d += square(w1[j] - w2[j]);
    const double en = static_cast<double>(n);
    const double en3n = en * en * en - en;
    const double aved = en3n / 6.0 - (sf + sg) / 12.0;
    double fac = (1.0 - sf / en3n) * (1.0 - sg / en3n);
    const double vard = ((en - 1.0) * en * en * square(en + 1.0) / 36.0) * fac;
    zd = (d - aved) / std::sqrt(vard);
    probd = normalTwoSided(zd);
    rs = (1.0 - (6.0 / en3n) * (d + (sf + sg) / 12.0)) / std::sqrt(fac);
    fac = (rs + 1.0) * (1.0 - rs);
    if (fac > 0.0) {
        const double t = rs * std::sqrt((en - 2.0) / fac);
        probrs = studentTwoSided(t, en - 2.0);
    } else {
        probrs = 0.0;
    }
}

void kendl1(const NumVector<double>& data1, const NumVector<double>& data2, double& tau, double& z,
            double& prob) {
    const long n = data1.count();
    long is = 0, n1 = 0, n2 = 0;
    for (long j = 0; j < n - 1; ++j) {
        pollStop();
        for (long k = j + 1; k < n; ++k) {
            const double a1 = data1[j] - data1[k];
            const double a2 = data2[j] - data2[k];
            // The signs of the two differences, not their product, which vanishes for differences near
            // 1e-162 and took every such pair for a tie.
            if (a1 != 0.0 && a2 != 0.0) {
                ++n1;
                ++n2;
                (a1 > 0.0) == (a2 > 0.0) ? ++is : --is;
            } else {
                if (a1 != 0.0) ++n1;
                if (a2 != 0.0) ++n2;
            }
        }
    }
    tau = is / (std::sqrt(static_cast<double>(n1)) * std::sqrt(static_cast<double>(n2)));
    const double en = static_cast<double>(n);
    z = tau / std::sqrt((4.0 * en + 10.0) / (9.0 * en * (en - 1.0)));
    prob = normalTwoSided(z);
}

void kendl2(const zoridMatrix<double>& tab, double& tau, double& z, double& prob) {
    const long ni = tab.nrows(), nj = tab.ncols();
    const long nn = ni * nj;
    if (ni <= 0 || nj <= 0 || nn < 2) numericsFail(messages::kKendall);
    double s = 0.0, en1 = 0.0, en2 = 0.0;
    double points = tab[ni - 1][nj - 1];
    for (long k = 0; k <= nn - 2; ++k) {
        pollStop();
        const long ki = k / nj, kj = k - nj * ki;
        points += tab[ki][kj];
        for (long l = k + 1; l <= nn - 1; ++l) {
            const long li = l / nj, lj = l - nj * li;
            const long m1 = li - ki, m2 = lj - kj;
            const long mm = m1 * m2;
            const double pairs = tab[ki][kj] * tab[li][lj];
            if (mm != 0) {
                en1 += pairs;
                en2 += pairs;
                s += mm > 0 ? pairs : -pairs;
            } else {
                if (m1 != 0) en1 += pairs;
                if (m2 != 0) en2 += pairs;
            }
        }
    }
    // A table with one row or one column has no pairs that differ in both ways: tau would be 0/0.
    if (points == 0.0 || en1 == 0.0 || en2 == 0.0) numericsFail(messages::kKendall);
    tau = s / std::sqrt(en1 * en2);
    z = tau / std::sqrt((4.0 * points + 10.0) / (9.0 * points * (points - 1.0)));
    prob = normalTwoSided(z);
}

void ksone(NumVector<double>& data, const CumulativeDistribution& func, double& d, double& prob) {
    const long n = data.count();
    sort(data);
    const double en = static_cast<double>(n);
    double fo = 0.0;
    d = 0.0;
    for (long j = 0; j < n; ++j) {
        const double fn = (j + 1) / en;
        const double ff = func(data[j]);
        const double dt = std::max(std::fabs(fo - ff), std::fabs(fn - ff));
        if (dt > d) d = dt;
        fo = fn;
    }
    const double sqen = std::sqrt(en);
    prob = KSdist().qks((sqen + 0.12 + 0.11 / sqen) * d);
}

void kstwo(NumVector<double>& data1, NumVector<double>& data2, double& d, double& prob) {
    const long n1 = data1.count(), n2 = data2.count();
    sort(data1);
    sort(data2);
    // NaN sorts last; a sample holding one has no distribution function to compare, and the walk below
    // could not pass it.
    if ((n1 > 0 && std::isnan(data1[n1 - 1])) || (n2 > 0 && std::isnan(data2[n2 - 1]))) {
        d = prob = kNaN;
        return;
    }
    const double en1 = static_cast<double>(n1), en2 = static_cast<double>(n2);
    long j1 = 0, j2 = 0;
    double fn1 = 0.0, fn2 = 0.0;
    d = 0.0;
    while (j1 < n1 && j2 < n2) {
        const double d1 = data1[j1], d2 = data2[j2];
        if (d1 <= d2) {
            do fn1 = ++j1 / en1;
            while (j1 < n1 && d1 == data1[j1]);
        }
        if (d2 <= d1) {
            do fn2 = ++j2 / en2;
            while (j2 < n2 && d2 == data2[j2]);
        }
        const double dt = std::fabs(fn2 - fn1);
        if (dt > d) d = dt;
    }
    const double en = std::sqrt(en1 * en2 / (en1 + en2));
    prob = KSdist().qks((en + 0.12 + 0.11 / en) * d);
}

void quadct(double x, double y, const NumVector<double>& xx, const NumVector<double>& yy, double& fa,
            double& fb, double& fc, double& fd) {
    const long nn = xx.count();
    long na = 0, nb = 0, nc = 0, nd = 0;
    for (long k = 0; k < nn; ++k) {
        if (yy[k] == y && xx[k] == x) continue;
        if (yy[k] > y) {
            xx[k] > x ? ++na : ++nb;
        } else {
            xx[k] > x ? ++nd : ++nc;
        }
    }
    const double ff = 1.0 / nn;
    fa = ff * na;
    fb = ff * nb;
    fc = ff * nc;
    fd = ff * nd;
}

void quadvl(double x, double y, double& fa, double& fb, double& fc, double& fd) {
    auto clamp = [](double v) { return std::min(2.0, std::max(0.0, v)); };
    const double qa = clamp(1.0 - x), qb = clamp(1.0 - y), qc = clamp(1.0 + x), qd = clamp(1.0 + y);
    fa = 0.25 * qa * qb;
    fb = 0.25 * qb * qc;
    fc = 0.25 * qc * qd;
    fd = 0.25 * qd * qa;
}

namespace {

// Largest quadrant difference at (x, y) between the fractions f (raised by `step` where they exceed g)
// and g; with `raiseG` the roles are swapped.
double quadrantGap(double f[4], double g[4], double step, bool raiseG) {
    double gap = 0.0;
    for (int q = 0; q < 4; ++q) {
        if (!raiseG && f[q] > g[q]) f[q] += step;
        if (raiseG && g[q] > f[q]) g[q] += step;
        gap = std::max(gap, std::fabs(f[q] - g[q]));
    }
    return gap;
}

double ks2dProbability(double d, double sqen, double rr) {
    return KSdist().qks(d * sqen / (1.0 + rr * (0.25 - 0.75 / sqen)));
}

}  // namespace

void ks2d1s(const NumVector<double>& x1, const NumVector<double>& y1, const QuadrantModel& model, double& d1,
            double& prob) {
    const long n1 = x1.count();
    d1 = 0.0;
    for (long j = 0; j < n1; ++j) {
        pollStop();
        double f[4], g[4];
        quadct(x1[j], y1[j], x1, y1, f[0], f[1], f[2], f[3]);
        model(x1[j], y1[j], g[0], g[1], g[2], g[3]);
        d1 = std::max(d1, quadrantGap(f, g, 1.0 / n1, false));
    }
    double r1, dum, dumm;
    pearsn(x1, y1, r1, dum, dumm);
    prob = ks2dProbability(d1, std::sqrt(static_cast<double>(n1)), std::sqrt(1.0 - r1 * r1));
}

void ks2d2s(const NumVector<double>& x1, const NumVector<double>& y1, const NumVector<double>& x2,
            const NumVector<double>& y2, double& d, double& prob) {
    const long n1 = x1.count(), n2 = x2.count();
    double d1 = 0.0, d2 = 0.0;
    for (long j = 0; j < n1; ++j) {
        pollStop();
        double f[4], g[4];
        quadct(x1[j], y1[j], x1, y1, f[0], f[1], f[2], f[3]);
        quadct(x1[j], y1[j], x2, y2, g[0], g[1], g[2], g[3]);
        d1 = std::max(d1, quadrantGap(f, g, 1.0 / n1, false));
    }
    for (long j = 0; j < n2; ++j) {
        pollStop();
        double f[4], g[4];
        quadct(x2[j], y2[j], x1, y1, f[0], f[1], f[2], f[3]);
        quadct(x2[j], y2[j], x2, y2, g[0], g[1], g[2], g[3]);
        // The published procedure raises by 1/n1 in this pass as well; kept for comparable results.
        d2 = std::max(d2, quadrantGap(f, g, 1.0 / n1, true));
    }
    d = 0.5 * (d1 + d2);
    const double sqen = std::sqrt(static_cast<double>(n1) * n2 / static_cast<double>(n1 + n2));
    double r1, r2, dum, dumm;
    pearsn(x1, y1, r1, dum, dumm);
    pearsn(x2, y2, r2, dum, dumm);
    prob = ks2dProbability(d, sqen, std::sqrt(1.0 - 0.5 * (r1 * r1 + r2 * r2)));
}

void mcnemar_test(const NumVector<double>& A, const NumVector<double>& B, double& stat, double& twotail,
                  double& left, double& right) {
    const double b = A[0], c = B[1];
    if (b + c == 0.0) {
        stat = twotail = left = right = 0.0;
        return;
    }
    stat = square(std::fabs(b - c) - 1.0) / (b + c);
    Chisqdist chi(1.0);
    left = chi.cdf(stat);
    right = 1.0 - left;
    twotail = 2.0 * std::min(left, right);
}

}  // namespace norvatek
