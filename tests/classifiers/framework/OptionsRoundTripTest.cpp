// Every learner of the classifier libraries takes back the options it gives: the options of a fresh
// learner are accepted by another fresh one without an alert, and then stay as they are.

#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/functions/FunctionsClasses.h"
#include "classifiers/regression/RegressionClasses.h"
#include "classifiers/trees/TreeClasses.h"
#include "data/OptionRoundTrips.h"
#include "data/core/DataClasses.h"
#include "filters/FilterClasses.h"

#include <gtest/gtest.h>

using namespace norvatek;

TEST(OptionsRoundTrip, EveryLearnerTakesBackItsOwnOptions) {
    registerDataClasses();
    registerFilterClasses();
    registerClassifierFrameworkClasses();
    registerBayesClasses();
    registerTreeClasses();
    registerFunctionsClasses();
    registerRegressionClasses();
    using namespace norvatek::testing;
    expectOptionsRoundTrip<AbstractClassifier>(registeredClasses<AbstractClassifier>(), true);
}
