#pragma once
// The invariants a learner keeps in every configuration of its class-valued options (the filter of a
// filtered learner, the members and rule of a vote, the search and estimator of a network, the tokenizer
// of a word-vector filter): each library's tests walk the configurations its registry makes and check
// each one here.
//
// - A copy of the configured learner, made before training as an evaluation makes its fold learners,
//   carries every option.
// - The trained learner read back from its archive, and its copy, predict exactly as it does.
// - The same configuration trained again, from another state of the process-wide generator, gives the
//   same model: every draw comes from a seed the configuration holds.

#include "LocaleFree.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/ArchiveEdits.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvatek::testing {

// The learner's text, then every row's distribution (or "-" for none), as one text.
inline std::string answersOf(AbstractClassifier& learner, const InstancesDataset& data) {
    std::string text = learner.toString().value_or("") + "\n";
    for (const auto& row : data.enumerateInstances()) {
        const auto distribution = learner.distributionForInstance(*row);
        if (!distribution) text += "- ";
        for (double p : distribution.value_or(std::vector<double>{})) text += testing::fixedText(p) + " ";
        text += "|";
    }
    return text;
}

// The copy predicts every row exactly as the original (bit for bit), and prints the same model.
inline void expectSamePredictions(AbstractClassifier& copy, AbstractClassifier& original, const InstancesDataset& data) {
    EXPECT_EQ(copy.className(), original.className());
    EXPECT_TRUE(copy.toString() == original.toString()) << "the copy prints another model";
    for (long r = 0; r < data.numInstances(); ++r) {
        const Instance& row = *data.instance(r);
        const auto expected = original.distributionForInstance(row);
        const auto got = copy.distributionForInstance(row);
        ASSERT_EQ(got.has_value(), expected.has_value()) << "row " << r;
        if (!got) continue;
        ASSERT_EQ(got->size(), expected->size()) << "row " << r;
        bool equal = true;
        for (std::size_t k = 0; k < got->size(); ++k) equal = equal && sameBits((*got)[k], (*expected)[k]);
        ASSERT_TRUE(equal) << "row " << r << ": " << listText(*got) << " against " << listText(*expected);
        ASSERT_TRUE(sameBits(copy.classifyInstance(row), original.classifyInstance(row))) << "row " << r;
    }
}

// Checks one configuration: `make` gives the configured, untrained learner (a new one on every call).
inline void expectConfigurationComesBack(const std::function<std::shared_ptr<AbstractClassifier>()>& make,
                                         const InstancesDataset& data) {
    platform::RecordingAlerts alerts;
    platform::random::seed(11);
    const auto learner = make();
    ASSERT_TRUE(learner);
    const auto untrained = AbstractClassifier::makeCopy(*learner);
    ASSERT_TRUE(untrained);
    EXPECT_EQ(untrained->getOptions(), learner->getOptions()) << "a copy lost options";
    learner->buildClassifier(data);
    std::shared_ptr<AbstractClassifier> copy;
    try {
        copy = platform::copyByArchiving(*learner);
    } catch (const std::exception& e) {
        FAIL() << "the trained learner's archive was refused: " << e.what();
    }
    ASSERT_TRUE(copy);
    // A copy says nothing the original does not say when it predicts.
    alerts.clear();
    const std::string expected = answersOf(*learner, data);
    const std::size_t originalAlerts = alerts.count();
    alerts.clear();
    EXPECT_TRUE(answersOf(*copy, data) == expected) << "the copy answers otherwise";
    EXPECT_EQ(alerts.count(), originalAlerts) << (alerts.empty() ? "" : alerts.last().informativeText);
    expectSamePredictions(*copy, *learner, data);
    const auto made = AbstractClassifier::makeCopy(*learner);
    ASSERT_TRUE(made);
    expectSamePredictions(*made, *learner, data);
    // The untrained copy trained on the same rows, from another state of the generator.
    platform::random::seed(12);
    untrained->buildClassifier(data);
    EXPECT_TRUE(answersOf(*untrained, data) == answersOf(*learner, data))
        << "the same configuration gave another model";
}

}  // namespace norvatek::testing
