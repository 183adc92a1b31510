#pragma once
// Estimating a mixing distribution from values: a discrete distribution over support points such that
// the values look like draws from the mixture of one fixed-shape component per support point. The sorted
// values are split into clusters that lie far enough apart, each cluster is fitted by matching interval
// probabilities with non-negative least squares, and the clusters' results are joined weighted by their
// sizes. The component shape, the support points, the intervals and the separation test belong to the
// subclasses: normal components of standard deviation 1 (NormalMixture) and non-central chi-square
// components with one degree of freedom (ChiSquareMixture). Each subclass re-estimates values from its
// fitted mixture in the ways pace regression uses them.

#include "classifiers/regression/DiscreteFunction.h"
#include "classifiers/regression/PaceMatrix.h"

#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class MixtureDistribution {
public:
    virtual ~MixtureDistribution() = default;

    // Fits by non-negative least squares (method 1) or with the proportions constrained to sum to 1
    // (method 2); replaces any earlier fit.
    void fit(const std::vector<double>& values, int method = 1);
    // One cluster's fit; nothing for an unknown method (after the alert "Mixture Distribution Error" /
    // "Unknown method").
    std::optional<DiscreteFunction> fitForSingleCluster(const std::vector<double>& values, int method);
    // Per interval: 1 for each value strictly inside, 0.5 for a value on either end.
    static PaceMatrix empiricalProbability(const std::vector<double>& values, const PaceMatrix& intervals);

    const std::optional<DiscreteFunction>& getMixingDistribution() const { return m_mixingDistribution; }
    void setMixingDistribution(DiscreteFunction mixing) { m_mixingDistribution = std::move(mixing); }
    std::string toString() const;

    // ---- What a component shape supplies ----------------------------------------------------------------
    // Whether sorted[first..last] lie far enough from v to be fitted apart.
    virtual bool separable(const std::vector<double>& sorted, long first, long last, double v) const = 0;
    // The support points of a cluster (nothing when refused); `extra` asks for the point 0 as well.
    virtual std::optional<std::vector<double>> supportPoints(const std::vector<double>& values, long extra) const = 0;
    // One interval per row: lower end in column 0, upper end in column 1.
    virtual PaceMatrix fittingIntervals(const std::vector<double>& values) const = 0;
    // The probability of each interval (rows) under the component at each support point (columns).
    virtual PaceMatrix probabilityMatrix(const std::vector<double>& points, const PaceMatrix& intervals) const = 0;

protected:
    std::optional<DiscreteFunction> m_mixingDistribution;
};

class NormalMixture : public MixtureDistribution {
public:
    bool separable(const std::vector<double>& sorted, long first, long last, double v) const override;
    // A copy of the values; fewer than 2 alert "Normal Mixture Error" and give nothing.
    std::optional<std::vector<double>> supportPoints(const std::vector<double>& values, long extra) const override;
    PaceMatrix fittingIntervals(const std::vector<double>& values) const override;
    PaceMatrix probabilityMatrix(const std::vector<double>& points, const PaceMatrix& intervals) const override;

    // The posterior mean of the true value; a value beyond 10 in absolute value is its own estimate.
    double empiricalBayesEstimate(double x) const;
    std::vector<double> empiricalBayesEstimate(const std::vector<double>& values) const;
    // Keeps the leading run of values whose summed contributions are largest, zeroes the rest.
    std::vector<double> nestedEstimate(const std::vector<double>& values) const;
    // Zeroes each value whose expected contribution is not positive.
    std::vector<double> subsetEstimate(const std::vector<double>& values) const;
    // Values with absolute value up to the trimming threshold become 0.
    void trim(std::vector<double>& values) const;
    // The expected contribution of a value: posterior-weighted (hf) and unnormalised (hFunc).
    double hf(double x) const;
    double hFunc(double x) const;
    std::vector<double> h(const std::vector<double>& values) const;
    // The mixture density.
    double fFunc(double x) const;
    std::vector<double> f(const std::vector<double>& values) const;

    double getSeparatingThreshold() const { return m_separatingThreshold; }
    void setSeparatingThreshold(double t) { m_separatingThreshold = t; }
    double getTrimingThreshold() const { return m_trimingThreshold; }
    void setTrimingThreshold(double t) { m_trimingThreshold = t; }

private:
    // Posterior weights exp(log phi(x - mu_j) - max) * w_j.
    std::vector<double> posteriorWeights(double x) const;

    double m_separatingThreshold = 0.05;
    double m_trimingThreshold = 0.7;
    double m_fittingIntervalLength = 3.0;
};

class ChiSquareMixture : public MixtureDistribution {
public:
    // The normal test on the square roots.
    bool separable(const std::vector<double>& sorted, long first, long last, double v) const override;
    // 0 (when `extra` is not 0 or the smallest value is below the support threshold), then every value
    // above the threshold; more than 200 points alert "Too many support points" and give nothing.
    std::optional<std::vector<double>> supportPoints(const std::vector<double>& values, long extra) const override;
    PaceMatrix fittingIntervals(const std::vector<double>& values) const override;
    PaceMatrix probabilityMatrix(const std::vector<double>& points, const PaceMatrix& intervals) const override;

    // The posterior estimate of a squared value; a value above 100 is its own estimate.
    double pace6(double x) const;
    std::vector<double> pace6(const std::vector<double>& values) const;
    // Keeps the leading run whose summed contributions are largest.
    std::vector<double> pace2(const std::vector<double>& values) const;
    // Zeroes each value whose expected contribution is not positive.
    std::vector<double> pace4(const std::vector<double>& values) const;
    // Values up to the trimming threshold (negative ones included) become 0.
    void trim(std::vector<double>& values) const;
    double hf(double x) const;
    double h(double x) const;
    std::vector<double> h(const std::vector<double>& values) const;
    double f(double x) const;
    std::vector<double> f(const std::vector<double>& values) const;

    double getSeparatingThreshold() const { return m_separatingThreshold; }
    void setSeparatingThreshold(double t) { m_separatingThreshold = t; }
    double getTrimingThreshold() const { return m_trimingThreshold; }
    void setTrimingThreshold(double t) { m_trimingThreshold = t; }

private:
    double m_separatingThreshold = 0.05;
    double m_trimingThreshold = 0.5;
    double m_supportThreshold = 0.5;
    long m_maxNumSupportPoints = 200;
    double m_fittingIntervalLength = 3.0;
    double m_fittingIntervalThreshold = 0.5;
};

}  // namespace norvatek
