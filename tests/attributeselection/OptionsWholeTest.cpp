/*
 * Runs three attribute searches and four evaluators through one shared check that a refused option
 * value changes none of their settings.
 */
#include "attributeselection/BestFirst.h"
#include "attributeselection/CfsSubsetEval.h"
#include "attributeselection/GreedyStepwise.h"
#include "attributeselection/OneRattributeEval.h"
#include "attributeselection/PrincipalComponents.h"
#include "attributeselection/Ranker.h"
#include "attributeselection/ReliefFAttributeEval.h"
#include "data/OptionRefusals.h"

#include <gtest/gtest.h>

using namespace norvatek;
using norvatek::testing::freshObject;

// A refused value among valid ones: the searches and evaluators keep every setting, the defaults their
// options would restore included.
TEST(AttributeSelectionOptions, ARefusedValueLeavesTheObjectAsItWas) {
    // Each row holds a fresh object, valid options and one refused value. Keep the valid ones
    // different from the defaults, or a setting applied too early would go unnoticed: the one-rule
    // evaluator starts with 10 folds and its row asks for 5.
    norvatek::testing::expectNothingApplied({
        {freshObject<GreedyStepwise>(), {"-B", "-R"}, {"-N -5"}},
        {freshObject<BestFirst>(), {"-D 2"}, {"-S -1"}},
        {freshObject<Ranker>(), {"-T 0.5"}, {"-N x"}},
        {freshObject<ReliefFAttributeEval>(), {"-M 50", "-K 4"}, {"-A x"}},
        {freshObject<CfsSubsetEval>(), {"-M", "-P 2"}, {"-E 0"}},
        {freshObject<OneRattributeEval>(), {"-S 3", "-F 5"}, {"-B -1"}},
        {freshObject<PrincipalComponents>(), {"-R 0.5"}, {"-A -2"}},
    });
}
