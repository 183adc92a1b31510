// Fixed-shape structures: naive Bayes from the class at any position, and the tree-augmented network
// against a maximum spanning tree of conditional mutual information (make_tree_fixture.py).

#include "bayesnet/BayesNet.h"
#include "bayesnet/BayesNetTestSupport.h"
#include "bayesnet/TreeSearch.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace norvatek;

namespace {

std::shared_ptr<BayesNet> learnWith(const InstancesDataset& data, std::shared_ptr<SearchAlgorithm> search,
                                std::vector<std::string> options = {}) {
    search->setOptions(options);
    auto net = std::make_shared<BayesNet>();
    net->setSearchAlgorithm(std::move(search));
    net->buildClassifier(data);
    return net;
}

// The arcs other than those from the class, as (tail, head).
std::set<std::pair<long, long>> treeArcs(const BayesNet& net, long classIndex) {
    std::set<std::pair<long, long>> arcs;
    for (long i = 0; i < net.getNrOfNodes(); ++i)
        for (long p : net.getParentSet(i).getParents())
            if (p != classIndex) arcs.emplace(p, i);
    return arcs;
}

}  // namespace

TEST(NaiveBayesSearch, TheClassIsTheOnlyParentWhereverItStands) {
    for (long classIndex : {0L, 2L, 4L}) {
        auto data = norvatek::testing::playTennis();
        data->setClassIndex(classIndex);
        auto net = learnWith(*data, std::make_shared<NaiveBayesSearch>());
        for (long i = 0; i < 5; ++i)
            EXPECT_EQ(net->getParentSet(i).getParents(),
                      i == classIndex ? std::vector<long>{} : std::vector<long>{classIndex})
                << classIndex;
    }
}

TEST(TAN, TheTreeIsTheMaximumSpanningTreeOfConditionalInformation) {
    auto data = norvatek::testing::commuteData();
    auto net = learnWith(*data, std::make_shared<TAN>(), {"-S ENTROPY"});
    std::set<std::pair<long, long>> expected;
    std::ifstream in(norvatek::testing::bayesFixture("commute-tan.txt"));
    for (long a, b; in >> a >> b;) expected.emplace(a, b);
    ASSERT_EQ(expected.size(), 6U);
    std::set<std::pair<long, long>> undirected;
    for (auto [tail, head] : treeArcs(*net, 7)) undirected.emplace(std::min(tail, head), std::max(tail, head));
    EXPECT_EQ(undirected, expected);
    for (long i = 0; i < 7; ++i) {
        EXPECT_TRUE(net->getParentSet(i).contains(7));
        EXPECT_LE(net->getNrOfParents(i), 2);
    }

    // From an initial network without arcs, the Markov-blanket correction makes every attribute a child of
    // the class before the tree is grown: the same network as from the naive start.
    std::string bif = "<BIF VERSION=\"0.3\"><NETWORK><NAME>empty</NAME>";
    for (long a = 0; a < 8; ++a) {
        bif += "<VARIABLE><NAME>" + data->attributeIndex(a)->name() + "</NAME>";
        for (long v = 0; v < data->attributeIndex(a)->numValues(); ++v)
            bif += "<OUTCOME>" + data->attributeIndex(a)->value(v) + "</OUTCOME>";
        bif += "</VARIABLE>";
    }
    const std::string path = ::testing::TempDir() + "commute-empty.bif";
    std::ofstream(path) << bif + "</NETWORK></BIF>";
    auto corrected = std::make_shared<TAN>();
    corrected->setInitialBIFFile(path);
    const auto before = learnWith(*data, corrected, {"-S ENTROPY", "-mbc"});
    for (long i = 0; i < 8; ++i)
        EXPECT_EQ(before->getParentSet(i).getParents(), net->getParentSet(i).getParents()) << i;
}

TEST(TAN, EqualWeightsFollowTheScanAndSmallDataGetNoTree) {
    // Constant attributes: every gain is 0, so edge 0 joins the two lowest attributes and each later pass
    // links the next attribute to the first one in the scan; with one attribute there is no tree.
    platform::RecordingAlerts alerts;
    for (long attributes : {1L, 2L, 4L}) {
        std::vector<std::pair<std::string, std::vector<std::string>>> header;
        for (long a = 0; a < attributes; ++a) header.push_back({"x" + std::to_string(a), {"u", "v"}});
        header.push_back({"class", {"yes", "no"}});
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < 6; ++i) {
            std::vector<std::string> row(static_cast<std::size_t>(attributes), "u");
            row.push_back(i % 2 ? "yes" : "no");
            rows.push_back(row);
        }
        auto data = norvatek::testing::nominalData("flat", header, rows);
        std::set<std::pair<long, long>> expected;
        for (long a = 1; a < attributes; ++a) expected.emplace(0, a);
        for (bool global : {false, true}) {
            std::shared_ptr<SearchAlgorithm> search;
            if (global)
                search = std::make_shared<TANGlobal>();
            else
                search = std::make_shared<TAN>();
            auto net = learnWith(*data, search, {"-S ENTROPY"});
            if (!global) {
                EXPECT_EQ(treeArcs(*net, attributes), expected) << attributes;
            }
            EXPECT_EQ(treeArcs(*net, attributes).size(), expected.size()) << attributes << global;
            EXPECT_EQ(search->getMaxNrOfParents(), 2);
        }
    }
    EXPECT_TRUE(alerts.empty());
}

TEST(TAN, OptionsSurviveRoundTripsAndCopies) {
    registerBayesNetClasses();
    for (const auto& [name, given] :
         {std::pair<std::string, std::vector<std::string>>{"TAN", {"-mbc", "-S MDL"}},
          {"TANGlobal", {"-S k-Fold-CV", "-Q"}},
          {"NaiveBayesSearch", {}}}) {
        auto options = given;
        auto search = Utilities::forName<SearchAlgorithm>(name, &options);
        ASSERT_NE(search, nullptr) << name;
        EXPECT_EQ(search->getOptions(), given) << name;
        EXPECT_EQ(search->clone()->getOptions(), given) << name;
    }
}
