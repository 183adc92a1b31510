// The Bayes network learner and its estimators take back the options they give: a fresh object's options
// are accepted by another fresh one without an alert, and then stay as they are.

#include "bayesnet/BayesNet.h"
#include "bayesnet/BayesNetEstimator.h"
#include "data/OptionRoundTrips.h"

#include <gtest/gtest.h>

using namespace norvatek;
using namespace norvatek::testing;

TEST(NetworkOptions, TheLearnerAndItsEstimatorsTakeBackTheirOwnOptions) {
    registerBayesNetClasses();
    expectOptionsRoundTrip<BayesNet>(registeredClasses<BayesNet>(), true);
    expectOptionsRoundTrip<BayesNetEstimator>(registeredClasses<BayesNetEstimator>());
}
