#pragma once
// Logarithms of one-sided tail probabilities of the standardised Mann-Whitney and Wilcoxon signed-rank
// statistics, as Chebyshev expansions per tabulated sample size, and the interpolated value at s = 3
// for large samples. The rank tests take exp of these values.

#include <span>

namespace norvatek {

// sum c[k] T_k(x) of the Chebyshev polynomials T_k (by their three-term recurrence, summed from c0 up);
// c holds at least two coefficients.
double chebyshevSeries(std::span<const double> c, double x);

// Mann-Whitney for min(n1, n2) = k and max(n1, n2) = 15 (also the first node of the interpolation in
// 1/max for max >= 30). s is the standardised statistic (s >= 0).
double mwu_tail_n5(const double* s);
double mwu_tail_n6(const double* s);
double mwu_tail_n7(const double* s);
double mwu_tail_n8(const double* s);
double mwu_tail_n9(const double* s);
double mwu_tail_n10(const double* s);
double mwu_tail_n11(const double* s);
double mwu_tail_n12(const double* s);
double mwu_tail_n13(const double* s);
double mwu_tail_n14(const double* s);
// Wilcoxon signed-rank for n = 30.
double wsr_tail_cheb(const double* s);
// Mann-Whitney at s = 3 for min(n1, n2) >= 15, by quadratic interpolation in 1/n1 and 1/n2.
double mwu_tail_node3(long n1, long n2);

}  // namespace norvatek
