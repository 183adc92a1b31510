#include "TestEvaluators.h"

#include "attributeselection/AttributeSelection.h"
#include "attributeselection/BestFirst.h"
#include "attributeselection/GreedyStepwise.h"
#include "attributeselection/Ranker.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norvatek {
namespace {

using testing::Strings;
using testing::Subset;

class SelectionFilter : public ::testing::Test {
protected:
    void SetUp() override { testing::registerClasses(); }
    platform::RecordingAlerts alerts;
};

// Favours a2 and a3 of three numeric attributes; the class (first here) would be worth most.
double favoursA2A3(const Subset& s, const InstancesDataset&) {
    return 0.1 * s[1] - 0.3 * s[2] + 0.4 * s[3] + 9 * s[0];
}

std::shared_ptr<InstancesDataset> classFirst() {
    auto data = InstancesDataset::create(
        "cf", {testing::Attr::nominal("class", {"y", "n"}), testing::Attr::numeric("a1"),
               testing::Attr::numeric("a2"), testing::Attr::numeric("a3")});
    // A value that single precision would round: the filter keeps doubles.
    for (double r = 0; r < 5; ++r)
        data->add(*Instance::make(1.0, {std::fmod(r, 2), r, 1e9 + r + 0.123456789, -r}));
    data->setClassIndex(0);
    return data;
}

TEST_F(SelectionFilter, ReducesRowsWithTheClassLast) {
    platform::ClassRegistry::add("FavoursA2A3", [] {
        return std::static_pointer_cast<platform::Object>(
            std::make_shared<testing::TableSubsetEval>(favoursA2A3));
    });
    AttributeSelection filter;
    Strings options{"-E FavoursA2A3", "-S \"GreedyStepwise -C\""};
    filter.setOptions(options);
    auto data = classFirst();
    filter.setInputFormat(*data);
    const auto out = Filter::useFilter(*data, filter);
    ASSERT_TRUE(out);
    // Conservative forward: a3 (.4), then a1 (.1 more); a2 costs. The class comes last.
    ASSERT_EQ(filter.selectedAttributes(), (std::vector<long>{1, 3, 0}));
    EXPECT_EQ(out->classIndex(), 2);
    EXPECT_EQ(out->attributeIndex(2)->name(), "class");
    EXPECT_EQ(out->instance(3)->toDoubleArray(), (std::vector<double>{3, -3, 1}));

    // A row after the first batch comes out at once with the first batch's attributes.
    auto extra = Instance::make(2.0, {0, 7, 1e9 + 0.987654321, 8});
    EXPECT_TRUE(filter.input(*extra));
    const auto row = filter.output();
    EXPECT_EQ(row->toDoubleArray(), (std::vector<double>{7, 8, 0}));
    EXPECT_EQ(row->weight(), 2.0);

    // Settings travel with copies.
    auto copy = platform::copyByArchiving(filter);
    EXPECT_EQ(copy->getOptions(), filter.getOptions());
    EXPECT_EQ(copy->getSearch()->className(), "GreedyStepwise");
    EXPECT_TRUE(dynamic_cast<GreedyStepwise&>(*copy->getSearch()).getConservativeForwardSelection());
    EXPECT_TRUE(alerts.empty());

    // With the transformer-free evaluator values pass unchanged, in double precision.
    AttributeSelection keepA2;
    platform::ClassRegistry::add("OnlyA2", [] {
        return std::static_pointer_cast<platform::Object>(std::make_shared<testing::TableSubsetEval>(
            [](const Subset& s, const InstancesDataset&) { return s[2] ? 1.0 : 0.0; }));
    });
    Strings only{"-E OnlyA2", "-S BestFirst"};
    keepA2.setOptions(only);
    keepA2.setInputFormat(*data);
    const auto values = Filter::useFilter(*data, keepA2);
    EXPECT_EQ(values->instance(4)->valueIndex(0), 1e9 + 4 + 0.123456789);
}

TEST_F(SelectionFilter, OptionsAndRefusals) {
    AttributeSelection filter;
    Strings xval{"-X", "-E TableAttributeEval"};
    filter.setOptions(xval);
    EXPECT_TRUE(alerts.contains(
        "Attribute Selection Error",
        "Cross validation is not a valid option when using attribute selection as a Filter."));
    EXPECT_EQ(filter.getSearch()->className(), "BestFirst");  // -E was not read

    // A single-attribute evaluator brings the ranking search; -S, read after -E, overrides it.
    Strings attribute{"-E TableAttributeEval"};
    filter.setOptions(attribute);
    EXPECT_EQ(filter.getSearch()->className(), "Ranker");
    EXPECT_EQ(filter.getOptions(),
              (Strings{"-E  TableAttributeEval ",
                       "-S  Ranker \"-T -340282346638528859811704183484516925440.000000\" \"-N -1\""}));
    Strings overridden{"-E TableAttributeEval", "-S BestFirst"};
    filter.setOptions(overridden);
    EXPECT_EQ(filter.getSearch()->className(), "BestFirst");

    // Without input format, or without a selection.
    AttributeSelection fresh;
    EXPECT_FALSE(fresh.batchFinished());
    EXPECT_TRUE(alerts.contains("Attribute Selection Error", "No input instance format defined"));
    auto data = classFirst();
    fresh.setInputFormat(*data);
    EXPECT_FALSE(fresh.batchFinished());
    EXPECT_TRUE(alerts.contains("Attribute Selection Error", "No selected attributes\n"));
}

}  // namespace
}  // namespace norvatek
