// The invariants every network keeps in every configuration its class-valued options can take: each
// search the library registers with each estimator it registers. A copy made before training keeps the
// settings; a trained network read back from its archive, or copied for an evaluation, predicts exactly as
// the original; the same settings (seeds included) give the same network on every run, whatever the
// process-wide generator holds. A search or estimator added to the library is walked without a new test.

#include "BayesNetTestSupport.h"
#include "bayesnet/BayesNet.h"
#include "bayesnet/BayesNetEstimator.h"
#include "bayesnet/CISearch.h"
#include "bayesnet/HillClimber.h"
#include "bayesnet/Messages.h"
#include "bayesnet/ScoreSearch.h"
#include "bayesnet/SearchAlgorithm.h"
#include "classifiers/framework/ConfigurationWalk.h"
#include "classifiers/framework/DataInvariants.h"
#include "filters/FilterCases.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Random.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace norvatek {
namespace {

using testing::registeredOf;

// Settings that keep the longer searches short on small data (the walk is about what comes back, not
// about how good the network is).
const std::map<std::string, std::vector<std::string>>& quickSettings() {
    static const std::map<std::string, std::vector<std::string>> settings{
        {"SimulatedAnnealing", {"-U 300"}},
        {"SimulatedAnnealingGlobal", {"-U 60"}},
        {"GeneticSearch", {"-L 4", "-A 8", "-U 3", "-M", "-C"}},
        {"GeneticSearchGlobal", {"-L 3", "-A 4", "-U 2", "-M", "-C"}},
        {"RepeatedHillClimber", {"-U 3"}},
        {"RepeatedHillClimberGlobal", {"-U 2"}},
        {"TabuSearchGlobal", {"-U 3"}},
        {"LAGDHillClimber", {"-L 2", "-G 2"}},
    };
    return settings;
}

std::shared_ptr<BayesNet> configured(const std::string& search, const std::string& estimator,
                                     const std::vector<std::string>& extra = {}) {
    auto network = std::make_shared<BayesNet>();
    auto s = platform::ClassRegistry::createAs<SearchAlgorithm>(search);
    auto e = platform::ClassRegistry::createAs<BayesNetEstimator>(estimator);
    EXPECT_TRUE(s && e) << search << " with " << estimator;
    if (!s || !e) return nullptr;
    auto options = quickSettings().contains(search) ? quickSettings().at(search) : std::vector<std::string>{};
    options.insert(options.end(), extra.begin(), extra.end());
    s->setOptions(options);
    network->setSearchAlgorithm(s);
    network->setEstimator(e);
    return network;
}

// Whether the pairing learns the data as it is: a base search, or an estimator of at most one parent, does
// not, and a walk over a shape of the data has nothing to compare it with.
bool learnsPlainData(const std::string& search, const std::string& estimator, const InstancesDataset& data) {
    platform::RecordingAlerts quiet;
    const auto plain = configured(search, estimator);
    plain->buildClassifier(data);
    return !plain->trainingFailed();
}

}  // namespace

TEST(NetworkConfigurations, EverySearchWithEveryEstimatorComesBackFromItsArchiveAndRepeats) {
    registerBayesNetClasses();
    const auto data = testing::playTennis();
    // Numbers the network discretizes, and a missing value it fills.
    auto numeric = testing::dataNamed("iris");
    numeric->instance(3)->setValue(1, Instance::missingValue());
    const auto searches = registeredOf<SearchAlgorithm>();
    const auto estimators = registeredOf<BayesNetEstimator>();
    ASSERT_GE(searches.size(), 20u);
    ASSERT_GE(estimators.size(), 3u);
    for (const auto& search : searches)
        for (const auto& estimator : estimators)
            for (const auto& rows : {data, numeric}) {
                if (rows == numeric && search.find("Global") != std::string::npos)
                    continue;  // the slow ones once
                SCOPED_TRACE(search + " with " + estimator + " on " + rows->relationName());
                testing::expectConfigurationComesBack([&] { return configured(search, estimator); }, *rows);
            }
}

// Data without a class: the network refuses it with a message in every configuration, and is then asked a row
// without harm.
TEST(NetworkConfigurations, EverySearchWithEveryEstimatorRefusesDataWithoutAClass) {
    registerBayesNetClasses();
    const auto data = testing::playTennis();
    for (const auto& search : registeredOf<SearchAlgorithm>())
        for (const auto& estimator : registeredOf<BayesNetEstimator>()) {
            SCOPED_TRACE(search + " with " + estimator);
            testing::expectNoClassRefused(
                search + " with " + estimator,
                [&](const InstancesDataset&) { return configured(search, estimator); }, *data);
        }
    for (const auto& name : registeredOf<AbstractClassifier>()) {
        SCOPED_TRACE(name + " as it comes");
        testing::expectNoClassRefused(
            name,
            [&](const InstancesDataset&) {
                return platform::ClassRegistry::createAs<AbstractClassifier>(name);
            },
            *data);
    }
}

// An attribute of row labels is refused by name in every configuration: the network made it a node, whose
// texts unseen in training were values of their own, and learnt the labels as the best predictor.
TEST(NetworkConfigurations, EverySearchWithEveryEstimatorRefusesAStringAttribute) {
    registerBayesNetClasses();
    const auto data = testing::playTennis();
    for (const auto& search : registeredOf<SearchAlgorithm>())
        for (const auto& estimator : registeredOf<BayesNetEstimator>()) {
            SCOPED_TRACE(search + " with " + estimator);
            if (!learnsPlainData(search, estimator, *data)) continue;
            testing::expectLabelsLeftOutOrRefused(
                search + " with " + estimator,
                [&](const InstancesDataset&) { return configured(search, estimator); }, *data);
        }
    platform::RecordingAlerts alerts;
    auto network = configured("K2", "SimpleEstimator");
    network->buildClassifier(*testing::withRowLabels(*data));
    EXPECT_TRUE(network->trainingFailed());
    EXPECT_TRUE(alerts.contains("Bayes Network Error",
                                "BayesNet learns from numeric and nominal attributes only; the "
                                "attribute \"note\" is a string attribute."))
        << (alerts.empty() ? std::string("no alert")
                           : alerts.last().title + ": " + alerts.last().informativeText);
}

// The searches that draw take their draws from their seed option: the same seed gives the same network
// whatever the process-wide generator holds (each gave another network on every run), another seed another.
TEST(NetworkConfigurations, ASearchsSeedAloneDecidesItsDraws) {
    registerBayesNetClasses();
    auto rows = testing::commuteData();
    while (rows->numInstances() > 400) rows->deleteRow(rows->numInstances() - 1);
    const struct {
        const char* search;
        const char* seed;
        const char* otherSeed;
    } cases[] = {
        {"SimulatedAnnealing", "-R 3", "-R 4"},  {"GeneticSearch", "-R 3", "-R 4"},
        {"RepeatedHillClimber", "-A 3", "-A 4"}, {"SimulatedAnnealingGlobal", "-R 3", "-R 5"},
        {"GeneticSearchGlobal", "-R 3", "-R 7"}, {"RepeatedHillClimberGlobal", "-A 3", "-A 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.search) + " " + c.seed);
        platform::RecordingAlerts alerts;
        const auto networkOf = [&](const char* seed, std::uint64_t processSeed) {
            platform::random::seed(processSeed);
            auto network = configured(c.search, "SimpleEstimator", {seed});
            network->buildClassifier(*rows);
            return testing::answersOf(*network, *rows);
        };
        const std::string first = networkOf(c.seed, 11);
        EXPECT_TRUE(networkOf(c.seed, 12) == first) << "the same seed gave another network";
        EXPECT_TRUE(networkOf(c.otherSeed, 11) != first) << "another seed gave the same network";
    }
}

// Two attributes of 2,100 values each, equal on every row: an arc between them gives the head a table of
// 2 x 2,100 x 2,100 numbers beside the class, beyond what a node may hold, and the entropy score, which
// has no penalty for parents, takes it. Every search with every score either keeps its network within the
// limit or refuses it naming the node and the limit, and then leaves no model; none makes the tables
// (K2 without a limit on the parents, and simulated annealing, once made tables of 2^19 and more numbers
// per node on generated networks and ran out of memory). A search that keeps its arcs within the limit
// learns as before.
TEST(NetworkConfigurations, EverySearchKeepsItsTablesWithinTheLimitOrRefusesTheNetwork) {
    registerBayesNetClasses();
    std::vector<std::string> labels;
    for (long k = 0; k < 2100; ++k) labels.push_back("v" + std::to_string(k));
    auto rows = InstancesDataset::create(
        "wide", {AttributeProperties::nominal("A", labels), AttributeProperties::nominal("B", labels),
                 AttributeProperties::nominal("class", {"no", "yes"})});
    rows->setClassIndex(2);
    for (long i = 0; i < 24; ++i) rows->add(*Instance::make(1.0, {double(i), double(i), double(i % 2)}));
    const std::string refusal =
        platform::stringWithFormat(bayesmsg::kNetworkTooLarge, std::string("B"), BayesNet::kMaxTableCells);
    const std::string refusalOfA =
        platform::stringWithFormat(bayesmsg::kNetworkTooLarge, std::string("A"), BayesNet::kMaxTableCells);
    ASSERT_NE(refusal.find("4194304"), std::string::npos);
    std::set<std::string> refusing;
    for (const auto& search : registeredOf<SearchAlgorithm>()) {
        const bool local = static_cast<bool>(std::dynamic_pointer_cast<LocalScoreSearchAlgorithm>(
            platform::ClassRegistry::createAs<SearchAlgorithm>(search)));
        for (const char* score : {"", "ENTROPY"}) {
            if (*score && !local) continue;
            SCOPED_TRACE(search + " " + score);
            auto network = configured(
                search, "SimpleEstimator",
                *score ? std::vector<std::string>{std::string("-S ") + score} : std::vector<std::string>{});
            ASSERT_TRUE(network);
            platform::RecordingAlerts alerts;
            network->buildClassifier(*rows);
            if (network->trainingFailed()) {
                EXPECT_TRUE(alerts.contains(bayesmsg::kBayesNetError, refusal) ||
                            alerts.contains(bayesmsg::kBayesNetError, refusalOfA))
                    << (alerts.empty() ? "no alert" : alerts.last().informativeText);
                EXPECT_TRUE(network->distributions().empty());
                EXPECT_FALSE(network->distributionForInstance(*rows->instance(0)));
                refusing.insert(search + " " + score);
            } else {
                EXPECT_FALSE(network->tableTooLarge());
                EXPECT_TRUE(network->distributionForInstance(*rows->instance(0)));
            }
        }
    }
    EXPECT_TRUE(refusing.contains("K2 ENTROPY"));
    EXPECT_TRUE(refusing.contains("SimulatedAnnealing ENTROPY"));
    // A structure without an arc between the wide attributes, and a cross-validated search that passes over
    // the candidates whose tables would not fit, learn.
    EXPECT_FALSE(refusing.contains("NaiveBayesSearch "));
    EXPECT_FALSE(refusing.contains("HillClimberGlobal "));
}

// The shapes of the shared table that add only rows counting as removed (rows of weight 0 with other values):
// every search with every estimator learns the network it learns from the data itself, and answers alike.
TEST(NetworkConfigurations, EverySearchWithEveryEstimatorAnswersAsOnTheDataWhereRowsCountAsRemoved) {
    registerBayesNetClasses();
    auto numeric = testing::dataNamed("iris");
    numeric->instance(3)->setValue(1, Instance::missingValue());
    for (const auto& shape : testing::dataShapes()) {
        if (!shape.answersAsTheData) continue;
        for (const auto& rows : {testing::playTennis(), numeric}) {
            const auto shaped = shape.make(*rows);
            for (const auto& search : registeredOf<SearchAlgorithm>())
                for (const auto& estimator : registeredOf<BayesNetEstimator>()) {
                    if (rows == numeric && search.find("Global") != std::string::npos)
                        continue;  // the slow ones once
                    SCOPED_TRACE(search + " with " + estimator + " on " + rows->relationName() + ", " +
                                 shape.name);
                    platform::RecordingAlerts quiet;
                    const auto plain = configured(search, estimator);
                    const auto learnt = configured(search, estimator);
                    ASSERT_TRUE(plain && learnt);
                    plain->buildClassifier(*rows);
                    learnt->buildClassifier(*shaped);
                    EXPECT_EQ(learnt->trainingFailed(), plain->trainingFailed());
                    EXPECT_TRUE(testing::answersOf(*learnt, *rows) == testing::answersOf(*plain, *rows))
                        << "another network, or other answers";
                }
        }
    }
}

// The wide shapes of the shared table (hundreds of nominal attributes): every search with every estimator
// learns a network that answers every row with probabilities summing to 1, or refuses the data with a
// message and answers nothing; nothing throws.
TEST(NetworkConfigurations, EverySearchWithEveryEstimatorAnswersOrRefusesHundredsOfAttributes) {
    registerBayesNetClasses();
    const auto data = testing::playTennis();
    for (const auto& search : registeredOf<SearchAlgorithm>()) {
        // Left out: the hill climbers weigh every arc of the network at every step, the independence search
        // looks for separating sets of every pair, and the cross-validated twins score each network once per
        // fold: over 400 nodes each takes minutes (showing its progress, stopping on request).
        const auto made = platform::ClassRegistry::createAs<SearchAlgorithm>(search);
        if (std::dynamic_pointer_cast<HillClimber>(made) ||
            std::dynamic_pointer_cast<HillClimberGlobal>(made) ||
            std::dynamic_pointer_cast<ICSSearchAlgorithm>(made) ||
            std::dynamic_pointer_cast<GlobalScoreSearchAlgorithm>(made))
            continue;
        for (const auto& estimator : registeredOf<BayesNetEstimator>()) {
            SCOPED_TRACE(search + " with " + estimator);
            if (!learnsPlainData(search, estimator, *data)) continue;
            testing::expectWideDataAnsweredOrRefused(
                search + " with " + estimator,
                [&](const InstancesDataset&) { return configured(search, estimator); }, *data);
        }
    }
}

// Data whose every row weighs 1e300 or 1e-300, with numbers the network discretizes: every search with every
// estimator learns a network that answers every row, or refuses naming the weights; nothing throws (the
// supervised discretisation threw "Ln Gamma: Overflow - NAN" at 1e300, out of the evaluation driver).
TEST(NetworkConfigurations, EverySearchWithEveryEstimatorAnswersOrRefusesExtremeWeights) {
    registerBayesNetClasses();
    for (const auto& rows : {testing::playTennis(), testing::dataNamed("iris")})
        for (const auto& search : registeredOf<SearchAlgorithm>())
            for (const auto& estimator : registeredOf<BayesNetEstimator>()) {
                if (search.find("Global") != std::string::npos && rows->relationName() != "weather")
                    continue;  // the slow ones once
                SCOPED_TRACE(search + " with " + estimator + " on " + rows->relationName());
                if (!learnsPlainData(search, estimator, *rows)) continue;
                testing::expectExtremeWeightsAnsweredOrRefused(
                    search + " with " + estimator,
                    [&](const InstancesDataset&) { return configured(search, estimator); }, *rows);
            }
}

// Every network learner the library registers (the network and its kinds: the BIF reader, the editable
// network, the generator), trained as it comes on every shape of the shared table: read back from its
// archive it answers as the original. The BIF reader and the generator kept only their file name and
// settings, so a copy or a reload of one trained as a learner answered nothing for every row.
TEST(NetworkConfigurations, EveryNetworkLearnerReadsBackAsItAnswers) {
    registerBayesNetClasses();
    long walked = 0;
    for (const auto& name : registeredOf<AbstractClassifier>()) {
        if (!std::dynamic_pointer_cast<BayesNet>(platform::ClassRegistry::createAs<AbstractClassifier>(name)))
            continue;
        ++walked;
        for (const auto& rows : {testing::playTennis(), testing::dataNamed("iris")}) {
            SCOPED_TRACE(name + " on " + rows->relationName());
            testing::expectEveryShapeReadsBack(
                name, [&](const InstancesDataset&) { return platform::ClassRegistry::createAs<AbstractClassifier>(name); },
                *rows);
            testing::expectExtremeWeightsAnsweredOrRefused(
                name, [&](const InstancesDataset&) { return platform::ClassRegistry::createAs<AbstractClassifier>(name); },
                *rows);
        }
    }
    EXPECT_GE(walked, 4);
}

}  // namespace norvatek
