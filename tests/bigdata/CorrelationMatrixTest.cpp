// The correlation tasks through the correlation job on the sample data (7 chunks), against R; the row
// reduce's undefined entries; the options and the set-up refusals.

#include "bigdata/BigDataTestSupport.h"
#include "bigdata/CorrelationMatrixJob.h"
#include "bigdata/CorrelationMatrixMapTask.h"
#include "bigdata/CorrelationMatrixRowReduceTask.h"
#include "bigdata/CSVToZoridHeaderMapTask.h"
#include "bigdata/CSVToZoridHeaderReduceTask.h"
#include "data/core/InstancesDataset.h"
#include "matrix/Matrix.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <sstream>

using namespace norvatek;
using namespace norvatek::testing;

namespace {

const std::vector<std::string> kNumeric = {"Observation", "Age",    "Height", "Weight", "Income",
                                           "Before",      "After",  "Time",   "Status", "Visits"};

// tests/fixtures/bigdata/correlation_reference.txt (make_correlation_reference.R): blocks by title.
std::map<std::string, std::vector<std::vector<double>>> references() {
    std::map<std::string, std::vector<std::vector<double>>> blocks;
    std::string title;
    for (const auto& line : readLines(NORVATEK_FIXTURES_DIR "/bigdata/correlation_reference.txt")) {
        if (line.empty() || line[0] == '#') continue;
        if (std::isalpha(static_cast<unsigned char>(line[0]))) {
            title = line;
            continue;
        }
        std::istringstream in(line);
        std::vector<double> row;
        for (double v; in >> v;) row.push_back(v);
        blocks[title].push_back(row);
    }
    return blocks;
}

std::unique_ptr<CorrelationMatrixJob> runOn(const std::string& data, std::vector<std::string> options) {
    TempFolder folder;
    auto job = std::make_unique<CorrelationMatrixJob>();
    options.insert(options.end(), {"-i " + data, "-o " + folder.path("matrix.txt"), "-chunk-rows 29", "-N 2,3"});
    EXPECT_TRUE(runJob(*job, options));
    return job;
}

void expectMatrix(const CorrelationMatrixJob& job, const std::vector<std::vector<double>>& reference,
                  double tolerance, const std::string& what) {
    const auto& names = job.attributeNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = 0; j < names.size(); ++j) {
            const auto ri = std::find(kNumeric.begin(), kNumeric.end(), names[i]) - kNumeric.begin();
            const auto rj = std::find(kNumeric.begin(), kNumeric.end(), names[j]) - kNumeric.begin();
            const double expected = reference[static_cast<std::size_t>(ri)][static_cast<std::size_t>(rj)];
            EXPECT_NEAR(job.matrix()[i][j], expected, tolerance * std::max(1.0, std::abs(expected)))
                << what << " " << names[i] << " " << names[j];
        }
}

}  // namespace

// The header's means of this data have at most six decimals, so its labels hold them exactly. The
// standard deviations come from the job's own deviation sums: the labels' six decimals (0.485338 for
// Status) would put the correlations 5e-7 off.
TEST(CorrelationMatrix, MatricesOfSevenChunksMatchR) {
    const auto r = references();
    const struct {
        const char* data;
        std::vector<std::string> options;
        const char* reference;
        double tolerance;
    } cases[] = {
        {"complete", {"-covariance"}, "complete_cov", 1e-10},
        {"complete", {}, "complete_cor", 1e-10},
        {"blanks", {"-covariance"}, "imputed_cov", 1e-10},
        {"blanks", {}, "imputed_cor", 1e-10},
        {"blanks", {"-ignore-missing", "-covariance"}, "pairs_cov", 1e-10},
        {"blanks", {"-ignore-missing"}, "pairs_cor", 1e-10},
    };
    for (const auto& c : cases) {
        const auto job = runOn(std::string(c.data) == "complete" ? kTestData : kTestDataBlanks, c.options);
        ASSERT_EQ(job->attributeNames(), kNumeric) << c.reference;
        expectMatrix(*job, r.at(c.reference), c.tolerance, c.reference);
    }
    // A numeric class is left out unless it is kept.
    const auto withoutClass = runOn(kTestData, {"-class 11"});
    const auto& withoutNames = withoutClass->attributeNames();
    EXPECT_EQ(withoutNames.size(), 9u);
    EXPECT_EQ(std::count(withoutNames.begin(), withoutNames.end(), "Status"), 0);
    const auto keptClass = runOn(kTestData, {"-class 11", "-keep-class", "-covariance"});
    EXPECT_EQ(keptClass->attributeNames(), kNumeric);
    expectMatrix(*keptClass, r.at("complete_cov"), 1e-10, "kept class");
}

TEST(CorrelationMatrix, OptionsMeanTheirNames) {
    CorrelationMatrixMapTask task;
    EXPECT_FALSE(task.getIgnoreMissingValues());  // mean replacement by default
    EXPECT_FALSE(task.getKeepClassAttributeIfSet());
    std::vector<std::string> options{"-ignore-missing", "-keep-class"};
    task.setOptions(options);
    EXPECT_TRUE(task.getIgnoreMissingValues());
    EXPECT_TRUE(task.getKeepClassAttributeIfSet());
    EXPECT_EQ(task.getOptions(), (std::vector<std::string>{"-ignore-missing", "-keep-class"}));
    EXPECT_EQ(task.listOptions().size(), 3u);
}

namespace {
// A merged header of the rows, class index as given.
std::shared_ptr<InstancesDataset> summaryHeader(const std::vector<std::string>& rows, std::vector<std::string> names,
                                                long classIndex, std::vector<std::string> options = {}) {
    CSVToZoridHeaderMapTask task;
    task.setOptions(options);
    for (const auto& row : rows) task.processRow(row, names);
    auto header = CSVToZoridHeaderReduceTask().aggregate({task.getHeader()});
    header->setClassIndex(classIndex);
    return header;
}
}  // namespace

TEST(CorrelationMatrix, UndefinedEntriesAreMissingAndSetUpRefusals) {
    // One row: no spread, covariance and correlation undefined. A constant partner: no correlation.
    CorrelationMatrixRowReduceTask reduce;
    const auto single = summaryHeader({"1,2"}, {"x", "y"}, -1);
    const auto covariance = reduce.aggregate(1, {{0.0, 0.0}}, nullptr, single, true, true, true);
    ASSERT_TRUE(covariance);
    EXPECT_TRUE(std::isnan((*covariance)[0]));
    const auto constant = summaryHeader({"1,5", "2,5", "4,5"}, {"x", "c"}, -1);
    const auto correlation = reduce.aggregate(1, {{0.0, 0.0}}, nullptr, constant, true, false, true);
    ASSERT_TRUE(correlation);
    EXPECT_TRUE(std::isnan((*correlation)[0]));
    EXPECT_EQ((*correlation)[1], 1.0);  // an attribute with itself

    platform::RecordingAlerts alerts;
    EXPECT_FALSE(reduce.aggregate(0, {}, nullptr, constant, true, false, true));
    EXPECT_TRUE(alerts.contains("Correlation Matrix Reduce Error", "Nothing to aggregate"));

    CorrelationMatrixMapTask task;
    EXPECT_FALSE(task.setup(*summaryHeader({"1,a", "2,b"}, {"x", "k"}, 0)));
    EXPECT_TRUE(alerts.contains("Correlation Matrix Reduce Error", "No numeric attributes in the input data!"));
    EXPECT_FALSE(task.setup(*summaryHeader({"1,a,3", "2,b,4"}, {"x", "k", "y"}, 0)));
    EXPECT_TRUE(alerts.contains("Correlation Matrix Reduce Error", "Only one numeric attribute in the input data!"));
    alerts.clear();
    EXPECT_TRUE(task.setup(*summaryHeader({"1", "2"}, {"x"}, -1)));  // nothing removed: no count check
    EXPECT_TRUE(alerts.empty());
}

TEST(CorrelationMatrix, HeatMapChartOfTheNamedAttributes) {
    const std::vector<std::string> names = {"Age", "Height", "Weight", "Income", "Before"};
    const CorrelationMatrixRowReduceTask reduce;
    HeatMapChart chart = reduce.getHeatMapForMatrix(Matrix::identity(5, 5), names);
    EXPECT_EQ(chart.title, "Correlation matrix heat map");
    EXPECT_EQ(chart.x.labels, names);
    EXPECT_EQ(chart.y.labels, (std::vector<std::string>{"Before", "Income", "Weight", "Height", "Age"}));
    struct Expect {
        const char* what;
        double shown, expected;
    };
    for (const Expect& e : {Expect{"x range", chart.xRange.location, -1}, Expect{"x length", chart.xRange.length, 1},
                            Expect{"y range", chart.yRange.location, 0}, Expect{"y length", chart.yRange.length, 30},
                            Expect{"x crosses", chart.x.orthogonalCoordinate, -1},
                            Expect{"x interval", chart.x.majorIntervalLength, 0.1},
                            Expect{"x title at", chart.x.titleLocation, 2.5}, Expect{"x title offset", chart.x.titleOffset, 32},
                            Expect{"y interval", chart.y.majorIntervalLength, 1}, Expect{"y crosses", chart.y.orthogonalCoordinate, 0},
                            Expect{"y title at", chart.y.titleLocation, 2.5}, Expect{"y title offset", chart.y.titleOffset, 20},
                            Expect{"label angle", chart.x.labelRotation, std::numbers::pi / 4},
                            Expect{"label size", chart.y.labelStyle.fontSize, 12}})
        EXPECT_DOUBLE_EQ(e.shown, e.expected) << e.what;
    EXPECT_EQ(chart.x.title, "Variables");
    EXPECT_EQ(chart.y.title, "Correlation");
    EXPECT_FALSE(chart.x.automaticLabels);
    EXPECT_FALSE(chart.x.majorTickLines || chart.x.minorTickLines);
    EXPECT_EQ(chart.x.axisLine.color, "white");

    // Writing the image only reloads the chart and empties the text.
    std::string text = "left over";
    reduce.writeHeatMapImage(chart, text);
    EXPECT_EQ(chart.reloads, 1u);
    EXPECT_TRUE(text.empty());
}

namespace {

std::string columnsText(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& columns) {
    std::string text;
    for (std::size_t j = 0; j < names.size(); ++j) text += (j ? "," : "") + names[j];
    text += "\n";
    for (std::size_t r = 0; r < columns.front().size(); ++r) {
        for (std::size_t j = 0; j < columns.size(); ++j) text += (j ? "," : "") + columns[j][r];
        text += "\n";
    }
    return text;
}

}  // namespace

// The means come from the columns' own figures: the header's labels print them with six decimals, so
// columns near 1e-7 were taken about a mean of 0 (r 0.974 here). In one chunk and in four, the job gives
// numpy's r.
TEST(CorrelationMatrix, TheMeansAreTheColumnsOwnNotTheHeadersSixDecimals) {
    TempFolder folder;
    const std::string data = folder.write(
        "small.csv", columnsText({"x", "y"}, {{"3.1e-7", "2.4e-7", "4.0e-7", "1.7e-7", "3.3e-7", "2.9e-7", "3.8e-7",
                                              "2.2e-7", "2.6e-7", "3.5e-7", "1.9e-7", "3.0e-7"},
                                             {"2.6e-7", "2.5e-7", "3.1e-7", "2.4e-7", "2.2e-7", "2.8e-7", "3.6e-7",
                                              "1.8e-7", "2.9e-7", "2.7e-7", "2.3e-7", "2.1e-7"}}));
    // numpy.corrcoef(x, y)[0, 1]
    const double expected = 0.6063175784911926;
    for (const char* rows : {"-chunk-rows 100", "-chunk-rows 3"}) {
        CorrelationMatrixJob job;
        ASSERT_TRUE(runJob(job, {"-i " + data, "-o " + folder.path("matrix.txt"), rows}));
        ASSERT_EQ(job.matrix().size(), 2u);
        EXPECT_NEAR(job.matrix()[0][1], expected, 1e-12) << rows;
    }
}

// With -treat-zeros-as-missing the header counted zeros as missing values while the matrix took them as
// values about the header's zero-free means (r 0.253, which neither reading gives). A zero is now a
// missing value in both steps: each mode gives what the same data with "?" for the zeros give, and the
// covariance is that of the data with the zeros replaced by their column's mean.
TEST(CorrelationMatrix, ZerosCountedAsMissingAreMissingInTheMatrixToo) {
    TempFolder folder;
    const std::vector<std::string> a = {"1.5", "0", "2.5", "3.0", "0", "4.5", "2.0", "3.5", "1.0", "0"};
    const std::vector<std::string> b = {"2.0", "1.0", "0", "3.5", "2.5", "4.0", "0", "3.0", "1.5", "2.0"};
    auto asMissing = [](std::vector<std::string> column) {
        for (auto& cell : column)
            if (cell == "0") cell = "?";
        return column;
    };
    const std::string zeros = folder.write("zeros.csv", columnsText({"a", "b"}, {a, b}));
    const std::string missing = folder.write("missing.csv", columnsText({"a", "b"}, {asMissing(a), asMissing(b)}));
    for (const std::vector<std::string>& mode : {std::vector<std::string>{}, {"-ignore-missing"}, {"-covariance"}}) {
        SCOPED_TRACE(mode.empty() ? "mean replacement" : mode.front());
        const auto run = [&](const std::string& data, bool treatZeros) {
            CorrelationMatrixJob job;
            std::vector<std::string> options = mode;
            options.insert(options.end(), {"-i " + data, "-o " + folder.path("matrix.txt"), "-chunk-rows 4"});
            if (treatZeros) options.push_back("-treat-zeros-as-missing");
            EXPECT_TRUE(runJob(job, options));
            return job.matrix();
        };
        const auto fromZeros = run(zeros, true);
        ASSERT_EQ(fromZeros.size(), 2u);
        EXPECT_EQ(fromZeros, run(missing, false));
        // numpy.cov of the columns with each zero replaced by the mean of the column's other values.
        if (!mode.empty() && mode.front() == "-covariance") {
            EXPECT_NEAR(fromZeros[0][1], 0.6592261904761904, 1e-13);
        }
    }
}
