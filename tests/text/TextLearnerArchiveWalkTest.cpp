// Every learner the text tests register that learns from documents (a string attribute and a class) comes
// back whole from its archive and from a copy: the same answers and the same report, and for the lexicon
// sentiment learners the same opinion words per class (a saved sentiment model once listed none). A text
// learner added later is walked without a new test.

#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/framework/ConfigurationWalk.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "filters/FilterCases.h"
#include "platform/ClassRegistry.h"
#include "text/SentimentAnalysis.h"
#include "text/TextClasses.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace norvatek::testing {
namespace {

// Short reviews of two kinds whose opinion words come back more than once in each class.
std::shared_ptr<InstancesDataset> reviewsOfTwoKinds() {
    auto data = InstancesDataset::create(
        "reviews", {AttributeProperties::string("text"), AttributeProperties::nominal("class", {"pos", "neg"})});
    data->setClassIndex(1);
    const char* good[] = {"a good film, a great cast", "great acting and a fine plot, good", "good fun, happy",
                          "a fine good story", "great great film", "lovely and good, happy"};
    const char* bad[] = {"a bad film, a dull cast", "dull acting and a poor plot, bad", "bad and dull, sad",
                         "a poor bad story", "awful awful film", "boring and bad, sad"};
    for (long k = 0; k < 6; ++k)
        for (const auto& [text, value] : {std::pair{good[k], 0.0}, std::pair{bad[k], 1.0}}) {
            const double index = static_cast<double>(data->attributeIndex(0)->addStringValue(text));
            data->add(*Instance::make(1.0, {index, value}));
        }
    return data;
}

}  // namespace

TEST(TextLearners, EveryOneThatLearnsDocumentsComesBackFromItsArchiveAndCopies) {
    // Every registration the text tests make, so that the walk is the same in any order of the tests.
    registerClassifierFrameworkClasses();
    registerBayesClasses();
    registerTextClasses();
    const auto data = reviewsOfTwoKinds();
    std::vector<std::string> walked;
    for (const auto& name : registeredOf<AbstractClassifier>()) {
        SCOPED_TRACE(name);
        // With its options set, as a run sets them (a text learner takes its tokenizer from them).
        const auto make = [&] {
            auto learner = platform::ClassRegistry::createAs<AbstractClassifier>(name);
            std::vector<std::string> none;
            learner->setOptions(none);
            return learner;
        };
        {
            // A learner that does not take documents refuses them (another walk holds it to a message).
            platform::RecordingAlerts alerts;
            auto probe = make();
            probe->buildClassifier(*data);
            if (probe->trainingFailed() || !probe->distributionForInstance(*data->instance(0))) continue;
        }
        walked.push_back(name);
        expectConfigurationComesBack(make, *data);
        auto learner = platform::ClassRegistry::createAs<AbstractClassifier>(name);
        auto* sentiment = dynamic_cast<SentimentAnalysis*>(learner.get());
        if (!sentiment) continue;
        // Set up as the text panel sets it up (a new one has no tokenizer until its options are set).
        std::vector<std::string> options{"-lowercase", "-word-freq", "-min-freq 1"};
        learner->setOptions(options);
        platform::RecordingAlerts alerts;
        learner->buildClassifier(*data);
        const auto report = learner->toString();
        const nlohmann::ordered_json lists = sentiment->m_netDict()["Network"];
        EXPECT_FALSE(lists["pos"]["PositiveNodes"].empty());
        EXPECT_FALSE(lists["neg"]["NegativeNodes"].empty());
        for (const auto& copy : {std::shared_ptr<AbstractClassifier>(platform::copyByArchiving(*learner)),
                                 AbstractClassifier::makeCopy(*learner)}) {
            ASSERT_TRUE(copy);
            EXPECT_EQ(copy->toString(), report);
            EXPECT_EQ(dynamic_cast<SentimentAnalysis&>(*copy).m_netDict()["Network"], lists);
        }
    }
    for (const char* expected : {"NaiveBayesMultinomialText", "SentimentAnalysis", "SentimentValence"})
        EXPECT_NE(std::find(walked.begin(), walked.end(), expected), walked.end()) << expected;
}

}  // namespace norvatek::testing
