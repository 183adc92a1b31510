// Numeric option values across the option-driven classes: each is read whole and within its domain, or
// refused with one "Illegal Option Value!" alert naming the option and the value, and the object keeps its
// settings.

#include "bigdata/CSVToZoridHeaderMapTask.h"
#include "bigdata/ClassifierJob.h"
#include "bigdata/HeaderJob.h"
#include "bigdata/ZoridClassifierMapTask.h"
#include "classifiers/bayes/BayesianLogisticRegression.h"
#include "data/OptionRefusals.h"
#include "data/generators/TestInstances.h"

#include <gtest/gtest.h>

using namespace norvatek;

namespace {

using namespace norvatek::testing;

TEST(OptionValues, EveryClassReadsNumbersWholeWithinTheirDomain) {
    expectRefusals({
        {freshObject<BayesianLogisticRegression>(), "-Tl inf",
         "a finite number from 0 to the largest number is expected"},
        {freshObject<BayesianLogisticRegression>(), "-S 1.5", "a finite number from 0 to 1 is expected"},
        {freshObject<BayesianLogisticRegression>(), "-V -1e308",
         "a finite number from 0 to the largest number is expected"},
        {freshObject<BayesianLogisticRegression>(), "-H 4", "a whole number from 1 to 3 is expected"},
        {freshObject<BayesianLogisticRegression>(), "-P 2.5", "a whole number from 1 to 2 is expected"},
        {freshObject<BayesianLogisticRegression>(), "-I 1e20",
         "a whole number from 0 to 9223372036854775807 is expected"},
        // A generator asked for more rows or attributes than memory holds.
        {freshObject<TestInstances>(), "-num-instances 99999999999999",
         "a whole number from 0 to 100000000 is expected"},
        {freshObject<TestInstances>(), "-numeric -3", "a whole number from 0 to 100000 is expected"},
        {freshObject<TestInstances>(), "-class-type 7", "a whole number from 0 to 4 is expected"},
        // Big-data tasks and jobs: values that were dropped quietly or taken in part.
        {freshObject<ZoridClassifierMapTask>(), "-fold-number 2.5",
         "a whole number from -1 to 100000 is expected"},
        {freshObject<ZoridClassifierMapTask>(), "-sample-size 1e20",
         "a whole number from -9223372036854775808 to 100000000 is expected"},
        {freshObject<ZoridClassifierMapTask>(), "-seed 12abc", kAnyWholeNumber},
        {freshObject<CSVToZoridHeaderMapTask>(), "-compression nan",
         "a finite number from 1 to 1000000 is expected"},
        {freshObject<HeaderJob>(), "-chunk-rows 0", "a whole number from 1 to 100000000 is expected"},
        {freshObject<HeaderJob>(), "-threads 1e20", "a whole number from 0 to 1024 is expected"},
        {freshObject<ClassifierJob>(), "-class 1e20",
         "a whole number from 1 to 9223372036854775807 is expected"},
        {freshObject<ClassifierJob>(), "-pred-frac 2", "a finite number from 0 to 1 is expected"},
    });
}

}  // namespace
