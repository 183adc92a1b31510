#include "bayesnet/BIFReader.h"
#include "bayesnet/BMAEstimator.h"
#include "bayesnet/BayesNetGenerator.h"
#include "bayesnet/EditableBayesNet.h"
#include "bayesnet/HillClimber.h"
#include "bayesnet/K2.h"
#include "bayesnet/StructureWalks.h"
#include "data/OptionRefusals.h"

#include <gtest/gtest.h>

using namespace norvatek;
using norvatek::testing::freshObject;

// A refused value among valid ones: the searches and the generator keep every setting, their own read
// before it and the base search's included.
TEST(SearchOptions, ARefusedValueLeavesTheSearchAsItWas) {
    norvatek::testing::expectNothingApplied({
        {freshObject<HillClimber>(), {"-R", "-mbc"}, {"-P -1"}},
        {freshObject<HillClimberGlobal>(), {"-R", "-Q"}, {"-P x"}},
        {freshObject<K2>(), {"-R", "-N"}, {"-P -1"}},
        {freshObject<LAGDHillClimber>(), {"-L 3", "-R"}, {"-P -1"}},
        {freshObject<RepeatedHillClimber>(), {"-U 3", "-A 9"}, {"-P -1"}},
        {freshObject<TabuSearch>(), {"-L 3", "-U 4"}, {"-P -1"}},
        {freshObject<SimulatedAnnealing>(), {"-A 20", "-U 7", "-mbc"}, {"-R x"}},
        {freshObject<GeneticSearch>(), {"-L 12", "-M", "-mbc"}, {"-R x"}},
        {freshObject<BayesNetGenerator>(), {"-B", "-N 5"}, {"-S x"}},
    });
}

// A search or an estimator that no class answers to refuses the options: the network keeps the search and
// estimator it had (they once dropped from its options, which then no longer round-tripped).
TEST(NetworkOptions, AnUnknownSearchOrEstimatorLeavesTheNetworkAsItWas) {
    registerBayesNetClasses();
    norvatek::testing::expectNothingApplied({
        {freshObject<BayesNet>(), {"-D", "-Q K2"}, {"-E NoSuchEstimator"}},
        {freshObject<BayesNet>(), {"-D", "-E BMAEstimator"}, {"-Q NoSuchSearch"}},
        {freshObject<EditableBayesNet>(), {"-D"}, {"-Q NoSuchSearch"}},
        {freshObject<EditableBayesNet>(), {"-D"}, {"-E NoSuchEstimator"}},
        {freshObject<BIFReader>(), {"-D"}, {"-Q NoSuchSearch"}},
        {freshObject<BIFReader>(), {"-D"}, {"-E NoSuchEstimator"}},
    });
}

// The estimators check -A before they take their own flag: a refused alpha leaves the K2 prior (on in a
// fresh estimator) as it was.
TEST(EstimatorOptions, ARefusedAlphaLeavesTheEstimatorAsItWas) {
    norvatek::testing::expectRefusals({
        {freshObject<MultinomialBMAEstimator>(), "-A xyz!", "a finite number from 0 to the largest number is expected"},
    });
}
