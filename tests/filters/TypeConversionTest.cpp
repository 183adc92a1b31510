/*
 * Checks three filters that change the type of columns: labels to binary columns, numbers to zero
 * or nonzero, and numbers to labels. Nominal cells are stored as label indices in doubles, so
 * expected rows mix indices with plain numbers. Expansion changes the number of columns, which is
 * why names, positions and the class index are compared as well as values. The mtcars test chains
 * two of the filters, since numeric columns have to become nominal before they can be expanded.
 */
#include "FilterTestSupport.h"

#include "filters/NominalToBinary.h"
#include "filters/NumericToBinary.h"
#include "filters/NumericToNominal.h"
#include "platform/Alert.h"

#include <fstream>
#include <sstream>

namespace norvatek::testing {
namespace {

// The filter keeps what it learned from this batch, so a test can go on to feed it single rows.
std::shared_ptr<InstancesDataset> convertThrough(Filter& filter, const InstancesDataset& data) {
    filter.setInputFormat(data);
    return Filter::useFilter(data, filter);
}

TEST(NominalToBinary, ExpandsLabelsAndKeepsMissingValuesMissing) {
    registerClasses();
    // The cells are label indices: the first row, 1 and 1, means x is b and two is q.
    auto data = dataset({Attr::nominal("x", {"a", "b", "c"}), Attr::nominal("two", {"p", "q"})},
                        {{1, 1}, {NA, NA}, {2, 0}});
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> names;
        std::vector<Values> rows;
    };
    // An attribute with two labels stays one column that keeps its name and holds the label index,
    // unless -A asks for one column per label. A missing value turns into missing in each column
    // made from it, not into a row of zeros. Here -R names the attributes to expand.
    const std::vector<Case> cases{
        {{}, {"x=a", "x=b", "x=c", "two"}, {{0, 1, 0, 1}, {NA, NA, NA, NA}, {0, 0, 1, 0}}},
        {{"-A"}, {"x=a", "x=b", "x=c", "two=p", "two=q"}, {{0, 1, 0, 0, 1}, {NA, NA, NA, NA, NA}, {0, 0, 1, 1, 0}}},
        {{"-R 2"}, {"x", "two"}, {{1, 1}, {NA, NA}, {2, 0}}},
        {{"-R 2", "-V"}, {"x=a", "x=b", "x=c", "two"}, {{0, 1, 0, 1}, {NA, NA, NA, NA}, {0, 0, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "(none)" : c.options.front());
        NominalToBinary filter;
        auto options = c.options;
        filter.setOptions(options);
        // The options applied are taken out of the caller's list, so that an owner checking for leftovers
        // (a filtered learner) does not report them as conflicting.
        EXPECT_TRUE(options.empty());
        auto out = convertThrough(filter, *data);
        ASSERT_TRUE(out);
        EXPECT_EQ(namesOf(*out), c.names);
        for (std::size_t i = 0; i < c.rows.size(); ++i) expectSameValues(rowsOf(*out)[i], c.rows[i]);
    }
    // -N: nominal binaries labelled f and t; a two-label attribute is left as it is.
    NominalToBinary nominal;
    nominal.setBinaryAttributesNominal(true);
    auto out = convertThrough(nominal, *data);
    EXPECT_EQ(namesOf(*out), (std::vector<std::string>{"x=a", "x=b", "x=c", "two"}));
    // The first row has x = b, so the column x=b at index 1 reads t. Column 3 is the untouched
    // two-label attribute and still has its own label q.
    EXPECT_EQ(*out->instance(0)->stringValueIndex(1), "t");
    EXPECT_EQ(*out->instance(0)->stringValueIndex(3), "q");
    EXPECT_EQ(out->relationName(), "data_NominalToBinary-N-R first-last");
}

TEST(NominalToBinary, ClassIsNeverExpandedAndMovesBehindExpandedAttributes) {
    registerClasses();
    struct Case {
        long classIndex;
        long expected;
    };
    // With the class last, the other attribute grows to four columns at 0 to 3 and the class moves
    // to 4, five in total. With the class first, its four labels stay in one column at 0, and the
    // three labels of the other attribute make four in total.
    for (const Case c : {Case{1, 4}, Case{0, 0}}) {
        auto data = dataset({Attr::nominal("four", {"a", "b", "c", "d"}), Attr::nominal("cls", {"u", "v", "w"})},
                            {{3, 2}}, c.classIndex);
        NominalToBinary filter;
        auto out = convertThrough(filter, *data);
        EXPECT_EQ(out->classIndex(), c.expected);
        EXPECT_TRUE(out->classAttribute()->isNominal());
        EXPECT_EQ(out->numAttributes(), c.classIndex == 1 ? 5 : 4);
    }
}

TEST(NominalToBinary, MtcarsMatchesOneHotEncoding) {
    // Reference: pandas.get_dummies(mtcars, columns=["cyl", "gear", "carb"]) (make_references.sh).
    auto cars = fixture("mtcars.csv");
    auto expected = fixture("mtcars_dummies.csv");
    ASSERT_TRUE(cars && expected);
    NumericToNominal nominal;
    // The range also covers vs and am, which the reference does not expand. They hold just 0 and
    // 1, so as two-label attributes they stay single columns whose label index equals the original
    // number.
    std::vector<std::string> options{"-R 2,8-11"};
    nominal.setOptions(options);
    auto step = convertThrough(nominal, *cars);
    NominalToBinary binary;
    auto out = convertThrough(binary, *step);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->numInstances(), expected->numInstances());
    // The loop below looks only for the reference columns, so this count is what would reveal
    // surplus ones.
    ASSERT_EQ(out->numAttributes(), expected->numAttributes());
    for (long j = 0; j < expected->numAttributes(); ++j) {
        // Our columns carry "name=label"; pandas writes "name_label".
        std::string name = expected->attributeIndex(j)->name();
        if (auto at = name.find('_'); at != std::string::npos) name[at] = '=';
        // Columns are matched by name because the order differs: pandas puts the dummy columns
        // after the rest, while the filter expands an attribute in its place.
        const auto column = out->attributeName(name);
        ASSERT_TRUE(column) << name;
        for (long i = 0; i < out->numInstances(); ++i)
            EXPECT_EQ(out->instance(i)->valueIndex(column->index()), expected->instance(i)->valueIndex(j))
                << name << " row " << i;
    }
}

TEST(NumericToBinary, ZeroIsZeroEverythingElseOne) {
    registerClasses();
    // Negative zero compares equal to zero and must land on label 0. The class column holds
    // nonzero numbers as well, and must stay numeric under its own name.
    auto data = dataset({Attr::numeric("v"), Attr::numeric("cls")}, {{0, 0}, {-0.0, 1}, {2.5, 2}, {-1, 3}, {NA, 4}}, 1);
    NumericToBinary filter;
    auto out = convertThrough(filter, *data);
    EXPECT_EQ(namesOf(*out), (std::vector<std::string>{"v_binarized", "cls"}));
    EXPECT_TRUE(out->attributeIndex(0)->isNominal());
    EXPECT_TRUE(out->attributeIndex(1)->isNumeric());
    const auto rows = rowsOf(*out);
    const std::vector<Values> expected{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {NA, 4}};
    for (std::size_t i = 0; i < rows.size(); ++i) expectSameValues(rows[i], expected[i]);

    platform::RecordingAlerts alerts;
    NumericToBinary unset;
    // A row offered before the input format is set is refused with false and an alert.
    EXPECT_FALSE(unset.input(*data->instance(0)));
    EXPECT_TRUE(alerts.contains("Filtering-NumericToBinary Error", "No input instance format defined"));
}

TEST(NumericToNominal, LabelsAreTheSortedDistinctValuesOfTheFirstBatch) {
    registerClasses();
    auto data = column({3, 1, 3, 2.5, NA});
    NumericToNominal filter;
    auto out = convertThrough(filter, *data);
    EXPECT_EQ(*out->attributeIndex(0)->enumerateValues(), (std::vector<std::string>{"1", "2.5", "3"}));
    // The cells index the sorted labels, not the order of arrival: 3 is label 2, 1 is label 0 and
    // 2.5 is label 1. The missing value adds no label.
    expectSameValues(out->attributeToDoubleArray(0), {2, 0, 2, 1, NA});
    EXPECT_EQ(out->relationName(), "data_NumericToNominal-R first-last");

    // A value the first batch did not hold has no label: missing, not a bad index.
    auto later = column({7});
    // The labels are fixed once the first batch is done, so a later row is converted at once and
    // can be read from output.
    EXPECT_TRUE(filter.input(*later->instance(0)));
    EXPECT_TRUE(std::isnan(filter.output()->valueIndex(0)));

    // Values that six decimals would merge get more decimals instead of one label for both.
    platform::RecordingAlerts alerts;
    NumericToNominal close;
    // With six decimals both values would read 1.000000; the seventh tells them apart, and no
    // alert is raised.
    auto near = convertThrough(close, *column({1.0000001, 1.0000002, 1.0000001}));
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(*near->attributeIndex(0)->enumerateValues(), (std::vector<std::string>{"1.0000001", "1.0000002"}));
    EXPECT_EQ(near->attributeToDoubleArray(0), (Values{0, 1, 0}));
}

TEST(NumericToNominal, RangeSelectsAttributesAndTheClassStays) {
    registerClasses();
    auto data = dataset({Attr::numeric("a"), Attr::numeric("b"), Attr::numeric("cls")}, {{1, 5, 9}, {2, 5, 8}}, 2);
    NumericToNominal filter;
    // Inverting -R 2 selects columns 1 and 3, and column 3 is the class. Its type changes while
    // its index stays 2, because this filter replaces columns one for one.
    std::vector<std::string> options{"-R 2", "-V"};
    filter.setOptions(options);
    auto out = convertThrough(filter, *data);
    EXPECT_TRUE(out->attributeIndex(0)->isNominal());
    EXPECT_TRUE(out->attributeIndex(1)->isNumeric());
    EXPECT_TRUE(out->attributeIndex(2)->isNominal());  // the class converts too
    EXPECT_EQ(out->classIndex(), 2);
    EXPECT_EQ(filter.getOptions(), (std::vector<std::string>{"-R 2", "-V"}));
}

}  // namespace
}  // namespace norvatek::testing
