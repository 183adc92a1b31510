/*
 * Gives names to the message literals, grouped by the part of the library they belong to. Each
 * name is an inline constexpr pointer, so the including files share one object, and the text lives
 * as long as the program: nothing has to copy or free it. Long texts are written as adjacent
 * literals, which the compiler joins without adding a space. Some texts are equal or nearly so,
 * which means a caught text does not always tell which constant it came from.
 */
#pragma once
// The fixed texts the numerical library throws (as NumericsError). They are shown to the user as they
// stand and compared by tests, so their wording, spacing and spelling are kept exactly.

namespace norvatek::messages {

// Special functions.
inline constexpr const char* kBadArgGammln = "bad arg in gammln";
// A factorial in double has an upper limit as well: 170! is about 7.3e306, while 171! exceeds the
// largest double.
inline constexpr const char* kFactrlOutOfRange = "factrl out of range";
// Names the negative side only: ln n! stays representable far beyond the n at which n! itself
// overflows.
inline constexpr const char* kNegativeArgFactln = "negative arg in factln";
inline constexpr const char* kBadArgsBico = "bad args in bico";
// A negative argument can be reflected first, by erfc(-x) = 2 - erfc(x).
inline constexpr const char* kErfccheb = "erfccheb requires nonnegative argument";
// The two incomplete gamma functions are complementary, P + Q = 1; separate texts show which of
// them was asked for.
inline constexpr const char* kBadArgsGammp = "bad args in gammp";
inline constexpr const char* kBadArgsGammq = "bad args in gammq";
inline constexpr const char* kBadAbBetai = "Bad a or b in routine betai";
// Kept apart from the text for a and b, so the message tells a bad point from bad parameters.
inline constexpr const char* kBadXBetai = "Bad x in routine betai";
inline constexpr const char* kNoSuchInverse = "no such inverse value";
// Iteration caps of loops that would otherwise run on for ever (NaN or infinite arguments).
inline constexpr const char* kNoConvergenceGser = "no convergence in gser";
// Ordered comparisons with NaN are false, so a convergence test on NaN is never met and only the
// cap ends such a loop.
inline constexpr const char* kNoConvergenceGcf = "no convergence in gcf";
inline constexpr const char* kNoConvergenceInvxlogx = "no convergence in invxlogx";

// Distribution objects.
inline constexpr const char* kBadSigNormal = "bad sig in Normaldist";
inline constexpr const char* kBadNuChisq = "bad nu in Chisqdist";
// nu belongs to the distribution and x2 is the point it is evaluated at, hence two texts for one
// distribution.
inline constexpr const char* kBadX2Chisq = "bad x2 in Chisqdist";
inline constexpr const char* kBadSigNuStudent = "bad sig,nu in Studentdist";
inline constexpr const char* kBadArgsBinomial = "bad args in Binomialdist";
// One text covers both degrees of freedom, so it does not tell which of them was rejected.
inline constexpr const char* kBadNuF = "bad nu1,nu2 in Fdist";
inline constexpr const char* kBadArgsHyperGeometric = "bad args in HyperGeometricdist";
inline constexpr const char* kBadAlphBetBeta = "bad alph,bet in Betadist";
inline constexpr const char* kBadSigCauchy = "bad sig in Cauchydist";
inline constexpr const char* kBadSigmaDoubleExpon = "bad sigma in DoubleExpondist";
inline constexpr const char* kBadBetExpon = "bad bet in Expondist";
inline constexpr const char* kBadAlphBetGamma = "bad alph,bet in Gammadist";
inline constexpr const char* kBadSigLogistic = "bad sig in Logisticdist";
inline constexpr const char* kBadSigLognormal = "bad sig in Lognormaldist";
inline constexpr const char* kBadAlphaPareto = "bad alpha in Pareto Distribution";
// The space at the end is part of the text and counts in a comparison.
inline constexpr const char* kBadBetaPareto = "bad beta in paretor ";
inline constexpr const char* kBadLambdaWeibull = "bad lambda in Weibull distribution";
inline constexpr const char* kBadGammaWeibull = "bad gamma in Weibull disttribution";
inline constexpr const char* kBadArgsBernoulli = "bad args in Bernoullidist";
inline constexpr const char* kBadArgsGeometric = "bad args in Geometricdist";
inline constexpr const char* kBadArgsNegativeBinomial = "bad args in NegativeBinomialdist";
inline constexpr const char* kBadLamPoisson = "bad lam in Poissondist";
inline constexpr const char* kBadZKS = "bad z in KSdist";

// Classical tests and sorting.
inline constexpr const char* kMomentN = "n must be at least 2 in moment";
// Skewness and kurtosis divide by powers of the standard deviation, so a constant sample such as
// 3, 3, 3 has neither.
inline constexpr const char* kMomentVariance = "No skew/kurtosis when variance = 0 (in moment)";
// Each term of the chi-square sum is divided by its expected count, so a count of zero has no
// valid term.
inline constexpr const char* kChsoneExpected = "Bad expected number in chsone";
inline constexpr const char* kKendall = "Error in Kendal's Test";
// NSTACK is a fixed capacity for the ranges a sort still has to handle; this text and the next
// differ only in the routine's name.
inline constexpr const char* kNstackSort = "NSTACK too small in sort.";
inline constexpr const char* kNstackSort2 = "NSTACK too small in sort2.";

// Descriptive statistics.
inline constexpr const char* kSampleMomentsSize = "Bad sample in Sample Moments: Sample Size must be >0";
// Differs from the text above only in its first words, "Bad n" against "Bad sample", so comparing
// the tail alone cannot separate them.
inline constexpr const char* kMeanAbsDevSize = "Bad n in Sample Moments: Sample Size must be >0";
inline constexpr const char* kMedianSize = "Error Calcuating Sample Median: check sample size";
inline constexpr const char* kPercentileSize = "Error in sample percentile calculations: sample size n is 0";
// The limits in the text are percentages: the median is p = 50, not 0.5.
inline constexpr const char* kPercentileP =
    "Error in sample percentile calculations: incorrect p; must be between 1 and 100<=0";
// Covariance, Pearson and Spearman each have three texts in the same order: first sample empty,
// second sample empty, second sample of unsuitable size.
inline constexpr const char* kCovarianceSize =
    "Error in 2 sample covariance calculations: sample size n is 0";
inline constexpr const char* kCovarianceYEmpty =
    "Error in 2 sample covariance calculations: sample size for Sample 2 variable is 0";
inline constexpr const char* kCovarianceYShort =
    "Error in 2 sample covariance calculations: check sample size for  Sample 2 variable";
inline constexpr const char* kPearsonSize =
    "Error in 2 sample Pearson  Product-Moment Correlation Coefficient calculations: sample size is 0";
// The space that ends each piece separates the words once they are joined: "for " "Sample 2 "
// "variable is 0" reads "for Sample 2 variable is 0". Moving a break must keep these spaces,
// including the doubled ones.
inline constexpr const char* kPearsonYEmpty =
    "Error in 2 sample Pearson  Product-Moment Correlation Coefficient calculations: sample  size  for "
    "Sample 2 "
    "variable is 0";
inline constexpr const char* kPearsonYShort =
    "Error in 2 sample Pearson  Product-Moment Correlation Coefficient calculations:  check sample size for "
    "Sample 2 variable";
inline constexpr const char* kSpearmanSize =
    "Error in 2 sample Spearman Rank-Correlation Coefficient calculations: sample size is =0";
inline constexpr const char* kSpearmanYEmpty =
    "Error in 2 sample Spearman Rank-Correlation Coefficient calculations: sample size for Sample 2 variable "
    "is 0";
inline constexpr const char* kSpearmanYShort =
    "Error in 2 sample Spearman Rank-Correlation Coefficient calculations: check sample size for Sample 2 "
    "variable";
inline constexpr const char* kCovarianceMatrixSize = "Error in Covariance calculations: matrix size is 0";
inline constexpr const char* kPearsonMatrixSize =
    "Error in Pearson Product-Moment Correlation calculations: check sample sizes";
inline constexpr const char* kSpearmanMatrixSize =
    "Error in  Spearman Correlation calculations: check sample size";
inline constexpr const char* kCrossCovarianceSize =
    "Error in  Pearson Product-Moment Correlation calculations: check sample sizes or number of "
    "samples(variables)";
// The cross-correlation texts are split by dimension: N is the sample size, P the number of
// variables in the first set and Q that in the second.
inline constexpr const char* kPearsonCrossN =
    "Error in Pearson  Product-Moment Cross-Correlation Coefficient calculations: check sample size";
inline constexpr const char* kPearsonCrossP =
    "Error in Pearson  Product-Moment Cross-Correlation Coefficient calculations: check number of variables "
    "in "
    "Sample 1";
inline constexpr const char* kPearsonCrossQ =
    "Error in Pearson  Product-Moment Cross-Correlation Coefficient calculations: check number of variables "
    "in "
    "Sample 2";
inline constexpr const char* kPearsonCrossYShort =
    "Error in Pearson  Product-Moment Cross-Correlation Coefficient calculations: check sample sizes";
inline constexpr const char* kSpearmanCrossN =
    "Error in Spearman's rank cross-correlation matrix calculations: checke sample size";
inline constexpr const char* kSpearmanCrossP =
    "Error in Spearman's rank cross-correlation matrix calculations: number of columns in set 1 is 0 or not "
    "equal to the number of columns in  Sample 2";
inline constexpr const char* kSpearmanCrossQ =
    "Error in Spearman's rank cross-correlation matrix calculations: number of columns in set 2 is 0  or not "
    "equals to number on Sample 1";
inline constexpr const char* kSpearmanCrossYShort =
    "Error in Pearson  Spearman's rank cross-correlation matrixcalculations:  check Sample size in Sample 2";

// Dense decompositions and fits.
inline constexpr const char* kSvdSolveSizes = "SVD::solve bad sizes";
// Elimination divides by its pivots, so a matrix that leaves only zeros to choose a pivot from
// cannot be factored for a solve.
inline constexpr const char* kLuSingular = "Singular matrix in LUdcmp";
inline constexpr const char* kLuSolveSizes = "LUdcmp::solve bad sizes";
inline constexpr const char* kQrSingular = "attempting solve in a singular QR";
inline constexpr const char* kNeedSquare = "need square matrix";
// The factorization takes square roots of the reduced diagonal, which has to stay positive. The
// symmetric matrix (1 2; 2 1) fails at its second step, where 1 - 4 = -3 is left.
inline constexpr const char* kCholeskyFailed = "Cholesky failed";
inline constexpr const char* kCholeskyLengths = "bad lengths in Cholesky";
inline constexpr const char* kGaussjSingular = "gaussj: Singular Matrix";
// The recursion over growing leading blocks needs each of their determinants to be nonzero, which
// is more than a nonsingular matrix: (0 1; 1 0) has determinant -1, yet its first minor is 0. The
// digit tells the three texts apart.
inline constexpr const char* kToeplz1 = "toeplz-1 singular principal minor";
inline constexpr const char* kToeplz2 = "toeplz-2 singular principal minor";
inline constexpr const char* kToeplz3 = "toeplz-3 singular principal minor";
inline constexpr const char* kToeplzArrive = "toeplz - should not arrive here!";
// The slope bracket of the robust line fit widens geometrically; a cap stops it on data without a root.
inline constexpr const char* kFitmedNoBracket = "no bracket for the slope in Fitmed";

// The line search of the quasi-Newton and Broyden solvers (no descent along the search direction).
inline constexpr const char* kRoundoffLnsrch = "Roundoff problem in lnsrch.";

// Eigen solvers.
inline constexpr const char* kTqliIterations = "Too many iterations in tqli";
// An eigenvalue iteration has no fixed number of steps, so a cap turns a failure to converge into
// an error.
inline constexpr const char* kHqrIterations = "Too many iterations in hqr";

// Texts the quantile-regression kernels append to the fitting context's output (printf formats).
inline constexpr const char* kStepyLUSolveError = "stepy: LU_solve: err = %ld\n";
// Like the text above, this is a format and not a finished message: %ld needs an argument of type
// long, and the newline is included. In LAPACK, an info of -i means that argument i was invalid.
inline constexpr const char* kLpfnbDpotrsInfo = "lpfnb: dpotrs_ gave info = %ld\n";

// Exact-test routines.
inline constexpr const char* kIsortStack = "Error 55: This should never occur.";

// Applied Statistics algorithms.
inline constexpr const char* kGammadP = "p must be > 0";
inline constexpr const char* kGammadX = "x must be >= 0";
inline constexpr const char* kGammadNoConvergence = "gammad: no convergence";
inline constexpr const char* kChi2ncF = "f must be > 0";
// Zero is allowed for theta, the noncentrality: it gives the ordinary chi-square distribution.
inline constexpr const char* kChi2ncTheta = "theta must be >= 0";
// The same text as kGammadX, so the message alone does not tell which routine rejected x.
inline constexpr const char* kChi2ncX = "x must be >= 0";
inline constexpr const char* kChi2ncIterations = "Maximum iterations hit";
inline constexpr const char* kRangeDegreesOfFreedom = "Degrees of freedom must be >= 1.";
inline constexpr const char* kRangeSamples = "Number of samples must be >= 2.";
// The square brackets include both ends, so 0.9 and 0.99 themselves are within the stated range.
inline constexpr const char* kRangeP = "P-value must be in range [0.9,0.99].";

// Statistics functions: alert title and texts, and the names of the raised exceptions.
inline constexpr const char* kStatisticsTitle = "Error in Statistics Parameters";
inline constexpr const char* kStatisticsOutOfBound = "Parameters out of bound";
inline constexpr const char* kStatisticsGammaOverflow = "Gamma: Overflow";
inline constexpr const char* kStatisticsGammaSingular = "Gamma: singular";
inline constexpr const char* kStatisticsIbetaDomain = "ibeta: Domain error!";
inline constexpr const char* kStatisticsLnGammaOverflow = "Ln Gamma: Overflow - NAN";
// Differs from the text above by a single space before the hyphen, and only that space tells the
// two cases apart.
inline constexpr const char* kStatisticsLnGammaZero = "Ln Gamma: Overflow- NAN";

}  // namespace norvatek::messages
