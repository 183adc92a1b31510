// The header reduce task: merged chunk headers against R on the sample data, label unions, kind
// conflicts, quartiles through t-digests and through the P-squared pass.

#include "bigdata/BigDataTestSupport.h"
#include "bigdata/CSVToZoridHeaderMapTask.h"
#include "bigdata/CSVToZoridHeaderReduceTask.h"
#include "bigdata/TDigest.h"
#include "data/core/AttributeProperties.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace norvatek;
using namespace norvatek::summary;
using namespace norvatek::testing;
using Reduce = CSVToZoridHeaderReduceTask;

namespace {

// One map task per chunk of rows (chunk sizes as even as the rows allow).
std::vector<CSVToZoridHeaderMapTask> mapChunks(const std::vector<std::string>& lines, int chunks,
                                               std::vector<std::string> options) {
    // The first line names the columns, so data row r, counted from 0, stands at lines[r + 1].
    const auto names = splitCommas(lines[0]);
    const std::size_t rows = lines.size() - 1;
    std::vector<CSVToZoridHeaderMapTask> tasks(static_cast<std::size_t>(chunks));
    for (int c = 0; c < chunks; ++c) {
        // Each task gets a fresh copy, so nothing setOptions may do to the list it is handed can
        // reach the next task.
        auto opts = options;
        tasks[static_cast<std::size_t>(c)].setOptions(opts);
        tasks[static_cast<std::size_t>(c)].setSeed(100 * c);
        // Multiplying before dividing makes one chunk end exactly where the next begins, so no row
        // is lost or read twice. With 200 rows and 3 chunks the bounds are 0, 66, 133 and 200,
        // which gives 66, 67 and 67 rows.
        for (std::size_t r = rows * c / chunks; r < rows * (c + 1) / chunks; ++r)
            tasks[static_cast<std::size_t>(c)].processRow(lines[r + 1], names);
    }
    return tasks;
}

// The labels come out in index order, so comparing them with a list checks their order as well as
// their presence.
std::vector<std::string> labelsOfAttribute(const AttributeProperties& a) {
    std::vector<std::string> out;
    for (long i = 0; i < a.numValues(); ++i) out.push_back(a.value(i));
    return out;
}

// The figures expected of one column, under its name in the data; expectMatches turns that name
// into the summary attribute's with summaryName. The deviation is R's sd, which divides by n - 1.
struct NumericReference {
    const char* name;
    double count, missing, min, max, mean, sd;
};
// The number of rows expected for each label of a nominal column.
struct NominalReference {
    const char* name;
    std::vector<std::pair<const char*, double>> weights;
};

// R: d <- read.csv(f); per column sum(!is.na), sum(is.na), min, max, mean(na.rm=TRUE), sd(na.rm=TRUE);
// table(d$Group), table(d$Sex).
const std::vector<NumericReference> kComplete = {
    {"Observation", 200, 0, 1, 200, 100.5, 57.879184513951124},
    {"Age", 200, 0, 19, 76, 45.984999999999999, 11.248887158806323},
    {"Height", 200, 0, 143.3, 191.2, 168.80500000000001, 9.415254115012047},
    {"Weight", 200, 0, 45.8, 103.5, 74.319000000000003, 10.352153127338259},
    {"Income", 200, 0, 9.6, 221.3, 41.612499999999997, 27.372221067734063},
    {"Before", 200, 0, 102, 195, 142.74000000000001, 14.621262138839564},
    {"After", 200, 0, 83, 196, 136.69, 18.971120607002295},
    {"Time", 200, 0, 0.1, 58.8, 20.358000000000001, 14.360695802070246},
    {"Status", 200, 0, 0, 1, 0.625, 0.48533778321813714},
    {"Visits", 200, 0, 0, 9, 2.6899999999999999, 1.8386962827233058},
};
// The same for tests/fixtures/bigdata/TestDataBlanks.csv (make_testdata_blanks.py); other columns as above.
const std::vector<NumericReference> kBlanks = {
    {"Age", 160, 40, 19, 76, 45.65625, 10.680639555792281},
    {"Before", 160, 40, 102, 183, 142.27500000000001, 13.710368843925314},
    {"Visits", 160, 40, 0, 9, 2.6875, 1.8672533893732222},
};
// These hold for both data files. The weights of each column add up to 200 (67 + 67 + 66 and 97 +
// 103), which agrees with the test's demand for no missing values here.
const std::vector<NominalReference> kNominal = {
    {"Group", {{"1", 67}, {"2", 67}, {"3", 66}}},
    {"Sex", {{"0", 97}, {"1", 103}}},
};

// Only the columns listed in the references are checked, so the file with blanks is compared on
// three of them. The ASSERT inside leaves this function alone: when a summary attribute is absent,
// the remaining references are skipped and the calling test goes on.
void expectMatches(const InstancesDataset& header, const std::vector<NumericReference>& references) {
    for (const auto& r : references) {
        const auto s = header.attributeName(summaryName(r.name));
        ASSERT_NE(s, nullptr) << r.name;
        EXPECT_EQ(valueFromAttribute(s.get(), "count"), r.count) << r.name;
        const double missing = valueFromAttribute(s.get(), "missing");  // never set: no missing value seen
        // NaN equals nothing, itself included, so an absent label is turned into 0 before the
        // comparison.
        EXPECT_EQ(std::isnan(missing) ? 0.0 : missing, r.missing) << r.name;
        EXPECT_NEAR(valueFromAttribute(s.get(), "min"), r.min, 1e-6) << r.name;  // labels hold six decimals
        EXPECT_NEAR(valueFromAttribute(s.get(), "max"), r.max, 1e-6) << r.name;
        // Half a unit of the sixth decimal is the most that rounding can take away. The deviation
        // of Observation, 57.8791845..., is written 57.879185, which is off by about 4.9e-7 and
        // just passes.
        EXPECT_NEAR(valueFromAttribute(s.get(), "mean"), r.mean, 5e-7) << r.name;
        EXPECT_NEAR(valueFromAttribute(s.get(), "stdDev"), r.sd, 5e-7) << r.name;
    }
}

}  // namespace

TEST(HeaderReduceTask, ChunksMergeToTheStatisticsOfAllRows) {
    for (const char* file : {NORVATEK_SHARED_DATA_DIR "/TestData.csv", NORVATEK_FIXTURES_DIR "/bigdata/TestDataBlanks.csv"}) {
        const auto lines = readLines(file);
        ASSERT_EQ(lines.size(), 201u);
        // One chunk leaves the reduce nothing to combine, while 3 and 7 do not divide 200, so
        // those chunks differ in size.
        for (int chunks : {1, 3, 7}) {
            std::vector<Reduce::Header> headers;
            // The option counts columns from 1 and makes Group and Sex nominal, although their
            // labels are digits. The tasks end with this loop, so the reduce has only their
            // headers to work from.
            for (auto& task : mapChunks(lines, chunks, {"-N 2,3"})) headers.push_back(task.getHeader());
            const auto merged = Reduce().aggregate(headers);
            ASSERT_NE(merged, nullptr);
            // Twelve data attributes come first and their twelve summary attributes after them, so
            // the summary of column i stands at 12 + i.
            ASSERT_EQ(merged->numAttributes(), 24);
            // The summary attributes follow the data attributes' order.
            for (long i = 0; i < 12; ++i)
                EXPECT_EQ(merged->attributeIndex(12 + i)->name(), summaryName(merged->attributeIndex(i)->name()));
            expectMatches(*merged, std::string(file).ends_with("Blanks.csv") ? kBlanks : kComplete);
            for (const auto& n : kNominal) {
                const auto stats = NominalStats::attributeToStats(*merged->attributeName(summaryName(n.name)));
                ASSERT_TRUE(stats.has_value());
                for (const auto& [label, weight] : n.weights)
                    EXPECT_EQ(stats->getWeight(label), weight) << n.name << " " << label << " " << chunks;
                EXPECT_EQ(stats->getNumMissing(), 0.0);
            }
            // Index 2 is Sex. Its labels are expected in this unsorted order for every number of
            // chunks, so a merge that reordered them would fail here.
            EXPECT_EQ(labelsOfAttribute(*Reduce::stripSummaryAtts(merged)->attributeIndex(2)),
                      (std::vector<std::string>{"1", "0"}));

            // Combined tasks agree. Labels hold six decimals, but the counts, sums and sums of squares of
            // this data fit them exactly, so the mean and deviation derived from them match R to 1e-10.
            auto tasks = mapChunks(lines, chunks, {"-N 2,3"});
            // The pointers lead into the vector `tasks`, which must not grow or move while they
            // are in use.
            std::vector<CSVToZoridHeaderMapTask*> pointers;
            for (auto& task : tasks) pointers.push_back(&task);
            // The combined state is expected in the first task, which is why the header is read
            // from that one below.
            ASSERT_EQ(CSVToZoridHeaderMapTask::combine(pointers), &tasks.front());
            const auto combined = tasks.front().getHeader();
            const auto& references = std::string(file).ends_with("Blanks.csv") ? kBlanks : kComplete;
            for (const auto& header : {merged, combined}) {
                for (const auto& r : references) {
                    auto stats = NumericStats::attributeToStats(*header->attributeName(summaryName(r.name)));
                    ASSERT_TRUE(stats.has_value());
                    // The labels' own mean and deviation carry only six decimals, too coarse for
                    // the bounds below: Observation's deviation may be off by about 5.8e-9, and
                    // its label is off by about 4.9e-7. Deriving both again from the finer figures
                    // is what makes the comparison possible.
                    stats->computeDerived();
                    EXPECT_EQ(stats->getStats()[COUNT], r.count) << r.name;
                    // The bound is relative, so it works only for references above zero, as all
                    // those listed here are.
                    EXPECT_NEAR(stats->getStats()[MEAN], r.mean, 1e-10 * r.mean) << r.name;
                    EXPECT_NEAR(stats->getStats()[STDDEV], r.sd, 1e-10 * r.sd) << r.name;
                }
            }
        }
    }
}

// The values 1 and 3 have the mean 2 and the deviation sqrt((1 + 1) / (2 - 1)) = 1.414214. A
// single header is aggregated, so these figures can only come from the reduce's own derivation,
// not from merging chunks.
TEST(HeaderReduceTask, TheReduceDerivesMeanAndDeviationThatMapHeadersLeaveOpen) {
    CSVToZoridHeaderMapTask task;
    for (const char* row : {"1", "3"}) task.processRow(row, std::vector<std::string>{"v"});
    const auto mapped = task.getHeader();
    // Whole labels are compared, so the metric's name, its value and the six decimals must all be
    // right. With one data column, index 0 is v and index 1 its summary.
    const auto has = [](const AttributeProperties& a, const char* label) {
        const auto labels = labelsOfAttribute(a);
        return std::find(labels.begin(), labels.end(), label) != labels.end();
    };
    EXPECT_TRUE(has(*mapped->attributeIndex(1), "count_2.000000"));
    EXPECT_TRUE(has(*mapped->attributeIndex(1), "mean_nan"));
    const auto merged = Reduce().aggregate({mapped});
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(has(*merged->attributeIndex(1), "mean_2.000000"));
    EXPECT_TRUE(has(*merged->attributeIndex(1), "stdDev_1.414214"));
}

TEST(HeaderReduceTask, LabelUnionsAndKindConflicts) {
    CSVToZoridHeaderMapTask first, second, third;
    for (const char* row : {"a,1", "b,2"}) first.processRow(row, std::vector<std::string>{"x", "y"});
    for (const char* row : {"b,u", "c,v"}) second.processRow(row, std::vector<std::string>{"x", "y"});
    platform::RecordingAlerts alerts;
    const auto merged = Reduce().aggregate({first.getHeader(), second.getHeader()});
    ASSERT_NE(merged, nullptr);
    // The label b occurs in both chunks and must appear once in the union.
    EXPECT_EQ(labelsOfAttribute(*merged->attributeIndex(0)), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(merged->attributeIndex(1)->isNominal());  // numeric with nominal merges as nominal
    // The numbers 1 and 2 from the first chunk's y do not become labels.
    EXPECT_EQ(labelsOfAttribute(*merged->attributeIndex(1)), (std::vector<std::string>{"u", "v"}));
    EXPECT_EQ(alerts.count(), 1u);  // the kind alert, once
    // One row of each chunk holds b in x, so the merged weight is 1 + 1.
    EXPECT_EQ(valueFromAttribute(merged->attributeName("zorid_summary_x").get(), "b"), 2.0);

    // The alert about kinds is dropped here, so the checks below see only what is raised from now
    // on.
    alerts.clear();
    third.processRow("a,1", std::vector<std::string>{"x", "y"});
    third.processRow("a", std::vector<std::string>{"x"});  // dropped: wrong count
    // This task reads column 1 as a string, while `first` has it as nominal. Unlike numeric
    // against nominal, that pair has no merged kind and the whole result is null.
    CSVToZoridHeaderMapTask stringy = [] {
        CSVToZoridHeaderMapTask t;
        std::vector<std::string> options{"-S 1"};
        t.setOptions(options);
        t.processRow("a,1", std::vector<std::string>{"x", "y"});
        return t;
    }();
    EXPECT_EQ(Reduce().aggregate({first.getHeader(), stringy.getHeader()}), nullptr);  // nominal against string
    // This must be checked before the empty list is aggregated, because that call raises an alert
    // of the same title.
    EXPECT_TRUE(alerts.contains("CSV To Zorid Error"));
    EXPECT_EQ(Reduce().aggregate({}), nullptr);
    EXPECT_TRUE(alerts.contains("CSV To Zorid Error", "Nothing to aggregate"));
}

TEST(HeaderReduceTask, QuartilesThroughDigestsAndThroughThePSquaredPass) {
    const auto lines = readLines(NORVATEK_SHARED_DATA_DIR "/TestData.csv");
    std::vector<HeaderAndQuantileDataHolder> holders;
    std::vector<Reduce::Header> headers;
    for (auto& task : mapChunks(lines, 3, {"-N 2,3", "-compute-quartiles"})) {
        holders.push_back(task.getHeaderAndQuantileEstimators());
        headers.push_back(task.getHeader());
    }
    // Even with the option set, a map task's plain header has no quartiles; they appear only once
    // the digests are reduced.
    EXPECT_FALSE(Reduce::headerContainsQuartiles(*headers.front()));
    const auto withDigests = Reduce().aggregateHeadersAndQuartiles(holders);
    ASSERT_NE(withDigests, nullptr);
    EXPECT_TRUE(Reduce::headerContainsQuartiles(*withDigests));
    const auto age = withDigests->attributeName("zorid_summary_Age");
    EXPECT_EQ(age->numValues(), 12);
    EXPECT_LE(NumericStats::attributeToStats(*age)->getHistogramBinLabels()->size(), 10u);

    // The P-squared pass written back into a merged header.
    const auto merged = Reduce().aggregate(headers);
    // Without the summary attributes, a column's index equals the position of its field in a CSV
    // row, which the calculator and the bins rely on.
    const auto plain = Reduce::stripSummaryAtts(merged);
    QuantileCalculator calculator(plain, {0.25, 0.5, 0.75});
    std::map<long, NumericAttributeBinData> bins;
    // The bins are built from the merged summary attributes, so the first merge has to be complete
    // before this second pass over the rows can start. Columns that are not numeric get no entry.
    for (long i = 0; i < plain->numAttributes(); ++i)
        if (plain->attributeIndex(i)->isNumeric())
            bins[i] = NumericAttributeBinData::fromSummaryAttribute(
                plain->attributeIndex(i)->name(), *merged->attributeName(summaryName(plain->attributeIndex(i)->name())), 10);
    calculator.setHistogramMap(bins);
    // Starting at 1 leaves out the line of names.
    for (std::size_t r = 1; r < lines.size(); ++r) calculator.update(splitCommas(lines[r]), "?");
    const auto updated = Reduce().updateSummaryAttsWithQuartilesAndHistograms(merged, calculator, calculator.histogramMap());
    ASSERT_NE(updated, nullptr);
    EXPECT_EQ(updated->relationName(), "Updated with quartiles");
    EXPECT_TRUE(Reduce::headerContainsQuartiles(*updated));
    EXPECT_EQ(updated->attributeName("zorid_summary_Age")->numValues(), 12);

    platform::RecordingAlerts alerts;
    // This is a copy, so the calculator keeps its own matching bins.
    auto wrong = calculator.histogramMap();
    // Index 0 is Observation, and bins named Age are put in their place. The update compares the
    // names at each index and gives no header rather than attach a histogram to the wrong column.
    wrong[0] = NumericAttributeBinData("Age", 10, 0, 1, 1, 0, 3);
    EXPECT_EQ(Reduce().updateSummaryAttsWithQuartilesAndHistograms(merged, calculator, wrong), nullptr);
    EXPECT_TRUE(alerts.contains("Correlation Matrix Reduce Error",
                                "Histogram data at index 0 (Age) does not match quantile data (Observation)!"));
}

TEST(HeaderReduceTask, DigestsThatTravelledAsBytesAndOneThatArrivedDamaged) {
    const auto lines = readLines(NORVATEK_SHARED_DATA_DIR "/TestData.csv");
    // Each chunk's digests as bytes: fetched and rebuilt by the reduce, or rebuilt beforehand.
    std::vector<HeaderAndQuantileDataHolder> objects, travelled, rebuilt;
    for (auto& task : mapChunks(lines, 3, {"-N 2,3", "-compute-quartiles"})) {
        auto holder = task.getHeaderAndQuantileEstimators();
        std::map<std::string, EncodedTDigest> encoded;
        std::map<std::string, std::shared_ptr<TDigest>> decoded;
        for (const auto& [name, digest] : *holder.estimators()) {
            // Rebuilding a digest takes gen() as well as the bytes, so the two travel together.
            encoded[name].gen = digest->gen();
            digest->asBytes(encoded[name].bytes);
            decoded[name] = std::make_shared<TDigest>(*TDigest::fromBytes(encoded[name].bytes, digest->gen()));
        }
        travelled.emplace_back(holder.getHeader(), std::move(encoded));
        rebuilt.emplace_back(holder.getHeader(), std::move(decoded));
        // The holder is moved last, because its estimators and its header are still read above.
        objects.push_back(std::move(holder));
    }
    const auto fromBytes = Reduce().aggregateHeadersAndQuartiles(travelled);
    ASSERT_NE(fromBytes, nullptr);
    // The text of the whole header is compared, so decoding inside the reduce must give exactly
    // what decoding beforehand gives, for every column.
    EXPECT_EQ(fromBytes->toString(), Reduce().aggregateHeadersAndQuartiles(rebuilt)->toString());
    EXPECT_EQ(fromBytes->toString(), Reduce().aggregateHeadersAndQuartiles(travelled, 4)->toString());  // columns side by side

    // The second chunk's digest of Age lost its tail on the way: one alert naming the attribute, no header.
    auto damaged = *objects[1].estimators();
    std::map<std::string, EncodedTDigest> encoded;
    for (const auto& [name, digest] : damaged) {
        encoded[name].gen = digest->gen();
        digest->asBytes(encoded[name].bytes);
    }
    // Only the bytes are cut, to the first 20; the entry for Age stays in the map, so the reduce
    // finds it and fails on its content.
    encoded["Age"].bytes.resize(20);
    // The first and third chunks stay intact: one unreadable digest is enough to withhold the
    // whole header.
    travelled[1] = HeaderAndQuantileDataHolder(objects[1].getHeader(), std::move(encoded));
    // The recorder is made anew for each thread count, so each run must raise exactly one alert,
    // also when four threads share the columns.
    for (long threads : {1L, 4L}) {
        platform::RecordingAlerts alerts;
        EXPECT_EQ(Reduce().aggregateHeadersAndQuartiles(travelled, threads), nullptr);
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last(), (platform::AlertRequest{"Reducer Error",
                                                         "NO partial quantile estimator for attribute 'Age'", {"Ok"}}));
    }
}
