#pragma once
// Series transforms behind generated series: lags and leads, logs, differences, forward orthogonal
// deviations, products, reciprocals, dummies for one value, fractional differences, Box-Cox transforms
// and running sums. Destinations are full-length series; positions an operation does not write keep
// their content (NA for a fresh destination made by testvec).

#include <cstdint>
#include <span>
#include <vector>

namespace norvatek {

struct VozazovStat_DIZO_dataset;

// n values, all NA; empty for n <= 0.
std::vector<double> testvec(std::int64_t n);

// Missing values at the ends of t1..t2 narrow it; 35 when one remains inside.
int series_adjust_sample(std::span<const double> x, std::int64_t& t1, std::int64_t& t2);
// First position t1..t2 holding NA, or -1.
std::int64_t first_missing_index(std::span<const double> x, std::int64_t t1, std::int64_t t2);

int get_lag(std::int64_t v, std::int64_t lag, std::span<double> xlag, const VozazovStat_DIZO_dataset& dset);
int get_log(std::int64_t v, std::span<double> logvec, const VozazovStat_DIZO_dataset& dset);
// ci 24 first difference, 64 log difference, 109 seasonal difference.
int get_diff(std::int64_t v, std::span<double> diffvec, std::int64_t ci, const VozazovStat_DIZO_dataset& dset);
int get_orthdev(std::int64_t v, std::span<double> xvec, const VozazovStat_DIZO_dataset& dset);
int get_xpx(std::int64_t vi, std::int64_t vj, std::span<double> xvec, const VozazovStat_DIZO_dataset& dset);
int get_inverse(std::int64_t v, std::span<double> xvec, const VozazovStat_DIZO_dataset& dset);
int get_discdum(std::int64_t v, double value, std::span<double> xvec, const VozazovStat_DIZO_dataset& dset);
// Forward orthogonal deviations; the value for t is stored at t + 1.
int orthdev_series(std::span<const double> x, std::span<double> y, const VozazovStat_DIZO_dataset& dset);
// f 279 difference, 280 log difference, 281 seasonal difference.
int diff_series(std::span<const double> x, std::span<double> y, std::int64_t f, const VozazovStat_DIZO_dataset& dset);
int boxcox_series(std::span<const double> x, std::span<double> y, double lambda, const VozazovStat_DIZO_dataset& dset);
// Fractional difference (diff 1) or its inverse filter (diff 0) of the sample (obs < 0) or one observation.
int fracdiff_series(std::span<const double> x, std::span<double> y, double d, int diff, std::int64_t obs,
                    const VozazovStat_DIZO_dataset& dset);
int cum_series(std::span<const double> x, std::span<double> y, const VozazovStat_DIZO_dataset& dset);

}  // namespace norvatek
