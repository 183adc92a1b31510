// Distribution helpers and random numbers of Utilities: normal and one-degree-of-freedom chi-square

#include "numerics/Constants.h"
// probabilities and densities, random deviates, small factorials, the hypotenuse and polynomial roots.

#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "numerics/Statistics.h"
#include "platform/Alert.h"
#include "platform/Errors.h"
#include "platform/Random.h"

#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <utility>

namespace norvatek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kLnSqrtTwoPi = 0.9189385332046727;
constexpr double kTwoToMinus32 = 2.3283064365386963e-10;

// A value in [0, 1) from one 32-bit draw of the platform generator.
double uniform32() {
    return static_cast<double>(platform::random::nextUInt64() >> 32) * kTwoToMinus32;
}

bool badSd(double sd, const char* title) {
    if (!(sd <= 0.0)) return false;
    platform::alert(title, datamsg::kSdNotPositive, {"Ok"});
    return true;
}

template <typename F>
std::vector<double> mapped(std::span<const double> values, F f) {
    std::vector<double> out;
    out.reserve(values.size());
    for (double v : values) out.push_back(f(v));
    return out;
}

std::size_t count(long n) {
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// The one-degree-of-freedom chi-square density at x, or its logarithm, with noncentrality mu^2. A zero mu
// takes the central form, which is infinite at x = 0; so is the noncentral one (a positive sum over 0).
double chisqDensity(double x, double mu, bool logarithm) {
    const double s = std::sqrt(x);
    if (mu == 0.0) {
        if (x == 0.0) return kInf;
        return logarithm ? Utilities::dnormLog(s) - std::log(s) : Utilities::dnorm(s) / s;
    }
    const double sum = Utilities::dnorm(s - mu) + Utilities::dnorm(-s - mu);
    return logarithm ? std::log(sum) - std::log(2.0 * s) : sum / (2.0 * s);
}

constexpr std::array<std::uint64_t, 13> kFactorials = [] {
    std::array<std::uint64_t, 13> table{};
    table[0] = 1;
    for (std::size_t i = 1; i < table.size(); ++i) table[i] = i * table[i - 1];
    return table;
}();

// The root search of polrt: a working polynomial (cof, highest power first, degree n) that is deflated
// root by root, and the original (xcof), against which every root is polished. The two trade places
// while a root is polished, so the Newton step always runs on `cof`.
class RootFinder {
public:
    RootFinder(std::span<const double> xcof, std::span<double> cof, long m, std::vector<cmplx>& root)
        : m_xcof(xcof.begin(), xcof.begin() + m + 1),
          m_cof(cof),
          m_m(m),
          m_n(m),
          m_d1(m),
          m_d2(m),
          m_root(root) {
        for (long j = 0; j <= m; ++j) m_cof[m - j] = m_xcof[j];
    }

    long run() {
        while (m_n > 0)
            if (!nextRoot()) return 3;
        return 0;
    }

private:
    using Complex = std::complex<double>;
    enum class Newton { Converged, ZeroRoot, Stalled, Exhausted };

    bool nextRoot() {
        Complex x0(0.00500101, 0.01000101);
        Complex x;
        Newton outcome;
        int tries = 0;
        for (;;) {
            ++tries;
            x0 = Complex(-10.0 * x0.imag(), -10.0 * x0.real());
            x = x0;
            outcome = iterate(x);
            if (outcome == Newton::Converged || outcome == Newton::ZeroRoot) break;
            // Only a try that runs out of steps can end the search; a vanishing derivative just moves
            // the start further out.
            if (outcome == Newton::Exhausted && tries >= 5) return false;
        }
        if (outcome == Newton::ZeroRoot) return storeZeroRoot();
        polish(x);
        divideAndStore(x);
        return true;
    }

    // Newton iteration on the working polynomial from x, at most 500 steps.
    Newton iterate(Complex& x) {
        for (int step = 0; step < 500; ++step) {
            if (m_cof[m_n] == 0.0) return Newton::ZeroRoot;
            Complex u(m_cof[m_n], 0.0), ud(0.0, 0.0), power(1.0, 0.0);
            for (long k = 1; k <= m_n; ++k) {
                const double c = m_cof[m_n - k];
                ud += static_cast<double>(k) * c * power;
                power *= x;
                u += c * power;
            }
            const double mag = std::norm(ud);
            if (mag == 0.0) return Newton::Stalled;
            const Complex dx = -u / ud;
            x += dx;
            if (std::fabs(dx.real()) + std::fabs(dx.imag()) < 1e-6) return Newton::Converged;
        }
        return Newton::Exhausted;
    }

    void swapPolynomials() {
        for (long j = 0; j <= m_d2; ++j) std::swap(m_xcof[m_m - j], m_cof[j]);
        std::swap(m_n, m_d1);
    }

    // Refines x on the original polynomial. The polynomials are traded back on every way out, also when
    // the derivative vanishes; otherwise the later roots would be searched on the original polynomial
    // and polished against a deflated one.
    void polish(Complex& x) {
        swapPolynomials();
        if (std::fabs(x.imag() / x.real()) < 1e-4) x.imag(0.0);
        const Complex saved = x;
        const Newton outcome = iterate(x);
        if (outcome == Newton::Stalled || outcome == Newton::ZeroRoot) x = saved;
        swapPolynomials();
    }

    bool storeZeroRoot() {
        --m_d1;
        --m_d2;
        deflate(0.0, 0.0, 1);
        store(0.0, 0.0);
        return true;
    }

    void divideAndStore(Complex x) {
        if (std::fabs(x.imag() / x.real()) >= 1e-5) {
            deflate(2.0 * x.real(), std::norm(x), 2);
            store(x.real(), x.imag());
            store(x.real(), -x.imag());
        } else {
            deflate(x.real(), 0.0, 1);
            store(x.real(), 0.0);
        }
    }

    // Divides the working polynomial by z - c (q = 0, one root) or z^2 - c z + q (a conjugate pair).
    void deflate(double c, double q, long roots) {
        m_n -= roots;
        m_cof[1] += c * m_cof[0];
        for (long j = 1; j < m_n; ++j) m_cof[j + 1] += c * m_cof[j] - q * m_cof[j - 1];
    }

    void store(double re, double im) {
        if (m_stored < m_root.size())
            m_root[m_stored] = cmplx{re, im};
        else
            m_root.push_back(cmplx{re, im});
        ++m_stored;
    }

    std::vector<double> m_xcof;
    std::span<double> m_cof;
    long m_m, m_n, m_d1, m_d2;
    std::vector<cmplx>& m_root;
    std::size_t m_stored = 0;
};

}  // namespace

double Utilities::normalProbability(double x) {
    return Statistics{}.normalProbability(x);
}

double Utilities::pnorm(double x, double mean, double sd) {
    if (badSd(sd, datamsg::kCumulativeNormalTitle)) return kNaN;
    return pnorm((x - mean) / sd);
}

std::vector<double> Utilities::pnormArray(double x, std::span<const double> means, double sd) {
    return mapped(means, [&](double mean) { return pnorm(x, mean, sd); });
}

double Utilities::dnorm(double x) {
    return std::exp(-x * x / 2.0) * kInvSqrt2Pi;
}

double Utilities::dnorm(double x, double mean, double sd) {
    if (badSd(sd, datamsg::kDensityNormalTitle)) return kNaN;
    return dnorm((x - mean) / sd) / sd;
}

std::vector<double> Utilities::dnormArray(double x, std::span<const double> means, double sd) {
    return mapped(means, [&](double mean) { return dnorm(x, mean, sd); });
}

double Utilities::dnormLog(double x) {
    return -x * x / 2.0 - kLnSqrtTwoPi;
}

double Utilities::dnormLog(double x, double mean, double sd) {
    if (badSd(sd, datamsg::kLogDensityNormalTitle)) return kNaN;
    return dnormLog((x - mean) / sd) - std::log(sd);
}

std::vector<double> Utilities::dnormLogArray(double x, std::span<const double> means, double sd) {
    return mapped(means, [&](double mean) { return dnormLog(x, mean, sd); });
}

double Utilities::pchisq(double x) {
    const double s = std::sqrt(x);
    return pnorm(s) - pnorm(-s);
}

double Utilities::pchisq(double x, double ncp) {
    const double s = std::sqrt(x), mu = std::sqrt(ncp);
    return pnorm(s - mu) - pnorm(-s - mu);
}

std::vector<double> Utilities::pchisqArray(double x, std::span<const double> ncps) {
    return mapped(ncps, [&](double ncp) { return pchisq(x, ncp); });
}

double Utilities::dchisq(double x) {
    return chisqDensity(x, 0.0, false);
}

double Utilities::dchisq(double x, double ncp) {
    return chisqDensity(x, std::sqrt(ncp), false);
}

std::vector<double> Utilities::dchisqArray(double x, std::span<const double> ncps) {
    return mapped(ncps, [&](double ncp) { return dchisq(x, ncp); });
}

double Utilities::dchisqLog(double x) {
    return chisqDensity(x, 0.0, true);
}

double Utilities::dchisqLog(double x, double ncp) {
    return chisqDensity(x, std::sqrt(ncp), true);
}

std::vector<double> Utilities::dchisqLogArray(double x, std::span<const double> ncps) {
    return mapped(ncps, [&](double ncp) { return dchisqLog(x, ncp); });
}

double Utilities::nextGaussian() {
    double a, b, s;
    do {
        a = 2.0 * uniform32() - 1.0;
        b = 2.0 * uniform32() - 1.0;
        s = a * a + b * b;
    } while (s >= 1.0 || s == 0.0);
    return a * std::sqrt(-2.0 * std::log(s) / s);
}

std::optional<std::vector<double>> Utilities::rnorm(long n, double mean, double sd) {
    if (sd < 0.0) {
        platform::alert(datamsg::kRandomNormalTitle, datamsg::kSdNegative, {"Ok"});
        return std::nullopt;
    }
    if (sd == 0.0) return std::vector<double>(count(n), mean);
    std::vector<double> out(count(n));
    for (double& v : out) v = mean + sd * nextGaussian();
    return out;
}

std::optional<std::vector<double>> Utilities::runiform(long n, double min, double max) {
    if (min > max) {
        platform::alert(datamsg::kRandomUniformTitle, datamsg::kMinAboveMax, {"Ok"});
        return std::nullopt;
    }
    std::vector<double> out(count(n));
    for (double& v : out) v = min + uniform32() * (max - min);
    return out;
}

std::vector<double> Utilities::rchisq(long n, double ncp) {
    const double mu = std::sqrt(ncp);
    std::vector<double> out(count(n));
    for (double& v : out) v = square(nextGaussian() + mu);
    return out;
}

std::uint64_t Utilities::getFactorial(std::uint64_t n) {
    return n < kFactorials.size() ? kFactorials[n] : std::numeric_limits<std::uint64_t>::max();
}

double Utilities::hypot(double a, double b) {
    if (std::fabs(a) > std::fabs(b)) return std::fabs(a) * std::sqrt(1.0 + square(b / a));
    if (b != 0.0) return std::fabs(b) * std::sqrt(1.0 + square(a / b));
    return 0.0;
}

long Utilities::polrt(std::span<const double> xcof, std::span<double> cof, long m, std::vector<cmplx>& root) {
    if (m <= 0) return 1;
    if (m > 36) return 2;
    const auto needed = static_cast<std::size_t>(m) + 1;
    if (xcof.size() < needed || cof.size() < needed)
        throw NorvatekError("polrt: the coefficient and work arrays need degree + 1 values");
    if (xcof[static_cast<std::size_t>(m)] == 0.0) return 4;
    return RootFinder(xcof, cof, m, root).run();
}

}  // namespace norvatek
