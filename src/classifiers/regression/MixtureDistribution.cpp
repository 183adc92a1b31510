/*
 * Fits a discrete mixing distribution to observed values and uses it to shrink, zero or score
 * values. The fit sorts the data, cuts it where neighbouring groups barely interact, solves one
 * least-squares problem per group and stores the joined result in m_mixingDistribution. The
 * subclasses supply the cut test, support points, intervals and probabilities, and their estimates
 * read that stored distribution, so fitting or setting it comes first. Until then the point
 * estimates return their input, while contributions and densities are 0. The estimates over a
 * whole vector finish with the subclass's own trim.
 */
#include "classifiers/regression/MixtureDistribution.h"

#include "classifiers/regression/RegressionMessages.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

namespace {

// The range is half open: from is included and to is not, so a cluster's size is to - from.
std::vector<double> slice(const std::vector<double>& values, long from, long to) {
    return {values.begin() + from, values.begin() + to};
}

// Serves as the denominator for posterior weights, which are left unnormalised until this
// division.
double sumOf(const std::vector<double>& values) {
    double s = 0.0;
    for (double v : values) s += v;
    return s;
}

// Result i belongs to values[i]; the helpers that combine contributions with values rely on this
// matching order and length.
template <typename F>
std::vector<double> mapEach(const std::vector<double>& values, F f) {
    std::vector<double> result;
    result.reserve(values.size());
    for (double x : values) result.push_back(f(x));
    return result;
}

// Sum of density_j * weight_j.
double weightedDensity(const std::vector<double>& densities, const std::vector<double>& weights) {
    // Both vectors run parallel to the support points, so weights must be at least as long as
    // densities.
    double s = 0.0;
    for (std::size_t j = 0; j < densities.size(); ++j) s += densities[j] * weights[j];
    return s;
}

// The values with 0 wherever the contribution is not positive.
std::vector<double> zeroWhereNotPositive(const std::vector<double>& values, const std::vector<double>& contributions) {
    // Each value is judged alone, so unlike keepLeadingRun the outcome does not depend on the
    // order of the values.
    std::vector<double> result = values;
    for (std::size_t i = 0; i < result.size(); ++i)
        if (contributions[i] <= 0.0) result[i] = 0.0;
    return result;
}

// Everything after the first position of the largest cumulative sum becomes 0.
std::vector<double> keepLeadingRun(const std::vector<double>& values, const std::vector<double>& contributions) {
    // Contributions 3, -1, 2, -5 accumulate to 3, 2, 4, -1. The peak is at index 2, so the first
    // three values stay, including the one that contributes -1, and the fourth becomes 0. The
    // order of the input therefore decides the result, and the value at the peak itself is always
    // kept.
    std::vector<double> cumulative(contributions.size());
    double running = 0.0;
    for (std::size_t i = 0; i < contributions.size(); ++i) cumulative[i] = running += contributions[i];
    const auto last = static_cast<std::size_t>(Utilities::maxIndex(cumulative));
    std::vector<double> result = values;
    for (std::size_t i = last + 1; i < result.size(); ++i) result[i] = 0.0;
    return result;
}

}  // namespace

// ---- Fitting ---------------------------------------------------------------------------------------------

void MixtureDistribution::fit(const std::vector<double>& values, int method) {
    // Work on a sorted copy: the cut test compares runs of neighbours, and the caller's vector
    // stays as it was.
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const long N = static_cast<long>(sorted.size());
    DiscreteFunction mixing;
    const auto addCluster = [&](long from, long to) {
        auto cluster = fitForSingleCluster(slice(sorted, from, to), method);
        if (!cluster) return;
        // The single-cluster result is normalised, so it is scaled by the number of values behind
        // it before joining. Clusters of 3 values and 1 value thus enter in the ratio 3 to 1, and
        // the final normalize keeps that ratio.
        cluster->timesEquals(static_cast<double>(to - from));
        mixing.plusEquals(*cluster);
    };
    long start = 0;
    // With fewer than two values there is nowhere to cut, and the closing addCluster takes
    // everything.
    if (N >= 2) {
        for (long b = 1; start + b <= N - 1;) {
            const long c = start + b;
            // A cut before c needs both directions: the current cluster must be far from the first
            // value on the right, and all remaining values must be far from the last one on the
            // left. For 0, 1, 9 with normal components at the default threshold, c = 1 fails
            // because pnorm(-1) is about 0.16, while c = 2 passes, giving the clusters {0, 1} and
            // {9}.
            if (separable(sorted, start, c - 1, sorted[static_cast<std::size_t>(c)]) &&
                separable(sorted, c, N - 1, sorted[static_cast<std::size_t>(c - 1)])) {
                addCluster(start, c);
                start = c;
                b = 1;
            } else {
                // No cut here, so the candidate cluster grows by one value while start stays in
                // place.
                ++b;
            }
        }
    }
    // The loop adds a cluster only when it finds a cut, so the values after the last cut are still
    // waiting here.
    addCluster(start, N);
    mixing.sort();
    mixing.normalize();
    m_mixingDistribution = std::move(mixing);
}

// Sets up A w = b, where A holds each interval's probability under each support point and b the
// share of values observed in that interval. The solver's non-negative w are the proportions of
// the support points.
std::optional<DiscreteFunction> MixtureDistribution::fitForSingleCluster(const std::vector<double>& values,
                                                                         int method) {
    // A lone value is its own support point, so no system is solved and method is not consulted.
    if (values.size() < 2) return DiscreteFunction(values);
    const std::vector<double> points = supportPoints(values, 0).value_or(std::vector<double>{});
    const PaceMatrix intervals = fittingIntervals(values);
    PaceMatrix A = probabilityMatrix(points, intervals);
    PaceMatrix b = empiricalProbability(values, intervals);
    // empiricalProbability returns counts, while A holds probabilities; dividing by the number of
    // values puts both on one scale. With 4 values, a count of 1.5 becomes 0.375.
    const double share = 1.0 / static_cast<double>(values.size());
    for (long i = 0; i < b.getRowDimension(); ++i) b.setTimes(i, 0, share);
    // pvt starts as the identity over the columns of A and is read again after the solver has had
    // it. Weight i then belongs to the point in column pvt[i], not to points[i].
    PaceMatrix::ColumnList pvt(points.size());
    for (std::size_t i = 0; i < pvt.size(); ++i) pvt[i] = static_cast<long>(i);
    std::optional<std::vector<double>> weights;
    if (method == 1) {
        weights = A.nnls(b, pvt);
    } else if (method == 2) {
        weights = A.nnlse1(b, pvt);
    } else {
        platform::alert(regressionmsg::kMixtureError, regressionmsg::kUnknownMethod);
        return std::nullopt;
    }
    std::vector<double> chosen;
    for (long column : pvt) chosen.push_back(points[static_cast<std::size_t>(column)]);
    DiscreteFunction result = weights ? DiscreteFunction(chosen, *weights) : DiscreteFunction(chosen);
    // The points were gathered in the order of pvt, so ascending order has to be restored.
    result.sort();
    result.normalize();
    return result;
}

PaceMatrix MixtureDistribution::empiricalProbability(const std::vector<double>& values, const PaceMatrix& intervals) {
    const long rows = intervals.getRowDimension();
    PaceMatrix counts(rows, 1);
    for (double v : values) {
        for (long r = 0; r < rows; ++r) {
            const double lo = intervals.get(r, 0);
            const double hi = intervals.get(r, 1);
            if (v == lo || v == hi) counts.setPlus(r, 0, 0.5);
            else if (lo < v && v < hi) counts.setPlus(r, 0, 1.0);
        }
    }
    return counts;
}

std::string MixtureDistribution::toString() const {
    return platform::stringWithFormat("The mixing distribution:%@\n",
                                      m_mixingDistribution ? m_mixingDistribution->toString() : std::string());
}

// ---- Normal components -------------------------------------------------------------------------------------

bool NormalMixture::separable(const std::vector<double>& sorted, long first, long last, double v) const {
    // Adds the normal tail probability at each distance from v, with last included, so a larger
    // group needs a wider gap. At the default threshold of 0.05 one neighbour 1.7 away gives about
    // 0.045 and is separable, but two at that distance give about 0.089 and are not.
    double s = 0.0;
    for (long k = first; k <= last; ++k) s += Utilities::pnorm(-std::fabs(v - sorted[static_cast<std::size_t>(k)]));
    return s < m_separatingThreshold;
}

std::optional<std::vector<double>> NormalMixture::supportPoints(const std::vector<double>& values, long /*extra*/) const {
    // fitForSingleCluster handles smaller clusters before asking for points, so the alert concerns
    // direct callers.
    if (values.size() < 2) {
        platform::alert(regressionmsg::kNormalMixtureError, regressionmsg::kTooSmallDataset);
        return std::nullopt;
    }
    return values;
}

PaceMatrix NormalMixture::fittingIntervals(const std::vector<double>& values) const {
    const long n = static_cast<long>(values.size());
    // Each value gets two rows, the interval above it in row i and the one below it in row n + i.
    // With the length 3, x = 2 yields [2, 5] and [-1, 2].
    PaceMatrix intervals(2 * n, 2);
    for (long i = 0; i < n; ++i) {
        const double x = values[static_cast<std::size_t>(i)];
        intervals.set(i, 0, x);
        intervals.set(i, 1, x + m_fittingIntervalLength);
        intervals.set(n + i, 0, x - m_fittingIntervalLength);
        intervals.set(n + i, 1, x);
    }
    return intervals;
}

PaceMatrix NormalMixture::probabilityMatrix(const std::vector<double>& points, const PaceMatrix& intervals) const {
    const long rows = intervals.getRowDimension();
    const long cols = static_cast<long>(points.size());
    PaceMatrix p(rows, cols);
    for (long r = 0; r < rows; ++r)
        for (long j = 0; j < cols; ++j) {
            // The component has mean mu and standard deviation 1, so shifting the ends by mu
            // reduces it to the standard normal. For mu = 2 the interval [2, 5] gets pnorm(3) -
            // pnorm(0), about 0.499.
            const double mu = points[static_cast<std::size_t>(j)];
            p.set(r, j, Utilities::pnorm(intervals.get(r, 1) - mu) - Utilities::pnorm(intervals.get(r, 0) - mu));
        }
    return p;
}

// The distribution must be present and not empty, which the callers check first. The weights do
// not sum to 1, so callers divide by their sum.
std::vector<double> NormalMixture::posteriorWeights(double x) const {
    const auto& points = m_mixingDistribution->getPointValues();
    const auto& weights = m_mixingDistribution->getFunctionValues();
    std::vector<double> e = Utilities::dnormLogArray(x, points, 1.0);
    // Subtracting the largest log density makes the nearest point's factor exp(0) = 1. Without it,
    // an x about 40 away from every point would have densities that all underflow to 0, and the
    // callers would divide 0 by 0. The common factor cancels in their ratios.
    const double top = e[static_cast<std::size_t>(Utilities::maxIndex(e))];
    for (std::size_t j = 0; j < e.size(); ++j) e[j] = std::exp(e[j] - top) * weights[j];
    return e;
}

// Averages the support points by posterior weight, which pulls x towards the points that explain
// it best. With equally weighted points 0 and 4, x = 1 gives the weights 1 and exp(-4), hence
// about 0.07.
double NormalMixture::empiricalBayesEstimate(double x) const {
    if (std::fabs(x) > 10.0) return x;
    if (!m_mixingDistribution || m_mixingDistribution->isEmpty()) return x;
    const auto e = posteriorWeights(x);
    const auto& points = m_mixingDistribution->getPointValues();
    double num = 0.0;
    for (std::size_t j = 0; j < e.size(); ++j) num += points[j] * e[j];
    return num / sumOf(e);
}

std::vector<double> NormalMixture::empiricalBayesEstimate(const std::vector<double>& values) const {
    std::vector<double> result = mapEach(values, [this](double x) { return empiricalBayesEstimate(x); });
    trim(result);
    return result;
}

double NormalMixture::hf(double x) const {
    if (!m_mixingDistribution || m_mixingDistribution->isEmpty()) return 0.0;
    const auto e = posteriorWeights(x);
    const auto& points = m_mixingDistribution->getPointValues();
    double num = 0.0;
    // 2 x mu - x² equals mu² - (x - mu)², the squared error saved by estimating mu with x instead
    // of 0. For x = 3 and mu = 2 it is 4 - 1 = 3; for mu = 0 it is -9.
    for (std::size_t j = 0; j < e.size(); ++j) num += (2.0 * x * points[j] - x * x) * e[j];
    return num / sumOf(e);
}

// The same sum as in hf but weighted by plain densities and not divided by their total. Its size
// therefore shrinks with the density at x, which is harmless where only the sign counts, as in
// subsetEstimate.
double NormalMixture::hFunc(double x) const {
    if (!m_mixingDistribution) return 0.0;
    const auto& points = m_mixingDistribution->getPointValues();
    const auto& weights = m_mixingDistribution->getFunctionValues();
    const auto d = Utilities::dnormArray(x, points, 1.0);
    double s = 0.0;
    for (std::size_t j = 0; j < d.size(); ++j) s += (2.0 * x * points[j] - x * x) * d[j] * weights[j];
    return s;
}

std::vector<double> NormalMixture::h(const std::vector<double>& values) const {
    return mapEach(values, [this](double x) { return hFunc(x); });
}

double NormalMixture::fFunc(double x) const {
    if (!m_mixingDistribution) return 0.0;
    const auto& points = m_mixingDistribution->getPointValues();
    const auto& weights = m_mixingDistribution->getFunctionValues();
    return weightedDensity(Utilities::dnormArray(x, points, 1.0), weights);
}

std::vector<double> NormalMixture::f(const std::vector<double>& values) const {
    return mapEach(values, [this](double x) { return fFunc(x); });
}

std::vector<double> NormalMixture::nestedEstimate(const std::vector<double>& values) const {
    // Contributions are added up across values here, so the normalised hf is used: hFunc would
    // scale each one by the density at its own value.
    std::vector<double> result = keepLeadingRun(values, mapEach(values, [this](double x) { return hf(x); }));
    trim(result);
    return result;
}

std::vector<double> NormalMixture::subsetEstimate(const std::vector<double>& values) const {
    std::vector<double> result = zeroWhereNotPositive(values, h(values));
    trim(result);
    return result;
}

// The threshold itself is included: with the default, both 0.7 and -0.7 become 0.
void NormalMixture::trim(std::vector<double>& values) const {
    for (double& v : values)
        if (std::fabs(v) <= m_trimingThreshold) v = 0.0;
}

// ---- Chi-square components ---------------------------------------------------------------------------------

bool ChiSquareMixture::separable(const std::vector<double>& sorted, long first, long last, double v) const {
    // The square root of such a value behaves much like a normal value with standard deviation 1,
    // so the normal test applies with this object's threshold. The values 4 and 16 have roots 2
    // apart, and pnorm(-2), about 0.023, lets them separate.
    NormalMixture normal;
    normal.setSeparatingThreshold(m_separatingThreshold);
    std::vector<double> roots;
    roots.reserve(sorted.size());
    // All values are converted, not just first to last, so that the indices still fit; none may be
    // negative.
    for (double s : sorted) roots.push_back(std::sqrt(s));
    return normal.separable(roots, first, last, std::sqrt(v));
}

std::optional<std::vector<double>> ChiSquareMixture::supportPoints(const std::vector<double>& values, long extra) const {
    std::vector<double> points;
    // front() is the smallest value only because the fit passes sorted clusters. Small values
    // share the single point 0: 0.1, 0.3, 2 give the points 0 and 2.
    if (extra != 0 || (!values.empty() && values.front() < m_supportThreshold)) points.push_back(0.0);
    for (double x : values)
        if (x > m_supportThreshold) points.push_back(x);
    if (static_cast<long>(points.size()) > m_maxNumSupportPoints) {
        platform::alert(regressionmsg::kChiSquareMixtureError, regressionmsg::kTooManySupportPoints);
        return std::nullopt;
    }
    return points;
}

PaceMatrix ChiSquareMixture::fittingIntervals(const std::vector<double>& values) const {
    const long n = static_cast<long>(values.size());
    const double L = m_fittingIntervalLength;
    const double T = m_fittingIntervalThreshold;
    PaceMatrix intervals(2 * n, 2);
    for (long i = 0; i < n; ++i) {
        const double x = values[static_cast<std::size_t>(i)];
        const double root = std::sqrt(x);
        // The lower end is found on the square-root scale and squared back. For x = 16 the root 4
        // less 3 gives 1, so row i is [1, 16]. A difference below T, negative ones included,
        // becomes 0, since squaring a negative difference would give a false positive end.
        intervals.set(i, 0, root - L >= T ? (root - L) * (root - L) : 0.0);
        intervals.set(i, 1, std::max(T, x));
        intervals.set(n + i, 0, x >= T ? x : 0.0);
        intervals.set(n + i, 1, (root + T) * (root + T));
    }
    return intervals;
}

PaceMatrix ChiSquareMixture::probabilityMatrix(const std::vector<double>& points, const PaceMatrix& intervals) const {
    const long rows = intervals.getRowDimension();
    const long cols = static_cast<long>(points.size());
    PaceMatrix p(rows, cols);
    for (long r = 0; r < rows; ++r)
        for (long j = 0; j < cols; ++j) {
            // A support point is a non-centrality here, the square of a mean, not the mean itself.
            const double ncp = points[static_cast<std::size_t>(j)];
            p.set(r, j, Utilities::pchisq(intervals.get(r, 1), ncp) - Utilities::pchisq(intervals.get(r, 0), ncp));
        }
    return p;
}

double ChiSquareMixture::pace6(double x) const {
    // On the root scale this is the same cut at 10 that NormalMixture applies.
    if (x > 100.0) return x;
    if (!m_mixingDistribution || m_mixingDistribution->isEmpty()) return x;
    const auto& points = m_mixingDistribution->getPointValues();
    const auto& weights = m_mixingDistribution->getFunctionValues();
    std::vector<double> e = Utilities::dchisqLogArray(x, points);
    const double top = e[static_cast<std::size_t>(Utilities::maxIndex(e))];
    double num = 0.0;
    double den = 0.0;
    for (std::size_t j = 0; j < e.size(); ++j) {
        const double w = std::exp(e[j] - top) * weights[j];
        // The average is taken over the roots and squared afterwards, which differs from averaging
        // the points. Points 0 and 4 with equal posterior weight give (0 + 2) / 2 = 1, squared 1,
        // where the plain mean would be 2.
        num += std::sqrt(points[j]) * w;
        den += w;
    }
    const double root = num / den;
    return root * root;
}

std::vector<double> ChiSquareMixture::pace6(const std::vector<double>& values) const {
    std::vector<double> result = mapEach(values, [this](double x) { return pace6(x); });
    trim(result);
    return result;
}

double ChiSquareMixture::hf(double x) const {
    if (!m_mixingDistribution || m_mixingDistribution->isEmpty()) return 0.0;
    const auto& points = m_mixingDistribution->getPointValues();
    const auto& weights = m_mixingDistribution->getFunctionValues();
    const double a = std::sqrt(x);
    std::vector<double> roots;
    std::vector<double> negatedRoots;
    for (double lambda : points) {
        roots.push_back(std::sqrt(lambda));
        negatedRoots.push_back(-std::sqrt(lambda));
    }
    // log phi(a - sqrt(lambda)) and log phi(-a - sqrt(lambda)) = log phi(a + sqrt(lambda)).
    const auto u = Utilities::dnormLogArray(a, roots, 1.0);
    const auto v = Utilities::dnormLogArray(a, negatedRoots, 1.0);
    // Squaring loses the sign, so both a and -a are weighed against each root. One maximum must
    // serve both arrays or their ratio would change. Taking it from u suffices: a and the roots
    // are not negative, so v[j] never exceeds u[j] and no exponent is above 0.
    const double top = u[static_cast<std::size_t>(Utilities::maxIndex(u))];
    double num = 0.0;
    double den = 0.0;
    for (std::size_t j = 0; j < points.size(); ++j) {
        const double e = std::exp(u[j] - top) * weights[j];
        const double g = std::exp(v[j] - top) * weights[j];
        num += (points[j] - a / 2.0) * e - (points[j] + a / 2.0) * g;
        den += e + g;
    }
    return num / den;
}

double ChiSquareMixture::h(double x) const {
    // At x = 0 the two densities of each point are equal and its terms cancel, so 0 is what the
    // sum would give.
    if (x == 0.0 || !m_mixingDistribution) return 0.0;
    const auto& points = m_mixingDistribution->getPointValues();
    const auto& weights = m_mixingDistribution->getFunctionValues();
    const double a = std::sqrt(x);
    double s = 0.0;
    for (std::size_t j = 0; j < points.size(); ++j) {
        const double root = std::sqrt(points[j]);
        s += (points[j] - a / 2.0) * Utilities::dnorm(a - root) * weights[j] -
             (points[j] + a / 2.0) * Utilities::dnorm(-a - root) * weights[j];
    }
    return s;
}

std::vector<double> ChiSquareMixture::h(const std::vector<double>& values) const {
    return mapEach(values, [this](double x) { return h(x); });
}

// An overload beside the vector form, which maps this one over its input without trimming.
double ChiSquareMixture::f(double x) const {
    if (!m_mixingDistribution) return 0.0;
    const auto& points = m_mixingDistribution->getPointValues();
    const auto& weights = m_mixingDistribution->getFunctionValues();
    return weightedDensity(Utilities::dchisqArray(x, points), weights);
}

std::vector<double> ChiSquareMixture::f(const std::vector<double>& values) const {
    return mapEach(values, [this](double x) { return f(x); });
}

std::vector<double> ChiSquareMixture::pace2(const std::vector<double>& values) const {
    // Uses hf rather than h for the running sums, because h carries the density at each x as an
    // extra factor.
    std::vector<double> result = keepLeadingRun(values, mapEach(values, [this](double x) { return hf(x); }));
    trim(result);
    return result;
}

std::vector<double> ChiSquareMixture::pace4(const std::vector<double>& values) const {
    // Only the sign of h matters here, so the undivided form is enough.
    std::vector<double> result = zeroWhereNotPositive(values, h(values));
    trim(result);
    return result;
}

void ChiSquareMixture::trim(std::vector<double>& values) const {
    // No absolute value is taken, unlike in NormalMixture, because these values stand for squares.
    for (double& v : values)
        if (v <= m_trimingThreshold) v = 0.0;
}

}  // namespace norvatek
