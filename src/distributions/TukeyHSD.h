#pragma once
// Tukey's honestly significant difference after a one-way analysis of variance, in the Tukey-Kramer form
// for unequal group sizes: the studentized difference of two group means, (mean_i - mean_j) /
// sqrt(MSE / h) with h the harmonic mean of the two group sizes, to be compared with the studentized
// range quantile for size() groups and N - size() degrees of freedom (Applied Statistics algorithm 190).
//
// Tukey, J. W. (1949). Comparing individual means in the analysis of variance. Biometrics 5, 99-114.
// Kramer, C. Y. (1956). Extension of multiple range tests to group means with unequal numbers of
// replications. Biometrics 12, 307-310.

#include <span>

#include "distributions/MultipleComparisonTest.h"
#include "distributions/ZoridStatDistributions.h"

namespace norvatek {

class TukeyHSD : public MultipleComparisonTest {
public:
    TukeyHSD() = default;

    // Replaces the groups.
    void readDataToTest(std::vector<Group> groups) { setGroups(std::move(groups)); }
    // The statistic of groups i and j (the sign follows their order). An empty group alerts and gives
    // NaN; NaN too where the mean squared error is 0 or undefined.
    double compute(long i, long j) override;
    // Studentized range quantile at 1 - alpha; the quantile routine's texts propagate (1 - alpha outside
    // 0.9..0.99, fewer than 2 groups, no degrees of freedom).
    double getCriticalValue() override;
    // Within-group sum of squares about each group's mean (computed once, then cached until the groups
    // change); dataSize becomes the number of observations.
    double getSumSquaredError() override;
    // SSE / (dataSize - size()); NaN without degrees of freedom.
    double getMeanSquaredError() override;
    // (sum x^p / n)^(1/p); p = -1 is the harmonic mean.
    static double powerMean(double p, std::span<const double> x);

    double alpha() const { return m_alpha; }
    void setAlpha(double v) { m_alpha = v; }
    long dataSize() const { return m_dataSize; }
    void setDataSize(long v) { m_dataSize = v; }
    const ZoridStatDistributions& zoridStat() const { return m_zoridStat; }

private:
    double m_alpha = 0.05;
    long m_dataSize = 0;
    ZoridStatDistributions m_zoridStat;
};

}  // namespace norvatek
