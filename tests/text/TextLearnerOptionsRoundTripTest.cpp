// The text learners take back the options they give: a fresh learner's options are accepted by another
// fresh one without an alert, and then stay as they are.

#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "data/OptionRoundTrips.h"
#include "text/TextClasses.h"

#include <gtest/gtest.h>

using namespace norvatek;
using namespace norvatek::testing;

TEST(TextLearnerOptions, EveryLearnerTakesBackItsOwnOptions) {
    // With the learners the framework's own default members come from.
    registerClassifierFrameworkClasses();
    registerBayesClasses();
    registerTextClasses();
    expectOptionsRoundTrip<AbstractClassifier>(registeredClasses<AbstractClassifier>());
}
