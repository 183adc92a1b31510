// Every text learner the library registers, given a class of one value or of three, answers every document
// with a probability for each value of the class, or refuses the data with a message and answers nothing
// (the gradient-descent text learner counted every value after the first as the second and answered
// two-entry distributions). A text learner added later is walked without a new test.

#include "classifiers/framework/DataInvariants.h"
#include "filters/FilterCases.h"
#include "platform/ClassRegistry.h"
#include "text/NaiveBayesMultinomialText.h"
#include "text/SGDText.h"
#include "text/StringToWordVector.h"
#include "text/TextClasses.h"

#include <gtest/gtest.h>

#include <cctype>

namespace norvatek::testing {
namespace {

// Short documents of two kinds, the class a nominal of two values.
std::shared_ptr<InstancesDataset> documents() {
    auto data = InstancesDataset::create(
        "documents", {AttributeProperties::string("text"), AttributeProperties::nominal("class", {"pos", "neg"})});
    data->setClassIndex(1);
    const char* good[] = {"a good film", "great acting and a fine plot", "good fun", "a fine good story",
                          "great great film", "lovely and good", "fine work", "a great story"};
    const char* bad[] = {"a bad film", "dull acting and a poor plot", "bad and dull", "a poor bad story",
                         "awful awful film", "boring and bad", "poor work", "a dull story"};
    for (long k = 0; k < 8; ++k) {
        for (const auto& [text, value] : {std::pair{good[k], 0.0}, std::pair{bad[k], 1.0}}) {
            const double index = static_cast<double>(data->attributeIndex(0)->addStringValue(text));
            data->add(*Instance::make(1.0, {index, value}));
        }
    }
    return data;
}

bool isTextLearner(const std::string& name) {
    std::string lower;
    for (const char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.size() > 4 && lower.ends_with("text");
}

}  // namespace

TEST(TextLearners, EveryOneAnswersEachValueOfItsClassOrRefuses) {
    registerTextClasses();
    const auto data = documents();
    long walked = 0;
    for (const auto& name : registeredOf<AbstractClassifier>()) {
        if (!isTextLearner(name)) continue;
        ++walked;
        SCOPED_TRACE(name);
        expectEveryClassAnsweredOrRefused(
            name, [&](const InstancesDataset&) { return platform::ClassRegistry::createAs<AbstractClassifier>(name); },
            *data);
    }
    EXPECT_GE(walked, 3);
}

}  // namespace norvatek::testing

namespace norvatek::testing {

// Documents without a class: every learner the text library registers refuses them with a message and is
// then asked a document without harm.
TEST(TextLearners, EveryOneRefusesDocumentsWithoutAClass) {
    registerTextClasses();
    const auto data = documents();
    long walked = 0;
    for (const auto& name : registeredOf<AbstractClassifier>()) {
        ++walked;
        SCOPED_TRACE(name);
        expectNoClassRefused(
            name, [&](const InstancesDataset&) { return platform::ClassRegistry::createAs<AbstractClassifier>(name); },
            *data);
    }
    EXPECT_GE(walked, 5);
}

}  // namespace norvatek::testing

namespace norvatek::testing {

// Word counts with an attribute of row labels: every learner the text library registers, other than those
// that read a string attribute as their document, leaves it out with a word or refuses it by name (the
// discriminative multinomial learner read the labels' positions as counts of one word).
TEST(TextLearners, EveryOneLeavesOutOrRefusesAStringAttributeItDoesNotRead) {
    registerTextClasses();
    platform::RecordingAlerts quiet;
    StringToWordVector words;
    std::vector<std::string> options{"-word-count"};
    words.setOptions(options);
    const auto text = documents();
    words.setInputFormat(*text);
    const auto counts = Filter::useFilter(*text, words);
    ASSERT_TRUE(counts);
    long walked = 0;
    for (const auto& name : registeredOf<AbstractClassifier>()) {
        const auto make = [&](const InstancesDataset&) { return platform::ClassRegistry::createAs<AbstractClassifier>(name); };
        const auto learner = make(*counts);
        if (dynamic_cast<NaiveBayesMultinomialText*>(learner.get()) || dynamic_cast<SGDText*>(learner.get()))
            continue;  // the string attribute is their document
        learner->buildClassifier(*counts);
        if (learner->trainingFailed()) continue;  // data it does not learn
        ++walked;
        SCOPED_TRACE(name);
        // Whether it says so is its own affair where it reads no attribute (the majority learner, a vote of
        // no members); what it answers is not.
        expectLabelsLeftOutOrRefused(name, make, *counts, false);
    }
    EXPECT_GE(walked, 2);
}

}  // namespace norvatek::testing
