// The hypothesis-test dispatcher: reads the selected columns of the rows once, picks the test by its display
// name, runs its routine, records the results, and ends with the summary block "Diagnosis and Basic
// Tests". Failures are reported by alerts and the caller's flag; texts thrown by the routines never leave
// the request.

#include <algorithm>
#include <nlohmann/json.hpp>
#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "distributions/CorrelationSignificance.h"
#include "distributions/DistributionRecords.h"
#include "distributions/FisherExactTest.h"
#include "distributions/Messages.h"
#include "distributions/ParametricTests.h"
#include "distributions/PresentValues.h"
#include "data/core/PresentValues.h"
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
    // Every row of each selected column (a column the table lacks is missing throughout), and their names:
    // the tests that pair two columns take them row by row.
    std::vector<const std::vector<double>*> columns1{}, columns2{};
    std::vector<std::string> names1{}, names2{};

    bool sample1Empty() const { return k1 == 0; }
    bool twoSamplesMissing() const { return k1 == 0 || k2 == 0; }
};

// ---- Reading the samples ---------------------------------------------------------------------------------

// Fills the matrix (a missing cell, infinite ones among them, is NaN), the first-column values and (for two
// columns or more) the second-column values of one sample. False when the second column's present values
// differ in number from the first's.
bool prepareSample(const std::vector<const std::vector<double>*>& columns, long N, zoridMatrix<double>& M,
                   NumVector<double>& first, NumVector<double>& second, long& count) {
    const long k = static_cast<long>(columns.size());
    M.resize(N, k);
    for (long j = 0; j < k; ++j)
        for (long i = 0; i < N; ++i) {
            const double v = (*columns[j])[i];
            M[i][j] = isPresentValue(v) ? v : kNaN;
        }
    count = N;
    if (k == 0) return true;
    first = presentNumbers(*columns[0]);
    count = first.count();
    if (k < 2) return true;
    second = presentNumbers(*columns[1]);
    return second.count() == count;
}

// ---- Pairs -----------------------------------------------------------------------------------------------

// Two columns paired by row: the rows where both have a value, in row order.
struct Pairs {
    NumVector<double> x, y;
    long count() const { return x.count(); }
};

Pairs pairsOf(const std::vector<double>& a, const std::vector<double>& b) {
    const CompletePairs pairs = completePairs(a, b);
    return {numVectorOf(pairs.first), numVectorOf(pairs.second)};
}

bool allEqual(const NumVector<double>& v) {
    return std::all_of(v.begin(), v.end(), [&v](double e) { return e == *v.begin(); });
}

void pollStop() {
    if (platform::computationRunning() && platform::pollStopRequest()) throw platform::StopRequestedError();
}

// What a correlation, covariance or matrix of them measures between two columns.
enum class Measure { Covariance, Pearson, Spearman };

void addReason(std::vector<std::string>& reasons, std::string reason) {
    if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) reasons.push_back(std::move(reason));
}

std::string joined(const std::vector<std::string>& reasons) {
    std::string text;
    for (const std::string& reason : reasons) text += (text.empty() ? "" : "; ") + reason;
    return text;
}

// The measure of two columns over the rows where both have a value. NaN, with the reason added to `why`,
// where those rows give none: fewer than two of them, or (for a correlation) a column whose values on them
// are all equal.
double pairedMeasure(Measure measure, const std::vector<double>& a, const std::vector<double>& b,
                     const std::string& nameA, const std::string& nameB, std::vector<std::string>& why) {
    const Pairs p = pairsOf(a, b);
    if (p.count() < 2) {
        addReason(why, fmt::format(fmt::runtime(distmsg::kEntryTooFewPairs), nameA, nameB, p.count()));
        return kNaN;
    }
    long count = 0;
    if (measure == Measure::Covariance) return covariance2(p.x, p.y, count);
    const struct {
        const NumVector<double>& values;
        const std::vector<double>& column;
        const std::string& name;
        const std::string& other;
    } sides[] = {{p.x, a, nameA, nameB}, {p.y, b, nameB, nameA}};
    for (const auto& side : sides)
        if (allEqual(side.values)) {
            addReason(why, static_cast<long>(presentCount(side.column)) == p.count()
                               ? fmt::format(fmt::runtime(distmsg::kEntryNoSpread), side.name)
                               : fmt::format(fmt::runtime(distmsg::kEntryNoSpreadOnPairs), side.name, side.other));
            return kNaN;
        }
    return measure == Measure::Pearson ? pearson2(p.x, p.y) : spearman2(p.x, p.y, count);
}

// The measures between the columns of one set (rows) and those of another (columns), each pair of columns
// over the rows where both have a value; with `symmetric` the two sets are one and the matrix is mirrored.
// Columns without a missing cell are handed to the library's matrix routine at once (one ranking of each
// column, where a pair of columns would rank them again); an entry with no value is NaN, its reason in `why`.
zoridMatrix<double> pairedMatrix(Measure measure, const std::vector<const std::vector<double>*>& rowColumns,
                                 const std::vector<std::string>& rowNames,
                                 const std::vector<const std::vector<double>*>& colColumns,
                                 const std::vector<std::string>& colNames, bool symmetric,
                                 std::vector<std::string>& why) {
    const long p = static_cast<long>(rowColumns.size()), q = static_cast<long>(colColumns.size());
    const long N = p > 0 ? static_cast<long>(rowColumns.front()->size()) : 0;
    const auto complete = [N](const std::vector<const std::vector<double>*>& columns) {
        return std::all_of(columns.begin(), columns.end(), [N](const std::vector<double>* c) {
            return static_cast<long>(presentCount(*c)) == N;
        });
    };
    zoridMatrix<double> out;
    if (N >= 2 && complete(rowColumns) && complete(colColumns)) {
        const auto matrixOf = [N](const std::vector<const std::vector<double>*>& columns) {
            zoridMatrix<double> X(N, static_cast<long>(columns.size()));
            for (long j = 0; j < X.ncols(); ++j)
                for (long i = 0; i < N; ++i) X[i][j] = (*columns[j])[i];
            return X;
        };
        zoridMatrix<double> X = matrixOf(rowColumns), Y = symmetric ? zoridMatrix<double>() : matrixOf(colColumns);
        long rows = 0, cols = 0, cols2 = 0;
        switch (measure) {
            case Measure::Covariance:
                if (symmetric)
                    covariance_matrix(X, rows, cols, out);
                else
                    cross_covariance_matrix(X, Y, out);
                return out;
            case Measure::Pearson:
                if (symmetric)
                    pearson_matrix(X, out);
                else
                    pearson_cross_matrix(X, Y, out);
                break;
            case Measure::Spearman:
                if (symmetric)
                    spearman_matrix(X, out);
                else
                    spearman_cross_matrix(X, Y, rows, cols, cols2, out);
                break;
        }
        // The routines give 0 for a column whose values are all equal; it has no correlation.
        for (long j = 0; j < p; ++j)
            if (allEqual(numVectorOf(*rowColumns[j]))) {
                addReason(why, fmt::format(fmt::runtime(distmsg::kEntryNoSpread), rowNames[j]));
                for (long k = 0; k < q; ++k) out[j][k] = kNaN;
            }
        for (long k = 0; k < q; ++k)
            if (allEqual(numVectorOf(*colColumns[k]))) {
                addReason(why, fmt::format(fmt::runtime(distmsg::kEntryNoSpread), colNames[k]));
                for (long j = 0; j < p; ++j) out[j][k] = kNaN;
            }
        return out;
    }
    out.resize(p, q);
    for (long j = 0; j < p; ++j) {
        pollStop();
        for (long k = symmetric ? j : 0; k < q; ++k) {
            double v = pairedMeasure(measure, *rowColumns[j], *colColumns[k], rowNames[j], colNames[k], why);
            // A column with itself: exactly 1 wherever it has a correlation.
            if (symmetric && j == k && measure != Measure::Covariance && !std::isnan(v)) v = 1.0;
            out[j][k] = v;
            if (symmetric) out[k][j] = v;
        }
    }
    return out;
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

// A matrix property as a result entry: an entry with no value (NaN) is "NA".
nlohmann::ordered_json matrixEntry(const std::vector<std::vector<double>>& matrix) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const std::vector<double>& row : matrix) {
        nlohmann::ordered_json values = nlohmann::ordered_json::array();
        for (const double v : row) values.push_back(std::isnan(v) ? nlohmann::ordered_json("NA") : nlohmann::ordered_json(v));
        out.push_back(std::move(values));
    }
    return out;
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
    // A figure the data leave undefined (a correlation of values that are all equal): "NA" in the entry and
    // NaN in its property, with the reason in the note.
    Result& bothNA(const char* label = kTwoTail) {
        m_c.self.setTwoTailsProb(kNaN);
        return orNA(label, kNaN);
    }
    Result& statisticNA(const char* label) {
        m_c.self.setTestStatisticVal(kNaN);
        return orNA(label, kNaN);
    }
    // Why a figure is NA.
    Result& note(const std::string& text) {
        m_dict["Note:"] = text;
        return *this;
    }
    // A matrix, flattened row by row, as the one element of covarianceMatrix.
    Result& matrix(const zoridMatrix<double>& M, const char* label) {
        m_c.self.setCovarianceMatrix({flatten(M)});
        m_dict[label] = matrixEntry(m_c.self.covarianceMatrix());
        return *this;
    }
    // The same in covarianceMatrix2.
    Result& matrix2(const zoridMatrix<double>& M, const char* label) {
        m_c.self.setCovarianceMatrix2({flatten(M)});
        m_dict[label] = matrixEntry(m_c.self.covarianceMatrix2());
        return *this;
    }
    // The reasons of the NA entries of a matrix, when there are any.
    Result& reasons(const std::vector<std::string>& why) {
        return why.empty() ? *this : note(joined(why));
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

// The pairs (x_i, y_i) of a test that pairs Sample 1 with Sample 2: the rows where the first column of each
// has a value. None (after the refusal) when there are fewer than `least`.
std::optional<Pairs> samplePairs(Context& c, long least) {
    Pairs pairs = pairsOf(*c.r.columns1.front(), *c.r.columns2.front());
    if (pairs.count() >= least) return pairs;
    refuseContinuing(c, fmt::format(fmt::runtime(distmsg::kTooFewPairs), c.r.testStatistic, least, pairs.count()));
    return std::nullopt;
}

// The sample of the pairs whose values are all equal ("Sample 1", "Sample 2"), or none.
const char* withoutSpread(const Pairs& pairs) {
    return allEqual(pairs.x) ? "Sample 1" : allEqual(pairs.y) ? "Sample 2" : nullptr;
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

// The sample counted from its first value: measurements counted from a far origin (a year, a timestamp)
// keep their digits in the differences, where a mean taken from 0 loses them before it is compared.
NumVector<double> fromFirstValue(const NumVector<double>& x) {
    NumVector<double> d(x.count());
    for (long i = 0; i < x.count(); ++i) d[i] = x[i] - x[0];
    return d;
}

// ---- The tests, in the order of their names ----------------------------------------------------------

Next mcnemar(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.twoSamplesMissing()) return refuseContinuing(c, distmsg::kMcNemarSamples);
    const auto pairs = samplePairs(c, 2);
    if (!pairs) return Next::Summary;
    double stat = 0.0, both = 0.0, left = 0.0, right = 0.0;
    mcnemar_test(pairs->x, pairs->y, stat, both, left, right);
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
    const auto pairs = samplePairs(c, 2);
    if (!pairs) return Next::Summary;
    double df = 0.0, chsq = 0.0, prob = 0.0;
    kernel(pairs->x, pairs->y, df, chsq, prob, 1);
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
        std::vector<std::string> why;
        result.matrix2(pairedMatrix(Measure::Covariance, r.columns1, r.names1, r.columns1, r.names1, true, why),
                       "Covariance Matrix:");
        result.reasons(why);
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
    const auto pairs = samplePairs(c, 2);
    if (!pairs) return Next::Summary;
    double t = 0.0, prob = 0.0;
    tptest(pairs->x, pairs->y, t, prob);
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
    moment(fromFirstValue(r.x), mean, adev, s, var, skew, curt);
    double both = 0.0, left = 0.0, right = 0.0;
    normalTails(mean, std::sqrt(*r.statistic / r.n), *r.variableToTest - r.x[0], both, left, right);
    return Result(c).three(both, left, right).statistic(r.x[0] + mean, "Mean:").store();
}

Next zTestUnknownVariance(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.sample1Empty()) return refuseContinuing(c, distmsg::kZUnknownVarianceSample);
    if (!r.variableToTest)
        return refuseEnding(c, distmsg::kValueToTestTitle, distmsg::kZUnknownVarianceMeanText);
    double mean = 0.0, adev = 0.0, s = 0.0, var = 0.0, skew = 0.0, curt = 0.0;
    moment(fromFirstValue(r.x), mean, adev, s, var, skew, curt);
    double both = 0.0, left = 0.0, right = 0.0;
    normalTails(mean, s / std::sqrt(static_cast<double>(r.n)), *r.variableToTest - r.x[0], both, left, right);
    return Result(c).three(both, left, right).statistic(r.x[0] + mean, "Mean:").store();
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
    const auto pairs = samplePairs(c, 2);
    if (!pairs) return Next::Summary;
    if (const char* flat = withoutSpread(*pairs))
        return Result(c)
            .bothNA(kTwoTailShort)
            .statisticNA("Kendal's Tau Statistic:")
            .note(fmt::format(fmt::runtime(distmsg::kNoCorrelation), flat))
            .store();
    double tau = 0.0, z = 0.0, prob = 0.0;
    kendl1(pairs->x, pairs->y, tau, z, prob);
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
    NumVector<double> z = fromFirstValue(r.x);
    moment(z, mean, adev, sd, var, skew, curt);
    for (long i = 0; i < r.n; ++i) z[i] = (z[i] - mean) / sd;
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
    const auto pairs = samplePairs(c, 3);
    if (!pairs) return Next::Summary;
    double d = 0.0, prob = 0.0;
    ks2d1s(pairs->x, pairs->y, quadvl, d, prob);
    return Result(c).both(prob, kTwoTailShort).statistic(d, kKSStatistic).store();
}

Next ksTwoDimensional(Context& c) {
    const HypothesisTestRequest& r = c.r;
    if (r.k1 < 2 || r.k2 < 2) return refuseContinuing(c, distmsg::kKS2DSamples);
    // Each sample's points are its rows where both of its columns have a value.
    const Pairs one = pairsOf(*r.columns1[0], *r.columns1[1]), two = pairsOf(*r.columns2[0], *r.columns2[1]);
    for (const auto& [points, sample] : {std::pair{&one, "Sample 1"}, std::pair{&two, "Sample 2"}})
        if (points->count() < 3)
            return refuseContinuing(c, fmt::format(fmt::runtime(distmsg::kTooFewPoints), r.testStatistic, 3, sample,
                                                   points->count()));
    double d = 0.0, prob = 0.0;
    ks2d2s(one.x, one.y, two.x, two.y, d, prob);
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
    const auto pairs = samplePairs(c, 3);
    if (!pairs) return Next::Summary;
    if (const char* flat = withoutSpread(*pairs))
        return Result(c)
            .bothNA()
            .statisticNA("Pearson's r Statistic:")
            .note(fmt::format(fmt::runtime(distmsg::kNoCorrelation), flat))
            .store();
    double rr = 0.0, prob = 0.0, z = 0.0;
    pearsn(pairs->x, pairs->y, rr, prob, z);
    return Result(c).both(prob).statistic(rr, "Pearson's r Statistic:").store();
}

// A correlation coefficient of the pairs (x_i, y_i); NA, with the reason, when the values of one sample are
// all equal.
template <typename Coefficient>
Next twoSampleCorrelation(Context& c, const char* refusal, const Coefficient& coefficient,
                          const char* label) {
    const HypothesisTestRequest& r = c.r;
    if (r.twoSamplesMissing()) return refuseContinuing(c, refusal);
    const auto pairs = samplePairs(c, 2);
    if (!pairs) return Next::Summary;
    if (const char* flat = withoutSpread(*pairs))
        return Result(c).statisticNA(label).note(fmt::format(fmt::runtime(distmsg::kNoCorrelation), flat)).store();
    return Result(c).statistic(coefficient(pairs->x, pairs->y), label).store();
}

// The correlations between the Sample 1 columns (cross: between the Sample 1 and Sample 2 columns), each
// pair of columns over the rows where both have a value; an entry with no value is NA, with its reason.
Next correlationMatrix(Context& c, const char* refusal, bool cross, Measure measure, const char* label) {
    const HypothesisTestRequest& r = c.r;
    if (r.k1 < 2 || (cross && r.k2 < 2)) return refuseContinuing(c, refusal);
    std::vector<std::string> why;
    const zoridMatrix<double> corr = cross ? pairedMatrix(measure, r.columns1, r.names1, r.columns2, r.names2, false, why)
                                           : pairedMatrix(measure, r.columns1, r.names1, r.columns1, r.names1, true, why);
    return Result(c).matrix(corr, label).reasons(why).store();
}

Next pearsonTwoSamples(Context& c) {
    return twoSampleCorrelation(c, distmsg::kPearsonTwoSamples, pearson2, "Pearson's r Statistic:");
}

Next pearsonMatrix(Context& c) {
    return correlationMatrix(c, distmsg::kPearsonMatrixSamples, false, Measure::Pearson,
                             "Pearson's Correlation Matrix:");
}

Next pearsonCrossMatrix(Context& c) {
    return correlationMatrix(c, distmsg::kPearsonCrossSamples, true, Measure::Pearson,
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
    const auto pairs = samplePairs(c, 3);
    if (!pairs) return Next::Summary;
    double d = 0.0, zd = 0.0, probd = 0.0, rs = 0.0, probrs = 0.0;
    spear(pairs->x, pairs->y, d, zd, probd, rs, probrs);
    // A sample of one value throughout has no rank order: the probabilities are NA, with the reason (its
    // variance of D is 0, and the probability of rs came out 0).
    if (const char* flat = withoutSpread(*pairs))
        return Result(c)
            .spearmanD(kNaN)
            .spearmanRs(kNaN)
            .statistic(d, "D Statistic:")
            .note(fmt::format(fmt::runtime(distmsg::kSpearmanConstant), flat))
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
    return correlationMatrix(c, distmsg::kSpearmanMatrixSamples, false, Measure::Spearman,
                             "Spearman Rank-Correlation Matrix:");
}

Next spearmanCrossMatrix(Context& c) {
    return correlationMatrix(c, distmsg::kSpearmanCrossSamples, true, Measure::Spearman,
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
    const auto pairs = samplePairs(c, 1);
    if (!pairs) return Next::Summary;
    double T = kNaN, both = 0.0, left = 0.0, right = 0.0;
    wilcoxon_paired(pairs->x, pairs->y, T, both, left, right);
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
    std::vector<std::string> why;
    if (r.k1 > 0 && r.k2 > 0 && r.n == r.m) {
        // The covariance of the pairs: the rows where both first columns have a value.
        self.setCovariance(pairedMeasure(Measure::Covariance, *r.columns1.front(), *r.columns2.front(),
                                         r.names1.front(), r.names2.front(), why));
        D["Covariance:"] = std::isnan(*self.covariance()) ? nlohmann::ordered_json("NA")
                                                          : nlohmann::ordered_json(*self.covariance());
        double both = 0.0, left = 0.0, right = 0.0;
        ttest_unequal_var(r.x, r.n, r.y, r.m, both, left, right);
        self.setTwoTailsProb(both);
        self.setLeftTailProb(left);
        self.setRightTailProb(right);
        D[kTwoTail] = both;
        D[kRightTail] = right;
        D[kLeftTail] = left;
        if (r.k1 >= 2 && r.k2 >= 2) {
            const zoridMatrix<double> corr =
                pairedMatrix(Measure::Pearson, r.columns1, r.names1, r.columns2, r.names2, false, why);
            self.setCovarianceMatrix({flatten(corr)});
            D["Covariance Matrix:"] = matrixEntry(self.covarianceMatrix());
        }
        if (!why.empty()) D["Note:"] = joined(why);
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
    request.columns1 = sample1;
    request.columns2 = sample2;
    request.names1 = variableOne;
    request.names2 = variableTwo;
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
