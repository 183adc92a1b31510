// Bayes model averaging of the tables on PlayTennis against the marginal likelihoods evaluated in R.

#include "DataShapes.h"
#include "bayesnet/BMAEstimator.h"
#include "bayesnet/BayesNet.h"
#include "bayesnet/BayesNetTestSupport.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace norvatek;

TEST(BMAEstimator, MixedTablesOfOutlookUnderBothPriors) {
    // R 4 lgamma over the two models' counts of outlook (empty: 5.5 4.5 5.5 with alpha 0.5; given yes:
    // 2.5 4.5 3.5, given no: 3.5 0.5 2.5; N = 14, T = 9 and 5):
    //   K2:   w_nb 0.768711887802, P(sunny | yes) 0.265096615249, P(sunny | no) 0.495991761036
    //   BDeu: w_nb 0.006082285096, P(sunny | yes) 0.354128642600, P(sunny | no) 0.355955556072
    struct Case {
        bool k2;
        double yes, no;
    };
    auto data = norvatek::testing::playTennis();
    for (const Case& c : {Case{true, 0.265096615249, 0.495991761036}, Case{false, 0.354128642600, 0.355955556072}}) {
        BayesNet net;
        net.setSearchAlgorithm(std::make_shared<SearchAlgorithm>());
        auto bma = std::make_shared<BMAEstimator>();
        bma->setUseK2Prior(c.k2);
        net.setEstimator(bma);
        net.buildClassifier(*data);
        const auto& outlook = net.distributions()[0];
        EXPECT_NEAR(outlook[0]->getProbability(0), c.yes, 1e-9) << c.k2;
        EXPECT_NEAR(outlook[1]->getProbability(0), c.no, 1e-9) << c.k2;
        EXPECT_NEAR(net.distributions()[4][0]->getProbability(0), 9.5 / 15.0, 1e-12);  // the empty network's
        EXPECT_TRUE(net.distributionForInstance(*data->instance(0)).has_value());
    }
    EXPECT_NEAR(BMAEstimator::modelWeights(-10.0, -10.0 + std::log(0.768711887802 / 0.231288112198)).second,
                0.768711887802, 1e-12);
    for (auto [empty, naive, wEmpty] : {std::tuple{0.0, 1e6, 0.0}, std::tuple{1e6, 0.0, 1.0},
                                        std::tuple{std::nan(""), 0.0, 1.0}})
        EXPECT_EQ(BMAEstimator::modelWeights(empty, naive).first, wEmpty);
}

TEST(BMAEstimator, TwoParentsAlertAndLeaveTheTablesAlone) {
    auto data = norvatek::testing::playTennis();
    BayesNet net;
    net.setSearchAlgorithm(std::make_shared<SearchAlgorithm>());
    net.buildClassifier(*data);
    net.getParentSet(0).addParent(1, *net.getInstances());
    const auto before = net.distributions();
    platform::RecordingAlerts alerts;
    BMAEstimator bma;
    bma.estimateCPTs(net);
    ASSERT_EQ(alerts.count(), 1U);
    EXPECT_TRUE(alerts.contains("Bayes Model Averaging (BMA)"));
    EXPECT_EQ(net.distributions(), before);
}

// A search that gives the first attribute a second parent, which model averaging refuses.
class SecondParentSearch : public SearchAlgorithm {
public:
    void buildStructure(BayesNet& network, const InstancesDataset& data) override {
        SearchAlgorithm::buildStructure(network, data);
        network.getParentSet(0).addParent(1, data);
    }
};

TEST(BMAEstimator, RefusedStructureLeavesNoModelToReadOutsideItsTables) {
    auto data = norvatek::testing::playTennis();
    BayesNet net;
    net.setSearchAlgorithm(std::make_shared<SecondParentSearch>());
    net.setEstimator(std::make_shared<BMAEstimator>());
    platform::RecordingAlerts alerts;
    net.buildClassifier(*data);
    EXPECT_TRUE(alerts.contains("Bayes Model Averaging (BMA)"));
    EXPECT_TRUE(net.distributions().empty());
    EXPECT_FALSE(net.distributionForInstance(*data->instance(0)).has_value());
    EXPECT_TRUE(net.toString().has_value());  // the report of a network without tables reads nothing
    EXPECT_EQ(net.logScore(0), 0.0);
}

// The base of the estimators fills no tables: named with -E it failed the training without a word.
TEST(BayesNetEstimator, TheBaseSaysItFillsNoTablesAndLeavesNoModel) {
    registerBayesNetClasses();
    auto data = norvatek::testing::playTennis();
    BayesNet net;
    std::vector<std::string> options{"-E BayesNetEstimator"};
    net.setOptions(options);
    platform::RecordingAlerts alerts;
    net.buildClassifier(*data);
    EXPECT_TRUE(net.trainingFailed());
    EXPECT_EQ(alerts.alerts(), (std::vector<platform::AlertRequest>{
                                   {"Bayes Network Error",
                                    "BayesNetEstimator is the base of the estimators and fills no probability "
                                    "tables: choose SimpleEstimator, BMAEstimator or MultinomialBMAEstimator with -E.",
                                    {"Ok"}}}));
    EXPECT_FALSE(net.distributionForInstance(*data->instance(0)).has_value());
}

// A network evaluated on a class of one value prints numbers, or NA, in its report: never "nan".
TEST(BayesNetEstimator, AReportOnAClassOfOneValueHoldsNoNaN) {
    registerBayesNetClasses();
    const auto data =
        norvatek::testing::dataShape("a class of one value").make(*norvatek::testing::playTennis());
    for (const char* estimator : {"SimpleEstimator", "BMAEstimator", "MultinomialBMAEstimator"}) {
        SCOPED_TRACE(estimator);
        BayesNet net;
        std::vector<std::string> options{std::string("-E ") + estimator};
        net.setOptions(options);
        platform::RecordingAlerts alerts;
        const std::string report = AbstractClassifier().runClassifier(net, data->copy(), {"-x 2", "-s 1"});
        ASSERT_NE(report, "") << (alerts.empty() ? "" : alerts.last().informativeText);
        EXPECT_EQ(report.find("nan"), std::string::npos) << report;
    }
}

TEST(BMAEstimator, OptionsAndCopiesKeepThePrior) {
    registerBayesNetClasses();
    for (const auto& given : {std::vector<std::string>{"-k2", "-A 0.25"}, std::vector<std::string>{"-A 1"}}) {
        BMAEstimator bma;
        auto options = given;
        bma.setOptions(options);
        auto written = bma.getOptions();
        BMAEstimator again;
        again.setOptions(written);
        EXPECT_EQ(again.isUseK2Prior(), given[0] == "-k2");
        EXPECT_EQ(again.getAlpha(), bma.getAlpha());
        EXPECT_EQ(bma.clone()->getOptions(), bma.getOptions());
    }
}

TEST(MultinomialBMAEstimator, IndicatorsOfPresenceAndThreeClasses) {
    // Word counts 0..2 with three classes: only values above 0 become "1", a missing count "0".
    auto data = norvatek::testing::nominalData(
        "counts", {{"w1", {"0", "1", "2"}}, {"w2", {"0", "1", "2"}}, {"topic", {"a", "b", "c"}}},
        {{"2", "0", "a"}, {"1", "0", "a"}, {"0", "2", "b"}, {"?", "1", "b"}, {"0", "0", "c"}, {"1", "1", "c"}});
    BayesNet net;
    net.setSearchAlgorithm(std::make_shared<SearchAlgorithm>());
    net.setEstimator(std::make_shared<MultinomialBMAEstimator>());
    net.buildClassifier(*data);
    const auto& indicators = *net.getInstances();
    ASSERT_EQ(indicators.attributeIndex(0)->numValues(), 2);
    std::vector<double> w1;
    for (const auto& row : indicators.enumerateInstances()) w1.push_back(row->valueIndex(0));
    EXPECT_EQ(w1, (std::vector<double>{1, 1, 0, 0, 0, 1}));
    for (const auto& tables : net.distributions()) EXPECT_GE(tables.size(), 3U);

    // An all-zero row: the class table alone, (n_c + 0.5) / (N + 1.5) from the empty network.
    auto zero = Instance::make(1.0, {0.0, 0.0, Instance::missingValue()});
    const auto p = net.distributionForInstance(*zero);
    ASSERT_TRUE(p.has_value());
    for (double q : *p) EXPECT_NEAR(q, 2.5 / 7.5, 1e-12);
    const auto q = net.distributionForInstance(*Instance::make(1.0, {2.0, 0.0, Instance::missingValue()}));
    ASSERT_TRUE(q.has_value());
    EXPECT_GT((*q)[0], (*q)[1]);  // w1 is present only under a and c
    EXPECT_NEAR((*q)[0] + (*q)[1] + (*q)[2], 1.0, 1e-12);
}

// Every cross-validated search with every estimator: a search scores each candidate network with the
// estimator's tables, and model averaging takes no node with two parents. A run either learns a network
// whose tables fit it (model averaging: at most one parent per node) or says why not and leaves no model;
// several draws of the searches that draw at random.
TEST(BMAEstimator, EveryCrossValidatedSearchRunsWithEveryEstimatorOrSaysWhyNot) {
    registerBayesNetClasses();
    const auto data = norvatek::testing::playTennis();
    struct Search {
        const char* name;
        std::vector<std::string> options;
    };
    const std::vector<Search> searches{{"K2Global", {"-P 2"}},
                                       {"K2Global", {"-N", "-P 3", "-S k-Fold-CV"}},
                                       {"HillClimberGlobal", {"-P 2", "-R"}},
                                       {"RepeatedHillClimberGlobal", {"-P 2", "-U 3"}},
                                       {"TabuSearchGlobal", {"-P 2", "-U 5"}},
                                       {"SimulatedAnnealingGlobal", {"-U 200", "-Q"}},
                                       {"GeneticSearchGlobal", {"-U 3", "-M", "-C"}},
                                       {"TANGlobal", {}}};
    for (const char* estimator : {"SimpleEstimator", "BMAEstimator", "MultinomialBMAEstimator"}) {
        for (const Search& search : searches) {
            for (std::uint64_t seed : {1u, 2u, 3u}) {
                SCOPED_TRACE(std::string(estimator) + " " + search.name + " seed " + std::to_string(seed));
                platform::random::seed(seed);
                std::vector<std::string> options{std::string("-Q ") + search.name, "--"};
                options.insert(options.end(), search.options.begin(), search.options.end());
                options.push_back(std::string("-E ") + estimator);
                BayesNet net;
                net.setOptions(options);
                platform::RecordingAlerts alerts;
                net.buildClassifier(*data);
                if (net.trainingFailed()) {
                    EXPECT_NE(std::string(estimator), "SimpleEstimator");
                    EXPECT_TRUE(alerts.contains(std::string(estimator) == "BMAEstimator"
                                                    ? "Bayes Model Averaging (BMA)"
                                                    : "Multinomial Bayes Model Averaging (BMA)"));
                    EXPECT_FALSE(net.distributionForInstance(*data->instance(0)).has_value());
                    continue;
                }
                EXPECT_EQ(alerts.count(), 0u);
                EXPECT_TRUE(net.tablesFitStructure());
                if (std::string(estimator) != "SimpleEstimator") {
                    for (long i = 0; i < net.getNrOfNodes(); ++i) EXPECT_LE(net.getNrOfParents(i), 1);
                }
                for (const auto& row : data->enumerateInstances()) {
                    const auto p = net.distributionForInstance(*row);
                    ASSERT_TRUE(p.has_value());
                    EXPECT_NEAR((*p)[0] + (*p)[1], 1.0, 1e-12);
                }
            }
        }
    }
}
