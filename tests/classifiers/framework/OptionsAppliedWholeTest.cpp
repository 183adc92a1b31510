#include "classifiers/bayes/AODE.h"
#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/bayes/NaiveBayes.h"
#include "classifiers/bayes/NaiveBayesMultinomial.h"
#include "classifiers/framework/AbstractOutput.h"
#include "classifiers/framework/CheckEstimator.h"
#include "classifiers/framework/FilteredClassifier.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/framework/Vote.h"
#include "classifiers/functions/FunctionsClasses.h"
#include "classifiers/functions/SGD.h"
#include "classifiers/regression/LeastMedianLinearRegression.h"
#include "classifiers/regression/LinearRegression.h"
#include "classifiers/regression/MultinomialLogisticRegression.h"
#include "classifiers/regression/PaceRegression.h"
#include "classifiers/regression/RegressionClasses.h"
#include "data/OptionRefusals.h"
#include "data/core/DataClasses.h"

#include <gtest/gtest.h>

using namespace norvatek;
using norvatek::testing::freshObject;
using norvatek::testing::OptionOperations;

// Options refused by a value outside its domain, a missing or conflicting option: none of the list is
// applied, the options read before the refused one included.
TEST(OptionsAppliedWhole, ARefusedOptionLeavesTheObjectAsItWas) {
    registerDataClasses();
    registerClassifierFrameworkClasses();
    registerBayesClasses();
    registerRegressionClasses();
    registerFunctionsClasses();
    norvatek::testing::expectNothingApplied({
        {freshObject<ComplementNaiveBayes>(), {"-N"}, {"-S -1"}},
        {freshObject<AODE>(), {"-D", "-F 3"}, {"-W 5"}},
        {freshObject<AODE>(), {"-D", "-F 3", "-M"}, {"-W -2"}},
        {freshObject<AODEsr>(), {"-D", "-C 10"}, {"-M -1"}},
        {freshObject<LinearRegression>(), {"-S 1", "-C"}, {"-R -1"}},
        {freshObject<LeastMedianLinearRegression>(), {"-S 7", "-D"}, {"-G x"}},
        {freshObject<PaceRegression>(), {"-D", "-E olsc"}, {"-S -1"}},
        {freshObject<SGD>(), {"-F 1", "-N", "-S 7"}, {"-R -1"}},
        {freshObject<CheckEstimator>(), {"-D", "-W DiscreteEstimator"}, {"-N 0"}},
        {freshObject<PlainText>(), {"-p 1", "-distribution"}, {"-decimals x"}},
        {freshObject<MultinomialLogisticRegression>(), {"-C", "-R 0.5"}, {"-M -5"}},
        {freshObject<Vote>(), {"-R MAX", "-do-not-print"}, {"-S x"}},
        // The updateable learner refuses discretization, the other options with it.
        {freshObject<NaiveBayesUpdateable>(), {"-O"}, {"-D"}},
        // Options without a class name: refused by the combiner, then by the filtered learner.
        {freshObject<SGD>(), {"-F 1", "-S 7"}, {"-B \"  \""}},
        {freshObject<FilteredClassifier>(), {"-W OneR"}, {"-F \"  \""}},
    });
}

// A filter no class answers to refuses the options, after the registry says so: the learner keeps the
// filter it had (it was dropped, and the learner's options no longer round-tripped).
TEST(OptionsAppliedWhole, AnUnknownFilterLeavesTheLearnerAsItWas) {
    registerDataClasses();
    registerClassifierFrameworkClasses();
    registerBayesClasses();
    for (const auto& make : {freshObject<FilteredClassifier>(), freshObject<FilteredClassifierUpdateable>()}) {
        const OptionOperations learner = make();
        std::vector<std::string> options{"-F \"Remove -R 1\""};
        learner.set(options);
        const auto before = learner.get();
        platform::RecordingAlerts alerts;
        options = {"-F NoSuchFilter"};
        EXPECT_THROW(learner.set(options), OptionValueError);
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().informativeText, "Can't find a class called NoSuchFilter");
        EXPECT_EQ(learner.get(), before);
        options = learner.get();
        learner.set(options);
        EXPECT_EQ(learner.get(), before);
    }
}

// Values outside what the learner can use are refused, not taken silently: a threshold no whole number
// holds, a negative count of passes, a loss or selection method that does not exist.
TEST(OptionsAppliedWhole, ValuesOutsideTheirDomainAreRefused) {
    norvatek::testing::expectRefusals({
        {freshObject<PaceRegression>(), "-S 1e20", "a finite number from 0 to 9.223372036854775e+18 is expected"},
        {freshObject<SGD>(), "-E -1", "a whole number from 0 to 9223372036854775807 is expected"},
        {freshObject<SGD>(), "-F -1", "a whole number from 0 to 4 is expected"},
        {freshObject<SGD>(), "-F 5", "a whole number from 0 to 4 is expected"},
        {freshObject<LinearRegression>(), "-S -1", "a whole number from 0 to 2 is expected"},
        {freshObject<LinearRegression>(), "-S -2147483649", "a whole number from 0 to 2 is expected"},
    });
    // The edges stay valid.
    PaceRegression pace;
    std::vector<std::string> options{"-E olsc", "-S 9223372036854774784"};
    pace.setOptions(options);
    EXPECT_EQ(pace.getOptions(), (std::vector<std::string>{"-E olsc", "-S 9223372036854774784"}));
    SGD sgd;
    options = {"-E 0", "-F 4"};
    sgd.setOptions(options);
    EXPECT_EQ(sgd.getEpochs(), 0);
    EXPECT_EQ(sgd.lossCode(), SGD::HUBER);
}
