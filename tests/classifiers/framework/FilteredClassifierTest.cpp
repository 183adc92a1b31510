/*
 * Trains filtered classifiers on small generated tables and checks what the base learner receives
 * through the filter, both at training and at prediction. The tests go from plain filtering,
 * through rows the filter withholds and row-by-row updates, to models trained on separate chunks
 * and merged. Expected values follow from the class rule in data(), where ids divisible by 3
 * belong to class b. Alerts are captured by a recorder, so where it is created or cleared decides
 * which calls a check covers.
 */
#include "classifiers/framework/FilteredClassifier.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/framework/OneR.h"
#include "classifiers/framework/TestLearners.h"
#include "classifiers/framework/ZeroR.h"
#include "data/TempFolder.h"
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"
#include "filters/AllFilter.h"
#include "filters/FilterClasses.h"
#include "filters/MakePreconstructedFilter.h"
#include "filters/MultiFilter.h"
#include "filters/Remove.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norvatek {
namespace {

using testing::ConstantLearner;
using testing::CountLearner;
using Strings = std::vector<std::string>;
using Attr = AttributeProperties;

// Builds rows whose id is i + offset, so calls with consecutive offsets act as chunks of one
// longer table. The class is stored as an index: 1 (b) when the id is divisible by 3, else 0 (a).
// data(9) therefore holds six a and three b. Only x and the class follow the offset; z restarts at
// 0 in each call. With rows = 0 only the header remains.
std::shared_ptr<InstancesDataset> data(long rows, long offset = 0) {
    auto d = InstancesDataset::create(
        "d", {Attr::numeric("x"), Attr::numeric("z"), Attr::nominal("c", {"a", "b"})});
    d->setClassIndex(2);
    for (long i = 0; i < rows; ++i)
        d->add(*Instance::make(
            1, {static_cast<double>(i + offset), 2.0 * i, (i + offset) % 3 == 0 ? 1.0 : 0.0}));
    return d;
}

// Passes the first batch, then withholds every row.
class DropAfterFirstBatch : public AllFilter {
public:
    std::string className() const override { return "DropAfterFirstBatch"; }
    bool input(const Instance& row) override { return isFirstBatchDone() ? false : AllFilter::input(row); }
    // Announces that rows may go missing after the first batch, which matches what input does once
    // that batch is done.
    bool mayRemoveInstanceAfterFirstBatchDone() const override { return true; }
};

class FilteredClassifiers : public ::testing::Test {
protected:
    // Option strings in the tests name filters and learners by class name, so the registrations
    // come before any options are set.
    void SetUp() override {
        registerDataClasses();
        registerFilterClasses();
        registerClassifierFrameworkClasses();
        CountLearner::registerClass();
        ConstantLearner::registerClass();
    }
};

TEST_F(FilteredClassifiers, RunsTheBaseClassifierOnFilteredData) {
    const auto d = data(9);
    FilteredClassifier filtered;
    // Each element holds a flag with its value; the quotes keep the filter's own -R 1 inside the
    // value of -F.
    Strings options{"-F \"Remove -R 1\"", "-W ZeroR"};
    filtered.setOptions(options);
    EXPECT_EQ(filtered.getFilter()->className(), "Remove");
    filtered.buildClassifier(*d);
    ZeroR plain;
    plain.buildClassifier(*d);
    // Removing x cannot change a majority learner's answer, so the filtered and the plain model
    // must agree exactly.
    EXPECT_EQ(filtered.distributionForInstance(*d->instance(0)),
              plain.distributionForInstance(*d->instance(0)));
    const std::string text = *filtered.toString();
    // A result of 0 from rfind with start position 0 means the text begins with this prefix.
    EXPECT_EQ(text.rfind("FilteredClassifier using ZeroR   on data filtered through Remove ", 0), 0u);
    EXPECT_EQ(text.find("@variable x"), std::string::npos);
    EXPECT_EQ(filtered.getOptions().front().rfind("-F Remove ", 0), 0u);

    // The defaults: a 0-R on supervised discretization.
    FilteredClassifier defaults;
    Strings none;
    defaults.setOptions(none);
    EXPECT_EQ(defaults.getClassifier()->className(), "ZeroR");
    EXPECT_EQ(defaults.getFilter()->className(), "DiscretizeSupervised");
    defaults.buildClassifier(*d);
    // Six of the nine rows are a, so the majority prediction is class index 0.
    EXPECT_EQ(defaults.classifyInstance(*d->instance(1)), 0.0);
}

TEST_F(FilteredClassifiers, WithheldRowsAndMissingPredictions) {
    const auto d = data(6);
    // A fresh filtered classifier's base classifier predicts nothing: one alert, a missing value.
    FilteredClassifier fresh;
    fresh.setFilter(std::make_shared<AllFilter>());
    fresh.buildClassifier(*d);
    // Created after the build, so the count of one below covers the prediction alone.
    platform::RecordingAlerts alerts;
    EXPECT_TRUE(std::isnan(fresh.classifyInstance(*d->instance(0))));
    EXPECT_EQ(alerts.count(), 1u);

    FilteredClassifier dropping;
    dropping.setFilter(std::make_shared<DropAfterFirstBatch>());
    dropping.setClassifier(std::make_shared<ConstantLearner>(std::vector<double>{0.3, 0.7}));
    dropping.buildClassifier(*d);
    alerts.clear();
    // The constant learner would answer 0.3 and 0.7. Zeros show that the withheld row never
    // reached it, and the recorder shows that this happens without an alert.
    EXPECT_EQ(dropping.distributionForInstance(*d->instance(0)), (std::vector<double>{0, 0}));
    EXPECT_TRUE(alerts.empty());

    // The rows of a training set without classes are all left out; the caller's rows stay.
    auto unlabelled = data(4);
    // The change must reach the rows held by the data set itself, as the build that follows has to
    // see no class values.
    for (const auto& row : unlabelled->enumerateInstances()) row->setClassMissing();
    dropping.buildClassifier(*unlabelled);
    EXPECT_EQ(unlabelled->numInstances(), 4);
}

// A base learner that cannot be updated draws an alert as soon as it is set, before any training.
// With a suitable one, data(6) gives four a and two b (ids 0 and 3); updating with row 0, a b,
// raises the counts to 4 and 3.
TEST_F(FilteredClassifiers, UpdateableVariants) {
    FilteredClassifierUpdateable updateable;
    platform::RecordingAlerts alerts;
    updateable.setClassifier(std::make_shared<ZeroR>());
    EXPECT_TRUE(alerts.contains("Filtered Updateable Classifier Error",
                                "Classifier must be derived from: UpdateableClassifier !"));
    updateable.setClassifier(std::make_shared<CountLearner>());
    ASSERT_EQ(updateable.getClassifier()->className(), "CountLearner");
    const auto d = data(6);
    updateable.buildClassifier(*d);
    updateable.updateClassifier(*d->instance(0));
    EXPECT_EQ(std::dynamic_pointer_cast<CountLearner>(updateable.getClassifier())->counts(),
              (std::vector<double>{4, 3}));

    AggregateableFilteredClassifierUpdateable aggregateable;
    alerts.clear();
    aggregateable.setClassifier(std::make_shared<OneR>());
    EXPECT_TRUE(alerts.contains("Filter error", "Base classifier ( OneR  ) must be updateable!"));
}

TEST_F(FilteredClassifiers, ChunksMergeThroughAPreconstructedFilter) {
    testing::TempFolder folder;
    // A constructed filter, written as a keyed archive.
    auto wrapper = std::make_shared<MakePreconstructedFilter>();
    wrapper->makePreconstructedFilter(std::make_shared<MultiFilter>());
    // A header without rows is enough to fix the input format, which is set before the filter is
    // marked as constructed.
    wrapper->setInputFormat(*data(0));
    wrapper->setConstructed();
    ASSERT_TRUE(wrapper->isConstructed());
    const std::string path = folder.path("filter.archive");
    platform::KeyedArchiver::archiveRootObject(*wrapper, path);

    std::vector<std::shared_ptr<AggregateableFilteredClassifier>> chunks;
    for (long chunk = 0; chunk < 3; ++chunk) {
        auto classifier = std::make_shared<AggregateableFilteredClassifier>();
        Strings options{"-load-filter " + path, "-W CountLearner"};
        classifier->setOptions(options);
        // Offsets 0, 6 and 12 give ids 0 to 17 without overlap, and each chunk holds four a and
        // two b.
        classifier->buildClassifier(*data(6, chunk * 6));
        chunks.push_back(classifier);
    }
    // Chunks 1 and 2 are merged into chunk 0, which returns itself. Finalizing follows the last
    // merge and precedes the first prediction from the merged model.
    for (long chunk = 1; chunk < 3; ++chunk)
        EXPECT_EQ(chunks[0]->aggregateClassifier(*chunks[static_cast<std::size_t>(chunk)]), chunks[0].get());
    chunks[0]->finalizeAggregation();
    // Classes over ids 0..17: 6 with id divisible by 3.
    EXPECT_EQ(chunks[0]->distributionForInstance(*data(1)->instance(0)), (std::vector<double>{12, 6}));
    // Merging leaves the source model as it was, with its own six rows.
    EXPECT_EQ(chunks[1]->distributionForInstance(*data(1)->instance(0)), (std::vector<double>{4, 2}));

    platform::RecordingAlerts alerts;
    AggregateableFilteredClassifier other;
    other.setClassifier(std::make_shared<ZeroR>());
    EXPECT_EQ(other.aggregateClassifier(*chunks[0]), nullptr);
    EXPECT_TRUE(
        alerts.contains("Filter error", "Can't aggregate because base classifier is not Aggregateable!"));

    AggregateableFilteredClassifier missing;
    Strings options{"-load-filter " + folder.path(""), "-W CountLearner"};
    missing.setOptions(options);
    // Cleared after the options are set, so the missing filter must be reported by the build
    // itself.
    alerts.clear();
    missing.buildClassifier(*data(3));
    EXPECT_TRUE(alerts.contains("Filter error", "No filter set!"));
    EXPECT_EQ(missing.toString(), "AggregateableFilteredClassifier: No model built yet");
}

}  // namespace
}  // namespace norvatek
