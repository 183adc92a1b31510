/*
 * Checks that missing values are filled with the mean of a numeric or date attribute and the most
 * frequent label of a nominal one, both weighted by row. The values are learned when the first
 * batch ends, kept in the filter and used for later rows until a new input format is set. Small
 * tables pin down ties, empty columns and exempt attributes; the iris fixture compares the learned
 * values with reference figures computed elsewhere.
 */
#include "FilterTestSupport.h"

#include "filters/ReplaceMissingValues.h"
#include "platform/Alert.h"

namespace norvatek::testing {
namespace {

// The filter is passed in by reference so that the caller can go on using it, or read what it
// learned, after the run.
std::shared_ptr<InstancesDataset> replaced(ReplaceMissingValues& filter, const InstancesDataset& data) {
    filter.setInputFormat(data);
    return Filter::useFilter(data, filter);
}

TEST(ReplaceMissingValues, FillsMeansAndModesOfTheFirstBatch) {
    registerClasses();
    struct Case {
        const char* name;
        std::shared_ptr<Attr> attribute;
        Values values;
        Values expected;
    };
    // Each case is one column without a class. The date mean is (1 + 3) / 2 = 2 days in seconds; a
    // numeric column with no values at all falls back to 0, but a nominal one without labels has
    // nothing to offer and stays missing.
    const std::vector<Case> cases{
        {"mean", Attr::numeric("x"), {1, NA, 3}, {1, 2, 3}},
        {"mode", Attr::nominal("x", {"a", "b"}), {0, 1, 1, NA}, {0, 1, 1, 1}},
        {"tie goes to the first label", Attr::nominal("x", {"a", "b"}), {0, 1, NA, NA}, {0, 1, 0, 0}},
        {"all missing", Attr::numeric("x"), {NA, NA}, {0, 0}},
        {"date mean", Attr::date("x"), {86400, NA, 3 * 86400}, {86400, 2 * 86400, 3 * 86400}},
        {"no labels", Attr::nominal("x", {}), {NA}, {NA}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Values> rows;
        for (double v : c.values) rows.push_back({v});
        auto data = dataset({c.attribute}, rows);
        ReplaceMissingValues filter;
        auto out = replaced(filter, *data);
        ASSERT_TRUE(out);
        expectSameValues(out->attributeToDoubleArray(0), c.expected);
    }
}

TEST(ReplaceMissingValues, StringAndClassKeepTheirMissingValuesAndLaterRowsUseTheFirstBatch) {
    registerClasses();
    auto data = dataset({Attr::numeric("n"), Attr::string("s"), Attr::numeric("cls")}, {{2, NA, NA}, {NA, NA, 1}, {4, NA, 2}},
                        2);
    ReplaceMissingValues filter;
    auto out = replaced(filter, *data);
    expectSameValues(out->instance(0)->toDoubleArray(), {2, NA, NA});
    // The mean of n is (2 + 4) / 2 = 3, while the string beside it stays missing.
    expectSameValues(out->instance(1)->toDoubleArray(), {3, NA, 1});

    auto later = dataset({Attr::numeric("n"), Attr::string("s"), Attr::numeric("cls")}, {{NA, NA, 5}, {100, NA, 5}}, 2);
    EXPECT_TRUE(filter.input(*later->instance(0)));
    // The 3 comes from the first batch; the later rows do not shift it, and a value that is
    // present, such as the 100 below, passes unchanged.
    EXPECT_EQ(filter.output()->valueIndex(0), 3.0);
    EXPECT_TRUE(filter.input(*later->instance(1)));
    EXPECT_EQ(filter.output()->valueIndex(0), 100.0);

    // A copy carries the learned values; a new input format forgets them.
    auto copy = std::dynamic_pointer_cast<ReplaceMissingValues>(Filter::makeCopy(filter));
    ASSERT_TRUE(copy && copy->m_ModesAndMeansField());
    EXPECT_EQ(copy->m_ModesAndMeansField()->front(), 3.0);
    filter.setInputFormat(*later);
    // Setting the format must drop the old means, or the next batch would be filled with figures
    // from other data.
    EXPECT_FALSE(filter.m_ModesAndMeansField().has_value());
    auto again = Filter::useFilter(*later, filter);
    // The only known n in this batch is 100, so that is now the mean.
    EXPECT_EQ(again->instance(0)->valueIndex(0), 100.0);

    platform::RecordingAlerts alerts;
    ReplaceMissingValues unset;
    EXPECT_FALSE(unset.input(*data->instance(0)));
    EXPECT_FALSE(unset.batchFinished());
    // One alert from input and one from batchFinished.
    EXPECT_EQ(alerts.count(), 2u);
    EXPECT_TRUE(alerts.contains("Replace Missing Values Error", "No input instance format defined!"));
}

TEST(ReplaceMissingValues, FractionalWeightsCountInFull) {
    registerClasses();
    // Weights 0.5 each: label b holds 1.0 against a's 0.5, the mean is weighted.
    auto data = dataset({Attr::nominal("c", {"a", "b"}), Attr::numeric("v")}, {{0, 1}, {1, 4}, {1, NA}, {NA, 4}});
    for (const auto& row : data->enumerateInstances()) row->setWeight(0.5);
    // By row count b would win, 2 to 1; this heavier row turns the mode to a.
    data->instance(0)->setWeight(1.5);
    ReplaceMissingValues filter;
    auto out = replaced(filter, *data);
    EXPECT_EQ(out->instance(3)->valueIndex(0), 0.0);  // a: 1.5 against b: 1.0
    // The row whose v is missing counts in neither sum, hence the divisor 1.5 + 0.5 + 0.5 = 2.5.
    // The result is 2.2, where an unweighted mean would give 3.
    EXPECT_DOUBLE_EQ(out->instance(2)->valueIndex(1), (1.5 * 1 + 0.5 * 4 + 0.5 * 4) / 2.5);
}

TEST(ReplaceMissingValues, IrisWithHolesMatchesPeerImputation) {
    auto iris = fixture("iris_holes.csv");
    ASSERT_TRUE(iris);
    ASSERT_EQ(iris->numInstances(), 150);
    // Without a class the species column is filled too; as the class it would keep its holes.
    ASSERT_EQ(iris->classIndex(), -1);
    // SimpleImputer(strategy="mean") and (strategy="most_frequent") on the same file (make_references.sh).
    const Values means{5.83798449612403, 3.075, 3.7644927536231885, 1.2000000000000002};
    ReplaceMissingValues plain;
    auto out = replaced(plain, *iris);
    ASSERT_TRUE(out);
    for (long j = 0; j < 4; ++j) EXPECT_NEAR((*plain.m_ModesAndMeansField())[static_cast<std::size_t>(j)], means[j], 1e-12);
    EXPECT_EQ(out->attributeIndex(4)->value(static_cast<long>(out->instance(3)->valueIndex(4))), "versicolor");
    for (const auto& row : out->enumerateInstances())
        for (long j = 0; j < 5; ++j) EXPECT_FALSE(row->isMissing(j));

    // R weighted.mean(x, w, na.rm = TRUE) with w = 1, 1.5, 2, 0.5 by row number modulo 4; the weighted
    // species totals tie (setosa 56, versicolor 56), so the first label wins.
    const Values weighted{5.8289719626168219, 3.0568047337278106, 3.7539130434782608, 1.1954545454545455};
    for (long i = 0; i < iris->numInstances(); ++i) {
        // Row numbers count from 1 here, to match the reference: the first four rows get 1, 1.5, 2
        // and 0.5.
        const long k = (i + 1) % 4;
        iris->instance(i)->setWeight(k == 0 ? 0.5 : 0.5 + 0.5 * static_cast<double>(k));
    }
    ReplaceMissingValues filter;
    // Only the learned values are of interest, so the output is dropped.
    replaced(filter, *iris);
    const auto& values = *filter.m_ModesAndMeansField();
    for (long j = 0; j < 4; ++j) EXPECT_NEAR(values[static_cast<std::size_t>(j)], weighted[j], 1e-12);
    // The mode is stored as a label index in a double. The unweighted run above gave versicolor,
    // so this also shows that the weights were used.
    EXPECT_EQ(iris->attributeIndex(4)->value(static_cast<long>(values[4])), "setosa");
}

}  // namespace
}  // namespace norvatek::testing
