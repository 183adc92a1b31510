#include "bigdata/CSVToZoridHeaderMapTask.h"
#include "bigdata/ClassifierJob.h"
#include "bigdata/PreConstructedPCA.h"
#include "data/OptionRefusals.h"

#include <gtest/gtest.h>

using namespace norvatek;
using norvatek::testing::freshObject;

// A refused value among valid ones: the header task, the PCA filter and the jobs keep every setting (a
// job's shared ones too when its own is refused).
TEST(TaskOptions, ARefusedValueLeavesTheObjectAsItWas) {
    norvatek::testing::expectNothingApplied({
        {freshObject<CSVToZoridHeaderMapTask>(), {"-N first", "-M NA"}, {"-compression 0"}},
        {freshObject<PreConstructedPCA>(), {"-covariance", "-R 0.5"}, {"-M -2"}},
        {freshObject<ClassifierJob>(), {"-i rows.csv", "-chunk-rows 5"}, {"-pred-frac 2"}},
        {freshObject<ClassifierJob>(), {"-i rows.csv", "-pred-frac 0.5"}, {"-class 0"}},
    });
}
