/*
 * Supplies the fixed wording of the distributions code as compile-time C strings: nothing here
 * tests a condition, so a limit quoted in a text has to be kept in step with the check that raises
 * it. The constants are pointers to string literals with static lifetime, so they can be kept or
 * thrown without copying or freeing. Being inline, they can be included by many source files and
 * still be one object per name. Some texts are complete, while others are templates whose
 * placeholders must be filled in order, mostly {} and in one case a printf conversion. The
 * namespace is reopened for several groups but stays a single scope, so a name used in one block
 * is taken in the others.
 */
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
// The two Bernoulli texts for k differ only in their last word, "Bernoullidist" here and
// "Bernoulli Dist" in the next, and that alone tells a reader of the text which constant was used.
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
// A paired test works on the differences between matching elements, so a vector with an element
// left over has no partner for it.
inline constexpr const char* kPairedSizes = "The two vectors must have equal sizes for a paired test";

}  // namespace norvatek::distmsg

namespace norvatek::distmsg {

// Distribution explorer: density, cumulative and interval tables.
inline constexpr const char* kExplorerRangeTitle = "Bad Range Values in Distribution";
// Both ends are inclusive: with Min 0 and Max 10, x = 0 and x = 10 meet the condition, while Min
// above Max leaves no x that does.
inline constexpr const char* kExplorerRangeText = "Min must be <= x <= Max";
// The limit 200000 is written into the literal and is not a placeholder, so changing the limit in
// the table code means changing this text as well. It counts points and not width: at a step of 1
// with both ends included, 200000 points span Max - Min = 199999.
inline constexpr const char* kExplorerTooWideText =
    "Max - Min is too wide: a table holds at most 200000 points";
inline constexpr const char* kReviewInputTitle = "Review Input Parameters";
inline constexpr const char* kIntervalTitle = "Bad Covariate values";
// The inequality is strict, so an interval of zero width such as Min = Max = 3 fails it, unlike
// the table condition above, which x = Min = Max satisfies.
inline constexpr const char* kIntervalText = "Min must be less than Max";

inline constexpr const char* kBetaParamsTitle = "Bad value of alpha or beta in Beta Distribution";
// The leading space belongs to the text. It is the only difference from kBetaParamsText, so the
// two can't be merged without changing what one of them shows.
inline constexpr const char* kBetaParamsTableText = " alpha and beta must be greater than 0";
inline constexpr const char* kBetaParamsText = "alpha and beta must be greater than 0";
inline constexpr const char* kBetaBoundsTitle = "Bad Covariate values in Beta Distribution";
// The Beta distribution lives on the closed interval 0 to 1. Min = 0 with Max = 1 is therefore the
// widest range the text admits, and Min = 1 fails because no Max can be both above it and at most
// 1.
inline constexpr const char* kBetaBoundsText = "Min must be less than Max, Min must >=0, and Max <=1";
inline constexpr const char* kCauchyTitle = "Bad Covariate values in Cauchy Distribution";
inline constexpr const char* kCauchyTableText = "sigma must be >=0";
inline constexpr const char* kCauchyText = "sigma must >=0";
inline constexpr const char* kChisqTitle = "Bad nu value in Chi-Squared Distribution";
inline constexpr const char* kChisqTableText = "nu must be >=0";
// This wording excludes nu = 0, while kChisqTableText includes it. The two state different
// conditions and are not interchangeable.
inline constexpr const char* kChisqText = "nu must > 0";
// Differs from kDoubleExpTitle only in the lower-case "distribution", so a comparison that
// respects case tells the two titles apart.
inline constexpr const char* kDoubleExpTableTitle = "Bad sigma value in Double Exponential distribution";
inline constexpr const char* kDoubleExpTableText = "sigma must be >=0";
inline constexpr const char* kDoubleExpTitle = "Bad sigma value in Double Exponential Distribution";
// Zero is excluded here and included in kDoubleExpTableText. The density divides by its scale, so
// sigma = 0 gives no finite curve.
inline constexpr const char* kDoubleExpText = "sigma must > 0";
inline constexpr const char* kExponTableTitle = "Bad lambda value in Exponential distribution";
inline constexpr const char* kExponTableText = "lambda must be > 0";
inline constexpr const char* kExponTitle = "Bad lambda value in Exponential Distribution";
// States the same condition as kExponTableText in different words: both exclude lambda = 0, and
// only the wording separates them.
inline constexpr const char* kExponText = "lambda must > 0";
inline constexpr const char* kExponBoundsTitle = "Bad cavariate values in Exponential Distribution";
inline constexpr const char* kExponBoundsText = "min must be less than Max, Min must >=0";
inline constexpr const char* kFTableTitle = "Bad Covariate values in F Distribution";
inline constexpr const char* kFTitle = "Bad cavariate values in F Distribution";
// Min is strictly positive here, so a range starting at 0 fails, whereas kNonNegativeBoundsText
// admits it. Both degrees of freedom start at 1, which makes nu1 = 1 and nu2 = 1 the smallest
// accepted pair.
inline constexpr const char* kFText = "Min must be less than Max, Min must > 0, nu1 and nu2 >=1";
inline constexpr const char* kGammaTitle = "Bad parameters in Gamma";
inline constexpr const char* kGammaText = "alpha and beta must be >0";
inline constexpr const char* kGammaBoundsTitle = "Bad cavariate values in Gamma Distribution";
// Names no distribution, so the title shown with it has to say which one was refused.
inline constexpr const char* kNonNegativeBoundsText = "Min must be less than Max, Min must >=0";
inline constexpr const char* kLognormalTitle = "Bad value of mean and sigma in LogNormal Distribution";
inline constexpr const char* kLognormalBoundsTitle = "Bad Covariate values in LogNormal Distribution";
inline constexpr const char* kNormalTitle = "Bad value of sigma in Normal Distribution";
// Again the leading space is the only difference from kSigmaPositiveText, which follows.
inline constexpr const char* kSigmaPositiveTableText = " sigma must be greater than 0";
inline constexpr const char* kSigmaPositiveText = "sigma must be greater than 0";
inline constexpr const char* kParetoTitle = "Bad value of alpha or beta in Pareto Distribution";
inline constexpr const char* kParetoTableText =
    " alpha and beta must be greater than 0 and alpha > the minimum value";
// Same sentence as kParetoTableText without its leading space. A change to the condition has to be
// made in both.
inline constexpr const char* kParetoText =
    "alpha and beta must be greater than 0 and alpha > the minimum value";
inline constexpr const char* kStudentTitle = "Bad covariate values in Sudent's t Distribution";
inline constexpr const char* kStudentText = "Covariate values must be >0";
inline constexpr const char* kUniformTableTitle = "Bad range values in Uniform Distribution";
inline constexpr const char* kUniformTableText = "Min must be less than Max";
inline constexpr const char* kUniformTitle = "Bad covariate values in Uniform Distribution";
// The two spaces before "Max" are part of the text that a comparison sees.
inline constexpr const char* kUniformText = "Covariate values must be between Min and  Max";
inline constexpr const char* kWeibullTitle = "Bad value of gamma or lambda in Weibull Distribution";
inline constexpr const char* kWeibullText = "gamma and lambda must be greater than 0";
inline constexpr const char* kBernoulliTableTitle = "Bad value of p in Bernouilli Distribution";
inline constexpr const char* kBernoulliTitle = "Bad value of p in Bernoulli Distribution";
// Both ends are excluded: p = 0.5 meets the condition, while p = 0 and p = 1 don't. The leading
// space separates this text from kOpenUnitText.
inline constexpr const char* kOpenUnitTableText = " p must be greater than 0 and less than 1.0";
inline constexpr const char* kOpenUnitText = "p must be greater than 0 and less than 1.0";
inline constexpr const char* kBinomialTitle = "Bad value of p in Binomial Distribution";
inline constexpr const char* kGeometricTitle = "Bad value of p in Geometric Distribution";
// Gives only the lower bound, unlike kOpenUnitText. With p = 1 the first trial succeeds with
// certainty, which is still a proper geometric distribution.
inline constexpr const char* kGeometricText = " p must be greater than 0";
inline constexpr const char* kHyperTableTitle = "Bad value of N, M, K";
// Ends in a space, which is its only difference from kHyperTableTitle. An editor or tool that
// trims string contents would make the two equal.
inline constexpr const char* kHyperTitle = "Bad value of N, M, K ";
// The parts act together: because N must exceed both M and K, and these are at least 0, N = 0
// can't qualify. N = 10, M = 4, K = 3 passes, while N = 10 with M = 10 fails on N>M.
inline constexpr const char* kHyperText = "must be: N>=0,M>=0, K>=0 and N>K, N>M";
inline constexpr const char* kNegBinomialTitle = "Bad value of p in Negative Binomial Distribution";
inline constexpr const char* kNegBinomialText = "p must be greater than 0 and less tha 1.0";
inline constexpr const char* kPoissonTitle = "Bad value of lambda in Poisson distribution";
inline constexpr const char* kPoissonText = "lambda must be greater than 0";
inline constexpr const char* kUniformDiscreteTitle = "Bad value of x or in Uniform Distribution";
// x = 0 is accepted and n = 0 is not, since a uniform distribution over zero values would have no
// probability to share out.
inline constexpr const char* kUniformDiscreteText = "must be: x>=0 and n>0";

// Hypergeometric record.
inline constexpr const char* kBadXHyperGeometric = "bad x in HyperGeometricdist";
inline constexpr const char* kBadKHyperGeometric = "bad k in HyperGeometricdist";

// Distribution-function interface.
inline constexpr const char* kBadPNormal = "bad p in Normaldist";
// Takes one argument, the info result of LAPACK's dposv, which solves a symmetric positive
// definite system. Zero means success, a positive value i means the leading minor of order i is
// not positive definite, and a negative value points to an illegal argument. The newline is
// already in the text, so the writer must not add another.
inline constexpr const char* kStepyLog = "stepy: dposv gave info = {}\n";

// Special functions.
inline constexpr const char* kLog2BinomialTitle = "Error in  log 2 Binomial Function";
// Names neither the arguments nor the logarithm, so the title with it is what tells this failure
// from the multinomial one.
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
// The level is a fraction and not a percentage: 0.95 fits the range, 95 does not.
inline constexpr const char* kFisherLevel = "confidence level must be a single number between 0 and 1";
inline constexpr const char* kFisherNonZero =
    "the number of non-zero columns and rows must be greater than 2 ";
// Reports that an option has no effect and refuses nothing, because the wording leaves the 2 x 2
// test itself valid.
inline constexpr const char* kFisherHybrid2x2 = "hybrid is ignored for a 2 x 2 table";
// Bisection halves an interval whose ends give function values of opposite sign. Without that sign
// change there is no guarantee of a root inside, and halving could close in on a point that is
// none.
inline constexpr const char* kRootNotBracketed = "Root must be bracketed for bisection in rtbis";

// Fisher exact test of r x c tables: the network algorithm.
inline constexpr const char* kFisher11 =
    "Error 11: Check the data: Number of rows must be equal to number of columns";
inline constexpr const char* kFisher12 = "Error 12: All elements of TABLE must be positive.";
// An all-zero table holds no observations to arrange, so there is no probability to compute and
// the text announces missing p-values.
inline constexpr const char* kFisher13 =
    "Error 13: All elements of TABLE are zero. p_values are set to missing values.";
inline constexpr const char* kFisher21 =
    "Error 21: Data set too large for Fisher exact test. Too many observations.";
inline constexpr const char* kFisher22 = "Error 22: Number of columns must be at least 2";
inline constexpr const char* kFisher25 = "Error 25: Review the size of the data and use exact = FALSE.";
// Starts with the bare number and not with "Error" as the other numbered texts do, so code that
// looks for that prefix would miss this one.
inline constexpr const char* kFisher150 =
    "150: Data is too large for Fisher Exact test. Review the size of the data.";
inline constexpr const char* kFisher51 = "Error 51: The data is too large - Reduce the data size.";
inline constexpr const char* kFisher52 =
    "Error 52: The data is too large. Try reducing the size of the data.";
// Matches kFisher52 except for the number, which is the only thing in a saved report that shows
// which of the two limits was hit.
inline constexpr const char* kFisher53 =
    "Error 53: The data is too large. Try reducing the size of the data.";

}  // namespace norvatek::distmsg

namespace norvatek::distmsg {

// Survival-curve comparison: lines of the kernel's message text.
inline constexpr const char* kSurvivalLengthMismatch = "Data length mismatch in fit testing for equal survival curves";
inline constexpr const char* kSurvivalOneGroup = "There is only 1 group in fit testing for equal surival curves";
inline constexpr const char* kSurvivalGroupIndex = "Group index out of range in fit testing for equal survival curves";
// The order of the input matters here: observations must come to the kernel already arranged by
// stratum.
inline constexpr const char* kSurvivalStrataOrder = "Strata out of order in fit testing for equal survival curves";
// An offset gives expected survival for a single sample, while groups are compared with each
// other, so the two ask for different tests and can't be combined.
inline constexpr const char* kSurvivalOffsetAndGroups = "Cannot have both an offset and groups";
inline constexpr const char* kSurvivalOffsetRange = "The offset must be a survival probability";
// In this family of tests rho is the power to which the survival estimate is raised to weight the
// deaths. With rho = 0 the weight is 1 at every time, since S^0 = 1, and that is the log-rank
// test.
inline constexpr const char* kSurvivalOneSampleRho = "The one sample test is only formed for rho = 0 (Log Rank)";

// Survival tests of the dispatcher.
inline constexpr const char* kSurvivalLogRank = "Survival: Log Rank-Mantel-Haenszel";
// These texts name the tests themselves, so a change in wording also changes how a result is
// labelled.
inline constexpr const char* kSurvivalWilcoxon = "Survival: Wilcoxon-Gehan-Breslow-Peto-Peto";
inline constexpr const char* kSurvivalNoTime = "Survival Data Test Require time variable";
inline constexpr const char* kSurvivalEitherInformative =
    "Survival data tests require either Group for two or more samples/treatments/group or offset variable with "
    "probabilities, for one sample test";
// Repeats kSurvivalEitherInformative with "(in Group Browser)" added, so a change to the rule has
// to be carried over to both.
inline constexpr const char* kSurvivalEitherBrowserInformative =
    "Survival data tests require either Group (in Group Browser) for two or more samples/treatments/group or "
    "offset variable with probabilities, for one sample test";
inline constexpr const char* kSurvivalGroupsAndOffset =
    "You chose both multiple Groups and Offset Variable (one group test). Please check the model";
inline constexpr const char* kSurvivalNoOffset =
    "You appear to choose one Survival group test but have not loaded ONE observed variable in Sample 1 or "
    "loaded the offset variable in Sample 2. Please check the model";
inline constexpr const char* kSurvivalNoOffsetInformative =
    " One Sample Survival data tests require one variable of observed rates in Sample 1 and one variable of "
    "probabilities (Offset) in Sample 2 browser";
inline constexpr const char* kSurvivalGroupsAndLoadedOffset =
    "You chose both multiple Groups and loaded Offset Variable (one group test) in Sample 2. Please check the "
    "model";
// Differs from kSurvivalGroupsAndOffset only by the missing full stop before "Please". The two
// have to stay separate for their texts to remain as they are.
inline constexpr const char* kSurvivalStrataGroupsAndOffset =
    "You chose both multiple Groups and Offset Variable (one group test) Please check the model";
inline constexpr const char* kSurvivalSelectGroup = "Please select the group variable";
inline constexpr const char* kSurvivalCensoringTitle = "Error in Censoring Variable";
inline constexpr const char* kSurvivalCensoringText = "Censoring Variable must be either 0 or 1";
inline constexpr const char* kSurvivalOffsetTitle = "Error in Offset Variable";
// Both ends are included, so offsets of exactly 0 and exactly 1 count as probabilities.
inline constexpr const char* kSurvivalOffsetText = "Offset Variable must be a probability >= 0 and <=1";
inline constexpr const char* kSurvivalFailedTitle = "Please check Survival test data and model";
// The one template here in printf style: it needs a formatter that reads %ld and an argument of
// type long. A formatter of the {} kind would leave "%ld" standing in the output, and an argument
// of another integer type is undefined behaviour in printf.
inline constexpr const char* kSurvivalKaplanMeierKey = "Kaplan-Meeir for Strata: %ld";
// The colon is part of this key and of the three after it, so a lookup has to include it and a
// writer must not add a second one.
inline constexpr const char* kSurvivalObservedKey = "Observed Frequency:";
inline constexpr const char* kSurvivalExpectedKey = "Expected Frequency:";
inline constexpr const char* kSurvivalChiSquaredKey = "Chi-Squared:";
inline constexpr const char* kSurvivalPValueKey = "p_value:";

}  // namespace norvatek::distmsg

namespace norvatek::distmsg {

// Hypothesis-test dispatcher: the frame.
inline constexpr const char* kModelFailedTitle = "Model Failed";
inline constexpr const char* kModelFailedText = "Check the data and try again";
inline constexpr const char* kCheckDataTitle = "Please check the data";
// A test whose statistic or probability came out as no finite number (values near the double range, a
// sample without spread): the run fails instead of reporting it.
inline constexpr const char* kNotFiniteResult =
    "The test gives no finite value for \"{}\": the values may be too large or without spread.";
// Concerns the two columns within one sample. The count that matters is that of filled cells:
// columns with 10 rows each, one of them with a missing cell, give 10 against 9 and don't match.
inline constexpr const char* kSample1Mismatch =
    "The two variables in the Sample 1 must have the same number of non missing observations";
inline constexpr const char* kSample2Mismatch =
    "The two variables in the Sample 2 must have the same number of non-missing observations";
// A test that pairs two samples pairs them by row: a pair is a row where both have a value.
inline constexpr const char* kTooFewPairs =
    "{} needs at least {} rows where both Sample 1 and Sample 2 have a value: there are {}";
// Four placeholders in order: the test, the least number of rows, the sample, and the number of
// usable rows found. A row with only one of its two values present is not counted, so columns of 8
// values can give fewer than 8 points.
inline constexpr const char* kTooFewPoints =
    "{} needs at least {} rows where both columns of {} have a value: there are {}";
// Correlations that the pairs leave undefined.
inline constexpr const char* kNoCorrelation = "NA: the values of {} are all equal, so they have no correlation";
// Takes the two variable names and then the number of shared rows. The leading "NA" marks a matrix
// entry without a value, so one pair can be left undefined while the others keep their results.
inline constexpr const char* kEntryTooFewPairs = "NA: \"{}\" and \"{}\" have {} rows where both have a value";
// A correlation divides by the spread of both variables. Equal values have zero spread, so the
// quotient is undefined and not zero.
inline constexpr const char* kEntryNoSpread = "NA: the values of \"{}\" are all equal, so they have no correlation";
// The first name is the variable that lacks spread, the second its partner, so swapping them
// blames the wrong column. It covers a column that varies as a whole but not on the shared rows:
// for 1, 1, 2 against a partner missing in the third row, the pairs use only 1, 1.
inline constexpr const char* kEntryNoSpreadOnPairs =
    "NA: the values of \"{}\" are all equal on the rows where \"{}\" has a value, so they have no correlation";
// Whole rows have to go and not single cells, because a contingency table needs a count at every
// crossing of row and column. A "." stands for a missing value.
inline constexpr const char* kTableMissingCells =
    "A contingency table must not have missing values: remove the rows with \".\" cells";
inline constexpr const char* kVarianceTestSample =
    "Chi-Square Test of Variance: One Sample - Known Variance requires a sample variable loaded into Sample "
    "1 viewer";
inline constexpr const char* kReviewTitle = "Review  Data and Input Parameters";
inline constexpr const char* kFisherCheckTitle = "Please check Fisher test data and model";

// Hypothesis-test dispatcher: the tests' refusals.
inline constexpr const char* kMcNemarSamples = "McNemar Test requires two samples";
inline constexpr const char* kHomogeneitySamples =
    "Chi-Square Test of Homogeneity for Proportions Requires two Samples";
inline constexpr const char* kKnownDistributionSamples =
    "Chi-Square Test of Variance: One Sample - Known Distribution Requires sample observations (in Sample 1 "
    "browser)  and expected distribution (in Sample 2 browser)";
inline constexpr const char* kKnownVarianceTitle = "Please enter the known Variance for this Test";
// The test statistic is (n - 1) times the sample variance divided by the assumed variance, so zero
// would divide by zero and a negative value has no meaning as a variance.
inline constexpr const char* kKnownVarianceText =
    " The Chi-Square Test of Variance: One Sample With Known Variance requires assumed Variance value, "
    "greater than 0";
inline constexpr const char* kFTestSamples = "F-Test of Variance: Two Samples Requires two Samples";
inline constexpr const char* kPairedTSamples = "T-Test: Paired Samples With Equal Variances Require two Samples";
inline constexpr const char* kEqualVarianceTSamples =
    "T-Test:  Independent Two Samples Equal WIth  Variances Requires two Samples";
inline constexpr const char* kUnequalVarianceTSamples =
    "T-Test:  Independent Two Samples Equal With Variances Requires two Samples";
inline constexpr const char* kPairedUnequalTSamples = "T-Test: Two Paired Samples With Unequal Variances";
inline constexpr const char* kKnownMeanTitle = "Please enter the statistic (known mean) for this Test";
inline constexpr const char* kKnownMeanText =
    " The T-Test: One Sample With Known Mean requires assumed Mean value to test";
inline constexpr const char* kKnownMeanSample = "T-Test:  One Sample with Known Mean requires a Mean to test";
inline constexpr const char* kValueToTestTitle = "Please enter the variable Value to Test";
inline constexpr const char* kProportionSample = "Z-Test for Proportion Requires a sample and a mean";
inline constexpr const char* kProportionValueText =
    " The Z-Test for Proportion requires a proportion value to test";
inline constexpr const char* kNotProportionsTitle = "Your data may not be proportions (0 = NO, 1=YES)";
// The limit is strict, so a value of exactly 1.0 fails it.
inline constexpr const char* kNotProportionsText = "Z-Test for Proportion requires proportions < 1.0";
inline constexpr const char* kZKnownVarianceTitle = "Please enter the known Variance (statistic test) for this Test";
// The Z statistic divides by the square root of variance / n. With variance 4 and n = 16 that is
// 0.5, while a variance of 0 leaves nothing to divide by.
inline constexpr const char* kZKnownVarianceText =
    " The Z-Test for Means: Known Variance requires an assumed  Variance value to test, greater than 0";
// Asks for the mean, the second input of the same test. It is kept apart from the variance text so
// that the user learns which of the two is missing.
inline constexpr const char* kZKnownVarianceMeanText =
    " The Z-Test for Means: Known Variance requires a mean value to test";
inline constexpr const char* kZKnownVarianceSample =
    "Z-Test for Means- Known Variance  Requires a sample variable loaded into Sample 1 viewer and a variance "
    "to test";
inline constexpr const char* kZUnknownVarianceSample =
    "Z-Test for Means- Unknown Variance Requires a sample variable loaded into Sample 1 viewer";
// Only the mean is asked for here: with the variance unknown, the spread has to come from the
// sample itself.
inline constexpr const char* kZUnknownVarianceMeanText =
    " The Z-Test for Means: Unknown Variance requires a mean value to test";
inline constexpr const char* kGoodnessOfFitSamples =
    "Chi-square Goodness of Fit Requires two samples variables: one loaded into Sample 1 and another into "
    "Sample 2 viewers";
inline constexpr const char* kChiSquareTwoSamples =
    "Chi-square Test: Two samples Requires two samples variables: one loaded into Sample 1 and another into "
    "Sample 2 viewers";
// All samples of this test go into the Sample 1 viewer, in contrast to the two-sample form above,
// which takes one from each viewer.
inline constexpr const char* kChiSquareMultipleSamples =
    "Chi-square Test: Multiple Samples Requires at least two samples variables loaded into Sample 1 viewer";
inline constexpr const char* kCramerSamples =
    "Cramer V Requires at least two sample/group variables loaded into Sample 1 viewer";
inline constexpr const char* kFriedmanSamples =
    "Friedman Ranks Test Requires at least two groups/samples varoables loaded into Sample 1 viewer";
inline constexpr const char* kFisherSamples =
    "Fisher Exact Requires at least two group/sample variables loaded into Sample 1 viewer";
inline constexpr const char* kKendallSamples =
    "Kendall's Tau: Two samples Requires two sample/groups variables: one into Sample 1  and the  other into "
    "Sample 2 viewer";
inline constexpr const char* kKendallTableSamples =
    "Kendall's Tau: Contingency Table Requires a contingency table or at least two samples/group variables "
    "loaded into Sample 1 viewer";
inline constexpr const char* kKSNormalitySample =
    "Kolmogorov Smirnov: One Sample - Normality Test Requires one sample variable  loaded into Sample 1 "
    "viewer";
inline constexpr const char* kKSTwoSamples =
    "Kolmogorov Smirnov: Two Samples - Same Distribution Requires two sample/group variables: one loaded into "
    "Sample 1 and the  other into Sample 2 viewer";
inline constexpr const char* kKSUniformSamples =
    "Kolmogorov Smirnov: Uniform Theoretical Model Requires two sample/group variables: one loaded into "
    "Sample 1 and the other into Sample 2 viewer";
// Each sample is a set of points, so it takes two columns per viewer and four in all. The text
// ends in a space.
inline constexpr const char* kKS2DSamples =
    "Kolmogorov Smirnov: Two 2-DImensional Samples requires two two-dimensional samples: one pair loaded into "
    "Sample 1 and the other pair into  Sample 2 viewer ";
inline constexpr const char* kKruskalWallisSamples =
    "Kruskal-Wallis  Rank Test requires one multidimensional sample, with variables loaded in Sample 1 viewer";
inline constexpr const char* kMannWhitneySamples =
    "Mann-Whitney requires two sample/group variables: one  loaded into Sample 1 and the  other into Sample 2 "
    "viewer";
// The rank tests' tables start at five values: a smaller sample (or one with every value missing) is too
// small to test.
inline constexpr const char* kMannWhitneyTooSmall =
    "Mann-Whitney U Test needs at least five values in each sample: Sample 1 has {}, Sample 2 has {}";
inline constexpr const char* kPearsonTestSamples = "Pearson Test-Linear Correlation requires two samples";
inline constexpr const char* kPearsonTwoSamples =
    "Pearson-Product-Moment: Two Samples Correlation requires two sample/groups variables: One  loaded into "
    "Sample 1 and the  other into Sample 2 viewer";
inline constexpr const char* kPearsonMatrixSamples =
    "Pearson product-moment correlation matrix: k Samples requires a set with multiple variables  loaded into "
    "Sample 1 viewer";
// A cross-correlation matrix sets the variables of one viewer against those of the other, so
// neither set can be left out, while the plain matrix above needs only Sample 1.
inline constexpr const char* kPearsonCrossSamples =
    "Pearson product-moment Cross-correlation matrix requires two sets with multiple variables: one set  "
    "loaded into Sample 1 and the  other into Sample 2 viewer";
inline constexpr const char* kStatisticValueTitle = "Please enter the statistic value to test";
inline constexpr const char* kPearsonCoefficientText =
    " The Pearson Correlation Significance Test require a Pearson Coefficient in Statistic to test field";
// The closing colon is its only difference from kStatisticValueTitle.
inline constexpr const char* kMedianValueTitle = "Please enter the statistic value to test:";
inline constexpr const char* kSignTestText = " The one Sample Signtest require assumed median value in Statistic to test";
inline constexpr const char* kSignTestSample =
    "Sign Test: One Sample requires a sample/group variable  loaded into Sample 1 viewer";
inline constexpr const char* kSpearmanSamples =
    "Spearman Rank-Order Correlation Coefficient requires two group/sample variables loaded, oneinto Sample 1 "
    "and the  other into Sample 2 viewer ";
// A sample whose values are all equal has one rank: the rank correlation and its probabilities are not defined.
inline constexpr const char* kSpearmanConstant = "NA: the values of {} are all equal, so they have no rank order";
inline constexpr const char* kSpearmanTwoSamples =
    "Spearman Rank-Order Correlation Coefficient:Two samples requires two group/sample variables loaded "
    "oneinto Sample 1 and the  other into Sample 2 viewer ";
inline constexpr const char* kSpearmanMatrixSamples =
    "Spearman Rank-Correlation requires a set of group/sample variables  loaded into Sample 1 viewer";
// The two sets play the same roles as in the Pearson cross-correlation: one supplies the rows and
// the other the columns of the result, so a single set is not enough.
inline constexpr const char* kSpearmanCrossSamples =
    "Spearman Rank-Cross Correlation requires two sets of group/sample variables, one set  loaded into Sample "
    "1 viewer and the  other into Sample 2 viewer";
inline constexpr const char* kWilcoxonText =
    " The Wilcoxon-Signed Rank Test require assumed median value in Statistic to test field";
inline constexpr const char* kWilcoxonSample =
    "Wilcoxon-Signed Rank Test requires a group/sample variable  loaded into Sample 1 viewer";
// Takes the median, then the sample size, then the number of values that differ from the median.
// Values equal to the median have a difference of zero and so no sign to rank, which is why they
// don't count: for 3, 5, 5, 6, 7, 8 against a median of 5, the numbers are 6 values and 4
// different, below the five required.
inline constexpr const char* kWilcoxonTooSmall =
    "Wilcoxon-Signed Rank Test needs at least five values that differ from the median {}: the sample has {} "
    "values, {} of them different";
// The paired form ranks the differences between the two samples, so it asks for a second variable
// where the one-sample form asks for an assumed median.
inline constexpr const char* kWilcoxonPairedSamples =
    "Wilcoxon-Signed Rank Test: Paired Samples requires two group/sample variables: one  loaded into Sample 1 "
    "viewer and the  other into Sample 2 viewer";

}  // namespace norvatek::distmsg
