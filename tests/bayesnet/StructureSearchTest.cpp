// Structure searches: the structural tests of the search base, local node scores against gammaln over
// crosstabs, cross-validated scores, K2 and hill climbing against references, options and copies.

#include "bayesnet/BIFReader.h"
#include "bayesnet/BayesNetTestSupport.h"
#include "bayesnet/HillClimber.h"
#include "bayesnet/K2.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "data/core/Utilities.h"
#include "data/io/DataSourcesConverters.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/StatusLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <tuple>
#include <sstream>

using namespace norvatek;
using norvatek::testing::bayesFixture;

namespace {

// A network over the data with no arcs, its tables unset, ready for a search's scores.
std::shared_ptr<BayesNet> emptyNetwork(std::shared_ptr<InstancesDataset> data) {
    auto net = std::make_shared<BayesNet>();
    net->setInstances(std::move(data));
    return net;
}

std::vector<std::vector<long>> parentLists(const BayesNet& net) {
    std::vector<std::vector<long>> out;
    for (long i = 0; i < net.getNrOfNodes(); ++i) out.push_back(net.getParentSet(i).getParents());
    return out;
}

}  // namespace

TEST(SearchAlgorithm, ArcTestsLeaveTheParentSetsAlone) {
    auto net = emptyNetwork(norvatek::testing::nominalData(
        "d", {{"a", {"0", "1"}}, {"b", {"0", "1"}}, {"c", {"0", "1"}}, {"d", {"0", "1"}}}, {}));
    const auto& data = *net->getInstances();
    net->getParentSet(1).addParent(0, data);  // a -> b -> c
    net->getParentSet(2).addParent(1, data);
    const auto before = parentLists(*net);
    struct Case {
        long head, tail;
        bool add, reverse;
    };
    for (const Case& c : {Case{0, 0, false, false}, Case{1, 0, false, true}, Case{0, 2, false, false},
                          Case{2, 0, true, false}, Case{3, 2, true, false}, Case{2, 1, false, true}}) {
        EXPECT_EQ(SearchAlgorithm::addArcMakesSense(*net, data, c.head, c.tail), c.add)
            << c.tail << "->" << c.head;
        EXPECT_EQ(SearchAlgorithm::reverseArcMakesSense(*net, data, c.head, c.tail), c.reverse)
            << c.tail << "->" << c.head;
        EXPECT_EQ(parentLists(*net), before);
    }
    net->getParentSet(2).addParent(0, data);  // a -> c directly too: turning a -> b round stays acyclic,
    EXPECT_TRUE(SearchAlgorithm::reverseArcMakesSense(*net, data, 1, 0));
    EXPECT_FALSE(SearchAlgorithm::reverseArcMakesSense(*net, data, 2, 0));  // but a -> c has another path
}

TEST(SearchAlgorithm, MarkovBlanketCorrectionAndInitialNetworks) {
    platform::RecordingAlerts alerts;
    // Class d (last). a -> b, b has no tie to d; c is a parent of d's child... here c -> d already.
    auto net = emptyNetwork(norvatek::testing::nominalData(
        "d", {{"a", {"0", "1"}}, {"b", {"0", "1"}}, {"c", {"0", "1"}}, {"d", {"0", "1"}}}, {}));
    const auto& data = *net->getInstances();
    net->getParentSet(3).addParent(2, data);  // c -> d: c is an ancestor in the blanket
    net->getParentSet(2).addParent(0, data);  // a -> c: a is an ancestor outside the blanket
    SearchAlgorithm search;
    search.doMarkovBlanketCorrection(*net, data);
    EXPECT_EQ(net->getParentSet(3).getParents(), (std::vector<long>{2, 0}));  // a becomes a parent of d
    EXPECT_EQ(net->getParentSet(1).getParents(), (std::vector<long>{3}));     // b gets d as its parent

    // At 1024 parent configurations the class takes no further parent.
    std::vector<std::pair<std::string, std::vector<std::string>>> wide;
    for (int i = 0; i < 12; ++i) wide.push_back({"x" + std::to_string(i), {"0", "1"}});
    auto many = emptyNetwork(norvatek::testing::nominalData("w", wide, {}));
    const auto& manyData = *many->getInstances();
    for (long p = 0; p < 10; ++p) many->getParentSet(11).addParent(p, manyData);
    many->getParentSet(0).addParent(10, manyData);  // x10 -> x0 -> class: x10 an ancestor outside
    search.doMarkovBlanketCorrection(*many, manyData);
    EXPECT_EQ(many->getParentSet(11).getNrOfParents(), 10);

    // An initial network naming a parent the data lack: a warning, the arc left out, the others taken.
    const std::string path = ::testing::TempDir() + "initial.bif";
    std::ofstream(path) << R"(<BIF VERSION="0.3"><NETWORK><NAME>n</NAME>
<VARIABLE><NAME>a</NAME><OUTCOME>0</OUTCOME><OUTCOME>1</OUTCOME></VARIABLE>
<VARIABLE><NAME>ghost</NAME><OUTCOME>0</OUTCOME><OUTCOME>1</OUTCOME></VARIABLE>
<VARIABLE><NAME>b</NAME><OUTCOME>0</OUTCOME><OUTCOME>1</OUTCOME></VARIABLE>
<DEFINITION><FOR>b</FOR><GIVEN>a</GIVEN><GIVEN>ghost</GIVEN><TABLE>.5 .5 .5 .5 .5 .5 .5 .5</TABLE></DEFINITION>
</NETWORK></BIF>)";
    auto start = emptyNetwork(norvatek::testing::nominalData(
        "d", {{"a", {"0", "1"}}, {"b", {"0", "1"}}, {"c", {"0", "1"}}, {"d", {"0", "1"}}}, {}));
    SearchAlgorithm initial;
    initial.setInitialBIFFile(path);
    initial.buildStructure(*start, *start->getInstances());
    EXPECT_EQ(parentLists(*start), (std::vector<std::vector<long>>{{}, {0}, {}, {}}));
    EXPECT_EQ(initial.getOutputResults(),
              "Warning: Node  ghost is ignored. It is found in initial network but not in data set.");
}

TEST(LocalScores, NodeScoresOfHandCountsAndOfTheFixture) {
    // Counts (3, 1 | 0, 2) of a two-valued node under a two-valued parent; R lgamma by hand.
    auto small = norvatek::testing::nominalData(
        "s", {{"p", {"0", "1"}}, {"x", {"0", "1"}}},
        {{"0", "0"}, {"0", "0"}, {"0", "0"}, {"0", "1"}, {"1", "1"}, {"1", "1"}});
    auto net = emptyNetwork(small);
    net->getParentSet(1).addParent(0, *small);
    K2 search;
    search.localScoreSearchAlgorithm(*net, *small);
    struct Case {
        int type;
        double alpha, expected;
    };
    for (const Case& c : {Case{Scoreable::BAYES, 0.5, -4.2234216}, Case{Scoreable::BAYES, 1.0, -4.0943446},
                          Case{Scoreable::BDeu, 0.5, -4.4953553}, Case{Scoreable::ENTROPY, 0.5, -2.2493406},
                          Case{Scoreable::MDL, 0.5, -4.0411000}, Case{Scoreable::AIC, 0.5, -4.2493406}}) {
        search.setScoreType(c.type);
        search.setAlpha(c.alpha);
        EXPECT_NEAR(search.calcNodeScore(1), c.expected, 5e-8) << c.type << " " << c.alpha;
    }

    // make_search_fixtures.py: every node with every parent set of up to two parents, gammaln over crosstabs;
    // the AD-tree gives the same with the parents in either order.
    auto data = norvatek::testing::commuteData();
    BayesNet commute;
    commute.setInstances(data);
    commute.setUseADTree(true);
    K2 scorer;
    scorer.localScoreSearchAlgorithm(commute, *data);
    std::ifstream in(bayesFixture("commute-scores.txt"));
    long lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        std::istringstream words(line);
        std::vector<long> nodes;
        for (std::string w; words >> w && w != ":";) nodes.push_back(std::stol(w));
        commute.initStructure();
        for (std::size_t p = 1; p < nodes.size(); ++p)
            commute.getParentSet(nodes[0]).addParent(nodes[p], *data);
        for (int type = 0; type < 5; ++type) {
            double expected = 0;
            words >> expected;
            scorer.setScoreType(type);
            ASSERT_NEAR(scorer.calcNodeScorePlain(nodes[0]), expected, 1e-10 * std::abs(expected)) << line;
        }
    }
    EXPECT_EQ(lines, 232);
    // The AD-tree counts the same whatever the order of the parents.
    commute.buildADTree();
    for (const std::vector<long>& parents : {std::vector<long>{6, 1, 3}, {3, 6, 1}, {1, 3, 6}}) {
        commute.initStructure();
        for (long p : parents) commute.getParentSet(5).addParent(p, *data);
        for (int type = 0; type < 5; ++type) {
            scorer.setScoreType(type);
            EXPECT_NEAR(scorer.calcNodeScoreADTree(5), scorer.calcNodeScorePlain(5), 1e-9) << type;
        }
    }

    // The network's BAYES score from its tables is the sum of its node scores.
    BayesNet built;
    built.setSearchAlgorithm(std::make_shared<K2>());
    built.buildClassifier(*data);
    K2 sum;
    sum.localScoreSearchAlgorithm(built, *data);
    double total = 0;
    for (long i = 0; i < 8; ++i) total += sum.calcNodeScore(i);
    EXPECT_NEAR(sum.logScore(-1), total, 1e-8);
}

TEST(GlobalScores, FoldsTablesAndLeaveOneOutAgainstCategoricalFits) {
    EXPECT_EQ(GlobalScoreSearchAlgorithm::foldEnds(25, 10),
              (std::vector<long>{2, 5, 7, 10, 12, 15, 17, 20, 22, 25}));
    EXPECT_EQ(GlobalScoreSearchAlgorithm::foldEnds(3, 5), (std::vector<long>{0, 1, 1, 2, 3}));

    // make_search_fixtures.py: CategoricalNB fits on the other 13 rows.
    std::ifstream in(bayesFixture("playtennis-loo.txt"));
    double probabilistic = 0, zeroOne = 0;
    in >> probabilistic >> zeroOne;
    auto data = norvatek::testing::playTennis();
    BayesNet net;
    net.setSearchAlgorithm(std::make_shared<SearchAlgorithm>());
    net.buildClassifier(*data);
    auto tables = [&] {
        std::vector<double> all;
        for (const auto& node : net.distributions())
            for (const auto& entry : node)
                all.insert(all.end(), entry->counts().begin(), entry->counts().end());
        return all;
    };
    const auto estimated = tables();
    K2Global search;
    EXPECT_NEAR(search.leaveOneOutCV(net), probabilistic, 1e-12);
    EXPECT_EQ(tables(), estimated);
    search.setUseProb(false);
    EXPECT_NEAR(search.leaveOneOutCV(net), zeroOne, 1e-12);
    search.kFoldCV(net, 4);
    EXPECT_EQ(tables(), estimated);
    search.cumulativeCV(net);
    auto doubled = tables();
    for (std::size_t i = 0; i < doubled.size(); ++i)
        EXPECT_DOUBLE_EQ(doubled[i] - estimated[i], estimated[i] - 0.5 * (estimated[i] != 0)) << i;

    // The candidate scores leave the parent sets as they were.
    const auto before = parentLists(net);
    EXPECT_EQ(search.calcScoreWithReversedParent(0, 1), GlobalScoreSearchAlgorithm::kNotApplicable);
    EXPECT_GT(search.calcScoreWithReversedParent(0, 4), 0.0);
    EXPECT_GT(search.calcScoreWithMissingParent(2, 4), 0.0);
    EXPECT_GT(search.calcScoreWithExtraParent(2, 0), 0.0);
    EXPECT_EQ(parentLists(net), before);
}

TEST(K2, DefaultsKeepNaiveBayesAndAnOrderedRunFindsTheAuthoredArcs) {
    K2 k2;
    std::vector<std::string> none;
    k2.setOptions(none);
    EXPECT_EQ(k2.getOptions(), (std::vector<std::string>{"-P 100000", "-S BAYES"}));

    auto tennis = norvatek::testing::playTennis();
    BayesNet naive;
    naive.setSearchAlgorithm(std::make_shared<K2>());
    naive.buildClassifier(*tennis);
    EXPECT_EQ(parentLists(naive), (std::vector<std::vector<long>>{{4}, {4}, {4}, {4}, {}}));

    // The commute columns are in topological order; with the root Season as the class, K2 keeps that order.
    auto data = norvatek::testing::commuteData();
    data->setClassIndex(0);
    BayesNet net;
    std::vector<std::string> options{"-Q K2", "--", "-N", "-P 3"};
    registerBayesNetClasses();
    net.setOptions(options);
    net.buildClassifier(*data);
    // The authored arcs, each node's parents in the order K2 took them.
    EXPECT_EQ(parentLists(net),
              (std::vector<std::vector<long>>{{}, {0}, {}, {2, 1}, {0}, {4, 3}, {1, 5}, {5, 2}}));
}

TEST(HillClimber, StepsEqualAReferenceClimberAndEachRaisesTheScore) {
    // make_search_fixtures.py: the same climber in Python (BAYES, alpha 0.5, -N -R -P 3).
    std::ifstream in(bayesFixture("commute-hillclimb.txt"));
    std::string expectedLog;
    std::getline(in, expectedLog);
    std::vector<std::vector<long>> expectedParents;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        long node = 0;
        words >> node;
        std::vector<long> parents;
        for (long p; words >> p;) parents.push_back(p);
        expectedParents.push_back(parents);
    }
    auto data = norvatek::testing::commuteData();
    for (bool adTree : {false, true}) {
        BayesNet net;
        auto climber = std::make_shared<HillClimber>();
        std::vector<std::string> options{"-N", "-R", "-P 3"};
        climber->setOptions(options);
        net.setSearchAlgorithm(climber);
        net.setUseADTree(adTree);
        net.setDebug(true);
        net.buildClassifier(*data);
        EXPECT_EQ(climber->getOutputResults(), expectedLog) << adTree;
        EXPECT_EQ(parentLists(net), expectedParents) << adTree;
    }

    // Replaying the log: every step is allowed and raises the summed node scores by its own change.
    auto replay = emptyNetwork(data);
    K2 scorer;
    scorer.localScoreSearchAlgorithm(*replay, *data);
    auto total = [&] {
        double sum = 0;
        for (long i = 0; i < 8; ++i) sum += scorer.calcNodeScore(i);
        return sum;
    };
    double score = total();
    std::istringstream steps(expectedLog);
    int applied = 0;
    for (std::string kind, arrow; steps >> kind;) {
        long head = 0, tail = 0;
        steps >> head >> arrow >> tail;  // "Add 5 -> 7Add 6 -> 5": the number ends where the next kind starts
        auto& parents = replay->getParentSet(head);
        if (kind == "Add") {
            ASSERT_TRUE(SearchAlgorithm::addArcMakesSense(*replay, *data, head, tail));
            parents.addParent(tail, *data);
        } else if (kind == "Del") {
            parents.deleteParent(tail, *data);
        } else {
            ASSERT_TRUE(SearchAlgorithm::reverseArcMakesSense(*replay, *data, head, tail));
            parents.deleteParent(tail, *data);
            replay->getParentSet(tail).addParent(head, *data);
        }
        const double next = total();
        EXPECT_GT(next, score) << kind << " " << head << " -> " << tail;
        score = next;
        ++applied;
    }
    EXPECT_EQ(applied, 10);

    // The climb ends in the authored network's equivalence class: the same skeleton and V-structures.
    BIFReader authored;
    authored.processFile(bayesFixture("commute.bif"));
    const auto shape = [](const std::vector<std::vector<long>>& parents) {
        std::set<std::pair<long, long>> skeleton;
        for (long c = 0; c < static_cast<long>(parents.size()); ++c)
            for (long p : parents[static_cast<std::size_t>(c)]) skeleton.emplace(std::min(p, c), std::max(p, c));
        std::set<std::tuple<long, long, long>> colliders;
        for (long c = 0; c < static_cast<long>(parents.size()); ++c)
            for (long a : parents[static_cast<std::size_t>(c)])
                for (long b : parents[static_cast<std::size_t>(c)])
                    if (a < b && !skeleton.count({a, b})) colliders.emplace(a, b, c);
        return std::pair(skeleton, colliders);
    };
    EXPECT_EQ(shape(expectedParents), shape(parentLists(authored)));
}

TEST(HillClimber, ARefusedInitialNetworkLeavesNoModel) {
    // outlook and temperature each other's parent: the climb must not start from (and keep) the cycle.
    const std::string path = ::testing::TempDir() + "cyclic-start.bif";
    std::ofstream(path) << R"(<BIF VERSION="0.3"><NETWORK><NAME>n</NAME>
<VARIABLE><NAME>outlook</NAME><OUTCOME>sunny</OUTCOME><OUTCOME>overcast</OUTCOME><OUTCOME>rainy</OUTCOME></VARIABLE>
<VARIABLE><NAME>temperature</NAME><OUTCOME>hot</OUTCOME><OUTCOME>mild</OUTCOME><OUTCOME>cool</OUTCOME></VARIABLE>
<DEFINITION><FOR>outlook</FOR><GIVEN>temperature</GIVEN><TABLE>1 0 0 0 1 0 0 0 1</TABLE></DEFINITION>
<DEFINITION><FOR>temperature</FOR><GIVEN>outlook</GIVEN><TABLE>1 0 0 0 1 0 0 0 1</TABLE></DEFINITION>
</NETWORK></BIF>)";
    registerBayesNetClasses();
    platform::RecordingAlerts alerts;
    const auto data = norvatek::testing::playTennis();
    // The climber takes the file from its option; every search starts through the base.
    std::vector<std::string> options{"-X " + path};
    auto climber = std::make_shared<HillClimber>();
    climber->setOptions(options);
    auto global = std::make_shared<HillClimberGlobal>();
    global->setInitialBIFFile(path);
    for (const std::shared_ptr<SearchAlgorithm>& search :
         {std::shared_ptr<SearchAlgorithm>(climber), std::shared_ptr<SearchAlgorithm>(global)}) {
        const std::string className = search->className();
        alerts.clear();
        BayesNet net;
        net.setSearchAlgorithm(search);
        net.buildClassifier(*data);
        EXPECT_FALSE(net.distributionForInstance(*data->instance(0)).has_value()) << className;
        EXPECT_NE(net.toString()->find("No model built yet."), std::string::npos) << className;
        ASSERT_EQ(alerts.count(), 1u) << className;
        EXPECT_EQ(alerts.last().informativeText, path + ": Node outlook lies on a directed cycle.");
        // An evaluation of it stops there, with no statistics.
        AbstractClassifier runner;
        EXPECT_EQ(runner.runClassifier(net, data, {"-no-cv"}), "") << className;
        EXPECT_EQ(alerts.last().informativeText, path + ": Node outlook lies on a directed cycle.");
    }
}

TEST(Searches, OptionsSurviveRoundTripsAndArchiveCopies) {
    registerBayesNetClasses();
    platform::RecordingAlerts alerts;
    struct Case {
        std::string className;
        std::vector<std::string> options;
    };
    for (const Case& c : {Case{"K2", {"-P 2", "-N", "-R", "-mbc", "-S MDL"}},
                          Case{"K2Global", {"-P 3", "-N", "-mbc", "-S k-Fold-CV", "-Q"}},
                          Case{"HillClimber", {"-R", "-N", "-X net.bif", "-P 4", "-S ENTROPY"}},
                          Case{"HillClimberGlobal", {"-R", "-P 2", "-S Cumulative-CV", "-Q"}}}) {
        auto options = c.options;
        auto search = Utilities::forName<SearchAlgorithm>(c.className, &options);
        ASSERT_NE(search, nullptr) << c.className;
        EXPECT_EQ(search->getOptions(), c.options) << c.className;
        auto again = search->getOptions();
        auto fresh = Utilities::forName<SearchAlgorithm>(c.className, &again);
        EXPECT_EQ(fresh->getOptions(), c.options) << c.className;
        EXPECT_EQ(search->clone()->getOptions(), c.options) << c.className;
    }
    EXPECT_TRUE(alerts.empty());
    K2 k2;
    std::vector<std::string> lowerCase{"-S bayes", "-mbc"};
    k2.setScoreType(Scoreable::AIC);
    k2.setOptions(lowerCase);
    EXPECT_EQ(k2.getScoreType(), Scoreable::AIC);
}

TEST(HillClimberGlobal, EveryStepRaisesTheCrossValidatedScore) {
    auto data = norvatek::testing::playTennis();
    BayesNet net;
    auto climber = std::make_shared<HillClimberGlobal>();
    std::vector<std::string> options{"-R", "-P 2", "-Q"};
    climber->setOptions(options);
    net.setSearchAlgorithm(climber);
    net.setDebug(true);
    net.buildClassifier(*data);
    ASSERT_FALSE(climber->getOutputResults().empty());

    // Replaying the steps on the naive start: the 0/1 leave-one-out score rises strictly at each.
    BayesNet replay;
    replay.setSearchAlgorithm(std::make_shared<SearchAlgorithm>());
    replay.buildClassifier(*data);
    HillClimberGlobal scorer;
    scorer.setUseProb(false);
    double score = scorer.calcScore(replay);
    std::istringstream steps(climber->getOutputResults());
    for (std::string kind, arrow; steps >> kind;) {
        long head = 0, tail = 0;
        steps >> head >> arrow >> tail;
        auto& parents = replay.getParentSet(head);
        if (kind == "Add") parents.addParent(tail, *replay.getInstances());
        if (kind == "Del" || kind == "Rev") parents.deleteParent(tail, *replay.getInstances());
        if (kind == "Rev") replay.getParentSet(tail).addParent(head, *replay.getInstances());
        const double next = scorer.calcScore(replay);
        EXPECT_GT(next, score) << kind << " " << head << " -> " << tail;
        score = next;
    }
    EXPECT_EQ(parentLists(replay), parentLists(net));
}

TEST(HillClimber, AStopRequestKeepsTheStructureFoundSoFar) {
    auto data = norvatek::testing::commuteData();
    for (bool k2 : {false, true}) {
        // The search alone runs under the stop request (the preparation of a build honours it too).
        BayesNet net;
        net.setInstances(data);
        net.setEstimator(std::make_shared<SimpleEstimator>());
        std::vector<std::string> options{"-N", "-P 3"};
        std::shared_ptr<SearchAlgorithm> search;
        if (k2)
            search = std::make_shared<K2>();
        else
            search = std::make_shared<HillClimber>();
        search->setOptions(options);
        {
            platform::StopScope running;
            platform::requestStop();
            search->buildStructure(net, *data);
            platform::clearStopRequest();
        }
        net.estimateCPTs();
        long arcs = 0;
        for (long i = 0; i < 8; ++i) arcs += net.getNrOfParents(i);
        EXPECT_EQ(arcs, k2 ? 0 : 1) << "one step, then the stop";
        EXPECT_TRUE(net.distributionForInstance(*data->instance(0)).has_value());
    }
}

namespace {

std::shared_ptr<InstancesDataset> irisTimes(double scale) {
    auto data = DataSourcesConverters::read(std::string(NORVATEK_FIXTURES_DIR) + "/classifiers/iris.csv");
    EXPECT_TRUE(data);
    data->setClassIndex(data->numAttributes() - 1);
    for (const auto& row : data->enumerateInstances())
        for (long a = 0; a < data->classIndex(); ++a) row->setValue(a, row->valueIndex(a) * scale);
    return data;
}

}  // namespace

// The network learns the same from the same data at any scale: its discretized nodes keep values of their
// own. Times 1e-300 the bins' labels collided and K2's node score counted past its tables (a segmentation
// fault); times 1e300 the same cuts printed in full.
TEST(BayesNet, IrisAtAnyScaleGivesTheSameNetwork) {
    registerBayesNetClasses();
    const auto plain = irisTimes(1.0);
    BayesNet reference;
    reference.buildClassifier(*plain);
    ASSERT_FALSE(reference.trainingFailed());
    for (const double scale : {1e-300, 1e-150, 1e150, 1e300}) {
        SCOPED_TRACE(scale);
        const auto data = irisTimes(scale);
        for (const char* search : {"K2", "HillClimber", "TAN"}) {
            SCOPED_TRACE(search);
            platform::RecordingAlerts alerts;
            auto net = AbstractClassifier::forName("BayesNet", {std::string("-Q ") + search});
            ASSERT_TRUE(net);
            net->buildClassifier(*data);
            ASSERT_FALSE(net->trainingFailed());
            for (const auto& alert : alerts.alerts()) ADD_FAILURE() << alert.title << ": " << alert.informativeText;
            const auto& nodes = *dynamic_cast<BayesNet&>(*net).getInstances();
            for (long a = 0; a < nodes.numAttributes(); ++a) {
                const auto labels = *nodes.attributeIndex(a)->enumerateValues();
                EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
                EXPECT_EQ(labels.size(), static_cast<std::size_t>(reference.getCardinality(a)));
            }
            if (std::string(search) != "K2") continue;
            for (long r = 0; r < data->numInstances(); r += 7) {
                const auto expected = *reference.distributionForInstance(*plain->instance(r));
                const auto got = *net->distributionForInstance(*data->instance(r));
                for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(got[k], expected[k], 1e-12) << r;
            }
        }
    }
}

// A numeric class has no values for the network to count: the network refuses it with a message and keeps
// no model (its copy of the rows once failed with a segmentation fault).
TEST(BayesNet, ANumericClassIsRefusedWithAMessage) {
    registerBayesNetClasses();
    auto data = irisTimes(1.0);
    data->setClassIndex(0);
    platform::RecordingAlerts alerts;
    BayesNet net;
    net.buildClassifier(*data);
    EXPECT_TRUE(net.trainingFailed());
    EXPECT_TRUE(alerts.contains("Bayes Network Error", "BayesNet learns a nominal class; the class \"x0\" is not nominal."));
    EXPECT_EQ(net.getNrOfNodes(), 0);
}
