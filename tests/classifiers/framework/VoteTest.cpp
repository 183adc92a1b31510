#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/framework/OneR.h"
#include "classifiers/framework/TestLearners.h"
#include "classifiers/framework/Vote.h"
#include "data/TempFolder.h"
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace norvatek {
namespace {

using testing::ConstantLearner;
using Strings = std::vector<std::string>;

std::shared_ptr<InstancesDataset> rows(long k, long n) {
    std::vector<std::string> labels;
    for (long i = 0; i < k; ++i) labels.push_back("c" + std::to_string(i));
    auto data = InstancesDataset::create(
        "v", {k > 0 ? AttributeProperties::nominal("class", labels) : AttributeProperties::numeric("y")});
    data->setClassIndex(0);
    for (long i = 0; i < n; ++i) data->add(*Instance::make(1, {0}));
    return data;
}

void expectNearVector(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-15) << i;
}

// A fresh vote of pre-built members with these distributions.
Vote voteOf(const std::vector<std::vector<double>>& distributions, long rule) {
    Vote vote;
    for (const auto& d : distributions) vote.aggregate(std::make_shared<ConstantLearner>(d));
    vote.finalizeAggregation();
    SelectedTag tag;
    tag.selectedTag(rule, Vote::TAGS_RULES());
    vote.setCombinationRule(tag);
    return vote;
}

class VoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerDataClasses();
        registerClassifierFrameworkClasses();
        ConstantLearner::registerClass();
    }
};

TEST_F(VoteTest, CombinationRules) {
    const auto two = rows(2, 1);
    const auto& row = *two->instance(0);
    expectNearVector(*voteOf({{0.2, 0.8}, {0.6, 0.4}}, Vote::AVERAGE_RULE).distributionForInstance(row),
               {0.4, 0.6});
    const auto product =
        *voteOf({{0.5, 0.5}, {0, 0}, {0.2, 0.8}}, Vote::PRODUCT_RULE).distributionForInstance(row);
    EXPECT_NEAR(product[0], 0.2, 1e-15);
    EXPECT_EQ(*voteOf({{0, 0}}, Vote::PRODUCT_RULE).distributionForInstance(row),
              (std::vector<double>{0, 0}));
    expectNearVector(*voteOf({{0.1, 0.3}}, Vote::MIN_RULE).distributionForInstance(row), {0.25, 0.75});
    EXPECT_EQ(*voteOf({{0.2, 0.6}, {0.6, 0.2}}, Vote::MAX_RULE).distributionForInstance(row),
              (std::vector<double>{0.5, 0.5}));
    EXPECT_TRUE(std::isnan(voteOf({{0, 0}}, Vote::AVERAGE_RULE).classifyInstance(row)));

    // A numeric class: a missing prediction is not counted; the median is the middle prediction.
    const auto numeric = rows(0, 1);
    EXPECT_EQ(voteOf({{2}, {NAN}, {4}}, Vote::AVERAGE_RULE).classifyInstance(*numeric->instance(0)), 3.0);
    EXPECT_EQ(voteOf({{2}, {NAN}, {9}, {4}}, Vote::MEDIAN_RULE).classifyInstance(*numeric->instance(0)), 4.0);
    // Majority voting has no classes to vote for: the average.
    EXPECT_EQ(voteOf({{2}, {4}}, Vote::MAJORITY_VOTING_RULE).classifyInstance(*numeric->instance(0)), 3.0);
}

// A tie is drawn from the vote's own seed and the row: the same model answers a row alike every time, in
// every copy and after every load, whatever the process-wide generator holds (a saved model answered other
// rows on every load), and the row's class takes no part. Over many rows both tied classes come up, never
// the third; another seed draws otherwise.
TEST_F(VoteTest, MajorityTiesAreDrawnFromTheVotesSeedAndTheRow) {
    auto data = InstancesDataset::create(
        "v", {AttributeProperties::numeric("x"), AttributeProperties::nominal("class", {"c0", "c1", "c2"})});
    data->setClassIndex(1);
    for (int i = 0; i < 60; ++i) data->add(*Instance::make(1, {0.5 * i, static_cast<double>(i % 3)}));
    const auto answers = [&data](Vote& vote, std::uint64_t processSeed) {
        platform::random::seed(processSeed);
        std::vector<double> out;
        for (const auto& row : data->enumerateInstances()) {
            out.push_back(vote.classifyInstance(*row));
            auto withoutClass = row->copy();
            withoutClass->setDataset(data.get());
            withoutClass->setClassMissing();
            EXPECT_EQ(vote.classifyInstance(*withoutClass), out.back());
            EXPECT_EQ(*vote.distributionForInstance(*row), *vote.distributionForInstance(*withoutClass));
        }
        return out;
    };
    auto vote = voteOf({{1, 0, 0}, {0, 1, 0}}, Vote::MAJORITY_VOTING_RULE);
    const auto first = answers(vote, 11);
    EXPECT_EQ(std::set<double>(first.begin(), first.end()), (std::set<double>{0, 1}));
    EXPECT_EQ(answers(vote, 12), first);
    const auto copy = platform::copyByArchiving(vote);
    ASSERT_TRUE(copy);
    EXPECT_EQ(answers(*copy, 13), first);
    vote.setSeed(2);
    EXPECT_NE(answers(vote, 11), first);
    // A member with tied top classes votes for both.
    EXPECT_EQ(*voteOf({{0.5, 0.5, 0}, {0, 1, 0}}, Vote::MAJORITY_VOTING_RULE).distributionForInstance(*data->instance(0)),
              (std::vector<double>{0, 1, 0}));
}

TEST_F(VoteTest, OptionsRulesAndFiles) {
    testing::TempFolder folder;
    const std::string member = folder.path("member.model");
    platform::KeyedArchiver::archiveRootObject(ConstantLearner({0.9, 0.1}), member);

    Vote vote;
    Strings options{"-R maj", "-P " + member, "-P " + folder.path("missing.model"), "-S 4",
                    "-B \"OneR -B 3\""};
    vote.setOptions(options);
    EXPECT_EQ(vote.combinationRule(), Vote::MAJORITY_VOTING_RULE);
    Strings readable{"-R Majority Voting"};
    Vote byName;
    byName.setOptions(readable);
    EXPECT_EQ(byName.combinationRule(), Vote::MAJORITY_VOTING_RULE);

    // getOptions then setOptions keeps rule, paths, seed and base learners.
    Strings again = vote.getOptions();
    Vote restored;
    restored.setOptions(again);
    EXPECT_EQ(restored.getOptions(), vote.getOptions());
    EXPECT_EQ(restored.getSeed(), 4);

    platform::RecordingAlerts alerts;
    auto data = rows(2, 4);
    vote.buildClassifier(*data);
    EXPECT_TRUE(alerts.contains(
        "Vote Error", "\"" + folder.path("missing.model") + "\" does not seem to be a valid file!"));
    // A member that cannot be read leaves no vote: the training fails, holding none of the files.
    EXPECT_TRUE(vote.trainingFailed());
    EXPECT_TRUE(vote.preBuiltClassifiers().empty());
    EXPECT_EQ(vote.getClassifiers().size(), 1u);

    // Copies keep the settings.
    const auto copy = std::dynamic_pointer_cast<Vote>(AbstractClassifier::makeCopy(vote));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getOptions(), vote.getOptions());
    EXPECT_EQ(copy->toString(), vote.toString());
}

TEST_F(VoteTest, NoModelTextUntilBuilt) {
    Vote vote;
    Strings none;
    vote.setOptions(none);  // a lone default 0-R, not trained yet
    EXPECT_EQ(vote.toString(), "Vote: No model built yet.");
    vote.buildClassifier(*rows(2, 4));
    EXPECT_EQ(vote.toString()->rfind("Vote combines the probability distributions of these base learners:\n\t ZeroR", 0),
              0u);

    // Members named by the options are described before any training.
    Vote named;
    Strings members{"-B \"OneR -B 3\"", "-B ZeroR", "-do-not-print"};
    named.setOptions(members);
    EXPECT_EQ(named.toString(), "Vote combines the probability distributions of these base learners:\n"
                                "\t OneR  \"-B 3\"\n\t ZeroR  \nusing theAverage combination rule \n");
}

TEST_F(VoteTest, AggregatedMembersAndText) {
    Vote vote;
    Strings none;
    vote.setOptions(none);  // a lone default 0-R
    EXPECT_EQ(vote.toString(), "Vote: No model built yet.");
    for (double p : {0.1, 0.5, 0.7})
        vote.aggregate(std::make_shared<ConstantLearner>(std::vector<double>{p, 1 - p}));
    EXPECT_TRUE(vote.getClassifiers().empty());
    EXPECT_EQ(vote.preBuiltClassifiers().size(), 3u);
    vote.setDoNotPrintModels(true);
    EXPECT_EQ(vote.toString(),
              "Vote combines the probability distributions of these base learners:\n\t ConstantLearner \n"
              "\t ConstantLearner \n\t ConstantLearner \nusing theAverage combination rule \n");

    BatchPredictorVote batch;
    batch.aggregate(std::make_shared<ConstantLearner>(std::vector<double>{0.2, 0.8}));
    batch.aggregate(std::make_shared<ConstantLearner>(std::vector<double>{0.6, 0.4}));
    const auto data = rows(2, 3);
    const auto all = batch.distributionsForInstances(*data);
    ASSERT_EQ(all.size(), 3u);
    expectNearVector(all[2], {0.4, 0.6});
}

}  // namespace
}  // namespace norvatek
