#pragma once
// One quantile estimated incrementally with the P-squared algorithm: five markers whose heights follow
// the minimum, the p/2, p and (1 + p)/2 quantiles and the maximum, adjusted by parabolic interpolation as
// values arrive; constant memory, one pass. (Jain and Chlamtac, "The P² algorithm for dynamic
// calculation of quantiles and histograms without storing observations", CACM 28(10), 1985.)

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace norvatek {

class IncrementalQuantileEstimator {
public:
    IncrementalQuantileEstimator();  // p = 0.5
    explicit IncrementalQuantileEstimator(double p);

    // Sets the quantile; the desired positions follow from it once five values have been seen.
    void initWithp(double p) { m_p = p; }
    double p() const { return m_p; }
    void add(double x);
    // Values reach the estimator through add only.
    void addValue(double, double) {}
    // The estimate; nothing (after an alert) before five values have been seen.
    std::optional<double> getQuantile() const;
    std::int64_t count() const { return m_count; }
    static std::string globalInfo();

    static double calculatePSquared(double qp1, double q, double qm1, double d, double np1, double n, double nm1);

private:
    void initialize();
    void adjustMarkerHeights();

    double m_p = 0.5;
    std::array<double, 5> m_q{};
    std::array<double, 5> m_n{1, 2, 3, 4, 5};
    std::array<double, 5> m_nPrime{};
    std::array<double, 5> m_nPrimeIncrement{};
    std::int64_t m_count = 0;
};

}  // namespace norvatek
