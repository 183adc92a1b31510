#include "data/OptionRefusals.h"
#include "data/generators/ClassificationGenerator.h"

#include <gtest/gtest.h>

using namespace norvatek;
using norvatek::testing::freshObject;

// A refused value among valid ones: the generators keep every setting, the base's included.
TEST(GeneratorOptions, ARefusedValueLeavesTheGeneratorAsItWas) {
    norvatek::testing::expectNothingApplied({
        {freshObject<DataGenerator>(), {"-r data", "-d"}, {"-S x"}},
        {freshObject<ClassificationGenerator>(), {"-S 5", "-r data"}, {"-n -1"}},
    });
}
