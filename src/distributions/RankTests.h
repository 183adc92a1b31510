#pragma once
// Rank tests of the hypothesis-test dispatcher: the Mann-Whitney U test, the Wilcoxon signed-rank tests
// (one sample against a median, and paired samples), the Kruskal-Wallis test and the Friedman two-way
// rank test, with the tail approximations of the two signed-rank and rank-sum statistics and the small
// vector routines the paired test is built from.
//
// Probabilities come in the order two-tailed, left, right and are set to 0 on entry. The table-based
// probabilities (Mann-Whitney; Wilcoxon up to 14 nonzero differences for the paired test) are floored at
// 1e-4; every two-tailed value is capped at 1. Samples are read only. Texts thrown:
// distributions/Messages.h (too few observations, unequal paired lengths) and those of the routines
// underneath.

#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {

// ---- Mann-Whitney ----------------------------------------------------------------------------------------

// U = the number of pairs with the x value below the y value (ties count one half). left = P(U >= observed)
// (x tends to lie below y), right = P(U <= observed). m receives the length of y. Fewer than five values
// in either sample: 1, 1, 1 and U unchanged. All values equal: 1, 1, 1 with U = n m / 2.
void mann_whitney_test(const NumVector<double>& x, long count, const NumVector<double>& y, long& m, double& U,
                       double& both, double& left, double& right);

// ln P(S >= s) for the standardized statistic of samples of sizes n1 and n2 (either order), s >= 0: the
// per-size Chebyshev tables for a smaller size of 5 to 14 (interpolated in 1/b beyond the tabulated larger
// sizes), otherwise the large-sample table interpolated in 1/a and 1/b (s above 4 counts as 4).
double mann_whitney_tail(double s, long n1, long n2);

// ---- Wilcoxon signed rank --------------------------------------------------------------------------------

// T = the sum of the ranks of |x - e| over the values above e (values equal to e are dropped; NaN counts
// as different and not above). left = P(T <= observed), right = P(T >= observed). Fewer than five values,
// or fewer than five different from e: 1, 1, 1 and T unchanged.
void wilcoxon_signed_rank(const NumVector<double>& x, long count, double e, double& T, double& both,
                          double& left, double& right);

// ln P(S >= s) for the standardized signed-rank statistic of n ranks, s >= 0: exact tables for n = 5 to
// 24, Chebyshev series for 25 to 30, interpolation in 1/n beyond (extrapolating past 200); 0 for n < 5.
double wilcoxon_tail(double s, long n);

// Paired signed-rank test on the differences y - x (zero differences are dropped, NaN differences kept):
// T = the sum of the ranks of the positive differences. Up to four nonzero differences: 1, 1, 1; 5 to
// 14: the signed-rank tables; 15 and more: the normal approximation without continuity correction or
// floor. Throws "The two vectors must have equal sizes for a paired test".
void wilcoxon_paired(const NumVector<double>& x, const NumVector<double>& y, double& T, double& both,
                     double& left, double& right);

// ---- Kruskal-Wallis and Friedman
// ---------------------------------------------------------------------------

// Groups are the columns of M. Missing values (NaN) are left out of their group, so groups may differ in
// size: H = (12/(N(N+1)) sum R_j^2/n_j - 3(N+1)) / (1 - S/(N^3 - N)), with the chi-square upper tail on
// k - 1 degrees of freedom. All values equal: H = 0, p = 1. Fewer than two rows or columns (or fewer than
// two values) throw the "not enough observations" text.
void kruskal_wallis(const zoridMatrix<double>& M, double& H, double& p);

// Blocks are the rows of M, treatments its columns; Q with the tie correction (the untied form when the
// correction is not usable), chi-square on k - 1 degrees of freedom. Throws like kruskal_wallis.
void friedman_test(const zoridMatrix<double>& M, double& Q, double& left, double& right, double& both);

// ---- Vector routines
// ---------------------------------------------------------------------------------------

// s[i] = 0 where x[i] = y[i], +1 where y[i] > x[i], -1 otherwise (also for NaN). Unequal lengths throw.
NumVector<double> paired_signs(const NumVector<double>& x, const NumVector<double>& y);
// y - x. Unequal lengths throw.
NumVector<double> paired_differences(const NumVector<double>& x, const NumVector<double>& y);
NumVector<double> abs_values(const NumVector<double>& v);
// Midranks of v in v's own order (1-based; a run of equal values shares the mean of its places).
NumVector<double> rank_values(const NumVector<double>& v);
// r with the sign of s applied (negated where s is -1). Unequal lengths throw.
NumVector<double> signed_ranks(const NumVector<double>& s, const NumVector<double>& r);
// c[j] = the number of elements equal to the j-th distinct value of v, ascending. v is sorted in place
// first when its second value is below its first; a v of fewer than two values leaves c untouched.
void tie_counts(NumVector<double>& v, NumVector<double>& c);

void abs_in_place(NumVector<double>& v);
double sum_positive(const NumVector<double>& v);
double sum_negative(const NumVector<double>& v);
// Elements different from 0 (NaN counts).
long count_nonzero(const NumVector<double>& v);
// The smallest value of v strictly between b and the largest value of v, or b when there is none.
double next_value_above(const NumVector<double>& v, double b);

}  // namespace norvatek
