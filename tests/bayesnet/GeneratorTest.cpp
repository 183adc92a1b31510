// The random network generator: the random structure, its options, the alerts for impossible requests,
// and rows sampled from a network with the frequencies of its tables.

#include "bayesnet/BayesNetGenerator.h"
#include "bayesnet/BayesNetTestSupport.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchive.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace norvatek;
using norvatek::testing::bayesFixture;

namespace {

long arcCount(const BayesNet& net) {
    long arcs = 0;
    for (long i = 0; i < net.getNrOfNodes(); ++i) arcs += net.getNrOfParents(i);
    return arcs;
}

bool everyArcPointsUp(const BayesNet& net) {
    for (long i = 0; i < net.getNrOfNodes(); ++i)
        for (long p : net.getParentSet(i).getParents())
            if (p >= i) return false;
    return true;
}

std::unique_ptr<BayesNetGenerator> generator(std::vector<std::string> options) {
    auto g = std::make_unique<BayesNetGenerator>();
    g->setOptions(options);
    g->generateRandomNetwork();
    return g;
}

// Each node's value counts under each parent configuration against its table: Pearson's statistic
// below the 0.1% critical value of the chi-square distribution (scipy.stats.chi2.ppf(0.999, df), the
// level at which scipy.stats.chisquare rejects).
void expectFrequenciesOfTheTables(const BayesNetGenerator& g) {
    static const double critical[] = {0, 10.827566170662733, 13.815510557964274, 16.26623619623813};
    const auto& rows = *g.getInstances();
    for (long node = 0; node < g.getNrOfNodes(); ++node) {
        const long r = g.getCardinality(node);
        const long q = g.getParentCardinality(node);
        std::vector<double> counts(static_cast<std::size_t>(q * r), 0.0);
        for (const auto& row : rows.enumerateInstances())
            counts[static_cast<std::size_t>(g.configurationOf(node, *row, -1) * r + static_cast<long>(row->valueIndex(node)))] += 1;
        for (long j = 0; j < q; ++j) {
            double n = 0;
            for (long k = 0; k < r; ++k) n += counts[static_cast<std::size_t>(j * r + k)];
            double statistic = 0;
            for (long k = 0; k < r; ++k) {
                const double expected = n * g.getProbability(node, j, k);
                const double d = counts[static_cast<std::size_t>(j * r + k)] - expected;
                statistic += d * d / expected;
            }
            EXPECT_LT(statistic, critical[r - 1]) << g.getNodeName(node) << " configuration " << j;
        }
    }
}

class Generator : public ::testing::Test {
protected:
    void SetUp() override {
        registerBayesNetClasses();
        platform::random::seed(20261212);
    }
    platform::RecordingAlerts alerts;
};

}  // namespace

TEST_F(Generator, DefaultsMakeATreeAndOneArcUpwardsOverTenTwoValuedNodes) {
    auto g = generator({});
    EXPECT_EQ(g->getOptions(), (std::vector<std::string>{"-N 10", "-A 10", "-M 10", "-C 2", "-S 1"}));
    ASSERT_EQ(g->getNrOfNodes(), 10);
    EXPECT_EQ(g->getNodeName(0), "Node1");
    EXPECT_EQ(g->getNodeName(9), "Node10");
    EXPECT_EQ(g->getInstances()->classIndex(), 9);
    EXPECT_EQ(g->getValues(4), (std::vector<std::string>{"Value 1", "Value 2"}));
    EXPECT_EQ(arcCount(*g), 10);
    EXPECT_TRUE(everyArcPointsUp(*g));
    // The tree reaches every node: each but one has a parent or a child.
    for (long i = 0; i < 10; ++i) EXPECT_TRUE(g->getNrOfParents(i) > 0 || !g->getChildren(i).empty()) << i;
    EXPECT_TRUE(alerts.empty());

    g->generateInstances();
    EXPECT_EQ(g->getInstances()->numInstances(), 10);
    EXPECT_EQ(g->toString()->rfind("@dataset", 0), 0u);
    auto net = generator({"-B", "-N 3", "-A 2"});
    EXPECT_EQ(net->toString()->rfind("<?xml", 0), 0u);
    EXPECT_NE(net->toString()->find("<PROPERTY>position =(100,0)</PROPERTY>"), std::string::npos);

    auto copy = platform::copyByArchiving<BayesNetGenerator>(*generator({"-B", "-N 7", "-A 9", "-M 40", "-C 3"}));
    EXPECT_EQ(copy->getOptions(), (std::vector<std::string>{"-B", "-N 7", "-A 9", "-M 40", "-C 3", "-S 0"}))
        << "the seed is not kept";
}

TEST_F(Generator, ImpossibleArcCountsAlertAndEndWithinTheirBounds) {
    struct Case {
        long nodes;
        long arcs;
        long made;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases{
        {0, 10, 0, {"Number of arcs should be at most nNodes * (nNodes - 1) / 2 = 0 instead of 10"}},
        {1, 3, 0, {"Number of arcs should be at most nNodes * (nNodes - 1) / 2 = 0 instead of 3"}},
        {5, 2, 4, {"Number of arcs should be at least (nNodes - 1) = 4 instead of 2"}},
        {5, 0, 0, {"Number of arcs should be at least (nNodes - 1) = 4 instead of 0"}},
        {6, 15, 15, {}},
        {6, 40, 15, {"Number of arcs should be at most nNodes * (nNodes - 1) / 2 = 15 instead of 40"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.nodes) + " nodes, " + std::to_string(test.arcs) + " arcs");
        alerts.clear();
        auto g = generator({"-N " + std::to_string(test.nodes), "-A " + std::to_string(test.arcs)});
        EXPECT_EQ(arcCount(*g), test.made);
        EXPECT_TRUE(everyArcPointsUp(*g));
        ASSERT_EQ(alerts.count(), test.texts.size());
        for (std::size_t k = 0; k < test.texts.size(); ++k) {
            EXPECT_EQ(alerts.alerts()[k].title, "Error in Bayer Network Generation");
            EXPECT_EQ(alerts.alerts()[k].informativeText, test.texts[k]);
        }
    }
}

// Three nodes of 162 values joined by every arc give the last a table of 162^3 = 4,251,528 numbers, more
// than a network may hold: the network is refused before its tables are drawn (they were drawn, and larger
// requests ran out of memory), and no rows follow.
TEST_F(Generator, ANetworkWhoseTablesWouldNotFitIsRefused) {
    auto g = generator({"-N 3", "-A 3", "-C 162", "-M 5"});
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "Error in Bayer Network Generation");
    EXPECT_EQ(alerts.last().informativeText,
              "Node Node3 has the largest of the network's tables, which together would hold more than 4194304 "
              "numbers, the most a network may hold. Fewer parents (a maximum number of parents for the search) or "
              "fewer values keep them within the limit.");
    EXPECT_EQ(g->getNrOfNodes(), 0);
    g->generateInstances();
    EXPECT_EQ(g->getInstances()->numInstances(), 0);
    // Three of 161 values pass the limit together (161^3 + 161^2 + 161 = 4,199,363); of 160 they fit.
    alerts.clear();
    EXPECT_EQ(generator({"-N 3", "-A 3", "-C 161"})->getNrOfNodes(), 0);
    EXPECT_EQ(alerts.count(), 1u);
    alerts.clear();
    EXPECT_EQ(generator({"-N 3", "-A 3", "-C 160"})->getNrOfNodes(), 3);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Generator, SampledRowsFollowTheTables) {
    for (const auto& options : {std::vector<std::string>{"-M 10000"},
                                std::vector<std::string>{"-M 10000", "-F " + bayesFixture("commute.bif")}}) {
        SCOPED_TRACE(options.back());
        auto g = generator(options);
        g->generateInstances();
        ASSERT_EQ(g->getInstances()->numInstances(), 10000);
        expectFrequenciesOfTheTables(*g);
    }
    EXPECT_TRUE(alerts.empty());

    // The stop button ends a long run; the rows made so far stay.
    auto stopped = generator({"-M 10000"});
    {
        platform::StopScope running;
        platform::requestStop();
        stopped->generateInstances();
        platform::clearStopRequest();
    }
    EXPECT_EQ(stopped->getInstances()->numInstances(), 4095);
    EXPECT_EQ(stopped->getOutputResults(), "Stopped: 4095 of 10000 rows generated; they are kept.\n");
}

// The seed option seeds the draws: the same options give the same network and rows on every run, whatever
// was drawn before; another seed gives other rows.
TEST_F(Generator, TheSeedGivesTheSameNetworkAndRowsOnEveryRun) {
    const auto made = [](std::vector<std::string> options) {
        platform::random::seedFromSystem();
        auto g = generator(std::move(options));
        g->generateInstances();
        return std::make_pair(g->toXMLBIF03(), *g->toString());
    };
    for (const auto& options : {std::vector<std::string>{"-S 1", "-M 50"},
                                std::vector<std::string>{"-S -7", "-N 6", "-A 8", "-C 3", "-M 50"},
                                std::vector<std::string>{"-S 3", "-M 50", "-F " + bayesFixture("commute.bif")}}) {
        SCOPED_TRACE(options.front());
        const auto first = made(options);
        EXPECT_EQ(made(options), first);
        auto other = options;
        other.front() = "-S 12345";
        EXPECT_NE(made(other).second, first.second);
    }
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Generator, ACyclicFileGivesNoRowsAndAShortTableItsLastValue) {
    const auto path = std::filesystem::temp_directory_path() / "norvatek-generator-cycle.xml";
    std::ofstream(path) << R"(<?xml version="1.0"?>
<BIF VERSION="0.3"><NETWORK><NAME>cycle</NAME>
<VARIABLE TYPE="nature"><NAME>a</NAME><OUTCOME>0</OUTCOME><OUTCOME>1</OUTCOME></VARIABLE>
<VARIABLE TYPE="nature"><NAME>b</NAME><OUTCOME>0</OUTCOME><OUTCOME>1</OUTCOME></VARIABLE>
<DEFINITION><FOR>a</FOR><GIVEN>b</GIVEN><TABLE>.5 .5 .5 .5</TABLE></DEFINITION>
<DEFINITION><FOR>b</FOR><GIVEN>a</GIVEN><TABLE>.5 .5 .5 .5</TABLE></DEFINITION>
</NETWORK></BIF>)";
    auto cyclic = generator({"-M 5", "-F " + path.string()});
    cyclic->generateInstances();
    EXPECT_EQ(cyclic->getInstances()->numInstances(), 0);
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().informativeText, path.string() + ": Node a lies on a directed cycle.");

    // A table whose probabilities sum to 0 cannot cover any draw: every row takes the last value.
    auto g = generator({"-N 2", "-A 1", "-M 50", "-C 3"});
    for (const auto& entry : g->distributions()[0]) *entry = DiscreteEstimatorBayes(3, 0.0);
    g->generateInstances();
    for (const auto& row : g->getInstances()->enumerateInstances()) EXPECT_EQ(row->valueIndex(0), 2.0);
}
