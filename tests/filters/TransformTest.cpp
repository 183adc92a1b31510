/*
 * Checks two filters that compute new values for numeric columns, one from an expression and one
 * from a named method. The two read -R in opposite senses: MathVariablesTransform leaves the named
 * columns alone unless -V is given, while NumericTransform changes the named columns unless -V is
 * given. The tests also fix what stays untouched, where the statistics come from, and how unusable
 * settings are reported through alerts.
 */
#include "FilterTestSupport.h"

#include "filters/MathVariablesTransform.h"
#include "filters/NumericTransform.h"
#include "platform/Alert.h"

namespace norvatek::testing {
namespace {

// Column a has mean 2 and deviation 1, b has mean 20 and deviation 10, so both standardize to -1,
// 0, 1. Column c is constant, which brings in the zero deviation.
std::shared_ptr<InstancesDataset> threeNumbers() {
    return dataset({Attr::numeric("a"), Attr::numeric("b"), Attr::numeric("c")}, {{1, 10, 100}, {2, 20, 100}, {3, 30, 100}});
}

std::shared_ptr<InstancesDataset> runTransform(Filter& filter, const InstancesDataset& data) {
    filter.setInputFormat(data);
    return Filter::useFilter(data, filter);
}

TEST(MathVariablesTransform, DefaultStandardizesAndRangeSelectsInItsOwnSense) {
    registerClasses();
    struct Case {
        std::vector<std::string> options;
        std::vector<Values> expected;  // columns a, b, c
    };
    // With -R 2 alone, b is kept and a and c change; adding -V turns that round. In the last case
    // 2 gives (2 - 1) / (3 - 1) + 3 + 0 = 3.5; the SUM*0 term adds nothing to the result but
    // requires the symbol to be known.
    const std::vector<Case> cases{
        {{}, {{-1, 0, 1}, {-1, 0, 1}, {NA, NA, NA}}},  // a constant column has SD 0
        {{"-R 2"}, {{-1, 0, 1}, {10, 20, 30}, {NA, NA, NA}}},
        {{"-R 2", "-V"}, {{1, 2, 3}, {-1, 0, 1}, {100, 100, 100}}},
        {{"-E X*2", "-V", "-R 1"}, {{2, 4, 6}, {10, 20, 30}, {100, 100, 100}}},
        {{"-E (X-MIN)/(MAX-MIN)+COUNT+SUM*0", "-V", "-R 1"}, {{3, 3.5, 4}, {10, 20, 30}, {100, 100, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "(none)" : c.options.front());
        MathVariablesTransform filter;
        auto options = c.options;
        filter.setOptions(options);
        auto out = runTransform(filter, *threeNumbers());
        for (long j = 0; j < 3; ++j) expectSameValues(out->attributeToDoubleArray(j), c.expected[static_cast<std::size_t>(j)], 1e-12);
    }
    // Without options a new filter transforms nothing.
    MathVariablesTransform fresh;
    EXPECT_EQ(rowsOf(*runTransform(fresh, *threeNumbers())), rowsOf(*threeNumbers()));
    MathVariablesTransform doubled;
    std::vector<std::string> options{"-E X*2"};
    doubled.setOptions(options);
    // The range was not set, so it does not appear in the listing.
    EXPECT_EQ(doubled.getOptions(), (std::vector<std::string>{"-E X*2"}));
}

TEST(MathVariablesTransform, ClassNominalAndMissingStayAndABadExpressionChangesNothing) {
    registerClasses();
    auto data = dataset({Attr::nominal("n", {"a", "b"}), Attr::numeric("x"), Attr::numeric("cls")},
                        {{0, 1, 5}, {1, NA, 6}, {1, 3, 7}}, 2);
    MathVariablesTransform filter;
    std::vector<std::string> none;
    // Setting an empty list is not the same as never calling setOptions: here the default
    // expression is applied, whereas a filter without the call passes the data through.
    filter.setOptions(none);
    auto out = runTransform(filter, *data);
    expectSameValues(out->instance(1)->toDoubleArray(), {1, NA, 6});
    // The missing x is left out of the statistics: 1 and 3 have mean 2 and deviation sqrt(2), so
    // the first row gives (1 - 2) / sqrt(2).
    EXPECT_NEAR(out->instance(0)->valueIndex(1), -1 / std::sqrt(2.0), 1e-15);

    // An expression that does not parse, or names a symbol it cannot know: an alert, and the data as they
    // were (an unknown symbol used to make every value missing).
    for (const char* expression : {"-E (X-MEAN", "-E A*2"}) {
        SCOPED_TRACE(expression);
        // The recorder is in place before setOptions, so it catches the alert whether it comes
        // from setting the expression or from running it.
        platform::RecordingAlerts alerts;
        MathVariablesTransform broken;
        std::vector<std::string> options{expression};
        broken.setOptions(options);
        auto same = runTransform(broken, *data);
        EXPECT_FALSE(alerts.empty());
        expectSameValues(same->instance(0)->toDoubleArray(), {0, 1, 5});
        expectSameValues(same->instance(1)->toDoubleArray(), {1, NA, 6});
        expectSameValues(same->instance(2)->toDoubleArray(), {1, 3, 7});
    }
}

TEST(NumericTransform, MethodsAndRange) {
    registerClasses();
    struct Case {
        std::string method;
        Values input;
        Values expected;
    };
    // Arguments outside a function's domain, such as log of 0 or the root of -4, give a missing
    // value and not an infinity or an error. The large values have mean 1e8 + 2.5 and deviation
    // sqrt(5 / 3) = 1.291, so the first is -1.5 / 1.291 = -1.1619.
    const std::vector<Case> cases{
        {"raise:toPower:", {3, -2, NA}, {9, 4, NA}},
        {"log:", {100, 0, 1}, {2, NA, 0}},
        {"ln:", {1, -1}, {0, NA}},
        {"abs:", {-2.5, 3}, {2.5, 3}},
        {"sqrt:", {16, -4}, {4, NA}},
        {"exp:", {0}, {1}},
        {"(x-min)/(max-min):", {2, 4, 6}, {0, 0.5, 1}},
        {"(x-mean)/stddev:", {1, 2, 3}, {-1, 0, 1}},
        // numpy: v = 1e8 + [1, 2, 3, 4]; (v - mean(v)) / std(v, ddof=1). The spread from a running sum of
        // squares gave -0.918559 for the first.
        {"(x-mean)/stddev:",
         {1e8 + 1, 1e8 + 2, 1e8 + 3, 1e8 + 4},
         {-1.161895003862225, -0.3872983346207417, 0.3872983346207417, 1.161895003862225}},
        {"(x-mean)/(max-mean):", {1, 2, 3}, {-1, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        NumericTransform filter;
        std::vector<std::string> options{"-M " + c.method, "-R 1"};
        filter.setOptions(options);
        // The statistics-based methods without summaryStats use the batch itself.
        expectSameValues(runTransform(filter, *column(c.input))->attributeToDoubleArray(0), c.expected, 1e-15);
    }
    NumericTransform only2;
    std::vector<std::string> options{"-M raise:toPower:", "-R 2"};
    only2.setOptions(options);
    // Index 1 is the row 2, 20, 100. Only b is squared here, giving 400; the inverted range below
    // squares the other two, giving 4 and 10000.
    EXPECT_EQ(rowsOf(*runTransform(only2, *threeNumbers()))[1], (Values{2, 400, 100}));
    NumericTransform allBut2;
    std::vector<std::string> inverted{"-M raise:toPower:", "-R 2", "-V"};
    allBut2.setOptions(inverted);
    EXPECT_EQ(rowsOf(*runTransform(allBut2, *threeNumbers()))[1], (Values{4, 20, 10000}));
    EXPECT_EQ(NumericTransform().getOptions(), (std::vector<std::string>{"-M abs:"}));
    // The relation name is the old name followed by the filter name and its options, so a change
    // in how options are written or ordered shows up in dataset names too.
    EXPECT_EQ(runTransform(allBut2, *threeNumbers())->relationName(), "data_NumericTransform-V-R 2-M raise:toPower:");
}

TEST(NumericTransform, SummaryStatisticsComeFromTheGivenData) {
    registerClasses();
    NumericTransform filter;
    std::vector<std::string> options{"-M (x-min)/(max-min):", "-R 1"};
    filter.setOptions(options);
    filter.setInputFormat(*column({0}));
    // The statistics come after the input format and before the batch. With 0 and 10 as the ends,
    // 5 and 20 give 0.5 and 2; taken from the batch itself, the ends would be 5 and 20 and the
    // results 0 and 1.
    filter.summaryStats(*column({0, 10}));
    EXPECT_EQ(Filter::useFilter(*column({5, 20}), filter)->attributeToDoubleArray(0), (Values{0.5, 2}));
}

TEST(NumericTransform, WithoutAMethodNothingIsSetUp) {
    registerClasses();
    platform::RecordingAlerts alerts;
    NumericTransform filter;
    // A new filter already has the method abs:, so the unset state has to be made explicitly.
    filter.setMethodName(std::nullopt);
    EXPECT_FALSE(filter.setInputFormat(*column({1})));
    EXPECT_FALSE(filter.isOutputFormatDefined());
    // Comparing the whole list also proves that the alert was raised exactly once.
    EXPECT_EQ(alerts.alerts(), (std::vector<platform::AlertRequest>{
                                   {"Filtering-Numerical Transformation Error", "No method has been set.", {"Ok"}}}));
}

}  // namespace
}  // namespace norvatek::testing
