/*
 * Checks how numeric attributes are cut into intervals, with the class as a guide and without it.
 * Each run sets the input format, learns cut points from the first batch, and turns values into
 * interval codes or into one binary attribute per cut. Expected cuts come from reference files
 * produced by separate scripts or from small data whose cuts can be worked out by hand. Interval
 * labels, the position of the class and the alerts for unusable input are checked along the same
 * path.
 */
#include "FilterTestSupport.h"
#include "LocaleFree.h"

#include "filters/DiscretizeSupervised.h"
#include "filters/DiscretizeUnSupervised.h"
#include "platform/Alert.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace norvatek::testing {
namespace {

// The format must be set before the rows go in, which also makes this data the first batch. The
// filter keeps the cuts afterwards, so callers can inspect it or pass it more data.
std::shared_ptr<InstancesDataset> runThrough(Filter& filter, const InstancesDataset& data) {
    filter.setInputFormat(data);
    return Filter::useFilter(data, filter);
}

// "dataset variant attribute cut cut ..." lines written by mdl_reference.py.
std::map<std::string, Values> mdlReference() {
    std::map<std::string, Values> cuts;
    std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/filters/mdl_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string dataset, variant, attribute;
        words >> dataset >> variant >> attribute;
        Values values;
        // Reading stops at the end of the line. A line without numbers still stores an empty list,
        // which keeps an attribute with no cuts distinct from one absent from the reference.
        for (double v; words >> v;) values.push_back(v);
        cuts[dataset + " " + variant + " " + attribute] = values;
    }
    return cuts;
}

void expectCutsMatchReference(const std::string& file, const std::string& name) {
    auto data = fixture(file);
    // A failed ASSERT leaves only this helper, so the caller still goes on to its next dataset.
    ASSERT_TRUE(data);
    // The last column is the class, which is why the loop over attributes below stops one short of
    // the end.
    data->setClassIndex(data->numAttributes() - 1);
    const auto reference = mdlReference();
    for (const auto& [variant, options] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"default", {}}, {"E", {"-E"}}, {"K", {"-K"}}}) {
        DiscretizeSupervised filter;
        auto opts = options;
        filter.setOptions(opts);
        ASSERT_TRUE(runThrough(filter, *data));
        for (long j = 0; j + 1 < data->numAttributes(); ++j) {
            const std::string key = name + " " + variant + " " + data->attributeIndex(j)->name();
            // If the reference file can't be opened the map is empty, and this check makes the
            // test fail instead of comparing nothing.
            ASSERT_TRUE(reference.count(key)) << key;
            expectSameValues(*filter.getCutPoints(j), reference.at(key), 1e-12);
        }
    }
}

TEST(DiscretizeSupervised, IrisAndBreastCancerCutsMatchTheIndependentScript) {
    // mdl_reference.py implements the criterion on its own; its output is mdl_reference.txt. For iris:
    // Sepal.Length 5.55, 6.15; Sepal.Width 2.95, 3.35; Petal.Length 2.45, 4.75; Petal.Width 0.8, 1.75;
    // with -E also 7.05 and 5.15.
    expectCutsMatchReference("iris.csv", "iris");
    expectCutsMatchReference("breast_cancer.csv", "breast_cancer");
}

TEST(DiscretizeSupervised, FractionalWeightsStillSplit) {
    auto iris = fixture("iris.csv");
    iris->setClassIndex(4);
    // Halving every weight halves the total the criterion works with, and the cuts for petal
    // length must stay 2.45 and 4.75, as with full weights.
    for (const auto& row : iris->enumerateInstances()) row->setWeight(0.5);
    DiscretizeSupervised filter;
    std::vector<std::string> none;
    filter.setOptions(none);
    runThrough(filter, *iris);
    EXPECT_EQ(*filter.getCutPoints(2), (Values{2.45, 4.75}));
}

TEST(DiscretizeSupervised, LabelsConversionAndBinaryOutput) {
    registerClasses();
    // x splits the classes at 1.5 and 3.25 clearly enough for the test to accept both cuts.
    std::vector<Values> rows;
    // Twelve rows per class, each class at one x value. The cuts fall midway between neighbours:
    // (1 + 2) / 2 = 1.5 and (2 + 4.5) / 2 = 3.25.
    for (int r = 0; r < 12; ++r) {
        rows.push_back({1, 0});
        rows.push_back({2, 1});
        rows.push_back({4.5, 2});
    }
    auto data = dataset({Attr::numeric("x"), Attr::nominal("c", {"a", "b", "d"})}, rows, 1);
    DiscretizeSupervised filter;
    std::vector<std::string> none;
    filter.setOptions(none);
    auto out = runThrough(filter, *data);
    ASSERT_EQ(*filter.getCutPoints(0), (Values{1.5, 3.25}));
    EXPECT_EQ(*out->attributeIndex(0)->enumerateValues(),
              (std::vector<std::string>{"(-inf-1.5]", "(1.5-3.25]", "(3.25-inf)"}));
    // Values equal to a cut belong to the interval below it, so 1.5 gets code 0 and 3.25 code 1.
    // 99 lies beyond the training data and falls in the open last interval, and a missing value
    // stays missing.
    auto later = dataset({Attr::numeric("x"), Attr::nominal("c", {"a", "b", "d"})}, {{1.5, 0}, {3.25, 0}, {99, 0}, {NA, 0}}, 1);
    expectSameValues(Filter::useFilter(*later, filter)->attributeToDoubleArray(0), {0, 1, 2, NA});

    // Binary: one attribute per cut point; the class moves by the number of cuts less one.
    DiscretizeSupervised binary;
    binary.setMakeBinary(true);
    binary.setAttributeIndices("first-last");
    auto expanded = runThrough(binary, *data);
    // Two cuts turn x into two attributes, which with the class makes three, and the class moves
    // from index 1 to 1 + 2 - 1 = 2.
    EXPECT_EQ(expanded->numAttributes(), 3);
    EXPECT_EQ(expanded->classIndex(), 2);
    // Row 2 has x = 4.5, above both cuts, so both binary values are 1; the final 2 is its class.
    EXPECT_EQ(expanded->instance(2)->toDoubleArray(), (Values{1, 1, 2}));
}

// The same data at any scale gets the same intervals, and their labels stay apart: times 1e-300 every cut
// printed as 0 and the three labels of x collided ("(-inf-0]", "(0-0]", "(0-inf)"), which left the
// attribute without values.
TEST(DiscretizeSupervised, LabelsStayDistinctAtAnyScale) {
    registerClasses();
    // 1e-320 is below the smallest normal double, so the scaled values carry fewer significant
    // digits there.
    for (const double scale : {1.0, 1e-300, 1e-320, 1e300}) {
        SCOPED_TRACE(scale);
        std::vector<Values> rows;
        for (int r = 0; r < 12; ++r) {
            rows.push_back({1 * scale, 0});
            rows.push_back({2 * scale, 1});
            rows.push_back({4.5 * scale, 2});
        }
        // Made anew for each scale, so an alert is reported under the scale that caused it.
        platform::RecordingAlerts alerts;
        DiscretizeSupervised filter;
        std::vector<std::string> none;
        filter.setOptions(none);
        auto out = runThrough(filter, *dataset({Attr::numeric("x"), Attr::nominal("c", {"a", "b", "d"})}, rows, 1));
        EXPECT_TRUE(alerts.empty());
        ASSERT_TRUE(out->attributeIndex(0)->isNominal());
        const auto labels = *out->attributeIndex(0)->enumerateValues();
        ASSERT_EQ(labels.size(), 3u);
        EXPECT_NE(labels[0], labels[1]);
        EXPECT_NE(labels[1], labels[2]);
        // The rows repeat in the order 1, 2, 4.5, so the first three must get codes 0, 1 and 2.
        for (long r = 0; r < 3; ++r) EXPECT_EQ(out->instance(r)->valueIndex(0), static_cast<double>(r));
    }
    // Neighbouring doubles as cut points, large and small.
    for (const double cut : {1e-300, 5e-324, 1.0, 1e300}) {
        // The second cut is the next double above the first, the closest two different cuts can
        // be. Two cuts make three labels, and a set of three proves that none coincide.
        const auto labels = Discretization::intervalLabels({cut, std::nextafter(cut, 2 * cut)});
        EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), 3u) << cut;
    }
}

TEST(DiscretizeSupervised, RefusesWithoutANominalClass) {
    registerClasses();
    // -1 leaves the data without a class, and 1 makes the numeric y the class. Both must be
    // refused.
    for (long classIndex : {-1L, 1L}) {
        auto data = dataset({Attr::numeric("x"), Attr::numeric("y")}, {{1, 1}, {2, 2}}, classIndex);
        platform::RecordingAlerts alerts;
        DiscretizeSupervised filter;
        filter.setAttributeIndices("first-last");
        filter.setInputFormat(*data);
        for (const auto& row : data->enumerateInstances()) filter.input(*row);
        EXPECT_FALSE(filter.batchFinished());
        EXPECT_FALSE(filter.isOutputFormatDefined());
        // The problem is reported once for the whole run, not again for each row or at the end of
        // the batch.
        EXPECT_EQ(alerts.count(), 1u);
    }
}

TEST(DiscretizeUnSupervised, EqualWidthEqualFrequencyAndChosenBins) {
    registerClasses();
    Values zeroToTen;
    for (int v = 0; v <= 10; ++v) zeroToTen.push_back(v);
    struct Case {
        std::vector<std::string> options;
        Values input;
        Values cuts;
    };
    // By default 0 to 10 is split into ten bins of width 1, giving nine inner cuts. With -F and
    // four bins, eight values go two to a bin, with cuts midway between neighbours. A wanted
    // weight of 20 exceeds the total of 8, so no cut is made. A constant column has no width to
    // divide and gets no cuts, except under -O, where the single value becomes one.
    const std::vector<Case> cases{
        {{}, zeroToTen, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{"-F", "-B 4"}, {1, 2, 3, 4, 5, 6, 7, 8}, {2.5, 4.5, 6.5}},
        {{"-F", "-M 20"}, {1, 2, 3, 4, 5, 6, 7, 8}, {}},
        // Three bins win the leave-one-out estimate; the cuts divide 0..10 by three (not by the ten of the
        // last trial, which would give 1 and 2).
        {{"-O", "-B 10"}, {0, 1, 3.5, 3.8, 4.1, 4.4, 4.7, 5, 5.3, 5.6, 5.9, 6.2, 9, 10}, {10.0 / 3, 20.0 / 3}},
        {{}, {5, 5, 5}, {}},
        {{"-O"}, {5, 5, 5}, {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "(none)" : c.options.front());
        DiscretizeUnSupervised filter;
        // The case is const and setOptions consumes its list, so it works on a copy.
        auto options = c.options;
        filter.setOptions(options);
        runThrough(filter, *column(c.input));
        expectSameValues(*filter.getCutPoints(0), c.cuts, 1e-12);
    }
    DiscretizeUnSupervised tenBins;
    auto out = runThrough(tenBins, *column(zeroToTen));
    auto probe = column({1, 1.5});
    // The value 1 lies on the first cut and stays in bin 0, while 1.5 goes to bin 1. The cuts are
    // those of the earlier batch, not of these two rows.
    EXPECT_EQ(Filter::useFilter(*probe, tenBins)->attributeToDoubleArray(0), (Values{0, 1}));
    EXPECT_EQ(*tenBins.getBinRangesString(0),
              "(-inf-1],(1-2],(2-3],(3-4],(4-5],(5-6],(6-7],(7-8],(8-9],(9-inf)");
    EXPECT_EQ(DiscretizeUnSupervised().getOptions(), (std::vector<std::string>{"-B 10", "-M -1.000000", "-R first-last"}));
}

TEST(DiscretizeUnSupervised, ClassStaysAndSettingsSurviveAnArchive) {
    registerClasses();
    auto data = dataset({Attr::numeric("x"), Attr::numeric("cls")}, {{1, 1}, {2, 2}, {3, 3}}, 1);
    DiscretizeUnSupervised filter;
    std::vector<std::string> options{"-B 3", "-M 2.5", "-Y", "-D"};
    filter.setOptions(options);
    auto out = runThrough(filter, *data);
    // The class is numeric too but must come through uncut, with its original values.
    EXPECT_TRUE(out->classAttribute()->isNumeric());
    EXPECT_EQ(out->attributeToDoubleArray(out->classIndex()), (Values{1, 2, 3}));
    auto copy = std::dynamic_pointer_cast<DiscretizeUnSupervised>(Filter::makeCopy(filter));
    // The copy has to come back as the same concrete type, or the cast gives null and the settings
    // can't be read.
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getBins(), 3);
    EXPECT_EQ(copy->getDesiredWeightOfInstancesPerInterval(), 2.5);
    EXPECT_TRUE(copy->getUseBinNumbers());
    EXPECT_TRUE(copy->getMakeBinary());
    EXPECT_EQ(copy->getCutPoints(0), filter.getCutPoints(0));

    // Binary output with three cuts before the class moves the class by two.
    DiscretizeUnSupervised binary;
    std::vector<std::string> four{"-B 4", "-D"};
    binary.setOptions(four);
    // The range 0 to 4 in four bins gives cuts at 1, 2 and 3. That makes three binary attributes
    // plus the class, whose index goes from 1 to 1 + 3 - 1 = 3; x = 4 is above each cut and gives
    // three ones.
    auto expanded = runThrough(binary, *dataset({Attr::numeric("x"), Attr::nominal("c", {"a"})}, {{0, 0}, {4, 0}}, 1));
    EXPECT_EQ(expanded->numAttributes(), 4);
    EXPECT_EQ(expanded->classIndex(), 3);
    EXPECT_EQ(expanded->instance(1)->toDoubleArray(), (Values{1, 1, 1, 0}));
}

TEST(DiscretizeUnSupervised, MtcarsEqualWidthCodesMatchCut) {
    // Reference: as.integer(cut(x, 10, right = TRUE)) - 1 for every column of mtcars in R
    // (make_references.sh); R's outer breaks are widened, the inner ones are ours.
    auto cars = fixture("mtcars.csv");
    ASSERT_TRUE(cars);
    // The defaults are ten bins over first-last, which matches the ten intervals of the reference
    // for every column.
    DiscretizeUnSupervised filter;
    auto out = runThrough(filter, *cars);
    std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/filters/mtcars_cut10.csv");
    std::string header;
    // The column names are read off first so that the next line matches row 0 of the data.
    std::getline(in, header);
    for (long i = 0; i < cars->numInstances(); ++i) {
        std::string line;
        std::getline(in, line);
        std::istringstream fields(line);
        std::string field;
        for (long j = 0; j < cars->numAttributes() && std::getline(fields, field, ','); ++j)
            EXPECT_EQ(out->instance(i)->valueIndex(j), testing::toDouble(field))
                << cars->attributeIndex(j)->name() << " row " << i;
    }
}

}  // namespace
}  // namespace norvatek::testing
