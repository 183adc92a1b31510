// The hypothesis-test dispatcher: reads the selected columns of the rows once, picks the test by its display
// name, runs its routine, records the results, and ends with the summary block "Diagnosis and Basic
// Tests". Failures are reported by alerts and the caller's flag; texts thrown by the routines never leave
// the request.

#include <algorithm>
#include <nlohmann/json.hpp>
#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "distributions/CorrelationSignificance.h"
#include "distributions/DistributionRecords.h"
#include "distributions/FisherExactTest.h"
#include "distributions/Messages.h"
#include "distributions/ParametricTests.h"
#include "distributions/PresentValues.h"
#include "distributions/RankTests.h"
#include "distributions/ZoridStatDistributions.h"
#include "platform/Alert.h"
#include "platform/NumberText.h"
#include "platform/StatusLine.h"
#include "numerics/ClassicalTests.h"
#include "numerics/Descriptive.h"
#include "numerics/NumVector.h"
#include "numerics/specfun.h"
#include "numerics/zoridMatrix.h"
#include "platform/Alert.h"
#include "platform/Errors.h"

namespace norvatek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr const char* kSummaryName = "Diagnosis and Basic Tests";

// Labels of the result dictionaries.
constexpr const char* kTwoTail = "Two-Tail Probability:";
constexpr const char* kTwoTailShort = "Two Tail Probability:";
constexpr const char* kRightTail = "Right Tail Probability:";
constexpr const char* kLeftTail = "Left Tail Probability:";
constexpr const char* kChiSquare = "Chi-Square Statistic:";
constexpr const char* kDegrees = "Degrees of Freedom:";
constexpr const char* kTTestStatistic = "T-Test Statistic:";
constexpr const char* kKSStatistic = "Kolmogorov Smirnov's d:";

// ---- The request -----------------------------------------------------------------------------------------

// The test's name and the user's values, and the samples read from the rows before the test is picked.
struct HypothesisTestRequest {
    const std::string& testStatistic;
    std::optional<double> statistic;       // hypothesised mean, median, variance or coefficient
    std::optional<double> variableToTest;  // the proportion or mean to test (absent: not a number)

    long N = 0;   // rows
    long k1 = 0;  // Sample 1 columns
    long k2 = 0;  // Sample 2 columns
    // All rows by the Sample 1 (A) and Sample 2 (B) columns; a missing cell is a quiet NaN.
    zoridMatrix<double> A{}, B{};
    // The present values of the first and second Sample 1 columns (x, x2) and Sample 2 columns (y, y2), in
    // row order. x2 and y2 are filled only when the sample has a second column; they then have the length
    // of x or y. n = |x| (N when Sample 1 is empty), m = |y| (N when Sample 2 is empty).
    NumVector<double> x{}, x2{}, y{}, y2{};
    long n = 0;
    long m = 0;

    bool sample1Empty() const { return k1 == 0; }
    bool twoSamplesMissing() const { return k1 == 0 || k2 == 0; }
};

// ---- Reading the samples ---------------------------------------------------------------------------------

// Fills the matrix, the first-column values and (for two columns or more) the second-column values of
// one sample. False when the second column's present values differ in number from the first's.
bool prepareSample(const std::vector<const std::vector<double>*>& columns, long N, zoridMatrix<double>& M,
                   NumVector<double>& first, NumVector<double>& second, long& count) {
    const long k = static_cast<long>(columns.size());
    M.resize(N, k);
    for (long j = 0; j < k; ++j)
        for (long i = 0; i < N; ++i) M[i][j] = (*columns[j])[i];
    count = N;
    if (k == 0) return true;
    first = presentValues(*columns[0]);
    count = first.count();
    if (k < 2) return true;
    second = presentValues(*columns[1]);
    return second.count() == count;
}

// ---- Running one test ------------------------------------------------------------------------------------

// What follows a test: the summary block, or the end of the request.
enum class Next { Summary, End };

struct Context {
    ZoridStatDistributions& self;
    const HypothesisTestRequest& r;
    bool& flag;
};

// A refusal after which the summary block still runs.
Next refuseContinuing(Context& c, const char* informative) {
    platform::alert(distmsg::kCheckDataTitle, informative, {"Ok"});
    c.flag = true;
    return Next::Summary;
}

Next refuseContinuing(Context& c, const std::string& informative) { return refuseContinuing(c, informative.c_str()); }

Next refuseEnding(Context& c, const char* title, const char* informative) {
    platform::alert(title, informative, {"Ok"});
    c.flag = true;
    return Next::End;
}

std::vector<double> flatten(const zoridMatrix<double>& M) {
    return std::vector<double>(M.block(), M.block() + M.elementCount());
}

// The result dictionary of one test: each value is written to its property and stored under its label.
class Result {
public:
    explicit Result(Context& c) : m_c(c) {}

    Result& both(double v, const char* label = kTwoTail) {
        m_c.self.setTwoTailsProb(v);
        return checked(label, v);
    }
    Result& left(double v) {
        m_c.self.setLeftTailProb(v);
        return checked(kLeftTail, v);
    }
    Result& right(double v) {
        m_c.self.setRightTailProb(v);
        return checked(kRightTail, v);
    }
    // The three probabilities of a routine, in the order it gives them.
    Result& three(double twoTailed, double leftTail, double rightTail) {
        return both(twoTailed).right(rightTail).left(leftTail);
    }
    Result& statistic(double v, const char* label) {
        m_c.self.setTestStatisticVal(v);
        return checked(label, v);
    }
    // A statistic whose value may be infinite (an odds ratio of a table with a zero off the diagonal): it is
    // stored as it is, and only no number at all fails the test.
    Result& statisticMayBeInfinite(double v, const char* label) {
        m_c.self.setTestStatisticVal(v);
        if (std::isnan(v) && !m_notFinite) m_notFinite = label;
        return put(label, v);
    }
    Result& degrees(double v) {
        m_c.self.setDegreeOfFreedom(v);
        return put(kDegrees, v);
    }
    Result& contingency(double v) {
        m_c.self.setContingencyCoeff(v);
        return put("Contingency Coefficient:", v);
    }
    // The Spearman probabilities: NaN (no probability) is stored as "NA".
    Result& spearmanD(double v) {
        m_c.self.setTwoTailsProbSpearD(v);
        return orNA("Two-Tail Probability of D:", v);
    }
    Result& spearmanRs(double v) {
        m_c.self.setTwoTailsProbSpearrs(v);
        return orNA("Two-Tail Tail Probability of rs:", v);
    }
    // Why a figure is NA.
    Result& note(const std::string& text) {
        m_dict["Note:"] = text;
        return *this;
    }
    // A matrix, flattened row by row, as the one element of covarianceMatrix.
    Result& matrix(const zoridMatrix<double>& M, const char* label) {
        m_c.self.setCovarianceMatrix({flatten(M)});
        m_dict[label] = m_c.self.covarianceMatrix();
        return *this;
    }
    // The same in covarianceMatrix2.
    Result& matrix2(const zoridMatrix<double>& M, const char* label) {
        m_c.self.setCovarianceMatrix2({flatten(M)});
        m_dict[label] = m_c.self.covarianceMatrix2();
        return *this;
    }

    Next store() {
        if (m_notFinite) {
            platform::alert(distmsg::kCheckDataTitle,
                            fmt::format(fmt::runtime(distmsg::kNotFiniteResult), m_notFinite), {"Ok"});
            m_c.flag = true;
            return Next::End;
        }
        m_c.self.setStatisticsEntry(m_c.r.testStatistic, std::move(m_dict));
        return Next::Summary;
    }

private:
    Result& put(const char* label, double v) {
        m_dict[label] = v;
        return *this;
    }
    Result& orNA(const char* label, double v) {
        if (std::isnan(v)) {
            m_dict[label] = "NA";
            return *this;
        }
        return put(label, v);
    }
    // The statistic and its probabilities must be numbers; other entries may be absent (NaN).
    Result& checked(const char* label, double v) {
        if (!std::isfinite(v) && !m_notFinite) m_notFinite = label;
        return put(label, v);
    }

    Context& m_c;
    nlohmann::ordered_json m_dict = nlohmann::ordered_json::object();
    const char* m_notFinite = nullptr;  // the first label whose value is no finite number
};

// Two-sample tests that pair x and y position by position need samples of one length: kernels would
// otherwise read beyond the shorter one.
bool unequalLengths(const HypothesisTestRequest& r) {
    return r.n != r.m;
}

// Sample 1 as a contingency table of whole counts; false (after the refusal) when a cell is missing or not
// a count that fits.
bool countTable(Context& c, zoridMatrix<long>& table) {
    const zoridMatrix<double>& A = c.r.A;
    table.resize(A.nrows(), A.ncols());
    for (long i = 0; i < A.nrows(); ++i)
        for (long j = 0; j < A.ncols(); ++j) {
            const double v = A[i][j];
            if (!std::isfinite(v) || std::fabs(v) >= 9.0e18) {
                refuseContinuing(c, distmsg::kTableMissingCells);
                return false;
            }
            table[i][j] = static_cast<long>(v);
        }
    return true;
}

bool hasMissingCells(const zoridMatrix<double>& A) {
    for (long i = 0; i < A.nrows(); ++i)
        for (long j = 0; j < A.ncols(); ++j)
            if (std::isnan(A[i][j])) return true;
    return false;
}

// Left = P(N(centre, sd) <= value), its complement and twice the smaller.
void normalTails(double centre, double sd, double value, double& both, double& left, double& right) {
    left = cdf(Normaldist(centre, sd), value);
    right = 1.0 - left;
    both = 2.0 * std::min(left, right);
}

// ---- The tests, in the order of their names ----------------------------------------------------------

Next mcnemar(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.twoSamplesMissing()) return refuseContinuing(c, distmsg::kMcNemarSamples);
    if (unequalLengths(r)) return refuseContinuing(c, distmsg::kSamplesUnequal);
    if (r.n < 2) return refuseContinuing(c, distmsg::kMcNemarCounts);
    double stat = 0.0, both = 0.0, left = 0.0, right = 0.0;
    mcnemar_test(r.x, r.y, stat, both, left, right);
    // A chi-square statistic has one tail that counts: the two-tail line shows the upper tail.
    return Result(c)
        .right(right)
        .left(left)
        .both(right, "Two Tails Probability:")
        .statistic(stat, "Chi-Square Statistic-Corrected:")
        .store();
}

using BinnedTest = void (*)(const NumVector<double>&, const NumVector<double>&, double&, double&, double&,
                            long);

// Counts of Sample 1 against Sample 2, bin by bin. The probability is the chi-square upper tail, reported as
// the right tail or as the two-tailed value.
Next binnedChiSquare(Context& c, const char* refusal, BinnedTest kernel, bool asRightTail) {
    const HypothesisTestRequest& r = c.r;
    if (r.twoSamplesMissing()) return refuseContinuing(c, refusal);
    if (unequalLengths(r)) return refuseContinuing(c, distmsg::kSamplesUnequal);
    double df = 0.0, chsq = 0.0, prob = 0.0;
    kernel(r.x, r.y, df, chsq, prob, 1);
    Result result(c);
    if (asRightTail)
        result.right(prob);
    else
        result.both(prob, kTwoTailShort);
    return result.statistic(chsq, kChiSquare).degrees(df).store();
}

Next chiSquareHomogeneity(Context& c) {
    return binnedChiSquare(c, distmsg::kHomogeneitySamples, chstwo, true);
}

Next chiSquareKnownDistribution(Context& c) {
    return binnedChiSquare(c, distmsg::kKnownDistributionSamples, chsone, true);
}

Next chiSquareKnownVariance(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (!r.statistic || !(*r.statistic > 0.0))
        return refuseEnding(c, distmsg::kKnownVarianceTitle, distmsg::kKnownVarianceText);
    if (r.sample1Empty()) return refuseContinuing(c, distmsg::kVarianceTestSample);
    double both = 0.0, left = 0.0, right = 0.0;
    variance_test(r.x, r.n, *r.statistic, both, left, right);
    Result result(c);
    result.three(both, left, right);
    if (r.k1 >= 2) {
        zoridMatrix<double> A = r.A, cov;
        long rows = 0, cols = 0;
        covariance_matrix(A, rows, cols, cov);
        result.matrix2(cov, "Covariance Matrix:");
    }
    return result.store();
}

Next fTest(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.twoSamplesMissing()) return refuseContinuing(c, distmsg::kFTestSamples);
    double f = 0.0, prob = 0.0, both = 0.0, left = 0.0, right = 0.0;
    ftest(r.x, r.y, f, prob);
    variance_ratio_test(r.x, r.n, r.y, r.m, both, left, right);
    return Result(c).both(prob).left(left).right(right).statistic(f, "F Statistic:").store();
}

// Both paired names run the paired t test: the pairs are tested, not two independent samples.
Next pairedTTest(Context& c, const char* refusal) {
    const HypothesisTestRequest& r = c.r;
    if (r.twoSamplesMissing()) return refuseContinuing(c, refusal);
    if (unequalLengths(r)) return refuseContinuing(c, distmsg::kSamplesUnequal);
    double t = 0.0, prob = 0.0;
    tptest(r.x, r.y, t, prob);
    return Result(c).both(prob).statistic(t, kTTestStatistic).store();
}

Next tTestPairedEqual(Context& c) {
    return pairedTTest(c, distmsg::kPairedTSamples);
}

Next tTestIndependentEqual(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.twoSamplesMissing()) return refuseContinuing(c, distmsg::kEqualVarianceTSamples);
    double both = 0.0, left = 0.0, right = 0.0;
    ttest_two_sample(r.x, r.n, r.y, r.m, both, left, right);
    return Result(c).three(both, left, right).store();
}

Next tTestIndependentUnequal(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.twoSamplesMissing()) return refuseContinuing(c, distmsg::kUnequalVarianceTSamples);
    double t = 0.0, prob = 0.0;
    tutest(r.x, r.y, t, prob);
    return Result(c).both(prob).statistic(t, kTTestStatistic).store();
}

Next tTestPairedUnequal(Context& c) {
    return pairedTTest(c, distmsg::kPairedUnequalTSamples);
}

Next tTestOneSample(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (!r.statistic) return refuseEnding(c, distmsg::kKnownMeanTitle, distmsg::kKnownMeanText);
    if (r.sample1Empty()) return refuseContinuing(c, distmsg::kKnownMeanSample);
    double both = 0.0, left = 0.0, right = 0.0;
    ttest_one_sample(r.x, r.n, *r.statistic, both, left, right);
    return Result(c).three(both, left, right).store();
}

Next zTestProportion(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.sample1Empty()) return refuseContinuing(c, distmsg::kProportionSample);
    if (!r.variableToTest) return refuseEnding(c, distmsg::kValueToTestTitle, distmsg::kProportionValueText);
    double p = 0.0, adev = 0.0, s = 0.0, var = 0.0, skew = 0.0, curt = 0.0;
    moment(r.x, p, adev, s, var, skew, curt);
    if (p > 1.0 || p < 0.0 || s > 1.0)
        return refuseEnding(c, distmsg::kNotProportionsTitle, distmsg::kNotProportionsText);
    double both = 0.0, left = 0.0, right = 0.0;
    normalTails(p, std::sqrt(p * (1.0 - p) / r.n), *r.variableToTest, both, left, right);
    return Result(c).three(both, left, right).store();
}

Next zTestKnownVariance(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (!r.statistic || !(*r.statistic > 0.0))
        return refuseEnding(c, distmsg::kZKnownVarianceTitle, distmsg::kZKnownVarianceText);
    if (!r.variableToTest)
        return refuseEnding(c, distmsg::kValueToTestTitle, distmsg::kZKnownVarianceMeanText);
    if (r.sample1Empty()) return refuseContinuing(c, distmsg::kZKnownVarianceSample);
    double mean = 0.0, adev = 0.0, s = 0.0, var = 0.0, skew = 0.0, curt = 0.0;
    moment(r.x, mean, adev, s, var, skew, curt);
    double both = 0.0, left = 0.0, right = 0.0;
    normalTails(mean, std::sqrt(*r.statistic / r.n), *r.variableToTest, both, left, right);
    return Result(c).three(both, left, right).statistic(mean, "Mean:").store();
}

Next zTestUnknownVariance(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.sample1Empty()) return refuseContinuing(c, distmsg::kZUnknownVarianceSample);
    if (!r.variableToTest)
        return refuseEnding(c, distmsg::kValueToTestTitle, distmsg::kZUnknownVarianceMeanText);
    double mean = 0.0, adev = 0.0, s = 0.0, var = 0.0, skew = 0.0, curt = 0.0;
    moment(r.x, mean, adev, s, var, skew, curt);
    double both = 0.0, left = 0.0, right = 0.0;
    normalTails(mean, s / std::sqrt(static_cast<double>(r.n)), *r.variableToTest, both, left, right);
    return Result(c).three(both, left, right).statistic(mean, "Mean:").store();
}

Next chiSquareGoodnessOfFit(Context& c) {
    return binnedChiSquare(c, distmsg::kGoodnessOfFitSamples, chsone, false);
}

Next chiSquareTwoSamples(Context& c) {
    return binnedChiSquare(c, distmsg::kChiSquareTwoSamples, chstwo, false);
}

// Tests 16 and 17: one contingency table, two ways of reporting it.
Next contingencyTable(Context& c, const char* refusal, bool cramer) {
    if (c.r.k1 < 2) return refuseContinuing(c, refusal);
    zoridMatrix<long> table;
    if (!countTable(c, table)) return Next::Summary;
    double chisq = 0.0, df = 0.0, prob = 0.0, cramrv = 0.0, ccc = 0.0;
    cntab(table, chisq, df, prob, cramrv, ccc);
    Result result(c);
    result.both(prob, kTwoTailShort);
    if (cramer)
        result.statistic(cramrv, "Cramer'V Statistic:");
    else
        result.statistic(chisq, kChiSquare);
    return result.degrees(df).contingency(ccc).store();
}

Next chiSquareMultipleSamples(Context& c) {
    return contingencyTable(c, distmsg::kChiSquareMultipleSamples, false);
}

Next cramerV(Context& c) {
    return contingencyTable(c, distmsg::kCramerSamples, true);
}

// Blocks with a missing treatment are left out, as a rank test within blocks cannot rank them.
Next friedman(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.k1 < 2) return refuseContinuing(c, distmsg::kFriedmanSamples);
    std::vector<long> complete;
    for (long i = 0; i < r.N; ++i) {
        bool present = true;
        for (long j = 0; j < r.k1; ++j) present = present && !std::isnan(r.A[i][j]);
        if (present) complete.push_back(i);
    }
    zoridMatrix<double> blocks(static_cast<long>(complete.size()), r.k1);
    for (std::size_t b = 0; b < complete.size(); ++b)
        for (long j = 0; j < r.k1; ++j) blocks[static_cast<long>(b)][j] = r.A[complete[b]][j];
    double Q = 0.0, left = 0.0, right = 0.0, both = 0.0;
    friedman_test(blocks, Q, left, right, both);
    // Q is referred to a chi-square: the two-tail line shows its upper tail.
    return Result(c).both(right, kTwoTailShort).statistic(Q, "Friedman Fr-Statistic:").store();
}

Next fisherExact(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.k1 < 2) return refuseContinuing(c, distmsg::kFisherSamples);
    zoridMatrix<double> table = r.A;
    double left = kNaN, right = 0.0, both = 0.0, oddsRatio = 1.0, lower = 0.0, upper = 0.0;
    std::string message;
    fisher_exact_test(table, 2000000, false, left, right, both, oddsRatio, true, 0.95, lower, upper, message);
    if (!message.empty()) {
        platform::alert(distmsg::kFisherCheckTitle, message, {"Ok"});
        c.flag = true;
        return Next::Summary;
    }
    // A table larger than 2 x 2 has one p-value, reported as two-tailed and right tail; it has no left tail.
    Result result(c);
    if (!std::isnan(left)) result.left(left);
    // The estimate of a 2 x 2 table whose first cell is the largest its margins allow is infinite; its
    // p-values stand.
    return result.right(right)
        .both(both, kTwoTailShort)
        .statisticMayBeInfinite(oddsRatio, "Fisher Exact Statistic:")
        .store();
}

Next kendallTwoSamples(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.twoSamplesMissing()) return refuseContinuing(c, distmsg::kKendallSamples);
    if (unequalLengths(r)) return refuseContinuing(c, distmsg::kSamplesUnequal);
    double tau = 0.0, z = 0.0, prob = 0.0;
    kendl1(r.x, r.y, tau, z, prob);
    return Result(c).both(prob, kTwoTailShort).statistic(tau, "Kendal's Tau Statistic:").store();
}

Next kendallTable(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.k1 < 2) return refuseContinuing(c, distmsg::kKendallTableSamples);
    if (hasMissingCells(r.A)) return refuseContinuing(c, distmsg::kTableMissingCells);
    double tau = 0.0, z = 0.0, prob = 0.0;
    kendl2(r.A, tau, z, prob);
    return Result(c).both(prob, kTwoTailShort).statistic(tau, "Kendal's Tau Statistic:").store();
}

// The sample is standardised with its own mean and standard deviation before it is compared with the
// standard normal distribution: a normality test, whatever the sample's location and scale. The kernel
// sorts its input, so it works on a copy.
Next ksNormality(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.sample1Empty()) return refuseContinuing(c, distmsg::kKSNormalitySample);
    double mean = 0.0, adev = 0.0, sd = 0.0, var = 0.0, skew = 0.0, curt = 0.0;
    moment(r.x, mean, adev, sd, var, skew, curt);
    NumVector<double> z(r.n);
    for (long i = 0; i < r.n; ++i) z[i] = (r.x[i] - mean) / sd;
    double d = 0.0, prob = 0.0;
    ksone(
        z, [](double v) { return 1.0 - 0.5 * erfcc(v / std::sqrt(2.0)); }, d, prob);
    return Result(c).both(prob, kTwoTailShort).statistic(d, kKSStatistic).store();
}

Next ksTwoSamples(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.twoSamplesMissing()) return refuseContinuing(c, distmsg::kKSTwoSamples);
    NumVector<double> x = r.x, y = r.y;
    double d = 0.0, prob = 0.0;
    kstwo(x, y, d, prob);
    return Result(c).both(prob, kTwoTailShort).statistic(d, kKSStatistic).store();
}

Next ksUniform(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.twoSamplesMissing()) return refuseContinuing(c, distmsg::kKSUniformSamples);
    if (unequalLengths(r)) return refuseContinuing(c, distmsg::kSamplesUnequal);
    double d = 0.0, prob = 0.0;
    ks2d1s(r.x, r.y, quadvl, d, prob);
    return Result(c).both(prob, kTwoTailShort).statistic(d, kKSStatistic).store();
}

Next ksTwoDimensional(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.k1 < 2 || r.k2 < 2) return refuseContinuing(c, distmsg::kKS2DSamples);
    double d = 0.0, prob = 0.0;
    ks2d2s(r.x, r.x2, r.y, r.y2, d, prob);
    return Result(c).both(prob, kTwoTailShort).statistic(d, kKSStatistic).store();
}

Next kruskalWallis(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.k1 < 2) return refuseContinuing(c, distmsg::kKruskalWallisSamples);
    double H = 0.0, p = 0.0;
    kruskal_wallis(r.A, H, p);
    return Result(c).right(p).statistic(H, "Kruskal Wallis KW:").store();
}

Next mannWhitney(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.twoSamplesMissing()) return refuseContinuing(c, distmsg::kMannWhitneySamples);
    if (r.x.count() < 5 || r.y.count() < 5)
        return refuseContinuing(c, fmt::format(fmt::runtime(distmsg::kMannWhitneyTooSmall), r.x.count(), r.y.count()));
    long m = 0;
    double U = kNaN, both = 0.0, left = 0.0, right = 0.0;
    mann_whitney_test(r.x, r.n, r.y, m, U, both, left, right);
    return Result(c).statistic(U, "Mann-Whitney U:").three(both, left, right).store();
}

Next pearsonTest(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.twoSamplesMissing()) return refuseContinuing(c, distmsg::kPearsonTestSamples);
    if (unequalLengths(r)) return refuseContinuing(c, distmsg::kSamplesUnequal);
    double rr = 0.0, prob = 0.0, z = 0.0;
    pearsn(r.x, r.y, rr, prob, z);
    return Result(c).both(prob).statistic(rr, "Pearson's r Statistic:").store();
}

// A correlation coefficient of the pairs (x_i, y_i).
template <typename Coefficient>
Next twoSampleCorrelation(Context& c, const char* refusal, const Coefficient& coefficient,
                          const char* label) {
    const HypothesisTestRequest& r = c.r;
    if (r.twoSamplesMissing()) return refuseContinuing(c, refusal);
    if (unequalLengths(r)) return refuseContinuing(c, distmsg::kSamplesUnequal);
    return Result(c).statistic(coefficient(r.x, r.y), label).store();
}

// The correlations between the Sample 1 columns (cross: between the Sample 1 and Sample 2 columns), row by
// row. The kernels work on copies, as they centre or rank their input in place.
template <typename Kernel>
Next correlationMatrix(Context& c, const char* refusal, bool cross, const Kernel& kernel, const char* label) {
    const HypothesisTestRequest& r = c.r;
    if (r.k1 < 2 || (cross && r.k2 < 2)) return refuseContinuing(c, refusal);
    zoridMatrix<double> A = r.A, B = r.B, corr;
    kernel(A, B, corr);
    return Result(c).matrix(corr, label).store();
}

Next pearsonTwoSamples(Context& c) {
    return twoSampleCorrelation(c, distmsg::kPearsonTwoSamples, pearson2, "Pearson's r Statistic:");
}

Next pearsonMatrix(Context& c) {
    const auto kernel = [](zoridMatrix<double>& A, zoridMatrix<double>&, zoridMatrix<double>& corr) {
        pearson_matrix(A, corr);
    };
    return correlationMatrix(c, distmsg::kPearsonMatrixSamples, false, kernel,
                             "Pearson's Correlation Matrix:");
}

Next pearsonCrossMatrix(Context& c) {
    return correlationMatrix(c, distmsg::kPearsonCrossSamples, true, pearson_cross_matrix,
                             "Pearson's Cross Correlation Matrix:");
}

Next pearsonCoefficient(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (!r.statistic) return refuseEnding(c, distmsg::kStatisticValueTitle, distmsg::kPearsonCoefficientText);
    double both = 0.0, left = 0.0, right = 0.0;
    pearson_significance(*r.statistic, r.n, both, left, right);
    return Result(c)
        .three(both, left, right)
        .statistic(*r.statistic, "Pearson's Correlation Coefficient:")
        .store();
}

Next signTest(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (!r.statistic) return refuseEnding(c, distmsg::kMedianValueTitle, distmsg::kSignTestText);
    if (r.sample1Empty()) return refuseContinuing(c, distmsg::kSignTestSample);
    double both = 0.0, left = 0.0, right = 0.0;
    sign_test(r.x, r.n, *r.statistic, both, left, right);
    return Result(c).three(both, left, right).statistic(*r.statistic, "Median Value:").store();
}

Next spearmanRankOrder(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.twoSamplesMissing()) return refuseContinuing(c, distmsg::kSpearmanSamples);
    if (unequalLengths(r)) return refuseContinuing(c, distmsg::kSamplesUnequal);
    double d = 0.0, zd = 0.0, probd = 0.0, rs = 0.0, probrs = 0.0;
    spear(r.x, r.y, d, zd, probd, rs, probrs);
    const auto constant = [](const NumVector<double>& v) {
        return std::all_of(v.begin(), v.end(), [&](double e) { return e == *v.begin(); });
    };
    // A sample of one value throughout has no rank order: the probabilities are NA, with the reason (its
    // variance of D is 0, and the probability of rs came out 0).
    if (constant(r.x) || constant(r.y))
        return Result(c)
            .spearmanD(kNaN)
            .spearmanRs(kNaN)
            .statistic(d, "D Statistic:")
            .note(fmt::format(fmt::runtime(distmsg::kSpearmanConstant), constant(r.x) ? "Sample 1" : "Sample 2"))
            .store();
    return Result(c).spearmanD(probd).spearmanRs(probrs).statistic(d, "D Statistic:").store();
}

Next spearmanTwoSamples(Context& c) {
    const auto coefficient = [](const NumVector<double>& x, const NumVector<double>& y) {
        long count = 0;
        return spearman2(x, y, count);
    };
    return twoSampleCorrelation(c, distmsg::kSpearmanTwoSamples, coefficient, "Spearman rs:");
}

Next spearmanMatrix(Context& c) {
    const auto kernel = [](zoridMatrix<double>& A, zoridMatrix<double>&, zoridMatrix<double>& corr) {
        spearman_matrix(A, corr);
    };
    return correlationMatrix(c, distmsg::kSpearmanMatrixSamples, false, kernel,
                             "Spearman Rank-Correlation Matrix:");
}

Next spearmanCrossMatrix(Context& c) {
    const auto kernel = [](zoridMatrix<double>& A, zoridMatrix<double>& B, zoridMatrix<double>& corr) {
        long rows = 0, p = 0, q = 0;
        spearman_cross_matrix(A, B, rows, p, q, corr);
    };
    return correlationMatrix(c, distmsg::kSpearmanCrossSamples, true, kernel,
                             "Spearman Rank-Cross Correlation Matrix:");
}

// No refusal: an absent coefficient is tested as 0, the value an empty statistic field stands for.
Next spearmanCoefficient(Context& c) {
    const HypothesisTestRequest& r = c.r;
    const double rs = r.statistic.value_or(0.0);
    double both = 0.0, left = 0.0, right = 0.0;
    spearman_significance(rs, r.n, both, left, right);
    return Result(c).three(both, left, right).statistic(rs, "r Statistic:").store();
}

Next wilcoxonSignedRank(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (!r.statistic) return refuseEnding(c, distmsg::kMedianValueTitle, distmsg::kWilcoxonText);
    if (r.sample1Empty()) return refuseContinuing(c, distmsg::kWilcoxonSample);
    const long differing = std::count_if(r.x.begin(), r.x.end(), [&](double v) { return v != *r.statistic; });
    if (r.x.count() < 5 || differing < 5)
        return refuseContinuing(c, fmt::format(fmt::runtime(distmsg::kWilcoxonTooSmall),
                                               *r.statistic, r.x.count(), differing));
    double T = kNaN, both = 0.0, left = 0.0, right = 0.0;
    wilcoxon_signed_rank(r.x, r.n, *r.statistic, T, both, left, right);
    return Result(c).three(both, left, right).statistic(T, "e Statistic:").store();
}

Next wilcoxonPaired(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.twoSamplesMissing()) return refuseContinuing(c, distmsg::kWilcoxonPairedSamples);
    if (unequalLengths(r)) return refuseContinuing(c, distmsg::kSamplesUnequal);
    double T = kNaN, both = 0.0, left = 0.0, right = 0.0;
    wilcoxon_paired(r.x, r.y, T, both, left, right);
    return Result(c).three(both, left, right).statistic(T, "T+ Statistic:").store();
}

using TestRoutine = Next (*)(Context&);

const std::unordered_map<std::string, TestRoutine>& testTable() {
    static const std::unordered_map<std::string, TestRoutine> table = {
        {"McNemar Test", mcnemar},
        {"Chi-Square Test of Homogeneity for Proportions", chiSquareHomogeneity},
        {"Chi-Square Test of Variance: One Sample - Known Distribution", chiSquareKnownDistribution},
        {"Chi-Square Test of Variance: One Sample - Known Variance", chiSquareKnownVariance},
        {"F-Test of Variance: Two Samples", fTest},
        {"T-Test: Paired Samples With Equal Variances", tTestPairedEqual},
        {"T-Test: Independent Two Samples With Equal Variances", tTestIndependentEqual},
        {"T-Test: Independent Two Samples With Unequal Variances", tTestIndependentUnequal},
        {"T-Test: Two Paired Samples With Unequal Variances", tTestPairedUnequal},
        {"T-Test: One Sample With Known Mean", tTestOneSample},
        {"Z-Test for Proportion", zTestProportion},
        {"Z-Test for Means: Known Variance", zTestKnownVariance},
        {"Z-Test for Means: Unknown Variance", zTestUnknownVariance},
        {"Chi-Square Goodness of Fit", chiSquareGoodnessOfFit},
        {"Chi-square Test: Two Samples", chiSquareTwoSamples},
        {"Chi-square Test: Multiple Samples", chiSquareMultipleSamples},
        {"Cramer V", cramerV},
        {"Friedman Ranks Test: Two-Way", friedman},
        {"Fisher Exact Test: 2x2 or IxJ Table", fisherExact},
        {"Kendall's Tau: Two samples", kendallTwoSamples},
        {"Kendall's Tau: Contingency Table", kendallTable},
        {"Kolmogorov Smirnov: One Sample - Normality Test", ksNormality},
        {"Kolmogorov Smirnov: Two Samples - Same Distribution", ksTwoSamples},
        {"Kolmogorov Smirnov: Uniform Theoretical Model", ksUniform},
        {"Kolmogorov Smirnov: Two 2-Dimensional Samples", ksTwoDimensional},
        {"Kruskal-Wallis Test", kruskalWallis},
        {"Mann-Whitney U Test", mannWhitney},
        {"Pearson Test-Linear Correlation", pearsonTest},
        {"Pearson-Product-Moment: Two Samples Correlation", pearsonTwoSamples},
        {"Pearson product-moment correlation matrix: k Samples", pearsonMatrix},
        {"Pearson-Product-Moment Cross-Correlation Matrix", pearsonCrossMatrix},
        {"Pearson Correlation Coefficient Test", pearsonCoefficient},
        {"Sign Test: One Sample", signTest},
        {"Spearman Rank-Order Correlation Coefficient", spearmanRankOrder},
        {"Spearman Rank-Correlation Coefficient: Two Samples", spearmanTwoSamples},
        {"Spearman Rank-Correlation Matrix", spearmanMatrix},
        {"Spearman Rank-Cross Correlation Matrix", spearmanCrossMatrix},
        {"Spearman Rank Correlation Coefficient Test", spearmanCoefficient},
        {"Wilcoxon-Signed Rank Test", wilcoxonSignedRank},
        {"Wilcoxon-Signed Rank Test: Paired Samples", wilcoxonPaired},
    };
    return table;
}

// ---- Summary block ---------------------------------------------------------------------------------------

// "Diagnosis and Basic Tests": for two samples of one length their covariance and the Welch test (which
// replace the test's probabilities in the properties, not in its entry), and for two sets of columns their
// Pearson cross-correlations; the moments, median and quartiles of the first Sample 1 column.
void summaryBlock(ZoridStatDistributions& self, const HypothesisTestRequest& r) {
    nlohmann::ordered_json D = nlohmann::ordered_json::object();
    if (r.k1 > 0 && r.k2 > 0 && r.n == r.m) {
        long count = 0;
        self.setCovariance(covariance2(r.x, r.y, count));
        D["Covariance:"] = *self.covariance();
        double both = 0.0, left = 0.0, right = 0.0;
        ttest_unequal_var(r.x, r.n, r.y, r.m, both, left, right);
        self.setTwoTailsProb(both);
        self.setLeftTailProb(left);
        self.setRightTailProb(right);
        D[kTwoTail] = both;
        D[kRightTail] = right;
        D[kLeftTail] = left;
        if (r.k1 >= 2 && r.k2 >= 2) {
            zoridMatrix<double> A = r.A, B = r.B, corr;
            pearson_cross_matrix(A, B, corr);
            self.setCovarianceMatrix({flatten(corr)});
            D["Covariance Matrix:"] = self.covarianceMatrix();
        }
    }
    if (r.k1 > 0) {
        double mean = 0.0, variance = 0.0, skewness = 0.0, kurtosis = 0.0, adev = 0.0, median = 0.0;
        double q1 = 0.0, q3 = 0.0;
        long count = 0;
        // A sample of one value (a column of counts 7, 7 for Fisher's test) has no skewness or kurtosis: they
        // are "NA" in the summary, and the test it was chosen for is not failed for them.
        const bool spread = r.x.count() > 1 && std::any_of(r.x.begin(), r.x.end(),
                                                            [&r](double v) { return v != *r.x.begin(); });
        if (spread) {
            sample_moments(r.x, mean, variance, skewness, kurtosis);
        } else if (r.x.count() > 0) {
            mean = *r.x.begin();
            variance = r.x.count() > 1 ? 0.0 : kNaN;
            skewness = kurtosis = kNaN;
        } else {
            sample_moments(r.x, mean, variance, skewness, kurtosis);  // refuses an empty sample
        }
        sample_mean_abs_dev(r.x, adev);
        sample_median(r.x, count, median);
        sample_percentile(r.x, 25.0, q1);
        sample_percentile(r.x, 75.0, q3);
        self.setAverageView(mean);
        self.setVarianceView(variance);
        self.setSkewnessView(skewness);
        self.setKurtosisView(kurtosis);
        self.setAveDeviationView(adev);
        self.setMedianView(median);
        self.setFirstQuartileView(q1);
        self.setThirdQuartileView(q3);
        D["Average:"] = mean;
        const auto orNA = [](double v) {
            return std::isnan(v) ? nlohmann::ordered_json("NA") : nlohmann::ordered_json(v);
        };
        D["Variance:"] = orNA(variance);
        D["Skewness:"] = orNA(skewness);
        D["Kurtosis:"] = orNA(kurtosis);
        D["Average Deviation:"] = adev;
        D["Median:"] = median;
        D["First Quartile:"] = q1;
        D["Third Quartile:"] = q3;
    }
    self.setStatisticsEntry(kSummaryName, std::move(D));
}

std::optional<double> numberIn(const std::optional<std::string>& text) {
    return text ? platform::readNumber(*text) : std::nullopt;
}

}  // namespace

void ZoridStatDistributions::calculateTestStatistics(
    const std::vector<TextRow>& rows, const std::string& testStatistic,
    const std::vector<std::string>& variableOne, const std::vector<std::string>& variableTwo,
    const std::optional<std::string>& group, std::optional<double> statistic,
    const std::optional<std::string>& variableToTest, bool& flag) {
    calculateTestStatistics(TextRowColumns(rows), testStatistic, variableOne, variableTwo, group, statistic,
                            variableToTest, flag);
}

void ZoridStatDistributions::calculateTestStatistics(
    const NumberColumns& rows, const std::string& testStatistic,
    const std::vector<std::string>& variableOne, const std::vector<std::string>& variableTwo,
    const std::optional<std::string>& group, std::optional<double> statistic,
    const std::optional<std::string>& variableToTest, bool& flag) {
    if (rows.rowCount() < 2) {
        platform::alert(distmsg::kModelFailedTitle, distmsg::kModelFailedText, {"Ok"});
        flag = true;
        return;
    }
    HypothesisTestRequest request{testStatistic, statistic, numberIn(variableToTest)};
    request.N = static_cast<long>(rows.rowCount());
    request.k1 = static_cast<long>(variableOne.size());
    request.k2 = static_cast<long>(variableTwo.size());

    // The table reads each column once, also when it is selected in both samples; a column it lacks is
    // missing in every row.
    std::optional<std::vector<double>> absent;
    const auto columnsOf = [&](const std::vector<std::string>& names) {
        std::vector<const std::vector<double>*> columns;
        for (const std::string& name : names) {
            const std::vector<double>* values = rows.numbers(name);
            if (!values) {
                if (!absent) absent.emplace(rows.rowCount(), kNaN);
                values = &*absent;
            }
            columns.push_back(values);
        }
        return columns;
    };
    const auto sample1 = columnsOf(variableOne);
    const auto sample2 = columnsOf(variableTwo);
    if (!prepareSample(sample1, request.N, request.A, request.x, request.x2, request.n)) {
        platform::alert(distmsg::kCheckDataTitle, distmsg::kSample1Mismatch, {"Ok"});
        flag = true;
        return;
    }
    if (!prepareSample(sample2, request.N, request.B, request.y, request.y2, request.m)) {
        platform::alert(distmsg::kCheckDataTitle, distmsg::kSample2Mismatch, {"Ok"});
        flag = true;
        return;
    }

    try {
        // The survival tests read their time, censoring, strata, group and offset columns themselves.
        if (testStatistic == distmsg::kSurvivalLogRank || testStatistic == distmsg::kSurvivalWilcoxon) {
            if (!calculateSurvivalTest(rows, testStatistic, variableOne, variableTwo, group, statistic, flag))
                return;
        } else if (const auto it = testTable().find(testStatistic); it != testTable().end()) {
            Context context{*this, request, flag};
            if (it->second(context) == Next::End) return;
        }
        summaryBlock(*this, request);
    } catch (const platform::StopRequestedError&) {
        flag = true;
        throw;  // the caller says that the run was stopped
    } catch (const NorvatekError& error) {
        platform::alert(distmsg::kReviewTitle, error.what(), {"Ok"});
        flag = true;
    }
}

}  // namespace norvatek
