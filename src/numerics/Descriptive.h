#pragma once
// Descriptive statistics of one sample (moments, mean absolute deviation, median, percentile), of two
// samples (covariance, Pearson and Spearman correlation) and of data sets (covariance, Pearson and
// Spearman matrices and cross-matrices). Degenerate data (one observation, a constant variable) give 0
// instead of failing; refusals throw the texts of numerics/Messages.h before any data is touched.
//
// A data set has one row per observation and one column per variable. The matrix routines use their
// inputs as work space: with two or more observations each column comes back centred (centred ranks for
// the Spearman routines), constant columns as 0. Wherever a size argument is `long&`, the routine
// stores the actual size of its input there.

#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

#include <span>

namespace norvatek {

// Mean, variance, skewness and excess kurtosis (n - 1 standard deviation); outputs start at 0. One value
// or a zero variance throws after the mean (and the variance) have been stored.
void sample_moments(const NumVector<double>& data, double& mean, double& variance, double& skewness,
                    double& kurtosis);
void sample_mean_abs_dev(const NumVector<double>& data, double& meanAbsDev);
void sample_median(const NumVector<double>& data, long& n, double& median);
// p is a percentage in [0, 100]; linear interpolation between order statistics.
void sample_percentile(const NumVector<double>& data, double p, double& percentile);
// The same percentiles at several points from one copy of the data: the order statistics are selected
// in ascending order, each selection within what the one before left to its right.
void sample_percentiles(const NumVector<double>& data, std::span<const double> p, std::span<double> percentiles);

// The first x.count() values of y are used.
double covariance2(const NumVector<double>& x, const NumVector<double>& y, long& n);
double pearson2(const NumVector<double>& x, const NumVector<double>& y);
double spearman2(const NumVector<double>& x, const NumVector<double>& y, long& n);

void covariance_matrix(zoridMatrix<double>& X, long& n, long& p, zoridMatrix<double>& cov);
void pearson_matrix(zoridMatrix<double>& X, zoridMatrix<double>& corr);
void spearman_matrix(zoridMatrix<double>& X, zoridMatrix<double>& corr);
// The first X.nrows() rows of Y are used; Y must have that many.
void cross_covariance_matrix(zoridMatrix<double>& X, zoridMatrix<double>& Y, zoridMatrix<double>& cov);
void pearson_cross_matrix(zoridMatrix<double>& X, zoridMatrix<double>& Y, zoridMatrix<double>& corr);
void spearman_cross_matrix(zoridMatrix<double>& X, zoridMatrix<double>& Y, long& n, long& p, long& q,
                           zoridMatrix<double>& corr);

// Replaces each value by its 1-based midrank among the n values (ties share the mean of their places).
void midranks(double* values, long n);

}  // namespace norvatek
