/*
 * Checks filters that shift or rescale numeric columns by statistics of the batch they are given.
 * Small datasets carry results worked out by hand, and the mtcars fixtures carry results from
 * outside tools. The helper sets the input format and then sends the batch through, after which a
 * filter can still take single rows with the ranges it has learned. Alerts are caught by a
 * recorder that has to be constructed before the call that raises them.
 */
#include "FilterTestSupport.h"

#include "filters/Center.h"
#include "filters/NormalizeAttribute.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <nlohmann/json.hpp>

namespace norvatek::testing {
namespace {

// Setting the format again starts a filter afresh, which lets one object be used for several
// datasets: each is scaled by its own statistics and not by those of the run before.
std::shared_ptr<InstancesDataset> runScaling(Filter& filter, const InstancesDataset& data) {
    filter.setInputFormat(data);
    return Filter::useFilter(data, filter);
}

TEST(NormalizeAttribute, MapsTheFirstBatchRangeWithoutClipping) {
    registerClasses();
    struct Case {
        std::vector<std::string> options;
        Values input;
        Values expected;
    };
    // The result is (x - min) / (max - min) * S + T. With -S 2 and -T -1 the value 4 in 2..6 gives
    // 0.5 * 2 - 1 = 0. Missing values take no part in the range and stay missing.
    const std::vector<Case> cases{
        {{}, {2, 4, 6}, {0, 0.5, 1}},
        {{"-S 2", "-T -1"}, {2, 4, 6}, {-1, 0, 1}},
        {{"-T 5"}, {3, 3, NA}, {0, 0, NA}},  // constant: 0 whatever the translation
        {{"-T 5"}, {NA, NA}, {NA, NA}},
    };
    for (const auto& c : cases) {
        NormalizeAttribute filter;
        auto options = c.options;
        filter.setOptions(options);
        expectSameValues(runScaling(filter, *column(c.input))->attributeToDoubleArray(0), c.expected);
    }
    NormalizeAttribute filter;
    runScaling(filter, *column({2, 4, 6}));
    // The range 2..6 stays fixed after the first batch, so a later 8 gives (8 - 2) / 4 = 1.5,
    // beyond the upper end of 1.
    EXPECT_TRUE(filter.input(*column({8})->instance(0)));
    EXPECT_EQ(filter.output()->valueIndex(0), 1.5);
    EXPECT_EQ(NormalizeAttribute().getOptions(), (std::vector<std::string>{"-S 1.000000", "-T 0.000000"}));

    platform::RecordingAlerts alerts;
    NormalizeAttribute unset;
    // Finishing a batch before any input format was set returns false and raises an alert.
    EXPECT_FALSE(unset.batchFinished());
    EXPECT_TRUE(alerts.contains("Normalizing Error", "No input instance format defined"));
}

// A column without values has neither end of its range: the filter's saved copy keeps that, while an end
// edited to what no column holds is refused with its name.
TEST(NormalizeAttribute, AColumnWithoutValuesKeepsNoRangeThroughItsArchive) {
    registerClasses();
    const auto data = dataset({Attr::numeric("x"), Attr::numeric("empty")}, {{2, NA}, {6, NA}});
    NormalizeAttribute filter;
    runScaling(filter, *data);
    const auto copy = platform::copyByArchiving(filter);
    ASSERT_TRUE(copy);
    const auto later = dataset({Attr::numeric("x"), Attr::numeric("empty")}, {{4, 7}});
    ASSERT_TRUE(copy->input(*later->instance(0)));
    // The copy still knows the range 2..6 of x, so 4 gives 0.5. The other column has no range, and
    // its 7 comes out as 0.
    expectSameValues(copy->output()->toDoubleArray(), {0.5, 0});

    // Each round replaces just one end of the range of x, column 0, with NaN. A column with one
    // end and not the other is refused, unlike the column above that has neither.
    for (const char* key : {"MinArray", "MaxArray"}) {
        auto tree = platform::KeyedArchiver::archivedTree(filter);
        for (auto& object : tree["$objects"])
            if (object["$class"] == "NormalizeAttribute") object[key][0] = std::nan("");
        try {
            // The edited tree travels as CBOR, which can carry a NaN; JSON text has no way to
            // write one.
            platform::KeyedUnarchiver::unarchiveWithData<Filter>(platform::Json::to_cbor(tree));
            ADD_FAILURE() << key << ": the edited filter loaded";
        } catch (const platform::ArchiveError& error) {
            EXPECT_NE(
                std::string(error.what()).find("Archive value \"MinArray\" and \"MaxArray\" hold a column"),
                std::string::npos)
                << error.what();
        }
    }
}

TEST(NormalizeAttribute, MtcarsMatchesMinMaxScaling) {
    // Reference: sklearn.preprocessing.MinMaxScaler().fit_transform(mtcars) (make_references.sh).
    auto cars = fixture("mtcars.csv");
    auto expected = fixture("mtcars_minmax.csv");
    // Both datasets are dereferenced below, so the test has to stop here if either is null.
    ASSERT_TRUE(cars && expected);
    NormalizeAttribute filter;
    auto out = runScaling(filter, *cars);
    for (long j = 0; j < cars->numAttributes(); ++j)
        expectSameValues(out->attributeToDoubleArray(j), expected->attributeToDoubleArray(j), 1e-12);
}

TEST(Standardize, MtcarsMatchesScale) {
    // Reference: R scale(mtcars), printed with 17 significant digits (make_references.sh).
    auto cars = fixture("mtcars.csv");
    auto expected = fixture("mtcars_scaled.csv");
    ASSERT_TRUE(cars && expected);
    Standardize filter;
    auto out = runScaling(filter, *cars);
    for (long j = 0; j < cars->numAttributes(); ++j)
        expectSameValues(out->attributeToDoubleArray(j), expected->attributeToDoubleArray(j), 1e-12);
}

TEST(Standardize, WeightsCountAsRepeatedRowsAndTheClassStays) {
    registerClasses();
    auto weighted = dataset({Attr::numeric("x"), Attr::numeric("cls")}, {{1, 9}, {2, 9}, {4, 9}}, 1);
    // Weight 2 on the value 4 must act like a second row with 4. Both give a mean of 11 / 4 = 2.75
    // and a standard deviation of sqrt(6.75 / 3) = 1.5, so the value 1 becomes -1.75 / 1.5 =
    // -1.1667.
    weighted->instance(2)->setWeight(2);
    auto repeated = dataset({Attr::numeric("x"), Attr::numeric("cls")}, {{1, 9}, {2, 9}, {4, 9}, {4, 9}}, 1);
    Standardize a, b;
    const auto once = runScaling(a, *weighted)->attributeToDoubleArray(0);
    const auto twice = runScaling(b, *repeated)->attributeToDoubleArray(0);
    expectSameValues(once, {twice[0], twice[1], twice[2]}, 1e-15);
    EXPECT_EQ(runScaling(a, *weighted)->attributeToDoubleArray(1), (Values{9, 9, 9}));

    Standardize plain;
    // The deviation divides by n - 1: for 1, 2, 3 it is 1, where dividing by n would give 0.816
    // and a first value of -1.22. A constant column has deviation 0 and yields 0 instead of a
    // division by zero.
    expectSameValues(runScaling(plain, *column({1, 2, 3}))->attributeToDoubleArray(0), {-1, 0, 1});
    expectSameValues(runScaling(plain, *column({5, 5}))->attributeToDoubleArray(0), {0, 0});

    // A value that cannot be standardized becomes missing; its row stays.
    platform::RecordingAlerts alerts;
    const double inf = std::numeric_limits<double>::infinity();
    // The infinite value makes the mean infinite, and infinity minus infinity is NaN.
    auto out = runScaling(plain, *column({1, inf, 3}));
    ASSERT_EQ(out->numInstances(), 3);
    EXPECT_TRUE(out->instance(1)->isMissing(0) || std::isnan(out->instance(1)->valueIndex(0)));
    EXPECT_TRUE(alerts.contains("Standardize Error", "A NaN value was generated while standardizing attribute x"));
}

TEST(Center, SubtractsTheMeanInDoublePrecision) {
    registerClasses();
    // The mean of x is (1 + 2 + 6) / 3 = 3. The nominal column and the class at index 2 must come
    // through unchanged.
    auto data = dataset({Attr::nominal("n", {"a", "b"}), Attr::numeric("x"), Attr::numeric("cls")},
                        {{0, 1, 7}, {1, 2, 8}, {0, 6, 9}}, 2);
    Center filter;
    auto out = runScaling(filter, *data);
    EXPECT_EQ(rowsOf(*out), (std::vector<Values>{{0, -2, 7}, {1, -1, 8}, {0, 3, 9}}));
    // The comparison is exact on purpose: a mean kept in single precision would differ from the
    // double 0.1 and leave a small remainder instead of 0.
    EXPECT_EQ(runScaling(filter, *column({0.1, 0.1}))->attributeToDoubleArray(0), (Values{0, 0}));
}

}  // namespace
}  // namespace norvatek::testing
