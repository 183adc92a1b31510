/*
 * Runs filters through their batch cycle and checks how wrappers and chains change it. A filter
 * takes its input format first, then rows, then the end of the batch, and its output is drained
 * from a queue; what it learns from the first batch is applied to later rows at once. A chain
 * hands rows through its filters in turn and must match running them one after another, while the
 * preconstructed wrapper sets up its base filter once until it is reset. Option strings must
 * survive being parsed and written back.
 */
#include "FilterTestSupport.h"

#include "filters/AllFilter.h"
#include "filters/MakePreconstructedFilter.h"
#include "filters/MultiFilter.h"
#include "filters/NominalToBinary.h"
#include "filters/NumericToNominal.h"
#include "filters/ReplaceMissingValues.h"
#include "platform/Alert.h"
#include "platform/Log.h"

namespace norvatek::testing {
namespace {

// Each column has one missing value, and the known labels of b occur once each, so filling b has
// to settle a tie.
std::shared_ptr<InstancesDataset> mixed() {
    return dataset({Attr::numeric("a"), Attr::nominal("b", {"x", "y", "z"}), Attr::numeric("c")},
                   {{1, 0, 5}, {NA, 2, 5}, {3, NA, 7}, {2, 1, NA}});
}

// A filter counting how often its input format is set, to see what a wrapper lets through.
class CountingFilter : public AllFilter, public StreamableFilter {
public:
    // The count rises only when a call reaches this object, so a wrapper that answers from its own
    // state leaves it unchanged. StreamableFilter is a base because the wrapper refuses filters
    // that are not streamable.
    bool setInputFormat(const InstancesDataset& header) override {
        ++setups;
        return AllFilter::setInputFormat(header);
    }
    int setups = 0;
};

TEST(SimpleBases, BatchFilterLearnsFromItsFirstBatchOnly) {
    registerClasses();
    auto first = column({3, 1});
    NumericToNominal filter;
    filter.setInputFormat(*first);
    // During the first batch input answers false: rows are held back, since the labels aren't
    // known before the batch ends.
    for (const auto& row : first->enumerateInstances()) EXPECT_FALSE(filter.input(*row));
    EXPECT_TRUE(filter.batchFinished());
    // The queue is emptied here so that the next output read belongs to the later row and not to
    // the first batch.
    while (filter.output()) {
    }
    // After the first batch a row is filtered at once, with the labels of the first batch.
    auto later = column({3});
    EXPECT_TRUE(filter.input(*later->instance(0)));
    // The labels are ordered by value, not by appearance: the batch held 3 and then 1, yet 3 gets
    // index 1.
    EXPECT_EQ(filter.output()->valueIndex(0), 1.0);
    // setOptions starts over: the next batch is a first batch again.
    std::vector<std::string> none;
    // setOptions takes a modifiable list and removes what it consumes, so even an empty one has to
    // be a named variable.
    filter.setOptions(none);
    EXPECT_FALSE(filter.isFirstBatchDone());
    EXPECT_FALSE(filter.input(*later->instance(0)));
}

TEST(SimpleBases, IgnoredClassIsHiddenFromTheFilterAndRestoredOnOutput) {
    registerClasses();
    // The first row lacks its class and the only known class value is 4, so the filled value must
    // be 4.
    auto data = dataset({Attr::numeric("a"), Attr::numeric("cls")}, {{1, NA}, {3, 4}}, 1);
    ReplaceMissingValues filter;
    filter.setIgnoreClass(true);
    filter.setInputFormat(*data);
    // The filter's own format has no class, which is what lets it treat that column like the rest.
    // The output gets index 1 back.
    EXPECT_EQ(filter.getInputFormat()->classIndex(), -1);
    auto out = Filter::useFilter(*data, filter);
    EXPECT_EQ(out->classIndex(), 1);
    EXPECT_EQ(out->instance(0)->valueIndex(1), 4.0);  // the class is filled like any attribute
}

TEST(MultiFilter, WithoutFiltersGivenItPassesRowsThrough) {
    registerClasses();
    auto data = mixed();
    MultiFilter chain;
    std::vector<std::string> options;
    chain.setOptions(options);
    // Parsing options without any -F puts one AllFilter in the chain, so rows are copied through
    // unchanged.
    ASSERT_EQ(chain.getFilters().size(), 1u);
    EXPECT_EQ(chain.getFilter(0)->className(), "AllFilter");
    chain.setInputFormat(*data);
    auto out = Filter::useFilter(*data, chain);
    ASSERT_TRUE(out);
    const auto rows = rowsOf(*out);
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i) expectSameValues(rows[i], rowsOf(*data)[i]);

    // An empty chain is streamable: each row comes out as it arrives.
    MultiFilter empty;
    EXPECT_TRUE(empty.isStreamableFilter());
    // True means the output format is already known before any row arrives. The chain with
    // ReplaceMissingValues further down answers false here, because it has to see a batch first.
    EXPECT_TRUE(empty.setInputFormat(*data));
    EXPECT_TRUE(empty.input(*data->instance(2)));
    expectSameValues(empty.output()->toDoubleArray(), {3, NA, 7});
}

// With debugging on, the answer is logged once per check as "Streamable: 1" or "Streamable: 0".
TEST(MultiFilter, DebugLogsTheStreamabilityAnswer) {
    registerClasses();
    std::vector<std::string> lines;
    // The sink writes to the local list by reference, so the previous sink must be put back before
    // this test ends.
    const auto previous =
        platform::setLogSink([&](platform::LogLevel, std::string_view line) { lines.emplace_back(line); });
    MultiFilter quiet;
    // Debugging is off for this chain, so its check must add no line to the list.
    quiet.isStreamableFilter();
    MultiFilter empty;
    empty.setDebug(true);
    EXPECT_TRUE(empty.isStreamableFilter());
    EXPECT_TRUE(empty.isStreamableFilter());  // cached: no second line
    MultiFilter blocked;
    blocked.setDebug(true);
    // One filter that can't stream is enough to make the whole chain answer false.
    blocked.setFilters({std::make_shared<ReplaceMissingValues>()});
    EXPECT_FALSE(blocked.isStreamableFilter());
    platform::setLogSink(previous);
    EXPECT_EQ(lines, (std::vector<std::string>{"Streamable: 1", "Streamable: 0"}));
}

TEST(MultiFilter, ChainEqualsItsFiltersRunInTurnAndLaterRowsFollowTheFirstBatch) {
    registerClasses();
    auto data = mixed();
    ReplaceMissingValues replace;
    // The reference result is built by hand: each filter gets the format of the data it will
    // really receive, so the second is set up on the output of the first.
    replace.setInputFormat(*data);
    auto step = Filter::useFilter(*data, replace);
    NominalToBinary binary;
    binary.setInputFormat(*step);
    auto expected = Filter::useFilter(*step, binary);

    MultiFilter chain;
    // Each -F option is a single string holding the class name and its own quoted options.
    // Attribute 2 is b, the only nominal one.
    std::vector<std::string> options{"-F ReplaceMissingValues", "-F NominalToBinary \"-R 2\""};
    chain.setOptions(options);
    EXPECT_TRUE(options.empty());  // both consumed
    EXPECT_FALSE(chain.isStreamableFilter());
    EXPECT_FALSE(chain.setInputFormat(*data));
    auto out = Filter::useFilter(*data, chain);
    ASSERT_TRUE(out);
    EXPECT_EQ(namesOf(*out), namesOf(*expected));
    EXPECT_EQ(rowsOf(*out), rowsOf(*expected));

    // A later row goes through at once with the statistics of the first batch.
    auto later = dataset({Attr::numeric("a"), Attr::nominal("b", {"x", "y", "z"}), Attr::numeric("c")},
                         {{NA, NA, 1}});
    EXPECT_TRUE(chain.input(*later->instance(0)));
    // The missing a becomes 2, the mean of 1, 3 and 2. The missing b becomes x, the first of three
    // labels tied at one row each, and expands to 1, 0, 0. The known 1 in c stays.
    EXPECT_EQ(chain.output()->toDoubleArray(), (Values{2, 1, 0, 0, 1}));
}

TEST(MultiFilter, OptionsRoundTrip) {
    registerClasses();
    MultiFilter chain;
    std::vector<std::string> options{"-D", "-F NominalToBinary -N \"-R 1-3\"", "-F NumericToNominal \"-R 2\""};
    chain.setOptions(options);
    const auto written = chain.getOptions();
    EXPECT_EQ(written, (std::vector<std::string>{"-D", "-F NominalToBinary -N \"-R 1-3\"",
                                                 "-F NumericToNominal \"-R 2\""}));
    MultiFilter restored;
    // A copy is passed because setOptions empties its argument, and the written list is still
    // needed for the comparison.
    auto again = written;
    restored.setOptions(again);
    EXPECT_EQ(restored.getOptions(), written);
    ASSERT_EQ(restored.getFilters().size(), 2u);
    // The cast is unchecked and relies on the filters keeping the order in which they were given.
    // The -N flag is what turns this setting on.
    EXPECT_TRUE(static_cast<NominalToBinary&>(*restored.getFilter(0)).getBinaryAttributesNominal());

    // A filter's class name and options may be written as getOptions writes it, whole in quotes, or plain.
    for (const char* spec : {"-F Remove \"-R 2\"", "-F \"Remove -R 2\"", "-F Remove -R 2"}) {
        MultiFilter written;
        std::vector<std::string> one{spec};
        written.setOptions(one);
        ASSERT_EQ(written.getFilters().size(), 1u) << spec;
        // Whichever spelling is read, one form is written back, so saved options don't depend on
        // how they were typed.
        EXPECT_EQ(written.getOptions(), (std::vector<std::string>{"-F Remove \"-R 2\""})) << spec;
    }
    for (const char* spec : {"-filter MultiFilter \"-F Remove\"", "-filter \"MultiFilter -F Remove\"",
                             "-filter MultiFilter -F Remove"}) {
        MakePreconstructedFilter wrapper;
        std::vector<std::string> one{spec};
        wrapper.setOptions(one);
        const auto chain = std::dynamic_pointer_cast<MultiFilter>(wrapper.getBaseFilter());
        ASSERT_TRUE(chain) << spec;
        ASSERT_EQ(chain->getFilters().size(), 1u) << spec;
        EXPECT_EQ(chain->getFilter(0)->className(), "Remove") << spec;
    }

    // The recorder has to exist before setOptions runs in order to catch the alert. An unknown
    // class leaves the chain empty instead of falling back on AllFilter.
    platform::RecordingAlerts alerts;
    std::vector<std::string> unknown{"-F NoSuchFilter"};
    MultiFilter broken;
    broken.setOptions(unknown);
    EXPECT_TRUE(broken.getFilters().empty());
    EXPECT_TRUE(alerts.contains("Class Error"));
}

TEST(MakePreconstructedFilter, PassesTheSetUpOnceUntilReset) {
    registerClasses();
    auto data = column({1, 2});
    auto base = std::make_shared<CountingFilter>();
    MakePreconstructedFilter wrapper;
    EXPECT_FALSE(wrapper.isConstructed());
    wrapper.setBaseFilter(base);
    EXPECT_TRUE(wrapper.setInputFormat(*data));
    // The wrapper answers true again without passing the call on, so the base still counts one
    // set-up.
    EXPECT_TRUE(wrapper.setInputFormat(*data));
    EXPECT_EQ(base->setups, 1);
    EXPECT_TRUE(wrapper.isConstructed());
    auto out = Filter::useFilter(*data, wrapper);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->numInstances(), 2);
    // After a reset the next setInputFormat reaches the base again and the count goes from 1 to 2.
    // The base filter itself is kept.
    wrapper.resetPreconstructed();
    EXPECT_FALSE(wrapper.isConstructed());
    wrapper.setInputFormat(*data);
    EXPECT_EQ(base->setups, 2);

    // Only a streamable filter can be wrapped.
    platform::RecordingAlerts alerts;
    wrapper.setBaseFilter(std::make_shared<ReplaceMissingValues>());
    EXPECT_EQ(alerts.alerts(), (std::vector<platform::AlertRequest>{
                                   {"Preconstructor Filter error ", "Base filter must be Streamable!", {"Ok"}}}));
    // A refused filter raises the alert and leaves the earlier base in place.
    EXPECT_EQ(wrapper.getBaseFilter(), base);

    // A chain is streamable, so it can be wrapped through the option too.
    MakePreconstructedFilter fromOption;
    std::vector<std::string> options{"-filter MultiFilter \"-F NumericToNominal\""};
    fromOption.setOptions(options);
    ASSERT_TRUE(fromOption.getBaseFilter());
    EXPECT_EQ(fromOption.getBaseFilter()->className(), "MultiFilter");
}

}  // namespace
}  // namespace norvatek::testing
