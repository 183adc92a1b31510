#include "data/OptionRefusals.h"
#include "filters/DiscretizeUnSupervised.h"
#include "filters/ReservoirSample.h"

#include <gtest/gtest.h>

using namespace norvatek;
using norvatek::testing::freshObject;

// A refused value among valid ones: the filters keep every setting.
TEST(FilterOptions, ARefusedValueLeavesTheFilterAsItWas) {
    norvatek::testing::expectNothingApplied({
        {freshObject<DiscretizeUnSupervised>(), {"-D", "-F"}, {"-B 0"}},
        {freshObject<ReservoirSample>(), {"-S 9"}, {"-Z x"}},
    });
}
