// Structure from conditional-independence tests: skeletons, V-structures, orientation rules and the
// rebuilt parent sets on small fixtures whose independences are known.

#include "bayesnet/BayesNet.h"
#include "bayesnet/BayesNetTestSupport.h"
#include "bayesnet/CISearch.h"
#include "data/core/Utilities.h"

#include <gtest/gtest.h>

#include <set>

using namespace norvatek;

namespace {

// a and b independent and uniform; c = a + b; d = 1 when c is 2 (only with `withD`).
std::shared_ptr<InstancesDataset> collider(bool withD) {
    std::vector<std::pair<std::string, std::vector<std::string>>> header{
        {"a", {"0", "1"}}, {"b", {"0", "1"}}, {"c", {"0", "1", "2"}}};
    if (withD) header.push_back({"d", {"0", "1"}});
    std::vector<std::vector<std::string>> rows;
    // Each of the four combinations of a and b comes 50 times, 200 rows in all, so a and b are
    // exactly independent in the sample, not just nearly so. c is fixed by the two, which makes
    // them dependent once c is known.
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int i = 0; i < 50; ++i) {
                std::vector<std::string> row{std::to_string(a), std::to_string(b), std::to_string(a + b)};
                if (withD) row.push_back(a + b == 2 ? "1" : "0");
                rows.push_back(row);
            }
    return norvatek::testing::nominalData("collider", header, rows);
}

// Arcs come out as (parent, child) pairs in a set, so the order in which a search added the
// parents doesn't affect a comparison.
std::set<std::pair<long, long>> arcs(const BayesNet& net) {
    std::set<std::pair<long, long>> out;
    for (long i = 0; i < net.getNrOfNodes(); ++i)
        for (long p : net.getParentSet(i).getParents()) out.emplace(p, i);
    return out;
}

}  // namespace

TEST(ICSSearchAlgorithm, VStructuresRulesAndTheFallback) {
    struct Case {
        bool withD;
        std::string cardinality;
        std::set<std::pair<long, long>> expected;
    };
    // Testing with an empty condition separates a from b and leaves a -> c <- b. With d, one
    // conditioning node is needed to separate a and b from d given c; c -> d then follows, as the
    // reverse would make another collider at c. With -1 no test runs, every pair stays joined, and
    // arcs go from the lower index to the higher.
    for (const Case& c : {Case{false, "-cardinality 0", {{0, 2}, {1, 2}}},
                          Case{true, "-cardinality 1", {{0, 2}, {1, 2}, {2, 3}}},
                          Case{false, "-cardinality -1", {{0, 1}, {0, 2}, {1, 2}}}}) {
        auto data = collider(c.withD);
        auto search = std::make_shared<ICSSearchAlgorithm>();
        std::vector<std::string> options{c.cardinality};
        search->setOptions(options);
        BayesNet net;
        net.setSearchAlgorithm(search);
        net.buildClassifier(*data);
        EXPECT_EQ(arcs(net), c.expected) << c.cardinality << c.withD;
        if (c.cardinality == "-cardinality 0") {
            // The first 13 characters are the whole first line with its line break: a and b found
            // independent given nothing.
            EXPECT_EQ(search->getOutputResults().substr(0, 13), "I( a, {}, b)\n");
        }
        if (c.cardinality == "-cardinality -1") {
            EXPECT_TRUE(search->getOutputResults().empty());
        }
    }
}

TEST(ICSSearchAlgorithm, ConflictingArrowsNeverCloseACycle) {
    auto data = collider(false);
    BayesNet net;
    // Gives the network its nodes and empty parent sets without learning a structure, so the arcs
    // found afterwards come from applyArrows alone.
    net.setInstances(data);
    ICSSearchAlgorithm search;
    // 0 -> 1 and 1 -> 0 (a double arc), 1 -> 2 and 2 -> 0 (a cycle with 0 -> 1).
    ICSSearchAlgorithm::Matrix arrows{{0, 1, 0}, {1, 0, 1}, {1, 0, 0}};
    search.applyArrows(net, *data, arrows);
    // Leaving out a -> b settles both conflicts at once: the double arc is gone and the cycle is
    // open. The three other arrows survive and fit the order b, c, a.
    EXPECT_EQ(arcs(net), (std::set<std::pair<long, long>>{{1, 0}, {2, 0}, {1, 2}}));
    EXPECT_NE(search.getOutputResults().find("Arc a -> b left out"), std::string::npos);
}

TEST(ICSSearchAlgorithm, OptionsAndCopies) {
    registerBayesNetClasses();
    for (const auto& given : {std::vector<std::string>{"-S MDL", "-cardinality 3"},
                              std::vector<std::string>{"-mbc", "-S BAYES", "-cardinality 2"}}) {
        // forName takes a pointer to the list and may change it, so it works on a copy and given
        // stays intact for the comparisons.
        auto options = given;
        auto search = Utilities::forName<SearchAlgorithm>("ICSSearchAlgorithm", &options);
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->getOptions(), given);
        EXPECT_EQ(search->clone()->getOptions(), given);
    }
    std::vector<std::string> none;
    ICSSearchAlgorithm search;
    search.setMaxCardinality(5);
    search.setOptions(none);
    // An empty option list resets the limit to its default of 2 instead of keeping the 5 set
    // before.
    EXPECT_EQ(search.getMaxCardinality(), 2);
}
