#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace norvatek {
namespace {

using Attr = AttributeProperties;
using V = std::vector<double>;

constexpr const char* kData = "Error in the data";

// Rows with an "id" column (their position at creation) and one value column of the given kind.
std::shared_ptr<InstancesDataset> column(std::shared_ptr<Attr> attribute, const V& values,
                                         const V& weights = {}) {
    auto ds = InstancesDataset::create("col", {Attr::numeric("id"), std::move(attribute)});
    for (std::size_t i = 0; i < values.size(); ++i)
        ds->add(*Instance::make(weights.empty() ? 1.0 : weights[i], {static_cast<double>(i), values[i]}));
    return ds;
}

std::shared_ptr<InstancesDataset> numbers(const V& values, const V& weights = {}) {
    return column(Attr::numeric("x"), values, weights);
}

V ids(const InstancesDataset& ds) {
    V out;
    for (const auto& row : ds.enumerateInstances()) out.push_back(row->valueIndex(0));
    return out;
}

V column1(const InstancesDataset& ds) {
    V out;
    for (const auto& row : ds.enumerateInstances()) out.push_back(row->valueIndex(1));
    return out;
}

TEST(DatasetOperations, MeanOrModeAndWeights) {
    // Weighted mean over the present values only: (1*1 + 3*3) / 4.
    auto ds = numbers({1, NAN, 3}, {1, 5, 3});
    EXPECT_DOUBLE_EQ(ds->meanOrModeIndex(1), 2.5);
    EXPECT_DOUBLE_EQ(ds->meanOrModeAttribute(*ds->attributeIndex(1)), 2.5);
    EXPECT_DOUBLE_EQ(ds->sumOfWeights(), 9);
    EXPECT_EQ(ds->attributeToDoubleArray(1).size(), 3u);
    EXPECT_TRUE(std::isnan(ds->attributeToDoubleArray(1)[1]));
    EXPECT_EQ(numbers({NAN, NAN})->meanOrModeIndex(1), 0);
    EXPECT_EQ(numbers({4}, {0})->meanOrModeIndex(1), 0);
    EXPECT_EQ(numbers({})->meanOrModeIndex(1), 0);
    EXPECT_EQ(numbers({})->sumOfWeights(), 0);

    auto labels = [](const V& values, const V& weights) {
        return column(Attr::nominal("c", {"a", "b", "c", "d"}), values, weights)->meanOrModeIndex(1);
    };
    EXPECT_EQ(labels({0, 1, 1, NAN}, {1, 1, 1, 9}), 1);
    EXPECT_EQ(labels({2, 1}, {1, 1}), 1);  // a tie goes to the first label
    EXPECT_EQ(labels({}, {}), 0);
    // Fractional weights count: three half-weight rows of "b" outweigh one row of "a". Keeping the
    // counts as whole numbers would drop every half and answer "a".
    EXPECT_EQ(labels({0, 1, 1, 1}, {1, 0.5, 0.5, 0.5}), 1);
    EXPECT_EQ(labels({3, 3}, {0.5, 0.5}), 3);
    EXPECT_EQ(column(Attr::string("s"), {0, 1, 1}, {})->meanOrModeIndex(1), 0);
}

TEST(DatasetOperations, DistinctValues) {
    EXPECT_EQ(numbers({1, 1, 2, NAN})->numDistinctValuesIndex(1), 2);
    EXPECT_EQ(numbers({3, -1, 3, 0.5, -1})->numDistinctValuesIndex(1), 3);
    EXPECT_EQ(numbers({NAN})->numDistinctValuesIndex(1), 0);
    auto nominal = column(Attr::nominal("c", {"a", "b", "c"}), {0, 0});
    EXPECT_EQ(nominal->numDistinctValuesAttribute(*nominal->attributeIndex(1)), 3);
}

TEST(DatasetOperations, Variance) {
    // Weights 1, 2, 1 on 1, 2, 3: mean 2, weighted squares 2, over 4 - 1.
    EXPECT_DOUBLE_EQ(numbers({1, 2, 3, NAN}, {1, 2, 1, 7})->varianceIndex(1), 2.0 / 3.0);
    EXPECT_EQ(numbers({5})->varianceIndex(1), 0);
    EXPECT_EQ(numbers({5, 7}, {0.5, 0.5})->varianceIndex(1), 0);
    EXPECT_EQ(numbers({})->varianceIndex(1), 0);
    EXPECT_DOUBLE_EQ(column(Attr::nominal("c", {"a", "b"}), {0, 1, 1, 0})->varianceIndex(1), 1.0 / 3.0);

    // NIST StRD NumAcc4 (certified standard deviation 0.1): the one-pass sum-of-squares form gives -2
    // here (clamped to 0); two passes keep the spread.
    V acc4{10000000.2};
    for (int i = 0; i < 500; ++i) acc4.insert(acc4.end(), {10000000.1, 10000000.3});
    EXPECT_NEAR(numbers(acc4)->varianceIndex(1), 0.01, 1e-9);

    platform::RecordingAlerts alerts;
    auto strings = column(Attr::string("s"), {0, 1});
    EXPECT_EQ(strings->variance(*strings->attributeIndex(1)), 0);
    EXPECT_TRUE(alerts.contains(kData, "Can't compute variance because attribute s is not numeric!"));
}

TEST(DatasetOperations, AttributeStats) {
    const auto s = numbers({2.5, 1, NAN, 2.5, 4})->attributeStats(1);
    EXPECT_EQ(s.totalCount(), 5);
    EXPECT_EQ(s.missingCount(), 1);
    EXPECT_EQ(s.distinctCount(), 3);
    EXPECT_EQ(s.uniqueCount(), 2);
    EXPECT_EQ(s.intCount(), 2);
    EXPECT_EQ(s.realCount(), 2);
    ASSERT_TRUE(s.numericStats().has_value());
    EXPECT_FALSE(s.nominalCounts().has_value());
    EXPECT_DOUBLE_EQ(s.numericStats()->count, 4);
    EXPECT_DOUBLE_EQ(s.numericStats()->sum, 10);
    EXPECT_DOUBLE_EQ(s.numericStats()->min, 1);
    EXPECT_DOUBLE_EQ(s.numericStats()->max, 4);

    const auto nominal = column(Attr::nominal("c", {"a", "b", "c"}), {2, 0, 2, NAN})->attributeStats(1);
    ASSERT_TRUE(nominal.nominalCounts().has_value());
    EXPECT_FALSE(nominal.numericStats().has_value());
    EXPECT_EQ(*nominal.nominalCounts(), (NominalCounts{{"0", 1}, {"2", 2}}));
    EXPECT_EQ(nominal.distinctCount(), 2);

    for (const auto& ds : {numbers({NAN, NAN, NAN}), numbers({})}) {
        const auto none = ds->attributeStats(1);
        EXPECT_EQ(none.missingCount(), none.totalCount());
        EXPECT_EQ(none.distinctCount(), 0);
        EXPECT_EQ(none.uniqueCount(), 0);
    }
}

TEST(DatasetOperations, AttributeStatsSpreadAtAnyOffsetAndScale) {
    // The standard deviation of the numeric statistics is that of the values about their mean, whatever
    // their offset or units. The running sum of squares less the squared sum lost it to a large mean
    // (1.632993 for 1e8 + {1, 2, 3, 4}), and near 1e+-300 lay beyond the range of doubles.
    // numpy: std(v, ddof=1)
    struct Case {
        const char* call;
        V values;
        double sd;
    };
    const Case cases[] = {
        {"std([1, 2, 3, 4] + 10^k, k = 0)", {1, 2, 3, 4}, 1.2909944487358056},
        {"std([1, 2, 3, 4] + 10^k, k = 4)", {1e4 + 1, 1e4 + 2, 1e4 + 3, 1e4 + 4}, 1.2909944487358056},
        {"std([1, 2, 3, 4] + 10^k, k = 8)", {1e8 + 1, 1e8 + 2, 1e8 + 3, 1e8 + 4}, 1.2909944487358056},
        {"std([1, 2, 3, 4] + 10^k, k = 12)", {1e12 + 1, 1e12 + 2, 1e12 + 3, 1e12 + 4}, 1.2909944487358056},
        {"std(1.7e9 + [0, 123, 250, 7, 301, 88])",
         {1700000000, 1700000123, 1700000250, 1700000007, 1700000301, 1700000088},
         124.46913941482309},
        {"std([1, 2, 3, 4] * 1e300)", {1e300, 2e300, 3e300, 4e300}, 1.2909944487358056e300},
        {"std([1, 2, 3, 4] * 1e-300)", {1e-300, 2e-300, 3e-300, 4e-300}, 1.2909944487358056e-300},
    };
    for (const Case& c : cases) {
        const auto s = numbers(c.values)->attributeStats(1).numericStats();
        ASSERT_TRUE(s.has_value()) << c.call;
        EXPECT_NEAR(s->stdDev, c.sd, 1e-12 * c.sd) << c.call;
    }
}

TEST(DatasetOperations, SortingPutsMissingLast) {
    auto ds = numbers({3, NAN, 1, 2, NAN, 1, 0});
    ds->sort(1);
    const V sorted = column1(*ds);
    EXPECT_EQ(V(sorted.begin(), sorted.begin() + 5), (V{0, 1, 1, 2, 3}));
    EXPECT_TRUE(std::isnan(sorted[5]) && std::isnan(sorted[6]));
    auto rowIds = ids(*ds);
    std::sort(rowIds.begin(), rowIds.end());
    EXPECT_EQ(rowIds, (V{0, 1, 2, 3, 4, 5, 6}));  // the same rows, only moved

    // Larger random columns with many ties, and the row objects themselves stay the same.
    platform::random::seed(11);
    V values;
    for (int i = 0; i < 2000; ++i) values.push_back(i % 17 == 0 ? NAN : platform::random::nextInt(50));
    auto big = numbers(values);
    const auto before = big->enumerateInstances();
    big->sort(1);
    const V after = column1(*big);
    const auto firstMissing =
        std::find_if(after.begin(), after.end(), [](double v) { return std::isnan(v); });
    EXPECT_TRUE(std::is_sorted(after.begin(), firstMissing));
    EXPECT_TRUE(std::all_of(firstMissing, after.end(), [](double v) { return std::isnan(v); }));
    EXPECT_TRUE(std::is_permutation(before.begin(), before.end(), big->enumerateInstances().begin()));
}

TEST(DatasetOperations, SortAttributesTakesNamesFromLastToFirst) {
    auto ds = InstancesDataset::create("g", {Attr::numeric("a"), Attr::numeric("b")});
    for (const V& row : {V{2, 1}, V{1, 2}, V{2, 0}, V{1, 1}}) ds->add(*Instance::make(1, row));
    ds->sortAttributes({"a", "b"});  // by b, then by a
    EXPECT_EQ(ids(*ds), (V{1, 1, 2, 2}));
    // A name not in the header sorts by the first attribute.
    ds->sortAttributes({"b"});
    ds->sortAttributes({"Intercept"});
    EXPECT_EQ(ids(*ds), (V{1, 1, 2, 2}));
}

TEST(DatasetOperations, RangesSelectionAndKthSmallest) {
    auto ds = numbers({5, 4, 3, 2, 1});
    ds->quickSort(1, 1, 3);
    EXPECT_EQ(column1(*ds), (V{5, 2, 3, 4, 1}));
    ds->swap(0, 4);
    EXPECT_EQ(column1(*ds), (V{1, 2, 3, 4, 5}));
    const long m = ds->partition(1, 0, 4);
    for (long i = 0; i <= m; ++i) EXPECT_LE(ds->instance(i)->valueIndex(1), 3);
    for (long i = m + 1; i < 5; ++i) EXPECT_GE(ds->instance(i)->valueIndex(1), 3);
    auto shuffled = numbers({7, 3, 9, 1, 5});
    EXPECT_EQ(shuffled->instance(shuffled->select(1, 0, 4, 2))->valueIndex(1), 3);

    // k counts from 1 (the smallest) to the number of present values (the largest).
    auto kth = [](long k) { return numbers({5, NAN, 3, 9})->kthSmallestValueIndex(1, k); };
    EXPECT_EQ(kth(1), 3);
    EXPECT_EQ(kth(2), 5);
    EXPECT_EQ(kth(3), 9);
    platform::RecordingAlerts alerts;
    EXPECT_EQ(kth(0), 0);
    EXPECT_EQ(kth(4), 0);
    EXPECT_EQ(alerts.count(), 2u);
    EXPECT_TRUE(alerts.contains(kData, "Instances: value for k for computing kth-smallest value too large."));
    auto nominal = column(Attr::nominal("c", {"a"}), {0});
    EXPECT_EQ(nominal->kthSmallestValueAttribute(*nominal->attributeIndex(1), 1), 0);
    EXPECT_TRUE(
        alerts.contains(kData, "Instances: attribute must be numeric to compute kth-smallest value."));

    // Positions outside the dataset are refused, never read.
    alerts.clear();
    ds->swap(0, 5);
    ds->quickSort(1, -1, 3);
    EXPECT_EQ(ds->partition(2, 0, 1), -1);
    EXPECT_EQ(ds->select(1, 0, 9, 1), -1);
    ds->sort(7);
    EXPECT_EQ(ds->meanOrModeIndex(-1), 0);
    EXPECT_EQ(alerts.count(), 6u);
    EXPECT_TRUE(alerts.contains(kData, "Index out of range"));
    EXPECT_EQ(column1(*ds), (V{1, 2, 3, 4, 5}));
}

TEST(DatasetOperations, RandomizeIsUniform) {
    platform::random::seed(3);
    std::map<V, int> seen;
    constexpr int kDraws = 60000;
    for (int i = 0; i < kDraws; ++i) {
        auto ds = numbers({0, 1, 2});  // from the same order each time
        ds->randomize();
        ++seen[ids(*ds)];
    }
    ASSERT_EQ(seen.size(), 6u);
    // Chi-square over the six orders (5 degrees of freedom): 20.5 is the 0.999 quantile
    // (scipy.stats.chi2.ppf(0.999, 5)). Swapping with a row drawn among all n rows instead of rows 0..j
    // gives 9 equally likely paths onto 6 orders and a statistic in the thousands.
    double chi2 = 0;
    for (const auto& [order, count] : seen) chi2 += std::pow(count - kDraws / 6.0, 2) / (kDraws / 6.0);
    EXPECT_LT(chi2, 20.5);

    for (const V& tiny : {V{}, V{4}}) {
        auto small = numbers(tiny);
        small->randomize();
        EXPECT_EQ(column1(*small), tiny);
    }
}

TEST(DatasetOperations, ListingTheSameRowsShufflesAsAFullCopyDoes) {
    // Cross-validation shuffles and stratifies such a listing before it copies the rows once: the order
    // must be the one a full copy takes from the same draws, and the source keeps its own order.
    auto ds = column(Attr::nominal("c", {"a", "b", "c"}), {0, 1, 2, 2, 0, 1, 1, 2, 0, 0, 2, 1, 1},
                     {1, 2, 1, 1, 3, 1, 1, 1, 1, 0.5, 1, 1, 1});
    ds->setClassIndex(1);
    const auto listing = ds->listingTheSameRows();
    ASSERT_EQ(listing->numInstances(), ds->numInstances());
    for (long i = 0; i < ds->numInstances(); ++i) EXPECT_EQ(listing->instance(i), ds->instance(i)) << i;
    EXPECT_EQ(listing->m_AttributesList(), ds->m_AttributesList());
    EXPECT_EQ(listing->classIndex(), 1);

    auto full = std::make_shared<InstancesDataset>();
    full->instances(*ds);
    for (auto* shuffled : {full.get(), listing.get()}) {
        platform::random::seed(9);
        shuffled->randomize();
        shuffled->stratify(4);
    }
    EXPECT_EQ(ids(*listing), ids(*full));
    EXPECT_NE(ids(*listing), ids(*ds));
    EXPECT_EQ(ids(*ds), (V{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(DatasetOperations, Resample) {
    platform::random::seed(5);
    auto ds = numbers({10, 20, 30, 40}, {1, 2, 3, 4});
    ds->setClassIndex(1);
    const auto sample = ds->resample();
    ASSERT_EQ(sample->numInstances(), 4);
    EXPECT_EQ(sample->m_AttributesList(), ds->m_AttributesList());
    EXPECT_EQ(sample->classIndex(), 1);
    for (const auto& row : sample->enumerateInstances()) {
        EXPECT_EQ(row->dataset(), sample.get());
        EXPECT_EQ(row->weight(), row->valueIndex(0) + 1);  // resample keeps the weights
    }
    EXPECT_EQ(column1(*ds), (V{10, 20, 30, 40}));
    EXPECT_EQ(numbers({})->resample()->numInstances(), 0);
}

TEST(DatasetOperations, ResampleWithWeights) {
    platform::random::seed(8);
    // 500 rows of weight 1 then 500 of weight 3: three quarters of the draws come from the second half;
    // rows of weight 0 are never drawn.
    V values(1000), weights(1000);
    for (int i = 0; i < 1000; ++i) {
        values[i] = i;
        weights[i] = i < 500 ? 1 : 3;
    }
    weights[0] = weights[999] = 0;
    auto ds = numbers(values, weights);
    const auto sample = ds->resampleWithWeights();
    ASSERT_EQ(sample->numInstances(), 1000);
    long second = 0;
    for (const auto& row : sample->enumerateInstances()) {
        EXPECT_EQ(row->weight(), 1);
        EXPECT_NE(row->valueIndex(0), 0);
        EXPECT_NE(row->valueIndex(0), 999);
        if (row->valueIndex(0) >= 500) ++second;
    }
    EXPECT_NEAR(second / 1000.0, 0.75, 0.05);
    EXPECT_EQ(ds->instance(1)->weight(), 1);  // the source keeps its weights

    auto three = numbers({1, 2, 3});
    EXPECT_EQ(three->resampleWithWeights(V{0, 0, 2})->attributeToDoubleArray(1), (V{3, 3, 3}));
    EXPECT_EQ(numbers({})->resampleWithWeights(V{})->numInstances(), 0);

    platform::RecordingAlerts alerts;
    EXPECT_EQ(three->resampleWithWeights(V{1, 1}), nullptr);
    EXPECT_TRUE(alerts.contains(kData, "weights length != numInstances."));
    // A negative weight is refused even when the rows before it would already fill the sample.
    for (const V& bad : {V{1, -1, 1}, V{5, 1, -1}, V{1, NAN, 1}, V{1, INFINITY, 1}}) {
        alerts.clear();
        EXPECT_EQ(three->resampleWithWeights(bad), nullptr);
        EXPECT_TRUE(alerts.contains(kData, "Weights have to be positive."));
    }
    for (const V& unusable : {V{0, 0, 0}, V{1e308, 1e308, 0}}) {
        alerts.clear();
        EXPECT_EQ(three->resampleWithWeights(unusable), nullptr);
        EXPECT_TRUE(alerts.contains(
            kData, "The weights must add up to a positive, finite number: no row can be drawn."));
    }
}

TEST(DatasetOperations, Folds) {
    V ten(10);
    for (int i = 0; i < 10; ++i) ten[i] = i;
    auto ds = numbers(ten);
    ds->setClassIndex(1);
    const std::vector<V> tests{{0, 1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    for (long fold = 0; fold < 3; ++fold) {
        const auto test = ds->testCV(3, fold);
        const auto train = ds->trainCV(3, fold);
        EXPECT_EQ(ids(*test), tests[fold]);
        EXPECT_EQ(test->numInstances() + train->numInstances(), 10);
        EXPECT_EQ(train->m_AttributesList(), ds->m_AttributesList());
        EXPECT_EQ(train->classIndex(), 1);
    }
    EXPECT_EQ(ids(*ds->trainCV(3, 1)), (V{0, 1, 2, 3, 7, 8, 9}));
    V shuffled = ids(*ds->trainCVRand(3, 1));
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, (V{0, 1, 2, 3, 7, 8, 9}));
    // The shuffled training rows are the plain ones in the order randomize gives them, with the same draws.
    for (long fold = 0; fold < 3; ++fold) {
        platform::random::seed(5 + fold);
        const auto expected = ds->trainCV(3, fold);
        expected->randomize();
        platform::random::seed(5 + fold);
        EXPECT_EQ(ids(*ds->trainCVRand(3, fold)), ids(*expected)) << fold;
        // Their listings: the same rows in the same order after the same draws, the dataset's very rows.
        platform::random::seed(5 + fold);
        const auto listed = ds->trainCVRandListing(3, fold);
        const auto test = ds->testCVListing(3, fold);
        EXPECT_EQ(ids(*listed), ids(*expected)) << fold;
        EXPECT_EQ(ids(*test), tests[fold]);
        for (const auto* listing : {listed.get(), test.get()}) {
            EXPECT_EQ(listing->m_AttributesList(), ds->m_AttributesList());
            EXPECT_EQ(listing->classIndex(), 1);
            for (const auto& row : listing->enumerateInstances())
                EXPECT_EQ(row, ds->instance(static_cast<long>(row->valueIndex(0))));
        }
    }

    platform::RecordingAlerts alerts;
    EXPECT_EQ(ds->testCV(1, 0), nullptr);
    EXPECT_TRUE(alerts.contains(kData, "Number of folds must be at least 2!"));
    EXPECT_EQ(ds->trainCV(11, 0), nullptr);
    EXPECT_EQ(ds->trainCVRand(11, 0), nullptr);
    EXPECT_EQ(ds->trainCVRandListing(11, 0), nullptr);
    EXPECT_EQ(ds->testCVListing(3, 3), nullptr);
    EXPECT_TRUE(alerts.contains(kData, "Can't have more folds than instances!"));
    EXPECT_EQ(ds->testCV(3, 3), nullptr);
    EXPECT_EQ(ds->trainCV(3, -1), nullptr);
    EXPECT_TRUE(alerts.contains(kData, "Fold number 4 is outside the 3 folds!"));
}

// The rows of a fold are copies of their own (made together): they keep their weights, name the fold, can
// be changed without touching the source, and stay whole after the source and their fold mates are gone.
TEST(DatasetOperations, FoldRowsAreCopiesOfTheirOwn) {
    auto ds = numbers({10, 11, 12, 13, 14, 15, 16}, {1, 0.5, 2, 1, 0, 1, 3});
    ds->setClassIndex(1);
    auto train = ds->trainCV(3, 1);
    auto test = ds->testCV(3, 1);
    EXPECT_EQ(column1(*train), (V{10, 11, 12, 15, 16}));
    EXPECT_EQ(column1(*test), (V{13, 14}));
    V weights;
    for (const auto& row : train->enumerateInstances()) {
        weights.push_back(row->weight());
        EXPECT_EQ(row->dataset(), train.get());
    }
    EXPECT_EQ(weights, (V{1, 0.5, 2, 1, 3}));
    train->instance(0)->setValue(1, -1);
    test->instance(1)->setWeight(7);
    EXPECT_EQ(column1(*ds), (V{10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(ds->instance(4)->weight(), 0);

    const auto kept = train->instance(4);
    ds.reset();
    train.reset();
    EXPECT_EQ(kept->valueIndex(1), 16);
    kept->setValue(1, 17);  // written where the copy lives
    EXPECT_EQ(V(kept->toDoubleArray()), (V{6, 17}));
    EXPECT_EQ(test->instance(1)->weight(), 7);
}

TEST(DatasetOperations, StratifyGroupsClassesThenSteps) {
    auto ds = column(Attr::nominal("c", {"a", "b"}), {0, 1, 0, 1, 0, 1, NAN});
    ds->setClassIndex(1);
    ds->stratify(2);
    // Grouped: rows 0 2 4 (a), 3 1 5 (b), 6 (missing); then every second row, twice.
    EXPECT_EQ(ids(*ds), (V{0, 4, 1, 6, 2, 3, 5}));

    ds->stratStep(3);
    EXPECT_EQ(ids(*ds), (V{0, 6, 5, 4, 2, 1, 3}));

    platform::RecordingAlerts alerts;
    ds->stratify(1);
    EXPECT_TRUE(alerts.contains(kData, "Number of folds must be greater than 1"));
    ds->stratStep(0);
    EXPECT_TRUE(alerts.contains(kData, "Number of folds must be at least 1"));
    ds->setClassIndex(-1);
    ds->stratify(2);
    EXPECT_TRUE(alerts.contains(kData, "Class index is negative (not set)!"));
    EXPECT_EQ(alerts.count(), 3u);
    EXPECT_EQ(ids(*ds), (V{0, 6, 5, 4, 2, 1, 3}));

    auto numeric = numbers({1, 0, 1});
    numeric->setClassIndex(1);
    numeric->stratify(2);
    EXPECT_EQ(ids(*numeric), (V{0, 1, 2}));

    // Every count of rows against every fold count up to beyond it: rows 0, k, 2k, ..., then 1, k + 1, ...
    for (int n = 0; n <= 23; ++n)
        for (long k = 1; k <= n + 2; ++k) {
            auto rows = numbers(V(static_cast<std::size_t>(n), 0.0));
            rows->stratStep(k);
            V expected;
            for (long start = 0; start < k; ++start)
                for (long i = start; i < n; i += k) expected.push_back(static_cast<double>(i));
            EXPECT_EQ(ids(*rows), expected) << n << " rows, " << k << " folds";
        }
}

TEST(DatasetOperations, SummaryAndWeightsText) {
    auto ds = InstancesDataset::create("tiny", {Attr::numeric("x"), Attr::nominal("c", {"a", "b"})});
    ds->add(*Instance::make(1, {1, 0}));
    ds->add(*Instance::make(1, {2.5, 1}));
    ds->add(*Instance::make(1, {2.5, 1}));
    ds->add(*Instance::make(2, {NAN, 1}));
    const std::string expected =
        "Relation Name:  tiny\nNum Instances:  4\nNum Attributes:2\n\n"
        "    Name                     TypeNom   IntReal     Missing     Unique Dist\n"
        "  1 x                         Num  0% 25.000000% 50.000000%    1 /25.000000%    1 /25.000000%    2 "
        "\n"
        "  2 c                         Nom 100.000000%  0% 0.000000%    0 /0.000000%    1 /25.000000%    2 "
        "\n";
    EXPECT_EQ(ds->toSummaryString(), expected);
    EXPECT_EQ(ds->instancesAndWeights(),
              "1,a  1.000000\n2.5,b  1.000000\n2.5,b  1.000000\n?,b,{,2}  2.000000");

    auto empty = InstancesDataset::createFrom(*ds);
    const std::string summary = empty->toSummaryString();
    EXPECT_NE(summary.find("Num  0% nan% nan%    0 /nan%    0 / nan%    0 \n"), std::string::npos) << summary;
    EXPECT_EQ(empty->instancesAndWeights(), "");
}

}  // namespace
}  // namespace norvatek
