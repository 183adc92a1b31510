/*
 * Checks the filters that drop, keep or rearrange whole attributes, by comparing names, class
 * position and values of the output with the input's. Remove and ReorderUnsupervised are told
 * which positions to use, while RemoveUseless decides from the rows of the first batch. The
 * recurring question is where the class attribute ends up: its index must follow the attribute to
 * its new place, or become -1 when it is gone. The cases share a small three-column dataset and
 * one helper that runs a filter from format to output.
 */
#include "FilterTestSupport.h"

#include "filters/Remove.h"
#include "filters/RemoveUseless.h"
#include "filters/ReorderUnsupervised.h"
#include "platform/Alert.h"

namespace norvatek::testing {
namespace {

// Fixes the format and runs a full batch; callers set options beforehand, so the format is worked
// out with them in place.
std::shared_ptr<InstancesDataset> runRemoval(Filter& filter, const InstancesDataset& data) {
    filter.setInputFormat(data);
    return Filter::useFilter(data, filter);
}

// The class defaults to the last column, c, so each rearrangement moves or removes it.
std::shared_ptr<InstancesDataset> threeColumns(long classIndex = 2) {
    return dataset({Attr::numeric("a"), Attr::numeric("b"), Attr::nominal("c", {"x", "y"})}, {{1, 2, 0}, {3, 4, 1}},
                   classIndex);
}

TEST(Remove, RangeDeletesOrKeepsInItsOrder) {
    registerClasses();
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> names;
        long classIndex;
        std::string relation;
    };
    // Without "-V" the range is deleted; with it the range is kept, in the order written. "-R 3,1"
    // with "-V" gives c, a, so the class moves from 2 to 0.
    const std::vector<Case> cases{
        {{}, {"a", "b", "c"}, 2, "data_Remove"},
        {{"-R 1-3"}, {}, -1, "data_Remove-R 1-3"},
        {{"-R 2,1", "-V"}, {"b", "a"}, -1, "data_Remove-V-R 2,1"},
        {{"-R 3,1", "-V"}, {"c", "a"}, 0, "data_Remove-V-R 3,1"},
        {{"-R last"}, {"a", "b"}, -1, "data_Remove-R last"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relation);
        Remove filter;
        // setOptions takes out the options it applies, so it gets a copy and the case stays
        // intact.
        auto options = c.options;
        filter.setOptions(options);
        auto out = runRemoval(filter, *threeColumns());
        ASSERT_TRUE(out);
        EXPECT_EQ(namesOf(*out), c.names);
        EXPECT_EQ(out->classIndex(), c.classIndex);
        EXPECT_EQ(out->relationName(), c.relation);
        // When no attribute is left, no rows come out either.
        EXPECT_EQ(out->numInstances(), c.names.empty() ? 0 : 2);
    }
    Remove swap;
    std::vector<std::string> options{"-R 2,1", "-V"};
    swap.setOptions(options);
    // The values must move with their names: row {1, 2, 0} becomes {2, 1}.
    EXPECT_EQ(rowsOf(*runRemoval(swap, *threeColumns())), (std::vector<Values>{{2, 1}, {4, 3}}));

    platform::RecordingAlerts alerts;
    Remove unset;
    EXPECT_FALSE(unset.input(*threeColumns()->instance(0)));
    EXPECT_TRUE(alerts.contains("Remove Values Error", "No input instance format defined!"));
}

TEST(RemoveUseless, DropsConstantEmptyAndIdentifierLikeAttributesButNeverTheClass) {
    registerClasses();
    std::vector<std::string> all, almost;
    for (int i = 0; i < 100; ++i) all.push_back("id" + std::to_string(i));
    for (int i = 0; i < 99; ++i) almost.push_back("v" + std::to_string(i));
    // Over 100 rows "ids" has 100 distinct labels, 100%, and goes; "almost" has 99, exactly the
    // 99% limit, and stays. "cls" is constant like the first column and is kept only as the class.
    auto data = InstancesDataset::create("data", {Attr::numeric("constant"), Attr::numeric("empty"),
                                                  Attr::nominal("ids", all), Attr::nominal("almost", almost),
                                                  Attr::numeric("useful"), Attr::numeric("cls")});
    for (int i = 0; i < 100; ++i)
        data->add(*Instance::make(1, {5, NA, static_cast<double>(i), static_cast<double>(i == 99 ? 0 : i),
                                      static_cast<double>(i % 7), 1}));
    data->setClassIndex(5);
    RemoveUseless filter;
    auto out = runRemoval(filter, *data);
    ASSERT_TRUE(out);
    EXPECT_EQ(namesOf(*out), (std::vector<std::string>{"almost", "useful", "cls"}));
    EXPECT_EQ(out->classIndex(), 2);
    EXPECT_EQ(out->relationName(), "data_RemoveUseless-M 99.000000");
    // Later rows come out at once, with the first batch's attributes.
    EXPECT_TRUE(filter.input(*data->instance(3)));
    // Row 3 holds 3 in "almost", 3 % 7 = 3 in "useful" and 1 in the class.
    EXPECT_EQ(filter.output()->toDoubleArray(), (Values{3, 3, 1}));
}

TEST(ReorderUnsupervised, OrdersRepeatsAndReverses) {
    registerClasses();
    struct Case {
        const char* order;
        std::vector<std::string> names;
        long classIndex;
    };
    // A repeated position gives a repeated attribute. For "3,1,3" the class is the last copy of c,
    // index 2; "1,1,2" leaves c out, so there is no class.
    const std::vector<Case> cases{
        {"2-last,1", {"b", "c", "a"}, 1},
        {"2-last, 1", {"b", "c", "a"}, 1},
        {"last-first", {"c", "b", "a"}, 0},
        {"1,1,2", {"a", "a", "b"}, -1},
        {"3,1,3", {"c", "a", "c"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        ReorderUnsupervised filter;
        filter.setAttributeIndices(c.order);
        auto out = runRemoval(filter, *threeColumns());
        EXPECT_EQ(namesOf(*out), c.names);
        EXPECT_EQ(out->classIndex(), c.classIndex);
    }
    // A bad index is reported and left out: no attribute outside the header is read.
    platform::RecordingAlerts alerts;
    ReorderUnsupervised bad;
    bad.setAttributeIndices("1,7,3-9");
    auto out = runRemoval(bad, *threeColumns());
    // The range 3-9 is dropped whole, although 3 itself exists; only attribute 1 remains.
    EXPECT_EQ(namesOf(*out), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(alerts.contains("Reorder Attributes", "7  is not a valid index for the range '1- 3!"));
}

TEST(ReorderUnsupervised, DatesKeepTheirSeconds) {
    registerClasses();
    // 1700000123 s has no exact single-precision form (it would become 1700000128).
    auto data = dataset({Attr::numeric("n"), Attr::date("when")}, {{0.1, 1700000123}});
    ReorderUnsupervised filter;
    filter.setAttributeIndices("2,1");
    auto out = runRemoval(filter, *data);
    // Exact comparison on purpose: 0.1 would also change if the values passed through single
    // precision.
    EXPECT_EQ(out->instance(0)->toDoubleArray(), (Values{1700000123, 0.1}));
}

}  // namespace
}  // namespace norvatek::testing
