#pragma once
// Significance of a given correlation coefficient r for a sample of n pairs: the three probabilities of a
// test of zero correlation, in the order two-tailed, left tail (evidence of a negative correlation),
// right tail (a positive one). Both kernels use t = r sqrt((n - 2)/(1 - r^2)); the Spearman kernel takes
// small-sample probabilities of the rank statistic from tables for n = 5 to 9. Samples of four pairs or
// fewer give 1, 1, 1; two-tailed values are capped at 1.

namespace norvatek {

// Student t on n - 2 degrees of freedom; r = 1 gives 0, 1, 0 and r = -1 gives 0, 0, 1, whatever n.
void pearson_significance(double r, long n, double& both, double& left, double& right);

void spearman_significance(double r, long n, double& both, double& left, double& right);

// P(T <= x) of the t-transformed Spearman statistic for samples of n; meant for x <= 0. For n = 5 to 9
// the tabulated exact probabilities up to each table's switch-over bound, otherwise Student t on n - 2
// degrees of freedom (n <= 2 throws "bad sig,nu in Studentdist").
double spearman_tail(double x, long n);

}  // namespace norvatek
