// The distribution explorer's tables: density or mass and cumulative probability over a grid of one of

#include "numerics/Constants.h"
// 21 named distributions, and the probability of an interval. Every cumulative value is P(X <= v), for
// the discrete distributions too (whose records keep their own conventions for their other callers).
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>

#include "distributions/DistributionRecords.h"
#include "distributions/HyperGeometricRecord.h"
#include "distributions/Messages.h"
#include "distributions/ZoridStatDistributions.h"
#include "numerics/DistributionFunctions.h"
#include "numerics/MathLib.h"
#include "numerics/NumericsError.h"
#include "platform/Alert.h"

namespace norvatek {
namespace {

using Parameters = ZoridStatDistributions::DistributionParameters;

constexpr double kInvPi = 0.3183098861837907;
constexpr double kLogisticScale = 1.8137993642342178;  // pi / sqrt(3)
constexpr double kContinuousStep = 0.01;
constexpr double kDiscreteStep = 1.0;
// Stands in for 0 on the Beta grid, where the density has no finite value for shapes below 1.
constexpr double kBetaGridStart = 0.00001;

enum class Dist {
    Beta,
    Cauchy,
    Chisquared,
    DoubleExponential,
    Exponential,
    F,
    Gamma,
    Logistic,
    Lognormal,
    Normal,
    Pareto,
    Student,
    UniformContinuous,
    Weibull,
    Bernoulli,
    Binomial,
    Geometric,
    Hypergeometric,
    NegativeBinomial,
    Poisson,
    UniformDiscrete,
};

struct NamedDist {
    const char* name;
    Dist dist;
};

constexpr NamedDist kNames[] = {
    {"Beta", Dist::Beta},
    {"Cauchy", Dist::Cauchy},
    {"Chisquared", Dist::Chisquared},
    {"DoubleExponential", Dist::DoubleExponential},
    {"Exponential", Dist::Exponential},
    {"F", Dist::F},
    {"Gamma", Dist::Gamma},
    {"Logistic", Dist::Logistic},
    {"Lognormal", Dist::Lognormal},
    {"Normal", Dist::Normal},
    {"Pareto", Dist::Pareto},
    {"t", Dist::Student},
    {"UniformContinuous", Dist::UniformContinuous},
    {"Weibull", Dist::Weibull},
    {"Bernoulli", Dist::Bernoulli},
    {"Binomial", Dist::Binomial},
    {"Geometric", Dist::Geometric},
    {"Hypergeometric", Dist::Hypergeometric},
    {"NegativeBinomial", Dist::NegativeBinomial},
    {"Poisson", Dist::Poisson},
    {"UniformDiscrete", Dist::UniformDiscrete},
};

std::optional<Dist> lookup(const std::string& name) {
    for (const NamedDist& entry : kNames)
        if (name == entry.name) return entry.dist;
    return std::nullopt;
}

bool isDiscrete(Dist d) {
    return d >= Dist::Bernoulli;
}

// Continuous distributions whose table shows 0 for both points at v = 0 and whose interval takes
// cdfLow = 0 at a lower bound of 0 (their densities may have no finite value there).
bool zeroAtZero(Dist d) {
    switch (d) {
        case Dist::Beta:  // interval only; the table moves its grid off 0 instead
        case Dist::Chisquared:
        case Dist::Exponential:
        case Dist::F:
        case Dist::Gamma:
        case Dist::Lognormal:
        case Dist::Weibull:
            return true;
        default:
            return false;
    }
}

double param(const Parameters& parameters, const char* key) {
    const auto it = parameters.find(key);
    return it == parameters.end() ? 0.0 : it->second;
}

// Truncation toward zero that stays defined for values beyond the range of long (and NaN, read as 0).
long whole(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.0e18) return LONG_MAX;
    if (v <= -9.0e18) return LONG_MIN;
    return static_cast<long>(v);
}

struct Fault {
    const char* title;
    const char* text;
};

// Rows whose checks and alerts are the same in the tables and the interval request.
std::optional<Fault> sharedFault(Dist d, const Parameters& P) {
    auto p = [&](const char* key) { return param(P, key); };
    using namespace distmsg;
    switch (d) {
        case Dist::Weibull:
            if (p("gamma") <= 0 || p("lambda") <= 0) return Fault{kWeibullTitle, kWeibullText};
            break;
        case Dist::Binomial:
            if (p("p") <= 0 || p("p") >= 1) return Fault{kBinomialTitle, kOpenUnitTableText};
            break;
        case Dist::Geometric:
            if (p("p") <= 0) return Fault{kGeometricTitle, kGeometricText};
            break;
        case Dist::NegativeBinomial:
            if (p("p") <= 0 || p("p") >= 1) return Fault{kNegBinomialTitle, kNegBinomialText};
            break;
        case Dist::Poisson:
            if (p("lambda") <= 0) return Fault{kPoissonTitle, kPoissonText};
            break;
        default:
            break;
    }
    return std::nullopt;
}

std::optional<Fault> hypergeometricFault(const Parameters& P, const char* title) {
    auto p = [&](const char* key) { return param(P, key); };
    if (p("K") <= 0 || p("K") > p("M") || p("N") < 0 || p("M") < 0 || p("M") >= p("N"))
        return Fault{title, distmsg::kHyperText};
    return std::nullopt;
}

// The checks of the density tables, in order; the first that fails names the alert.
std::optional<Fault> tableFault(Dist d, const Parameters& P, double min, double max, double x) {
    auto p = [&](const char* key) { return param(P, key); };
    using namespace distmsg;
    switch (d) {
        case Dist::Beta:
            if (p("alpha") <= 0 || p("beta") <= 0 || x <= 0 || x >= 1)
                return Fault{kBetaParamsTitle, kBetaParamsTableText};
            break;
        case Dist::Cauchy:
            if (p("sigma") <= 0) return Fault{kCauchyTitle, kCauchyTableText};
            break;
        case Dist::Chisquared:
            if (p("nu") < 0) return Fault{kChisqTitle, kChisqTableText};
            break;
        case Dist::DoubleExponential:
            // A zero scale has no density; refused like a negative one.
            if (p("sigma") <= 0) return Fault{kDoubleExpTableTitle, kDoubleExpTableText};
            break;
        case Dist::Exponential:
            if (p("lambda") <= 0) return Fault{kExponTableTitle, kExponTableText};
            break;
        case Dist::F:
            if (min <= 0 || p("nu1") < 1 || p("nu2") < 1) return Fault{kFTableTitle, kFText};
            break;
        case Dist::Gamma:
            if (p("alpha") <= 0 || p("beta") <= 0) return Fault{kGammaTitle, kGammaText};
            break;
        case Dist::Logistic:
            // mu is a location and may take any value; the scale beta is checked by the record.
            break;
        case Dist::Lognormal:
            if (min < 0 || p("sigma") <= 0) return Fault{kLognormalTitle, kSigmaPositiveTableText};
            break;
        case Dist::Normal:
            if (p("sigma") <= 0) return Fault{kNormalTitle, kSigmaPositiveTableText};
            break;
        case Dist::Pareto:
            if (p("alpha") <= 0 || p("beta") <= 0 || min <= 0 || min >= p("alpha"))
                return Fault{kParetoTitle, kParetoTableText};
            break;
        case Dist::Student:
            if (p("nu") < 1) return Fault{kStudentTitle, kStudentText};
            break;
        case Dist::UniformContinuous:
            if (p("b") > max || min > p("a") || p("a") >= p("b"))
                return Fault{kUniformTableTitle, kUniformTableText};
            break;
        case Dist::Bernoulli:
            if (p("p") <= 0 || p("p") >= 1) return Fault{kBernoulliTableTitle, kOpenUnitTableText};
            break;
        case Dist::Hypergeometric:
            return hypergeometricFault(P, kHyperTableTitle);
        case Dist::UniformDiscrete:
            // The support is 1..n, so n must be at least 1.
            if (x <= 0 || whole(p("n")) < 1) return Fault{kUniformDiscreteTitle, kUniformDiscreteText};
            break;
        default:
            return sharedFault(d, P);
    }
    return std::nullopt;
}

// The checks of the interval probabilities, in order.
std::optional<Fault> intervalFault(Dist d, const Parameters& P, double low, double high) {
    auto p = [&](const char* key) { return param(P, key); };
    using namespace distmsg;
    switch (d) {
        case Dist::Beta:
            if (low < 0 || high > 1) return Fault{kBetaBoundsTitle, kBetaBoundsText};
            if (p("alpha") <= 0 || p("beta") <= 0) return Fault{kBetaParamsTitle, kBetaParamsText};
            break;
        case Dist::Cauchy:
            if (p("sigma") <= 0) return Fault{kCauchyTitle, kCauchyText};
            break;
        case Dist::Chisquared:
            if (p("nu") <= 0) return Fault{kChisqTitle, kChisqText};
            break;
        case Dist::DoubleExponential:
            if (p("sigma") <= 0) return Fault{kDoubleExpTitle, kDoubleExpText};
            break;
        case Dist::Exponential:
            if (p("lambda") <= 0) return Fault{kExponTitle, kExponText};
            if (low < 0) return Fault{kExponBoundsTitle, kExponBoundsText};
            break;
        case Dist::F:
            if (low <= 0 || p("nu1") < 1 || p("nu2") < 1) return Fault{kFTitle, kFText};
            break;
        case Dist::Gamma:
            if (low < 0) return Fault{kGammaBoundsTitle, kNonNegativeBoundsText};
            if (p("alpha") <= 0 || p("beta") <= 0) return Fault{kGammaTitle, kGammaText};
            break;
        case Dist::Logistic:
            break;
        case Dist::Lognormal:
            if (low < 0) return Fault{kLognormalBoundsTitle, kNonNegativeBoundsText};
            if (p("sigma") <= 0) return Fault{kLognormalTitle, kSigmaPositiveText};
            break;
        case Dist::Normal:
            if (p("sigma") <= 0) return Fault{kNormalTitle, kSigmaPositiveText};
            break;
        case Dist::Pareto:
            if (p("alpha") <= 0 || p("beta") <= 0 || low <= 0 || low >= p("alpha"))
                return Fault{kParetoTitle, kParetoText};
            break;
        case Dist::Student:
            if (p("nu") < 1) return Fault{kStudentTitle, kStudentText};
            break;
        case Dist::UniformContinuous:
            if (high > p("b") || p("a") > low || p("a") >= p("b")) return Fault{kUniformTitle, kUniformText};
            break;
        case Dist::Bernoulli:
            if (p("p") <= 0 || p("p") >= 1) return Fault{kBernoulliTitle, kOpenUnitText};
            break;
        case Dist::Hypergeometric:
            return hypergeometricFault(P, kHyperTitle);
        case Dist::UniformDiscrete:
            if (low <= 0 || high < 0 || whole(p("n")) < 1)
                return Fault{kUniformDiscreteTitle, kUniformDiscreteText};
            break;
        default:
            return sharedFault(d, P);
    }
    return std::nullopt;
}

// One distribution made ready: its density (or mass at the truncated value) and P(X <= v). Making it
// runs the record's own parameter checks, which throw their texts.
struct Evaluator {
    std::function<double(double)> density;
    std::function<double(double)> cumulative;
};

Evaluator continuous(Dist d, const Parameters& P) {
    auto p = [&](const char* key) { return param(P, key); };
    switch (d) {
        case Dist::Beta: {
            Betadist rec(p("alpha"), p("beta"));
            return {[rec](double v) { return pdf(rec, v); }, [rec](double v) { return cdf(rec, v); }};
        }
        case Dist::Cauchy: {
            const Cauchydist rec(p("theta"), p("sigma"));
            return {[rec](double v) {
                        const double z = (v - rec.mu) / rec.sig;
                        return kInvPi / (rec.sig * (1.0 + z * z));
                    },
                    [rec](double v) { return std::atan2(v - rec.mu, rec.sig) * kInvPi + 0.5; }};
        }
        case Dist::Chisquared: {
            Chisqdist rec(p("nu"));
            return {[rec](double v) { return pdf(rec, v); }, [rec](double v) mutable { return rec.cdf(v); }};
        }
        case Dist::DoubleExponential: {
            const DoubleExpondist rec(p("mean"), p("sigma"));
            return {
                [rec](double v) { return std::exp(-std::fabs(v - rec.mu) / rec.sigma) / (2.0 * rec.sigma); },
                [rec](double v) { return cdf(rec, v); }};
        }
        case Dist::Exponential: {
            const Expondist rec(p("lambda"));
            return {[rec](double v) { return pdf(rec, v); }, [rec](double v) { return cdf(rec, v); }};
        }
        case Dist::F: {
            const Fdist rec(p("nu1"), p("nu2"));
            return {[rec](double v) { return pdf(rec, v); }, [rec](double v) { return cdf(rec, v); }};
        }
        case Dist::Gamma: {
            Gammadist rec(p("alpha"), p("beta"));
            return {[rec](double v) { return pdf(rec, v); }, [rec](double v) mutable { return cdf(rec, v); }};
        }
        case Dist::Logistic: {
            // beta is the standard deviation; the scale is beta / kLogisticScale.
            const Logisticdist rec(p("mu"), p("beta"));
            auto e = [rec](double v) {
                return std::exp(-std::fabs(kLogisticScale * (v - rec.mu) / rec.sig));
            };
            return {[rec, e](double v) {
                        const double ev = e(v);
                        return kLogisticScale * ev / (rec.sig * (1.0 + ev) * (1.0 + ev));
                    },
                    [rec, e](double v) {
                        const double ev = e(v);
                        return v >= rec.mu ? 1.0 / (1.0 + ev) : ev / (1.0 + ev);
                    }};
        }
        case Dist::Lognormal: {
            const Lognormaldist rec(p("mean"), p("sigma"));
            return {[rec](double v) { return pdf(rec, v); }, [rec](double v) { return cdf(rec, v); }};
        }
        case Dist::Normal: {
            const Normaldist rec(p("mean"), p("sigma"));
            return {[rec](double v) {
                        const double z = (v - rec.mu) / rec.sig;
                        return kInvSqrt2Pi / rec.sig * std::exp(-0.5 * z * z);
                    },
                    [rec](double v) { return cdf(rec, v); }};
        }
        case Dist::Pareto: {
            const Paretodist rec(p("alpha"), p("beta"));
            const double a = rec.alpha, b = rec.paretobeta;
            return {[a, b](double v) { return v < a ? 0.0 : b * std::pow(a, b) * std::pow(v, -(b + 1.0)); },
                    [a, b](double v) { return v < a ? 0.0 : 1.0 - std::pow(a, b) * std::pow(v, -b); }};
        }
        case Dist::Student: {
            const Studentdist rec(p("nu"), 0.0, 1.0);
            return {[rec](double v) { return pdf(rec, v); }, [rec](double v) { return cdf(rec, v); }};
        }
        case Dist::UniformContinuous: {
            const double a = p("a"), b = p("b");
            return {[a, b](double v) { return v < a || v > b ? 0.0 : 1.0 / (b - a); },
                    [a, b](double v) { return v < a   ? 0.0
                                              : v > b ? 1.0
                                                      : (v - a) / (b - a); }};
        }
        case Dist::Weibull: {
            // Density (gamma / lambda) v^(gamma - 1) exp(-v^gamma / lambda) on v >= 0; nothing below 0.
            const Weibulldist rec(p("gamma"), p("lambda"));
            const double g = rec.gamma, l = rec.lambda;
            return {[g, l](double v) {
                        return v < 0 ? 0.0 : (g / l) * std::pow(v, g - 1.0) * std::exp(-std::pow(v, g) / l);
                    },
                    [g, l](double v) { return v < 0 ? 0.0 : 1.0 - std::exp(-std::pow(v, g) / l); }};
        }
        default:
            return {};
    }
}

Evaluator discrete(Dist d, const Parameters& P) {
    auto p = [&](const char* key) { return param(P, key); };
    switch (d) {
        case Dist::Bernoulli: {
            const Bernoullidist rec(p("p"));
            return {[rec](double v) { return pdf(rec, whole(v)); },
                    [rec](double v) {
                        const long k = whole(v);
                        return k < 0 ? 0.0 : k == 0 ? 1.0 - rec.p : 1.0;
                    }};
        }
        case Dist::Binomial: {
            // The cumulative comes from the incomplete beta integral of the special-function library:
            // the record's own one loses the far tails of large samples.
            const Binomialdist rec(whole(p("n")), p("p"));
            return {[rec](double v) { return pdf(rec, whole(v)); },
                    [rec](double v) {
                        const long k = whole(v);
                        return k < 0 ? 0.0 : k >= rec.n ? 1.0 : cephes::bdtr(k, rec.n, rec.pe);
                    }};
        }
        case Dist::Geometric: {
            // 1 - (1 - p)^k without cancellation for small p.
            const Geometricdist rec(p("p"));
            return {[rec](double v) { return pdf(rec, whole(v)); },
                    [rec](double v) {
                        const long k = whole(v);
                        return k <= 0 ? 0.0 : -std::expm1(static_cast<double>(k) * std::log1p(-rec.p));
                    }};
        }
        case Dist::Hypergeometric: {
            HyperGeometricdist rec(whole(p("N")), whole(p("M")), whole(p("K")));
            // Along a grid the next cumulative value adds one probability to the previous one, so a
            // table costs one pass over the support rather than one per point.
            return {[rec](double v) { return pdf(rec, whole(v)); },
                    [rec, lastK = -1L, lastCdf = 0.0](double v) mutable {
                        const long k = whole(v);
                        if (k < 0) return 0.0;
                        lastCdf = lastK >= 0 && k == lastK + 1 && k <= rec.popsize
                                      ? std::min(1.0, lastCdf + pdf(rec, k))
                                      : cdf(rec, k);
                        lastK = k;
                        return lastCdf;
                    }};
        }
        case Dist::NegativeBinomial: {
            const NegativeBinomialdist rec(whole(p("r")), p("p"));
            return {[rec](double v) { return pdf(rec, whole(v)); },
                    [rec](double v) {
                        const long k = whole(v);
                        return k < 0 ? 0.0 : cephes::nbdtr(k, rec.r, rec.p);
                    }};
        }
        case Dist::Poisson: {
            // The record's cdf(k) is P(X < k).
            Poissondist rec(p("lambda"));
            return {[rec](double v) { return pdf(rec, whole(v)); },
                    [rec](double v) mutable {
                        const long k = whole(v);
                        return k < 0 ? 0.0 : k == LONG_MAX ? 1.0 : cdf(rec, k + 1);
                    }};
        }
        case Dist::UniformDiscrete: {
            const long n = whole(p("n"));
            const double mass = 1.0 / static_cast<double>(n);
            return {[n, mass](double v) {
                        const long k = whole(v);
                        return k >= 1 && k <= n ? mass : 0.0;
                    },
                    [n](double v) {
                        const long k = whole(v);
                        return k < 1 ? 0.0 : k >= n ? 1.0 : static_cast<double>(k) / static_cast<double>(n);
                    }};
        }
        default:
            return {};
    }
}

Evaluator makeEvaluator(Dist d, const Parameters& P) {
    return isDiscrete(d) ? discrete(d, P) : continuous(d, P);
}

bool tooWide(double min, double max, double step) {
    const double intervals = (max - min) / step;
    return !(intervals < static_cast<double>(ZoridStatDistributions::kMaxTablePoints));
}

}  // namespace

namespace {

// Silences the special functions' reports while alive (their quiet hook).
struct QuietMathErrors {
    QuietMathErrors() { cephes::set_math_error_hook(this); }
    ~QuietMathErrors() { cephes::set_math_error_hook(nullptr); }
    QuietMathErrors(const QuietMathErrors&) = delete;
    QuietMathErrors& operator=(const QuietMathErrors&) = delete;
};

}  // namespace

void ZoridStatDistributions::calculateProbabilities(const std::string& name,
                                                    const DistributionParameters& parameters) {
    const double min = param(parameters, "minrange");
    const double max = param(parameters, "maxrange");
    const double x = param(parameters, "x");
    m_errorFlag = false;
    // Written so that a NaN bound fails too.
    if (!(min <= x && x <= max)) {
        m_errorFlag = true;
        platform::alert(distmsg::kExplorerRangeTitle, distmsg::kExplorerRangeText, {"Ok"});
        return;
    }
    const std::optional<Dist> dist = lookup(name);
    const double step = dist && isDiscrete(*dist) ? kDiscreteStep : kContinuousStep;
    if (dist && tooWide(min, max, step)) {
        m_errorFlag = true;
        platform::alert(distmsg::kExplorerRangeTitle, distmsg::kExplorerTooWideText, {"Ok"});
        return;
    }
    m_pointsForProbabilityDensity.clear();
    m_pointsForCumulativeDensity.clear();
    if (!dist) return;
    if (const auto fault = tableFault(*dist, parameters, min, max, x)) {
        m_errorFlag = true;
        platform::alert(fault->title, fault->text, {"Ok"});
        return;
    }
    try {
        // Far in its tails a table's values underflow to their exact 0 or 1, and the special functions
        // would report each such point: two lines of log a point, 375,000 for a Poisson table of 190,001
        // points, which took longer than the table. Nothing here reads their error flag.
        const QuietMathErrors quiet;
        Evaluator evaluator = makeEvaluator(*dist, parameters);
        // The hypergeometric tables end at the number drawn.
        const std::optional<double> last = *dist == Dist::Hypergeometric
                                               ? std::optional<double>(whole(param(parameters, "K")))
                                               : std::nullopt;
        const bool zeroPoints = zeroAtZero(*dist) && *dist != Dist::Beta;
        // The running sum is the grid: each value adds the step to the previous one.
        for (double v = min; v <= max; v += step) {
            if (last && v > *last) break;
            if (*dist == Dist::Beta && v == 0.0) v = kBetaGridStart;
            if (zeroPoints && v == 0.0) {
                m_pointsForProbabilityDensity.push_back({v, 0.0});
                m_pointsForCumulativeDensity.push_back({v, 0.0});
                continue;
            }
            m_pointsForProbabilityDensity.push_back({v, evaluator.density(v)});
            m_pointsForCumulativeDensity.push_back({v, evaluator.cumulative(v)});
        }
        m_probabilityX = evaluator.cumulative(x);
    } catch (const NumericsError& error) {
        m_errorFlag = true;
        platform::alert(distmsg::kReviewInputTitle, error.what(), {"Ok"});
    }
}

void ZoridStatDistributions::calculateCDFProbabilities(const std::string& name, double inputXLow,
                                                       double inputXHigh,
                                                       const DistributionParameters& parameters) {
    const double low = inputXLow, high = inputXHigh;
    m_errorFlag = false;
    if (!(low <= high)) {
        m_errorFlag = true;
        platform::alert(distmsg::kIntervalTitle, distmsg::kIntervalText, {"Ok"});
        return;
    }
    m_intervalProbabilities.clear();
    const std::optional<Dist> dist = lookup(name);
    if (!dist) return;
    if (const auto fault = intervalFault(*dist, parameters, low, high)) {
        m_errorFlag = true;
        platform::alert(fault->title, fault->text, {"Ok"});
        return;
    }
    try {
        // Far in its tails a table's values underflow to their exact 0 or 1, and the special functions
        // would report each such point: two lines of log a point, 375,000 for a Poisson table of 190,001
        // points, which took longer than the table. Nothing here reads their error flag.
        const QuietMathErrors quiet;
        Evaluator evaluator = makeEvaluator(*dist, parameters);
        double cdfLow = 0.0, cdfHigh = 0.0;
        if (isDiscrete(*dist)) {
            // P(l <= X <= h) = P(X <= h) - P(X <= l - 1) on the truncated bounds.
            const long l = whole(low), h = whole(high);
            cdfLow = l == LONG_MIN ? 0.0 : evaluator.cumulative(static_cast<double>(l - 1));
            m_intervalProbabilities["cdfLow"] = cdfLow;
            cdfHigh = evaluator.cumulative(static_cast<double>(h));
        } else {
            cdfLow = zeroAtZero(*dist) && low == 0.0 ? 0.0 : evaluator.cumulative(low);
            m_intervalProbabilities["cdfLow"] = cdfLow;
            cdfHigh = evaluator.cumulative(high);
        }
        m_intervalProbabilities["cdfHigh"] = cdfHigh;
        m_intervalProbabilities["probLowHigh"] = cdfHigh - cdfLow;
    } catch (const NumericsError& error) {
        m_errorFlag = true;
        platform::alert(distmsg::kReviewInputTitle, error.what(), {"Ok"});
    }
}

}  // namespace norvatek
