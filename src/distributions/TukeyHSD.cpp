#include "distributions/TukeyHSD.h"

#include <cmath>
#include <limits>

#include "data/core/PresentValues.h"
#include "distributions/Messages.h"
#include "numerics/Messages.h"
#include "numerics/NumericsError.h"
#include "numerics/StudentizedRange.h"
#include "platform/Alert.h"

namespace norvatek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct GroupSummary {
    double mean = kNaN;  // counted from the origin of the groups
    long count = 0;
};

// One origin for every group, their first observation: the means are counted from it, so that groups
// counted from a far origin (a timestamp near 1.7e9, a year) keep the digits of their differences, which
// means taken from 0 lose before they are compared.
double originOf(const std::vector<MultipleComparisonTest::Group>& groups) {
    for (const MultipleComparisonTest::Group& group : groups)
        for (double v : group)
            if (isPresentValue(v)) return v;
    return 0.0;
}

// Mean (counted from `origin`) and count of the observations of a group; a missing entry (NaN, infinite)
// is left out.
GroupSummary summarize(const MultipleComparisonTest::Group& group, double origin) {
    GroupSummary s;
    double sum = 0.0;
    for (double v : group)
        if (isPresentValue(v)) {
            sum += v - origin;
            ++s.count;
        }
    if (s.count > 0) s.mean = sum / static_cast<double>(s.count);
    return s;
}

}  // namespace

double TukeyHSD::compute(long i, long j) {
    const double origin = originOf(groups());
    const GroupSummary a = summarize(get(i), origin), b = summarize(get(j), origin);
    if (a.count == 0 || b.count == 0) {
        platform::alert(distmsg::kTukeyTitle, distmsg::kTukeyEmptyGroupText, {"Ok"});
        return kNaN;
    }
    const double mse = getMeanSquaredError();
    if (!(mse > 0.0) || !std::isfinite(mse)) return kNaN;
    const double counts[] = {static_cast<double>(a.count), static_cast<double>(b.count)};
    const double h = powerMean(-1.0, counts);
    return (a.mean - b.mean) / std::sqrt(mse / h);
}

double TukeyHSD::getCriticalValue() {
    const double groups = static_cast<double>(size());
    const double p = 1.0 - m_alpha, df = static_cast<double>(getTotalCount()) - groups;
    // The ranges the comparisons accept stay those of the published quantile routine.
    if (df < 1.0) numericsFail(messages::kRangeDegreesOfFreedom);
    if (groups < 2.0) numericsFail(messages::kRangeSamples);
    if (!(p >= 0.9 && p <= 0.99)) numericsFail(messages::kRangeP);
    // The published AS 190 quantile stops short of the accuracy the comparisons need (4.045 where the
    // exact value is 4.020 for some designs): the quantile of the range distribution is computed instead.
    return studentizedRangeQuantile(p, groups, df);
}

double TukeyHSD::getSumSquaredError() {
    if (m_sse) return *m_sse;
    // A fresh count: the groups may have changed since the last one.
    m_dataSize = 0;
    double sse = 0.0;
    const double origin = originOf(m_groups);
    for (const Group& group : m_groups) {
        const GroupSummary s = summarize(group, origin);
        for (double v : group)
            if (isPresentValue(v)) sse += (v - origin - s.mean) * (v - origin - s.mean);
        m_dataSize += s.count;
    }
    m_sse = sse;
    return sse;
}

double TukeyHSD::getMeanSquaredError() {
    const double sse = getSumSquaredError();
    const long df = m_dataSize - size();
    m_mse = df > 0 ? sse / static_cast<double>(df) : kNaN;
    return *m_mse;
}

double TukeyHSD::powerMean(double p, std::span<const double> x) {
    double sum = 0.0;
    for (double v : x) sum += std::pow(v, p);
    return std::pow(sum / static_cast<double>(x.size()), 1.0 / p);
}

}  // namespace norvatek
