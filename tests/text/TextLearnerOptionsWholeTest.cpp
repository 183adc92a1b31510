#include "data/OptionRefusals.h"
#include "text/DMNBtext.h"
#include "text/NaiveBayesMultinomialText.h"
#include "text/SGDText.h"

#include <gtest/gtest.h>

using namespace norvatek;
using norvatek::testing::freshObject;

// A refused value among valid ones: the text learners keep every setting, the valid ones read before it
// and the base's seed included.
TEST(TextLearnerOptions, ARefusedValueLeavesTheLearnerAsItWas) {
    norvatek::testing::expectNothingApplied({
        {freshObject<NaiveBayesMultinomialText>(), {"-word-freq", "-lowercase"}, {"-norm -1"}},
        {freshObject<SGDText>(), {"-epochs 7", "-S 5"}, {"-lambda -1"}},
    });
}

// Values the learners cannot use are refused, as the gradient-descent learner refuses them: a loss code
// that does not exist (7 was shown as an invalid tag while the other options were applied) and negative
// counts (-epochs -1 was taken).
TEST(TextLearnerOptions, ValuesOutsideTheirDomainAreRefused) {
    const std::string count = "a whole number from 0 to 9223372036854775807 is expected";
    norvatek::testing::expectRefusals({
        {freshObject<SGDText>(), "-loss-function 7", "a whole number from 0 to 4 is expected"},
        {freshObject<SGDText>(), "-loss-function -1", "a whole number from 0 to 4 is expected"},
        {freshObject<SGDText>(), "-epochs -1", count},
        {freshObject<NaiveBayesMultinomialText>(), "-prune-rate -1", count},
        {freshObject<DMNBtext>(), "-iterations -1", "a whole number from 0 to 1000000 is expected"},
    });
    // The edges stay valid: no pass at all, the last loss code.
    SGDText sgd;
    std::vector<std::string> options{"-epochs 0", "-loss-function 4"};
    sgd.setOptions(options);
    EXPECT_EQ(sgd.getEpochs(), 0);
    EXPECT_EQ(sgd.m_lossField(), 4);
}
