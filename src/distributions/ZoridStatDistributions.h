#pragma once
// ZoridStatDistributions: the object through which the system asks for statistics. The statistics
// workspace asks it for the moments of a column and for hypothesis tests, the distribution explorer for
// density, cumulative and interval tables, the econometrics engine for distribution functions, and the
// finite-mixture engine keeps its run data in it. Holders create one, keep it as long as they like and
// reuse it: every request overwrites the fields it fills and leaves the others as they were.
//
// This class holds the fields and the statistics of this library. The families that belong to other
// libraries build on it from there: the linear-algebra back end of matrices lives with the matrix
// library, the segmentation run works on the segmentation fields below (and publishes its results through
// the class-level segment state), the mixed-model bridges live with the mixed-model library. Interface
// objects (panels, progress indicators, option windows) are never held here.
//
// Creation is cheap: the test catalogue is read once per process and the test-result record shares it
// until the first test writes to it.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "distributions/TextRow.h"
#include "numerics/NumVector.h"

namespace norvatek {

// One point of a density or cumulative chart.
struct ChartPoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const ChartPoint&) const = default;
};

// psi(x) by recurrence psi(x) = psi(x + 1) - 1/x up to 8.5, then the asymptotic series; below 1e-5 only
// the pole term and Euler's constant count. For x <= 0 the result is 0 and `flag` 1, otherwise `flag` 0.
// The distribution object and the finite-mixture engine share this one definition.
double digamma(double x, long& flag);

class ZoridStatDistributions {
public:
    // `init`: empty chart and interval results, probabilityX 0, errorFlag NO, no moments yet, and the
    // test-result record holding the catalogue (display name -> description).
    ZoridStatDistributions();
    ~ZoridStatDistributions();
    ZoridStatDistributions(ZoridStatDistributions&&) noexcept;
    ZoridStatDistributions& operator=(ZoridStatDistributions&&) noexcept;

    // ---- Moments -----------------------------------------------------------------------------------
    // Mean, variance, standard deviation, mean absolute deviation, excess kurtosis, skewness, median and
    // quartiles of the values. Texts are read by their leading decimal number; texts that do not begin
    // with one, and NaN, are missing and skipped. Fewer than two values or a zero variance show an alert
    // (the library's text, "Error/Warning in Calculating Moments; ...") and leave all nine fields as
    // they were. True when the nine fields were computed.
    bool calculateMoments(const std::vector<std::string>& values);
    bool calculateMoments(std::span<const double> values);
    // Sorts the values ascending (for the workspace's charts).
    void sortArray(std::vector<double>& values) const;

    // NaN until the first successful moments request.
    double average() const { return m_average; }
    double variance() const { return m_variance; }
    double stdDeviation() const { return m_stdDeviation; }
    double aveDeviation() const { return m_aveDeviation; }
    double kurtosis() const { return m_kurtosis; }
    double skewness() const { return m_skewness; }
    // Absent until the first successful moments request.
    std::optional<double> median() const { return m_median; }
    std::optional<double> firstQuartile() const { return m_firstQuartile; }
    std::optional<double> thirdQuartile() const { return m_thirdQuartile; }

    // ---- Test-result record --------------------------------------------------------------------------
    // Display name (and "Diagnosis and Basic Tests") -> description text or result dictionary (label
    // ending in a colon -> number or array).
    const nlohmann::ordered_json& statisticsDict() const;
    // Replaces (or adds) one entry.
    void setStatisticsEntry(const std::string& name, nlohmann::ordered_json value);

    // ---- Hypothesis tests --------------------------------------------------------------------------------
    // Runs the test whose display name is `testStatistic` on the rows (column name -> cell text; ".", a
    // text that does not begin with a number and an absent column are missing values): Sample 1 columns
    // `variableOne`, Sample 2 columns `variableTwo`, the survival tests' `group` column, the user's
    // `statistic` (a hypothesised mean, median, variance or coefficient) and `variableToTest` (the
    // proportion or mean to test; a text that is not a number counts as absent). The test's result
    // dictionary replaces statisticsDict()[testStatistic] and the summary of the samples replaces
    // statisticsDict()["Diagnosis and Basic Tests"]; an unknown name runs the summary only. Refusals and
    // failures show an alert and set `flag` (the caller sets it to false first; it is never set back).
    void calculateTestStatistics(const std::vector<TextRow>& rows, const std::string& testStatistic,
                                 const std::vector<std::string>& variableOne,
                                 const std::vector<std::string>& variableTwo,
                                 const std::optional<std::string>& group, std::optional<double> statistic,
                                 const std::optional<std::string>& variableToTest, bool& flag);
    // The same on a table read column by column (no dictionary per row).
    void calculateTestStatistics(const NumberColumns& rows, const std::string& testStatistic,
                                 const std::vector<std::string>& variableOne,
                                 const std::vector<std::string>& variableTwo,
                                 const std::optional<std::string>& group, std::optional<double> statistic,
                                 const std::optional<std::string>& variableToTest, bool& flag);

    // ---- Distribution explorer results ---------------------------------------------------------------
    const std::vector<ChartPoint>& pointsForCumulativeDensity() const { return m_pointsForCumulativeDensity; }
    void setPointsForCumulativeDensity(std::vector<ChartPoint> v) {
        m_pointsForCumulativeDensity = std::move(v);
    }
    const std::vector<ChartPoint>& pointsForProbabilityDensity() const {
        return m_pointsForProbabilityDensity;
    }
    void setPointsForProbabilityDensity(std::vector<ChartPoint> v) {
        m_pointsForProbabilityDensity = std::move(v);
    }
    const std::map<std::string, double>& intervalProbabilities() const { return m_intervalProbabilities; }
    void setIntervalProbabilities(std::map<std::string, double> v) { m_intervalProbabilities = std::move(v); }
    double probabilityX() const { return m_probabilityX; }
    void setProbabilityX(double v) { m_probabilityX = v; }
    // "NO" (false) or "YES" (true): whether the last distribution-table request failed.
    bool errorFlag() const { return m_errorFlag; }
    void setErrorFlag(bool v) { m_errorFlag = v; }

    // ---- Results of the last test (absent until a test writes them) -----------------------------------
    std::optional<double> twoTailsProb() const { return m_twoTailsProb; }
    void setTwoTailsProb(double v) { m_twoTailsProb = v; }
    std::optional<double> leftTailProb() const { return m_leftTailProb; }
    void setLeftTailProb(double v) { m_leftTailProb = v; }
    std::optional<double> rightTailProb() const { return m_rightTailProb; }
    void setRightTailProb(double v) { m_rightTailProb = v; }
    std::optional<double> twoTailsProbSpearD() const { return m_twoTailsProbSpearD; }
    void setTwoTailsProbSpearD(double v) { m_twoTailsProbSpearD = v; }
    std::optional<double> twoTailsProbSpearrs() const { return m_twoTailsProbSpearrs; }
    void setTwoTailsProbSpearrs(double v) { m_twoTailsProbSpearrs = v; }
    std::optional<double> testStatisticVal() const { return m_testStatisticVal; }
    void setTestStatisticVal(double v) { m_testStatisticVal = v; }
    std::optional<double> degreeOfFreedom() const { return m_degreeOfFreedom; }
    void setDegreeOfFreedom(double v) { m_degreeOfFreedom = v; }
    std::optional<double> covariance() const { return m_covariance; }
    void setCovariance(double v) { m_covariance = v; }
    std::optional<double> contingencyCoeff() const { return m_contingencyCoeff; }
    void setContingencyCoeff(double v) { m_contingencyCoeff = v; }
    std::optional<double> cramerV() const { return m_cramerV; }
    void setCramerV(double v) { m_cramerV = v; }

    // Summary statistics of the first Sample 1 variable ("Diagnosis and Basic Tests").
    std::optional<double> averageView() const { return m_averageView; }
    void setAverageView(double v) { m_averageView = v; }
    std::optional<double> varianceView() const { return m_varianceView; }
    void setVarianceView(double v) { m_varianceView = v; }
    std::optional<double> stdDeviationView() const { return m_stdDeviationView; }
    void setStdDeviationView(double v) { m_stdDeviationView = v; }
    std::optional<double> aveDeviationView() const { return m_aveDeviationView; }
    void setAveDeviationView(double v) { m_aveDeviationView = v; }
    std::optional<double> kurtosisView() const { return m_kurtosisView; }
    void setKurtosisView(double v) { m_kurtosisView = v; }
    std::optional<double> skewnessView() const { return m_skewnessView; }
    void setSkewnessView(double v) { m_skewnessView = v; }
    std::optional<double> medianView() const { return m_medianView; }
    void setMedianView(double v) { m_medianView = v; }
    std::optional<double> firstQuartileView() const { return m_firstQuartileView; }
    void setFirstQuartileView(double v) { m_firstQuartileView = v; }
    std::optional<double> thirdQuartileView() const { return m_thirdQuartileView; }
    void setThirdQuartileView(double v) { m_thirdQuartileView = v; }

    // Empty, or one element: a matrix flattened row by row.
    const std::vector<std::vector<double>>& covarianceMatrix() const { return m_covarianceMatrix; }
    void setCovarianceMatrix(std::vector<std::vector<double>> v) { m_covarianceMatrix = std::move(v); }
    const std::vector<std::vector<double>>& covarianceMatrix2() const { return m_covarianceMatrix2; }
    void setCovarianceMatrix2(std::vector<std::vector<double>> v) { m_covarianceMatrix2 = std::move(v); }

    // ---- Segmentation run data (filled by the finite-mixture engine) -----------------------------------
    long natt() const { return m_natt; }
    void setNatt(long v) { m_natt = v; }
    long nind() const { return m_nind; }
    void setNind(long v) { m_nind = v; }
    std::vector<double>& xTemp() { return m_xTemp; }
    // The entities: each distinct "Observation" value with its segmentation-variable values, in row order
    // (entity k is the k-th); after a run each value list ends with the entity's segment.
    using ModelingData = std::vector<std::pair<std::string, std::vector<double>>>;
    const ModelingData& mixModelDict() const { return m_mixModelDict; }
    void setMixModelDict(ModelingData v) { m_mixModelDict = std::move(v); }
    const std::vector<std::string>& segmentVariables() const { return m_segmentVariables; }
    void setSegmentVariables(std::vector<std::string> v) { m_segmentVariables = std::move(v); }
    const std::vector<TextRow>& segmentModelData() const { return m_segmentModelData; }
    void setSegmentModelData(std::vector<TextRow> v) { m_segmentModelData = std::move(v); }
    // An empty object until set.
    const nlohmann::ordered_json& averageSegment() const { return *m_averageSegment; }
    void setAverageSegment(nlohmann::ordered_json v);
    // The rows of the last run with their segment under "segment".
    const std::vector<TextRow>& segmentKeysData() const { return m_segmentKeysData; }
    void setSegmentKeysData(std::vector<TextRow> v) { m_segmentKeysData = std::move(v); }
    const std::string& tvarDirectory() const { return m_tvarDirectory; }
    void setTvarDirectory(std::string v) { m_tvarDirectory = std::move(v); }
    const std::string& tvarFilename() const { return m_tvarFilename; }
    void setTvarFilename(std::string v) { m_tvarFilename = std::move(v); }

    // ---- Class-level segment state, shared by all instances (absent before the first run) --------------
    using SegmentAverages = std::vector<std::vector<double>>;
    static std::shared_ptr<const SegmentAverages> getAverageSegments();
    static std::shared_ptr<const std::vector<TextRow>> getKeysDataSegments();
    // Written by the segmentation run: its result writer replaces the averages, the end of the run
    // publishes the running instance's segmentKeysData.
    static void setAverageSegments(std::shared_ptr<const SegmentAverages> averages);
    void publishKeysDataSegments() const;

    // ---- Survival tests (log-rank family) -------------------------------------------------------------
    // One ordered survival row: column name -> value ("strata" -> 1 when no strata column is given).
    using NumberRow = std::map<std::string, double>;
    // Runs "Survival: Log Rank-Mantel-Haenszel" or "Survival: Wilcoxon-Gehan-Breslow-Peto-Peto" on the
    // rows: Sample 1 holds time, censoring (1 event, 0 censored) and stratum columns, `group` names the
    // group column; or, with no group, Sample 2's first column holds the expected survival probabilities
    // of a one-sample test. A single time column means that every time is an event. Rows missing a used
    // column are left out. Stores the observed and expected counts, chi-square and p-value (and, for the
    // Wilcoxon test, the Kaplan-Meier values per group) under the test's name. Refusals alert and set
    // `flag`. Returns whether the request goes on to the summary block. Texts thrown by the library
    // propagate to the caller.
    bool calculateSurvivalTest(const std::vector<TextRow>& rows, const std::string& testStatistic,
                               const std::vector<std::string>& variableOne,
                               const std::vector<std::string>& variableTwo, const std::optional<std::string>& group,
                               std::optional<double> statistic, bool& flag);
    bool calculateSurvivalTest(const NumberColumns& rows, const std::string& testStatistic,
                               const std::vector<std::string>& variableOne,
                               const std::vector<std::string>& variableTwo, const std::optional<std::string>& group,
                               std::optional<double> statistic, bool& flag);
    // One row per input row holding the time and censoring columns (xArray), the stratum (or "strata"
    // -> 1) and the group code, ordered by stratum, then time, then censoring descending. Cells that are
    // missing or not numbers read as NaN and sort last.
    void sortArrayDict(const std::vector<TextRow>& rows, std::vector<NumberRow>& sortedArray,
                       const std::vector<std::string>& xArray, const std::optional<std::string>& strata,
                       const std::optional<std::string>& group) const;

    // ---- Distribution explorer: density, cumulative and interval tables ------------------------------
    // Parameter key -> value ("minrange", "maxrange", "x" and the distribution's own keys); a missing
    // key reads as 0.
    using DistributionParameters = std::map<std::string, double>;
    // Tables never hold more points than this; a wider range is refused.
    static constexpr long kMaxTablePoints = 200000;
    // Density (continuous) or mass (discrete) and P(X <= v) at the grid min, min + step, ... <= max
    // (step 0.01 or 1) of one of the 21 named distributions into the two point tables, and P(X <= x)
    // into probabilityX. A range fault keeps the previous tables; a parameter fault or a refused
    // evaluation shows its alert and sets errorFlag. An unknown name empties the tables and says nothing.
    void calculateProbabilities(const std::string& name, const DistributionParameters& parameters);
    // "cdfLow", "cdfHigh" and "probLowHigh" = P(low <= X <= high) into intervalProbabilities (discrete
    // bounds truncated toward zero).
    void calculateCDFProbabilities(const std::string& name, double inputXLow, double inputXHigh,
                                   const DistributionParameters& parameters);

    // ---- Distribution-function interface ---------------------------------------------------------------
    // Densities, cumulative and right-tail probabilities, quantiles, critical values and p-values for the
    // estimators. Out-of-range arguments and library errors give NA (never an alert); array forms work
    // in place and return 0, 2 (bad parameters: every entry NA) or 36 (normalising constant failed).
    static constexpr double NA = std::numeric_limits<double>::max();

    double normal_cdf(double z) const;  // an exact 1 comes back as 0.9999999999999999
    double normal_pdf(double z) const;
    double log_normal_pdf(double z) const;  // log of the standard normal density
    double normal_cdf_comp(double z) const;
    double normal_cdf_inverse(double p) const;
    double normal_critval(double a) const;
    double normal_pvalue_1(double z) const;
    double normal_pvalue_2(double z) const;
    int normal_pdf_array(double* x, long n) const;
    // mean - sqrt(2) sd inverfc(2p); throws "bad sig in Normaldist" / "bad p in Normaldist".
    void normalQuantile(double mean, double sd, double pval, double& quant) const;
    double invmills(double x) const;
    double bvnorm_cdf(double rho, double a, double b) const;

    double student_cdf(long df, double t) const;
    double student_pdf(double df, double t) const;
    int student_pdf_array(double df, double* x, double count) const;
    double student_pdf_comp(long df, double t) const;  // right-tail probability P(T > t)
    double student_cdf_inverse(long df, double p) const;
    double student_critval(long df, double a) const;
    double student_pvalue_1(long df, double t) const;
    double student_pvalue_2(long df, double t) const;
    double tcrit95(long df) const;
    double rhocrit95(long n) const;
    // P(studentized range of `size` groups on df degrees of freedom < q); throws the library's texts.
    double studentMultipleSample(double q, double df, double size) const;

    double binomial_cdf(double p, long n, long k) const;
    double binomial_cdf_comp(double p, long n, long k) const;
    double binomial_pmf(double p, long n, long k) const;
    int binomial_pmf_array(double p, long n, double* x, long count) const;
    double binomial_cdf_inverse(long n, long k, double probability) const;
    double binomial_critval(double p, long n, double a) const;

    double chisq_cdf(double df, double x) const;
    double chisq_cdf_comp(double df, double x) const;
    double chisq_pdf(long df, double x) const;
    int chisq_pdf_array(long df, double* x, long n) const;
    double chisq_critval(long df, double a) const;
    double chisq_cdf_inverse(long df, double p) const;

    double snedecor_cdf(long dfn, long dfd, double x) const;
    double snedecor_cdf_comp(long dfn, long dfd, double x) const;
    double snedecor_critval(long dfn, long dfd, double a) const;
    double snedecor_cdf_inverse(long dfn, long dfd, double p) const;
    double snedecor_pdf(long dfn, long dfd, double x) const;
    int snedecor_pdf_array(long dfn, long dfd, double* x, long n) const;
    double Binv(double p, double q) const;  // 1 / B(p, q)

    // control 1: s1 shape, s2 scale; otherwise s1 mean, s2 variance.
    double gamma_cdf(double s1, double s2, double x, int control) const;
    double gamma_cdf_comp(double s1, double s2, double x, int control) const;
    double gamma_cdf_inverse(double shape, double scale, double p) const;
    double gamma_pdf(double shape, double scale, double x) const;
    int gamma_pdf_array(double shape, double scale, double* x, long n) const;

    double poisson_cdf(double lambda, long k) const;
    double poisson_cdf_comp(double lambda, long k) const;
    double poisson_pmf(double lambda, long k) const;
    int poisson_pmf_array(double lambda, double* x, long n) const;
    double poisson_critval(double lambda, double a) const;
    double poisson_cdf_inverse(long k, double p) const;

    double weibull_cdf(double k, double l, double x) const;
    double weibull_cdf_comp(double k, double l, double x) const;
    double weibull_critval(double k, double l, double p) const;
    double weibull_pdf(double k, double l, double x) const;
    int weibull_pdf_array(double k, double l, double* x, long n) const;

    // Generalized error distribution with unit variance and shape nu.
    double GED_pdf(double nu, double x) const;
    int GED_pdf_array(double nu, double* x, long n) const;
    double GED_cdf(double nu, double x) const;
    double GED_cdf_comp(double nu, double x) const;
    double GED_cdf_inverse(double nu, double p) const;

    double log_x_factorial(double x) const;
    // psi(x) by the free function digamma; `err` (when given) receives its flag.
    double digamma(double x, int* err = nullptr) const;
    // I_x(a, b); the texts of betai propagate.
    double calculateBetai(double a, double b, double x) const;
    // Mean, mean absolute deviation, standard deviation, variance, skewness, excess kurtosis; the texts
    // of the library's moment routine propagate.
    void moment(std::span<const double> values, double& aave, double& aadev, double& asdev, double& avrnce,
                double& askew, double& acurt) const;
    // The same on a vector of the numerical library, without a copy.
    void moment(const NumVector<double>& values, double& aave, double& aadev, double& asdev, double& avrnce,
                double& askew, double& acurt) const;
    // a += alpha x x' on the uplo ("U" or "L") triangle of the column-major n x n a. Returns 0.
    int dsyr(const char* uplo, long n, double alpha, const double* x, long incx, double* a, long lda) const;
    // Solves a x = b (one right-hand side, order lda) for the symmetric positive-definite a whose uplo
    // triangle (column-major) is given; b <- x, a <- the Cholesky factor in that triangle. info <- 0, or
    // a positive code when a is not positive definite. Returns 0.
    int dposv(const char* uplo, long n, long nrhs, double* a, long lda, double* b, long ldb,
              long& info) const;
    // ada <- A diag(d) A' (A: p x n column-major) and b <- ada^-1 b. Returns 0, or 2 / 45 after a failed
    // solve (logged).
    int stepy_(long n, long p, const double* a, const double* d, double* b, double* ada, long& info) const;

    // ---- Bridges to the quantile-regression solvers -------------------------------------------------------
    // Each runs its solver on a fit context made for the call and discarded after it (the solver's messages
    // go to the log), with the caller's arrays written in place, and returns the solver's result (see
    // numerics/FitLib.h for the arguments).
    int rqbr_(std::int64_t n, std::int64_t p, const double* x, const double* y, double tau, double tol,
              double* coeff, double* resid, std::int64_t* s, double* wa, double* wb, double* sol, double* dsol,
              std::int64_t* h, const double* qn, double cutoff, double* ci, double* tnmat, double big,
              std::int64_t rmax, std::int64_t ci1) const;
    int rqfnb_(std::int64_t n, std::int64_t p, const double* a, const double* y, const double* rhs, double* d,
               double* u, double beta, double eps, double* wn, double* wp, std::int64_t* nit,
               std::int64_t* info) const;
    int lpfnb_(std::int64_t n, std::int64_t p, const double* a, const double* c, const double* b, double* d,
               double* u, double beta, double eps, double* x, double* s, double* y, double* z, double* w,
               double* dx, double* ds, double* dy, double* dz, double* dw, double* dr, double* rhs, double* ada,
               std::int64_t* nit, std::int64_t* info) const;

private:
    static constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

    nlohmann::ordered_json& mutableStatisticsDict();

    long m_natt = 0;
    long m_nind = 0;
    std::vector<double> m_xTemp;
    std::vector<ChartPoint> m_pointsForProbabilityDensity;
    std::vector<ChartPoint> m_pointsForCumulativeDensity;
    std::map<std::string, double> m_intervalProbabilities;
    double m_probabilityX = 0.0;
    bool m_errorFlag = false;

    double m_average = kNoValue;
    double m_variance = kNoValue;
    double m_stdDeviation = kNoValue;
    double m_aveDeviation = kNoValue;
    double m_kurtosis = kNoValue;
    double m_skewness = kNoValue;
    std::optional<double> m_median;
    std::optional<double> m_firstQuartile;
    std::optional<double> m_thirdQuartile;

    std::optional<double> m_covariance;
    std::optional<double> m_twoTailsProb, m_leftTailProb, m_rightTailProb;
    std::optional<double> m_twoTailsProbSpearD, m_twoTailsProbSpearrs;
    std::optional<double> m_testStatisticVal, m_degreeOfFreedom, m_contingencyCoeff, m_cramerV;
    std::optional<double> m_averageView, m_varianceView, m_stdDeviationView, m_aveDeviationView;
    std::optional<double> m_kurtosisView, m_skewnessView, m_medianView, m_firstQuartileView,
        m_thirdQuartileView;
    std::vector<std::vector<double>> m_covarianceMatrix;
    std::vector<std::vector<double>> m_covarianceMatrix2;

    // Shared with the catalogue until the first write; then the instance's own copy.
    std::shared_ptr<const nlohmann::ordered_json> m_sharedStatisticsDict;
    std::unique_ptr<nlohmann::ordered_json> m_ownStatisticsDict;

    std::string m_tvarDirectory, m_tvarFilename;
    ModelingData m_mixModelDict;
    std::unique_ptr<nlohmann::ordered_json> m_averageSegment;  // never null
    std::vector<TextRow> m_segmentKeysData;
    std::vector<std::string> m_segmentVariables;
    std::vector<TextRow> m_segmentModelData;
};

}  // namespace norvatek
