#include "numerics/StudentizedRange.h"

#include "numerics/GaussLegendre.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace norvatek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double normalCdf(double z) {
    return 0.5 * std::erfc(-z / std::numbers::sqrt2);
}

// The nodes and weights of a composite 16-point rule on [lo, hi] in `panels` equal panels.
struct CompositeRule {
    std::vector<double> nodes, weights;
    CompositeRule(double lo, double hi, int panels) {
        static const QuadratureRule rule = gaussLegendreRule(16);
        const double h = (hi - lo) / panels;
        for (int p = 0; p < panels; ++p) {
            const double centre = lo + (p + 0.5) * h;
            for (std::size_t i = 0; i < rule.nodes.size(); ++i) {
                nodes.push_back(centre + 0.5 * h * rule.nodes[i]);
                weights.push_back(0.5 * h * rule.weights[i]);
            }
        }
    }
};

// P(range of k standard normals <= w) = k * integral phi(z) [Phi(z) - Phi(z - w)]^(k-1) dz. The normal
// density is below 1e-16 outside [-8.5, 8.5]; past w = 13 the range exceeds w with a probability below
// k^2 Phi(-13 / sqrt 2), nothing in double precision.
class RangeCdf {
public:
    RangeCdf() {
        const CompositeRule z(-8.5, 8.5, 17);
        m_z = z.nodes;
        for (std::size_t i = 0; i < m_z.size(); ++i) {
            m_weightedDensity.push_back(z.weights[i] * std::exp(-0.5 * m_z[i] * m_z[i]) /
                                        std::sqrt(2.0 * std::numbers::pi));
            m_cdf.push_back(normalCdf(m_z[i]));
        }
    }
    double operator()(double w, double k) const {
        if (!(w > 0.0)) return 0.0;
        if (w > 13.0) return 1.0;
        double sum = 0.0;
        for (std::size_t i = 0; i < m_z.size(); ++i) {
            const double inside = m_cdf[i] - normalCdf(m_z[i] - w);
            if (inside > 0.0) sum += m_weightedDensity[i] * std::exp((k - 1.0) * std::log(inside));
        }
        return std::min(1.0, k * sum);
    }

private:
    std::vector<double> m_z, m_weightedDensity, m_cdf;
};

const RangeCdf& rangeCdf() {
    static const RangeCdf cdf;
    return cdf;
}

}  // namespace

double studentizedRangeCdf(double q, double k, double df) {
    if (!(k >= 2.0) || !(df > 0.0) || std::isnan(q)) return kNaN;
    if (q <= 0.0) return 0.0;
    const RangeCdf& range = rangeCdf();
    if (df > 25000.0) return range(q, k);
    // s = sqrt(chi-square(df) / df) has density c s^(df-1) exp(-df s^2 / 2), concentrated within
    // sqrt(90 / df) of 1 (a wider reach for very few degrees of freedom). The range cdf at q s rises from
    // 0 to 1 while q s runs from 0 to 13: that stretch gets panels of its own.
    const double logNorm = 0.5 * df * std::log(df) - std::lgamma(0.5 * df) - (0.5 * df - 1.0) * std::log(2.0);
    const double reach = std::sqrt(90.0 / df);
    const double lo = std::max(0.0, 1.0 - reach);
    const double hi = 1.0 + reach + (df < 4.0 ? 10.0 : 0.0);
    const double knee = std::clamp(13.0 / q, lo, hi);
    double sum = 0.0;
    for (const auto& [from, to] : {std::pair{lo, knee}, std::pair{knee, hi}}) {
        if (!(to > from)) continue;
        const CompositeRule s(from, to, 12);
        for (std::size_t i = 0; i < s.nodes.size(); ++i) {
            const double x = s.nodes[i];
            if (x <= 0.0) continue;
            const double density = std::exp(logNorm + (df - 1.0) * std::log(x) - 0.5 * df * x * x);
            sum += s.weights[i] * density * range(q * x, k);
        }
    }
    return std::min(1.0, sum);
}

double studentizedRangeQuantile(double p, double k, double df) {
    if (!(p > 0.0 && p < 1.0) || !(k >= 2.0) || !(df > 0.0)) return kNaN;
    // A bracket by doubling, then regula falsi with the Illinois step (halving the weight of an end that
    // stays), which converges superlinearly on this smooth, increasing cdf.
    double a = 0.0, fa = -p;
    double b = 1.0, fb = studentizedRangeCdf(b, k, df) - p;
    while (fb < 0.0 && b < 1e6) {
        a = b;
        fa = fb;
        b *= 2.0;
        fb = studentizedRangeCdf(b, k, df) - p;
    }
    int side = 0;
    for (int iteration = 0; iteration < 100; ++iteration) {
        const double c = (a * fb - b * fa) / (fb - fa);
        const double fc = studentizedRangeCdf(c, k, df) - p;
        if (fc == 0.0 || b - a < 1e-12 * b) return c;
        if ((fc < 0.0) == (fa < 0.0)) {
            a = c;
            fa = fc;
            if (side == -1) fb *= 0.5;
            side = -1;
        } else {
            b = c;
            fb = fc;
            if (side == 1) fa *= 0.5;
            side = 1;
        }
        if (std::fabs(fc) < 1e-15) return c;
    }
    return 0.5 * (a + b);
}

}  // namespace norvatek
