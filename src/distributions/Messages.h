#pragma once
// The texts of the distributions subsystem: alert texts shown to the user and the texts its distribution
// functions and test kernels throw. They are compared by tests and saved in reports, so wording, spacing
// and spelling are kept exactly.

namespace norvatek::distmsg {

// Moments of a column.
inline constexpr const char* kMomentsInformative =
    "Error/Warning in Calculating Moments; zero variance or one observation";

// Domain errors of the density, mass and cumulative functions of the distribution records.
inline constexpr const char* kBadXBeta = "bad x in Betadist";
inline constexpr const char* kBadX2Chisq = "bad x2 in Chisqdist";
inline constexpr const char* kBadXExpon = "bad x in Expondist";
inline constexpr const char* kBadFF = "bad f in Fdist";
inline constexpr const char* kBadXGamma = "bad x in Gammadist";
inline constexpr const char* kBadXLognormal = "bad x in Lognormaldist";
inline constexpr const char* kBadKBernoulliNegative = "bad k in Bernoullidist";
inline constexpr const char* kBadKBernoulliAbove = "bad k in Bernoulli Dist";
inline constexpr const char* kBadKBinomial = "bad k in Binomialdist";
inline constexpr const char* kBadKNegativeBinomial = "bad k in NegativeBinomialdist";
inline constexpr const char* kBadNPoisson = "bad n in Poissondist";

}  // namespace norvatek::distmsg

namespace norvatek::distmsg {

// Rank tests.
inline constexpr const char* kRankTestTooSmall =
    "not enough observations in Kruskal Wallis Rank Sum Test - samples sizes and number of samples must be "
    "greater than 2";
inline constexpr const char* kPairedSizes = "The two vectors must have equal sizes for a paired test";

}  // namespace norvatek::distmsg

namespace norvatek::distmsg {

// Distribution explorer: density, cumulative and interval tables.
inline constexpr const char* kExplorerRangeTitle = "Bad Range Values in Distribution";
inline constexpr const char* kExplorerRangeText = "Min must be <= x <= Max";
inline constexpr const char* kExplorerTooWideText =
    "Max - Min is too wide: a table holds at most 200000 points";
inline constexpr const char* kReviewInputTitle = "Review Input Parameters";
inline constexpr const char* kIntervalTitle = "Bad Covariate values";
inline constexpr const char* kIntervalText = "Min must be less than Max";

inline constexpr const char* kBetaParamsTitle = "Bad value of alpha or beta in Beta Distribution";
inline constexpr const char* kBetaParamsTableText = " alpha and beta must be greater than 0";
inline constexpr const char* kBetaParamsText = "alpha and beta must be greater than 0";
inline constexpr const char* kBetaBoundsTitle = "Bad Covariate values in Beta Distribution";
inline constexpr const char* kBetaBoundsText = "Min must be less than Max, Min must >=0, and Max <=1";
inline constexpr const char* kCauchyTitle = "Bad Covariate values in Cauchy Distribution";
inline constexpr const char* kCauchyTableText = "sigma must be >=0";
inline constexpr const char* kCauchyText = "sigma must >=0";
inline constexpr const char* kChisqTitle = "Bad nu value in Chi-Squared Distribution";
inline constexpr const char* kChisqTableText = "nu must be >=0";
inline constexpr const char* kChisqText = "nu must > 0";
inline constexpr const char* kDoubleExpTableTitle = "Bad sigma value in Double Exponential distribution";
inline constexpr const char* kDoubleExpTableText = "sigma must be >=0";
inline constexpr const char* kDoubleExpTitle = "Bad sigma value in Double Exponential Distribution";
inline constexpr const char* kDoubleExpText = "sigma must > 0";
inline constexpr const char* kExponTableTitle = "Bad lambda value in Exponential distribution";
inline constexpr const char* kExponTableText = "lambda must be > 0";
inline constexpr const char* kExponTitle = "Bad lambda value in Exponential Distribution";
inline constexpr const char* kExponText = "lambda must > 0";
inline constexpr const char* kExponBoundsTitle = "Bad cavariate values in Exponential Distribution";
inline constexpr const char* kExponBoundsText = "min must be less than Max, Min must >=0";
inline constexpr const char* kFTableTitle = "Bad Covariate values in F Distribution";
inline constexpr const char* kFTitle = "Bad cavariate values in F Distribution";
inline constexpr const char* kFText = "Min must be less than Max, Min must > 0, nu1 and nu2 >=1";
inline constexpr const char* kGammaTitle = "Bad parameters in Gamma";
inline constexpr const char* kGammaText = "alpha and beta must be >0";
inline constexpr const char* kGammaBoundsTitle = "Bad cavariate values in Gamma Distribution";
inline constexpr const char* kNonNegativeBoundsText = "Min must be less than Max, Min must >=0";
inline constexpr const char* kLognormalTitle = "Bad value of mean and sigma in LogNormal Distribution";
inline constexpr const char* kLognormalBoundsTitle = "Bad Covariate values in LogNormal Distribution";
inline constexpr const char* kNormalTitle = "Bad value of sigma in Normal Distribution";
inline constexpr const char* kSigmaPositiveTableText = " sigma must be greater than 0";
inline constexpr const char* kSigmaPositiveText = "sigma must be greater than 0";
inline constexpr const char* kParetoTitle = "Bad value of alpha or beta in Pareto Distribution";
inline constexpr const char* kParetoTableText =
    " alpha and beta must be greater than 0 and alpha > the minimum value";
inline constexpr const char* kParetoText =
    "alpha and beta must be greater than 0 and alpha > the minimum value";
inline constexpr const char* kStudentTitle = "Bad covariate values in Sudent's t Distribution";
inline constexpr const char* kStudentText = "Covariate values must be >0";
inline constexpr const char* kUniformTableTitle = "Bad range values in Uniform Distribution";
inline constexpr const char* kUniformTableText = "Min must be less than Max";
inline constexpr const char* kUniformTitle = "Bad covariate values in Uniform Distribution";
inline constexpr const char* kUniformText = "Covariate values must be between Min and  Max";
inline constexpr const char* kWeibullTitle = "Bad value of gamma or lambda in Weibull Distribution";
inline constexpr const char* kWeibullText = "gamma and lambda must be greater than 0";
inline constexpr const char* kBernoulliTableTitle = "Bad value of p in Bernouilli Distribution";
inline constexpr const char* kBernoulliTitle = "Bad value of p in Bernoulli Distribution";
inline constexpr const char* kOpenUnitTableText = " p must be greater than 0 and less than 1.0";
inline constexpr const char* kOpenUnitText = "p must be greater than 0 and less than 1.0";
inline constexpr const char* kBinomialTitle = "Bad value of p in Binomial Distribution";
inline constexpr const char* kGeometricTitle = "Bad value of p in Geometric Distribution";
inline constexpr const char* kGeometricText = " p must be greater than 0";
inline constexpr const char* kHyperTableTitle = "Bad value of N, M, K";
inline constexpr const char* kHyperTitle = "Bad value of N, M, K ";
inline constexpr const char* kHyperText = "must be: N>=0,M>=0, K>=0 and N>K, N>M";
inline constexpr const char* kNegBinomialTitle = "Bad value of p in Negative Binomial Distribution";
inline constexpr const char* kNegBinomialText = "p must be greater than 0 and less tha 1.0";
inline constexpr const char* kPoissonTitle = "Bad value of lambda in Poisson distribution";
inline constexpr const char* kPoissonText = "lambda must be greater than 0";
inline constexpr const char* kUniformDiscreteTitle = "Bad value of x or in Uniform Distribution";
inline constexpr const char* kUniformDiscreteText = "must be: x>=0 and n>0";

// Hypergeometric record.
inline constexpr const char* kBadXHyperGeometric = "bad x in HyperGeometricdist";
inline constexpr const char* kBadKHyperGeometric = "bad k in HyperGeometricdist";

// Distribution-function interface.
inline constexpr const char* kBadPNormal = "bad p in Normaldist";
inline constexpr const char* kStepyLog = "stepy: dposv gave info = {}\n";

// Special functions.
inline constexpr const char* kLog2BinomialTitle = "Error in  log 2 Binomial Function";
inline constexpr const char* kLog2BinomialText = "Unable to compute binomial coefficient.";
inline constexpr const char* kLog2MultinomialTitle = "Error in  log 2 Multinomial Function";
inline constexpr const char* kLog2MultinomialText = "Unable to compute multinomial coefficient.";

// Tukey HSD.
inline constexpr const char* kTukeyTitle = "Tukey HSD Test Error";
inline constexpr const char* kTukeyEmptyGroupText =
    "some groups do not have observations. Remove them  from the test";

}  // namespace norvatek::distmsg

namespace norvatek::distmsg {

// Fisher exact test: the entry.
inline constexpr const char* kFisherShape = "x must have at least 2 rows and columns";
inline constexpr const char* kFisherCells = "all entries must be nonegative and finite";
inline constexpr const char* kFisherLevel = "confidence level must be a single number between 0 and 1";
inline constexpr const char* kFisherNonZero =
    "the number of non-zero columns and rows must be greater than 2 ";
inline constexpr const char* kFisherHybrid2x2 = "hybrid is ignored for a 2 x 2 table";
inline constexpr const char* kRootNotBracketed = "Root must be bracketed for bisection in rtbis";

// Fisher exact test of r x c tables: the network algorithm.
inline constexpr const char* kFisher11 =
    "Error 11: Check the data: Number of rows must be equal to number of columns";
inline constexpr const char* kFisher12 = "Error 12: All elements of TABLE must be positive.";
inline constexpr const char* kFisher13 =
    "Error 13: All elements of TABLE are zero. p_values are set to missing values.";
inline constexpr const char* kFisher21 =
    "Error 21: Data set too large for Fisher exact test. Too many observations.";
inline constexpr const char* kFisher22 = "Error 22: Number of columns must be at least 2";
inline constexpr const char* kFisher25 = "Error 25: Review the size of the data and use exact = FALSE.";
inline constexpr const char* kFisher150 =
    "150: Data is too large for Fisher Exact test. Review the size of the data.";
inline constexpr const char* kFisher51 = "Error 51: The data is too large - Reduce the data size.";
inline constexpr const char* kFisher52 =
    "Error 52: The data is too large. Try reducing the size of the data.";
inline constexpr const char* kFisher53 =
    "Error 53: The data is too large. Try reducing the size of the data.";

}  // namespace norvatek::distmsg
