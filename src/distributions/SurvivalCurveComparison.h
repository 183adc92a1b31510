#pragma once
// Comparison of survival curves by the G-rho family of tests of Harrington and Fleming (1982): each
// event is weighted by the left-continuous Kaplan-Meier estimate raised to the power rho, so rho = 0 is
// the log-rank (Mantel-Haenszel) test and rho = 1 the Peto-Peto modification of the Gehan-Wilcoxon
// test. Groups are compared within strata (the observed and expected counts and the variance are summed
// over the strata), and one sample can be tested against known survival probabilities (its offsets).
//
// The observations of one stratum form one contiguous run, the strata in ascending order of their
// labels, and within a stratum the times ascend. Problems are reported as lines of the caller's message
// text, which the routines empty when they start; once it holds text no result may be used.

#include <span>
#include <string>

#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {

// The driver. ngroup groups (indices 0..ngroup-1) and nstrat strata; status 1 marks an event, 0 a
// censored time. With two or more offsets the one-sample test is run instead of the group comparison.
// Results: obs and exp (nstrat x ngroup, or 1 x 1 for one sample), var (ngroup x ngroup, or 1 x 1),
// kaplan (n values, written only when rho is not 0), the chi-square statistic and its p-value on k - 1
// degrees of freedom, k being the number of groups with a positive expected count (statistic 0 and
// p-value 1 when fewer than two). The one-sample test forms its statistic for rho = 0 only.
void survival_curve_test(long ngroup, long nstrat, const NumVector<double>& time,
                         const NumVector<long>& status, const NumVector<long>& strata,
                         const NumVector<long>& group, double rho, const NumVector<double>& offset,
                         zoridMatrix<double>& obs, zoridMatrix<double>& exp, double& chisq,
                         zoridMatrix<double>& var, NumVector<double>& kaplan, double& pvalue,
                         std::string& message);

// Checks the data (lengths, at least two groups, group indices, strata runs), marks the last observation
// of each stratum and runs the kernel. observations: n x 3, column 0 the times, column 1 the statuses.
void survival_diff_fit(long ngroup, long nstrat, const zoridMatrix<double>& observations,
                       const NumVector<long>& strata, const NumVector<long>& group, zoridMatrix<double>& obs,
                       double rho, zoridMatrix<double>& exp, zoridMatrix<double>& var,
                       NumVector<double>& kaplan, std::string& message);

// Accumulates, stratum by stratum, the weighted observed and expected event counts per group and the
// variance of their differences. endMark[i] = 1 marks the last observation of a stratum. obs and exp
// must have nstrat rows of ngroup values, var ngroup x ngroup, kaplan n values.
void survival_diff_kernel(long n, long ngroup, long nstrat, double rho, std::span<const double> time,
                          std::span<const long> status, std::span<const long> group,
                          std::span<const long> endMark, zoridMatrix<double>& obs, zoridMatrix<double>& exp,
                          zoridMatrix<double>& var, std::span<double> kaplan);

}  // namespace norvatek
