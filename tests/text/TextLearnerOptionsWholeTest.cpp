#include "data/OptionRefusals.h"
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
