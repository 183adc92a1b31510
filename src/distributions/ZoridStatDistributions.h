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

#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace norvatek {

// One point of a density or cumulative chart.
struct ChartPoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const ChartPoint&) const = default;
};

// One row of a data window: column name -> cell text ("." marks a missing value).
using TextRow = std::map<std::string, std::string>;

class ZoridStatDistributions {
public:
    // `init`: empty chart and interval results, probabilityX 0, errorFlag NO, no moments yet, and the
    // test-result record holding the catalogue (display name -> description).
    ZoridStatDistributions();

    // ---- Moments -----------------------------------------------------------------------------------
    // Mean, variance, standard deviation, mean absolute deviation, excess kurtosis, skewness, median and
    // quartiles of the values. Texts are read by their leading decimal number; texts that do not begin
    // with one, and NaN, are missing and skipped. Fewer than two values or a zero variance show an alert
    // (the library's text, "Error/Warning in Calculating Moments; ...") and leave all nine fields as
    // they were.
    void calculateMoments(const std::vector<std::string>& values);
    void calculateMoments(std::span<const double> values);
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
    // Each row's "Observation" value -> its segmentation-variable values.
    const std::map<std::string, std::vector<double>>& mixModelDict() const { return m_mixModelDict; }
    void setMixModelDict(std::map<std::string, std::vector<double>> v) { m_mixModelDict = std::move(v); }
    const std::vector<std::string>& segmentVariables() const { return m_segmentVariables; }
    void setSegmentVariables(std::vector<std::string> v) { m_segmentVariables = std::move(v); }
    const std::vector<TextRow>& segmentModelData() const { return m_segmentModelData; }
    void setSegmentModelData(std::vector<TextRow> v) { m_segmentModelData = std::move(v); }
    const nlohmann::ordered_json& averageSegment() const { return m_averageSegment; }
    void setAverageSegment(nlohmann::ordered_json v) { m_averageSegment = std::move(v); }
    const std::vector<std::string>& segmentKeysData() const { return m_segmentKeysData; }
    void setSegmentKeysData(std::vector<std::string> v) { m_segmentKeysData = std::move(v); }
    const std::string& tvarDirectory() const { return m_tvarDirectory; }
    void setTvarDirectory(std::string v) { m_tvarDirectory = std::move(v); }
    const std::string& tvarFilename() const { return m_tvarFilename; }
    void setTvarFilename(std::string v) { m_tvarFilename = std::move(v); }

    // ---- Class-level segment state, shared by all instances (absent before the first run) --------------
    using SegmentAverages = std::vector<std::vector<double>>;
    static std::shared_ptr<const SegmentAverages> getAverageSegments();
    static std::shared_ptr<const std::vector<std::string>> getKeysDataSegments();
    // Written by the segmentation run: its result writer replaces the averages, the end of the run
    // publishes the running instance's segmentKeysData.
    static void setAverageSegments(std::shared_ptr<const SegmentAverages> averages);
    void publishKeysDataSegments() const;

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
    std::map<std::string, std::vector<double>> m_mixModelDict;
    nlohmann::ordered_json m_averageSegment = nlohmann::ordered_json::object();
    std::vector<std::string> m_segmentKeysData;
    std::vector<std::string> m_segmentVariables;
    std::vector<TextRow> m_segmentModelData;
};

}  // namespace norvatek
