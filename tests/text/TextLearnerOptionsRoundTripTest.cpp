// The text learners take back the options they give: a fresh learner's options are accepted by another
// fresh one without an alert, and then stay as they are.

#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "data/OptionRoundTrips.h"
#include "platform/ClassRegistry.h"
#include "text/TextClasses.h"

#include <gtest/gtest.h>

using namespace norvatek;
using namespace norvatek::testing;

TEST(TextLearnerOptions, EveryLearnerTakesBackItsOwnOptions) {
    // With the learners the framework's own default members come from.
    registerClassifierFrameworkClasses();
    registerBayesClasses();
    registerTextClasses();
    expectOptionsRoundTrip<AbstractClassifier>(registeredClasses<AbstractClassifier>(), true);
}

// The text classes are registered by their names, without making one to ask it (that read the lexicons at
// every registration): each name makes an object that answers that name.
TEST(TextLearnerOptions, EveryRegisteredNameMakesAnObjectOfThatName) {
    registerTextClasses();
    long text = 0;
    for (const auto& name : platform::ClassRegistry::names()) {
        const auto object = platform::ClassRegistry::create(name);
        ASSERT_TRUE(object) << name;
        EXPECT_EQ(object->className(), name);
        text += name == "SentimentValence" || name == "StringToWordVector" || name == "DNBBinary";
    }
    EXPECT_EQ(text, 3);
}
