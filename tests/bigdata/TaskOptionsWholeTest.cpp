#include "bigdata/CSVToZoridHeaderMapTask.h"
#include "bigdata/PreConstructedPCA.h"
#include "data/OptionRefusals.h"

#include <gtest/gtest.h>

using namespace norvatek;
using norvatek::testing::freshObject;

// A refused value among valid ones: the header task and the PCA filter keep every setting.
TEST(TaskOptions, ARefusedValueLeavesTheObjectAsItWas) {
    norvatek::testing::expectNothingApplied({
        {freshObject<CSVToZoridHeaderMapTask>(), {"-N first", "-M NA"}, {"-compression 0"}},
        {freshObject<PreConstructedPCA>(), {"-covariance", "-R 0.5"}, {"-M -2"}},
    });
}
