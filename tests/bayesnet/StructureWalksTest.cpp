// Searches past the first local optimum: look-ahead climbing, repeated climbing, tabu walks, simulated
// annealing and genetic search, with both score kinds.

#include "bayesnet/BayesNet.h"
#include "bayesnet/BayesNetTestSupport.h"
#include "bayesnet/StructureWalks.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

using namespace norvatek;
using bayesnet::Operation;

namespace {

// Entry i holds the parents of node i in the order the net stores them, so comparing two results
// also compares parent order. Where only the structure matters, the tests go through arcSets
// instead.
std::vector<std::vector<long>> parentListsOf(const BayesNet& net) {
    std::vector<std::vector<long>> out;
    for (long i = 0; i < net.getNrOfNodes(); ++i) out.push_back(net.getParentSet(i).getParents());
    return out;
}

std::vector<std::set<long>> arcSets(const BayesNet& net) {
    std::vector<std::set<long>> out;
    for (const auto& parents : parentListsOf(net)) out.emplace_back(parents.begin(), parents.end());
    return out;
}

// Marks a node as done once all its parents are done, and repeats until nothing changes; the graph
// has no cycle exactly when every node gets marked. As many rounds as nodes are enough, because
// each useful round marks at least one: {{1}, {2}, {}} marks node 2, then 1, then 0, in three
// rounds. Each parent index must be below parents.size(), since it indexes done directly. A node
// that is its own parent never becomes ready.
bool acyclic(const std::vector<std::vector<long>>& parents) {
    std::vector<char> done(parents.size(), 0);
    for (std::size_t round = 0; round < parents.size(); ++round) {
        bool progressed = false;
        for (std::size_t j = 0; j < parents.size(); ++j) {
            if (done[j]) continue;
            bool ready = true;
            for (long p : parents[j]) ready = ready && done[static_cast<std::size_t>(p)];
            if (ready) {
                done[j] = 1;
                progressed = true;
            }
        }
        // A round without progress means every node left waits for another one left, which is a
        // cycle, so more rounds could not help.
        if (!progressed) break;
    }
    return std::all_of(done.begin(), done.end(), [](char d) { return d != 0; });
}

// c = a XOR b, every (a, b) pair 100 times: no single arc helps, two arcs into one node do.
std::shared_ptr<InstancesDataset> xorData() {
    std::vector<std::vector<std::string>> rows;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int i = 0; i < 100; ++i)
                rows.push_back({std::to_string(a), std::to_string(b), std::to_string(a ^ b)});
    return norvatek::testing::nominalData("xor", {{"a", {"0", "1"}}, {"b", {"0", "1"}}, {"c", {"0", "1"}}},
                                          rows);
}

// Two independent attributes: every arc lowers the score by the same amount.
std::shared_ptr<InstancesDataset> independentPair() {
    std::vector<std::vector<std::string>> rows;
    // The pair (i % 2, i / 2 % 2) repeats every four rows, so 20 rows hold each of the four
    // combinations exactly five times. That exact balance makes the two attributes independent in
    // the counts and gives the tabu walk its tie.
    for (int i = 0; i < 20; ++i) rows.push_back({std::to_string(i % 2), std::to_string(i / 2 % 2)});
    return norvatek::testing::nominalData("pair", {{"a", {"0", "1"}}, {"b", {"0", "1"}}}, rows);
}

// Options are set before the network takes the search, and the debug flag before training starts.
// The search is shared, so a caller that keeps its own pointer can read the log or the last
// temperature afterwards. The options come by value, which leaves the caller's list as it was
// whatever setOptions does to it.
std::shared_ptr<BayesNet> learn(const InstancesDataset& data, std::shared_ptr<SearchAlgorithm> search,
                                std::vector<std::string> options, bool debug = false) {
    search->setOptions(options);
    auto net = std::make_shared<BayesNet>();
    net->setSearchAlgorithm(std::move(search));
    net->setDebug(debug);
    net->buildClassifier(data);
    return net;
}

// Exposes the climber's cache of score changes.
struct CacheProbe : LAGDHillClimber {
    // Reads m_Cache directly, so initCache has to run before the first call.
    double cached(const Operation& operation) const { return m_Cache->get(operation); }
};

}  // namespace

TEST(LAGDHillClimber, LooksPastASingleUselessArcOnXor) {
    registerBayesNetClasses();
    auto data = xorData();
    auto plain = learn(*data, std::make_shared<HillClimber>(), {"-N", "-P 2"});
    // Three empty parent lists: the plain climber sees no gain in any first arc and stops where it
    // started.
    EXPECT_EQ(parentListsOf(*plain), (std::vector<std::vector<long>>(3)));

    auto lagd = learn(*data, std::make_shared<LAGDHillClimber>(), {"-N", "-P 2"});
    long arcs = 0;
    long colliders = 0;
    for (const auto& parents : parentListsOf(*lagd)) {
        arcs += static_cast<long>(parents.size());
        colliders += parents.size() == 2 ? 1 : 0;
    }
    EXPECT_EQ(arcs, 2);
    // Two arcs could also form a chain, so the node with two parents is checked separately. Which
    // node that is stays open, because XOR is symmetric: a = b XOR c holds just as c = a XOR b
    // does.
    EXPECT_EQ(colliders, 1);

    // Depth 1 or no good operations: the greedy finish alone, which is the plain climber's result.
    auto commute = norvatek::testing::commuteData();
    auto reference = learn(*commute, std::make_shared<HillClimber>(), {"-N", "-R", "-P 3"});
    for (const auto& extra : {std::vector<std::string>{"-L 1"}, std::vector<std::string>{"-G 0"}}) {
        std::vector<std::string> options{"-N", "-P 2"};
        options.insert(options.end(), extra.begin(), extra.end());
        EXPECT_EQ(parentListsOf(*learn(*data, std::make_shared<LAGDHillClimber>(), options)),
                  parentListsOf(*plain))
            << extra[0];
        options = {"-N", "-R", "-P 3"};
        options.insert(options.end(), extra.begin(), extra.end());
        // Compared as sets, so that the two climbers may have added the same parents in a
        // different order.
        EXPECT_EQ(arcSets(*learn(*commute, std::make_shared<LAGDHillClimber>(), options)), arcSets(*reference))
            << extra[0];
    }
}

// The look-ahead is handed the live network and works with the live cache, so whatever it tries on
// the way must be undone before it returns. The test takes the arcs and cached changes first, runs
// depths 1 to 3 and compares both after each run.
TEST(LAGDHillClimber, LookingAheadLeavesArcsAndCachedChangesAsTheyWere) {
    auto data = norvatek::testing::commuteData();
    BayesNet net;
    net.setInstances(data);
    // The pairs are (head, tail), giving the arcs 0 -> 1, 2 -> 3, 3 -> 5 and 5 -> 7. No node has
    // more than one parent, so under the limit of 2 set below every head can still take another.
    for (auto [head, tail] : {std::pair{1L, 0L}, {3L, 2L}, {5L, 3L}, {7L, 5L}})
        net.getParentSet(head).addParent(tail, *data);
    CacheProbe probe;
    probe.setMaxNrOfParents(2);
    probe.setUseArcReversal(true);
    probe.localScoreSearchAlgorithm(net, *data);
    // Comes after the arcs and the limits are in place, because the cached changes are compared
    // relative to this very structure.
    probe.initCache(net, *data);
    const long n = data->numAttributes();
    // Collects the cached change of each deletion of a present arc and of each addition to a head
    // with fewer than two parents. Additions that would close a cycle are included, such as 1 -> 0
    // beside 0 -> 1; reversals are not read. The scan order is fixed, so position i means the same
    // operation before and after as long as the arcs are unchanged.
    auto applicable = [&] {
        std::vector<double> values;
        for (long h = 0; h < n; ++h)
            for (long t = 0; t < n; ++t) {
                if (t == h) continue;
                const auto& parents = net.getParentSet(h);
                if (parents.contains(t))
                    values.push_back(probe.cached(Operation{t, h, Operation::OPERATION_DEL}));
                else if (parents.getNrOfParents() < 2)
                    values.push_back(probe.cached(Operation{t, h, Operation::OPERATION_ADD}));
            }
        return values;
    };
    const auto arcs = arcSets(net);
    const auto before = applicable();
    for (long depth : {1, 2, 3}) {
        const auto sequence = probe.getOptimalOperations(net, *data, depth, 4);
        // The sequence holds one operation for each level of look-ahead.
        ASSERT_EQ(static_cast<long>(sequence.size()), depth);
        EXPECT_TRUE(LAGDHillClimber::isUsable(sequence)) << depth;
        EXPECT_EQ(arcSets(net), arcs) << depth;
        const auto after = applicable();
        // Stops the test on a mismatch, since the loop below indexes both lists with the same i.
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-9) << depth;
    }
    // Undo operations: an addition is deleted, a reversal turned back.
    for (const Operation& o : {Operation{2, 4, 0}, Operation{2, 4, 1}, Operation{2, 4, 2}}) {
        const Operation anti = LAGDHillClimber::getAntiOperation(o);
        // Codes 0 and 1 are addition and deletion, so 1 - code swaps them on the same arc.
        // Reversing 2 -> 4 leaves 4 -> 2, so undoing it is again a reversal, code 2, with the two
        // ends exchanged.
        const Operation expected = o.m_nOperation == 2 ? Operation{4, 2, 2} : Operation{2, 4, 1 - o.m_nOperation};
        EXPECT_TRUE(anti.equals(expected)) << o.m_nOperation;
    }
}

TEST(RepeatedHillClimber, RandomStartsKeepTheClassArcsAndStayAcyclic) {
    auto data = norvatek::testing::commuteData();
    const long c = data->classIndex();
    // No runs: the starting (naive Bayes) structure.
    auto kept = learn(*data, std::make_shared<RepeatedHillClimber>(), {"-U 0", "-P 3"});
    for (long i = 0; i < 8; ++i)
        EXPECT_EQ(kept->getParentSet(i).getParents(), i == c ? std::vector<long>{} : std::vector<long>{c});

    // A fixed seed makes the random structures, and so the arc counts checked below, repeatable.
    platform::random::seed(80);
    BayesNet net;
    net.setInstances(data);
    RepeatedHillClimber search;
    for (long maxParents : {1L, 3L}) {
        search.setMaxNrOfParents(maxParents);
        long randomArcs = 0;
        for (int draw = 0; draw < 30; ++draw) {
            // The same network is reused for all draws, so each call has to replace the previous
            // structure; arcs that piled up would break the parent limit checked below.
            search.generateRandomNet(net, *data);
            const auto parents = parentListsOf(net);
            EXPECT_TRUE(acyclic(parents));
            for (long i = 0; i < 8; ++i) {
                if (i == c) continue;
                EXPECT_TRUE(net.getParentSet(i).contains(c));
                EXPECT_LE(net.getParentSet(i).getNrOfParents(), std::max(1L, maxParents));
                // The arc from the class is taken off, which leaves the randomly added ones.
                randomArcs += net.getParentSet(i).getNrOfParents() - 1;
            }
            randomArcs += net.getParentSet(c).getNrOfParents();
        }
        // With a limit of 1 the class arc already fills each attribute's allowance, so no random
        // arc fits. With 3 there is room for two more per attribute, and the 30 draws must add
        // more than one arc each on average.
        if (maxParents == 1)
            EXPECT_EQ(randomArcs, 0);
        else
            EXPECT_GT(randomArcs, 30);
    }
}

TEST(TabuSearch, TheListBarsRecentStepsAndTheBestVisitedStructureIsKept) {
    auto data = independentPair();
    // Step 1 adds b -> a (the first of two equal losses), step 2 deletes it; step 3 adds it again unless
    // the addition is still in the list.
    struct Case {
        long length;
        std::string log;
    };
    // The log names the head first ("Add 0 -> 1" is b -> a), while the list entries in brackets
    // read tail -> head. With length 2, step 3 finds both the addition and the deletion of b -> a
    // listed, so it adds a -> b, whose entry takes the place of the oldest. With length 1 the
    // deletion has pushed out the addition, so b -> a may return. Lengths 0 and -3 bar nothing and
    // print no entries.
    for (const Case& c : {Case{2, "Add 0 -> 1 +(1->0)\nDel 0 -> 1 +(1->0) -(1->0)\nAdd 1 -> 0 +(0->1) -(1->0)\n"},
                          Case{1, "Add 0 -> 1 +(1->0)\nDel 0 -> 1 -(1->0)\nAdd 0 -> 1 +(1->0)\n"},
                          Case{0, "Add 0 -> 1\nDel 0 -> 1\nAdd 0 -> 1\n"},
                          Case{-3, "Add 0 -> 1\nDel 0 -> 1\nAdd 0 -> 1\n"}}) {
        auto tabu = std::make_shared<TabuSearch>();
        auto net = learn(*data, tabu,
                         {"-L " + std::to_string(c.length), "-U 3", "-N", "-P 2"}, true);
        EXPECT_EQ(tabu->getOutputResults(), c.log) << c.length;
        // The first and third steps add an arc, so the walk can end on a structure with one, yet
        // the result must be the better start without arcs.
        EXPECT_EQ(parentListsOf(*net), (std::vector<std::vector<long>>(2))) << "every step lowered the score";
    }

    // One attribute: no step exists; the walk ends with the start and a log line, nothing thrown.
    auto single = norvatek::testing::nominalData("one", {{"c", {"x", "y"}}}, {{"x"}, {"y"}, {"y"}});
    for (bool global : {false, true}) {
        std::shared_ptr<SearchAlgorithm> search;
        if (global)
            search = std::make_shared<TabuSearchGlobal>();
        else
            search = std::make_shared<TabuSearch>();
        auto net = learn(*single, search, {"-U 4"});
        EXPECT_NE(search->getOutputResults().find("Panic: could not find any step to make."), std::string::npos);
        EXPECT_EQ(net->getNrOfParents(0), 0);
    }
}

TEST(SimulatedAnnealing, ThresholdOptionsAndCooling) {
    using SA = SimulatedAnnealing;
    // A step counts as accepted when its score change delta is strictly greater than the threshold
    // for the draw r and the temperature.
    struct Case {
        long r;
        double temperature, delta;
        bool accepted;
    };
    const double t10 = 10.0 * std::log(9999.0) / 10000.0;  // the largest threshold at T = 10
    // The thresholds follow temperature * ln(r) / 10000. For r = 0 the logarithm is minus
    // infinity, so even a loss of 1e6 passes. For r = 1 it is 0, so 1e-90 passes and 0 does not.
    // For r = 2 at temperature 10 it is about 0.000693, tested 0.1 percent to either side.
    for (const Case& c : {Case{0, 10.0, -50.0, true}, Case{0, 1e-6, -1e6, true}, Case{1, 10.0, 1e-90, true},
                          Case{1, 10.0, 0.0, false}, Case{2, 10.0, 10.0 * std::log(2.0) / 10000.0 * 1.001, true},
                          Case{2, 10.0, 10.0 * std::log(2.0) / 10000.0 * 0.999, false},
                          Case{9999, 10.0, t10 * 0.999, false}, Case{9999, 10.0, -1e-9, false}})
        EXPECT_EQ(c.delta > SA::acceptanceThreshold(c.r, c.temperature), c.accepted) << c.r << " " << c.delta;

    struct OptionCase {
        std::vector<std::string> options;
        double tStart, delta;
    };
    // Each case sets one option and expects the default for the other. The options are written
    // with six decimals, so 0.9999999 comes back as 1.0 after the round trip, while 10.5 survives
    // unchanged.
    for (const OptionCase& c : {OptionCase{{"-A 10.5"}, 10.5, 0.999}, OptionCase{{"-D 0.9999999"}, 10.0, 1.0}}) {
        SA first;
        auto options = c.options;
        first.setOptions(options);
        auto written = first.getOptions();
        SA again;
        again.setOptions(written);
        EXPECT_DOUBLE_EQ(again.getTStart(), c.tStart);
        EXPECT_DOUBLE_EQ(again.getDelta(), c.delta);
    }

    // Defaults: 10^4 runs cool to 10 * 0.999^10000; the parent limit plays no part.
    platform::random::seed(115);
    auto data = norvatek::testing::commuteData();
    auto annealing = std::make_shared<SA>();
    annealing->setMaxNrOfParents(1);
    auto net = learn(*data, annealing, {});
    EXPECT_NEAR(annealing->getLastTemperature(), 4.517334597704867e-4, 1e-15);
    long most = 0;
    for (long i = 0; i < 8; ++i) most = std::max(most, net->getNrOfParents(i));
    // Two parents on some node already exceed the limit of 1 set above.
    EXPECT_GE(most, 2);
    EXPECT_TRUE(acyclic(parentListsOf(*net)));
}

TEST(GeneticSearch, OperatorsKeepIndividualsAcyclicAndSelectionByRank) {
    platform::random::seed(116);
    auto data = norvatek::testing::commuteData();
    BayesNet net;
    net.setInstances(data);
    const long n = 8;
    // A constant score is enough here, because mutation and cross-over are checked for the
    // structures they give, not for how these score.
    auto noScore = [](BayesNet&) { return 0.0; };
    // Bit i * n + i would be an arc from node i to itself. The last condition reads the shared
    // net, not r: both individuals were built with a pointer to that same network.
    auto valid = [&](const BayesNetRepresentation& r) {
        for (long i = 0; i < n; ++i)
            if (r.bits()[static_cast<std::size_t>(i * n + i)]) return false;
        return !r.hasCycles() && acyclic(parentListsOf(net));
    };
    BayesNetRepresentation a(n, &net, noScore);
    BayesNetRepresentation b(n, &net, noScore);
    a.randomInit();
    b.randomInit();
    EXPECT_TRUE(valid(a));
    for (int i = 0; i < 100; ++i) {
        a.mutate();
        ASSERT_TRUE(valid(a));
        b.crossOver(a);
        ASSERT_TRUE(valid(b));
    }
    BayesNetRepresentation copy = b;
    // A cut at k keeps the first k bits and takes the rest from the other individual, so a cut at
    // 0 copies a entirely.
    EXPECT_TRUE(copy.crossOverAt(a, 0));
    EXPECT_EQ(copy.bits(), a.bits());
    // A cut that would close a cycle leaves the bits alone.
    BayesNetRepresentation forward(3, &net, noScore);
    BayesNetRepresentation backward(3, &net, noScore);
    forward.setBits({0, 1, 0, 0, 0, 0, 0, 0, 0});   // 1 -> 0
    backward.setBits({0, 0, 0, 0, 0, 1, 1, 0, 0});  // 0 -> 2 -> 1
    // Bit k + j * 3 stands for the arc k -> j. Keeping the bits 0, 1 of forward and taking the
    // other seven from backward would join 1 -> 0 with 0 -> 2 and 2 -> 1, which closes a cycle, so
    // the call reports false.
    EXPECT_FALSE(forward.crossOverAt(backward, 2));
    EXPECT_EQ(forward.bits(), (std::vector<char>{0, 1, 0, 0, 0, 0, 0, 0, 0}));

    struct RankCase {
        std::vector<double> scores;
        long count;
        std::vector<long> picked;
    };
    // Positions come back from the highest score down, and equal scores keep the lower position
    // first: the three 3s give 1, 2, 4, then the 2 at position 3. Asking for more than there are
    // returns just what exists, as with one score and a count of 3.
    for (const RankCase& c : {RankCase{{1, 3, 3, 2, 3}, 2, {1, 2}}, RankCase{{1, 3, 3, 2, 3}, 4, {1, 2, 4, 3}},
                              RankCase{{-5, -5}, 1, {0}}, RankCase{{0.5}, 3, {0}}})
        EXPECT_EQ(GeneticSearch::selectByRank(c.scores, c.count), c.picked);

    // Neither operator: a log line, then cross-over only; the search still returns a sound structure.
    auto genetic = std::make_shared<GeneticSearch>();
    auto learnt = learn(*data, genetic, {"-L 3", "-A 2", "-U 2"});
    EXPECT_FALSE(genetic->getUseMutation());
    EXPECT_FALSE(genetic->getUseCrossOver());
    // The two literals join into one string, so the messages must follow each other in the log
    // without any separator.
    EXPECT_EQ(genetic->getOutputResults(),
              "Descendant PopulationSize should be at least equal to the population Size"
              "At least one of mutation or cross-over should be used");
    EXPECT_TRUE(acyclic(parentListsOf(*learnt)));
}

// A mutation changes one bit. On a dense acyclic structure most flips close a cycle: they are taken back,
// not followed by further flips (a walk that went on flipping from a cyclic graph all but never came back
// on ten or more nodes, and the search never ended).
TEST(GeneticSearch, AMutationFlipsOneBitAndEndsOnDenseStructures) {
    platform::random::seed(117);
    auto data = norvatek::testing::commuteData();
    BayesNet net;
    net.setInstances(data);
    auto noScore = [](BayesNet&) { return 0.0; };
    for (const long n : {4L, 8L}) {
        // Every arc k -> j with k < j: the densest acyclic structure; every other arc closes a cycle.
        std::vector<char> dense(static_cast<std::size_t>(n * n), 0);
        // With 4 nodes this sets 6 of the 12 possible arcs, and each of the other 6 would close a
        // cycle. The only flips that can stand are therefore the removals of a present arc.
        for (long j = 0; j < n; ++j)
            for (long k = 0; k < j; ++k) dense[static_cast<std::size_t>(k + j * n)] = 1;
        BayesNetRepresentation individual(n, &net, noScore);
        for (int i = 0; i < 200; ++i) {
            // Restored before every mutation; otherwise arcs removed earlier would open up
            // additions, and the structure would no longer be the hardest case.
            individual.setBits(dense);
            individual.mutate();
            long changed = 0;
            // Each comparison adds 0 or 1, so the sum is the number of differing bits. A count of
            // 0 would mean that a rejected flip was undone without another being tried.
            for (std::size_t b = 0; b < dense.size(); ++b) changed += individual.bits()[b] != dense[b];
            ASSERT_EQ(changed, 1) << n << " nodes, mutation " << i;
            ASSERT_FALSE(individual.hasCycles());
        }
    }
}

// The help texts of the seven settings, the same for both twins.
template <typename Search>
void expectGeneticTipTexts() {
    const std::pair<std::string, std::string> texts[] = {
        {Search::runsTipText(), "Sets the number of generations of Bayes network structure populations."},
        {Search::seedTipText(),
         "Initialization value for random number generator. Setting the seed allows replicability of experiments."},
        {Search::populationSizeTipText(),
         "Sets the size of the population of network structures that is selected each generation."},
        {Search::descendantPopulationSizeTipText(),
         "Sets the size of the population of descendants that is created each generation."},
        {Search::useMutationTipText(),
         "Determines whether mutation is allowed. Mutation flips a bit in the bit representation of the network "
         "structure. At least one of mutation or cross-over should be used."},
        {Search::useCrossOverTipText(),
         "Determines whether cross-over is allowed. Cross over combined the bit representations of network "
         "structure by taking a random first k bits of one and adding the remainder of the other. At least one of "
         "mutation or cross-over should be used."},
        {Search::useTournamentSelectionTipText(),
         "Determines the method of selecting a population. When set to true, tournament selection is used (pick "
         "two at random and the highest is allowed to continue). When set to false, the top scoring network "
         "structures are selected."},
    };
    for (const auto& [shown, expected] : texts) EXPECT_EQ(shown, expected);
    // The expected opening, with its trailing space, is exactly 70 characters long; the rest of
    // the text is not compared.
    EXPECT_EQ(Search::globalInfo().substr(0, 70),
              "This Bayes Network learning algorithm uses genetic search for finding ");
}

TEST(GeneticSearch, BothTwinsExplainTheirSettings) {
    expectGeneticTipTexts<GeneticSearch>();
    expectGeneticTipTexts<GeneticSearchGlobal>();
}

TEST(Searches, EveryWalkEndsAcyclicAndNoWorseThanItsStart) {
    registerBayesNetClasses();
    platform::RecordingAlerts alerts;
    platform::random::seed(2026);
    struct Case {
        std::string className;
        std::vector<std::string> options;
        bool global;
    };
    // The options are compared word for word with getOptions, so they stand in the order and
    // format in which it writes them, for example six decimals for the annealing numbers. The flag
    // global selects how the result is scored below.
    const std::vector<Case> cases{
        {"LAGDHillClimber", {"-L 3", "-G 4", "-R", "-P 2", "-S MDL"}, false},
        {"RepeatedHillClimber", {"-U 3", "-A 7", "-R", "-P 2", "-S BDeu"}, false},
        {"RepeatedHillClimberGlobal", {"-U 2", "-A 1", "-P 2", "-S k-Fold-CV"}, true},
        {"TabuSearch", {"-L 3", "-U 12", "-R", "-P 2", "-S AIC"}, false},
        {"TabuSearchGlobal", {"-L 2", "-U 6", "-P 2", "-S LOO-CV", "-Q"}, true},
        {"SimulatedAnnealing", {"-A 5.000000", "-U 3000", "-D 0.998000", "-R 4", "-S MDL"}, false},
        {"SimulatedAnnealingGlobal", {"-A 10.000000", "-U 300", "-D 0.999000", "-R 1", "-S LOO-CV"}, true},
        {"GeneticSearch", {"-L 5", "-A 20", "-U 4", "-R 1", "-M", "-C", "-S BDeu"}, false},
        {"GeneticSearchGlobal", {"-L 4", "-A 8", "-U 3", "-R 1", "-C", "-O", "-S k-Fold-CV"}, true}};
    auto data = norvatek::testing::playTennis();
    for (const Case& c : cases) {
        // A copy, because forName gets a pointer to a list it may change, while c.options is still
        // needed for the comparisons.
        auto options = c.options;
        auto search = Utilities::forName<SearchAlgorithm>(c.className, &options);
        ASSERT_NE(search, nullptr) << c.className;
        EXPECT_EQ(search->getOptions(), c.options) << c.className;
        auto written = search->getOptions();
        EXPECT_EQ(Utilities::forName<SearchAlgorithm>(c.className, &written)->getOptions(), c.options)
            << c.className;
        EXPECT_EQ(search->clone()->getOptions(), c.options) << c.className;

        BayesNet net;
        net.setSearchAlgorithm(search);
        net.buildClassifier(*data);
        EXPECT_TRUE(acyclic(parentListsOf(net))) << c.className;

        // The score of the naive Bayes start and of the result under the search's own settings.
        BayesNet start;
        // The base class adds no search of its own, so this network keeps the naive Bayes
        // structure from which the walks start.
        start.setSearchAlgorithm(std::make_shared<SearchAlgorithm>());
        start.buildClassifier(*data);
        // A clone carries the same score settings and leaves the search held by the trained
        // network alone.
        auto scorer = search->clone();
        double before = 0.0;
        double after = 0.0;
        if (c.global) {
            // A cast to a reference throws std::bad_cast if the flag global does not match the
            // class, so a wrong table entry cannot pass unnoticed.
            auto& global = dynamic_cast<GlobalScoreSearchAlgorithm&>(*scorer);
            before = global.calcScore(start);
            after = global.calcScore(net);
        } else {
            auto& local = dynamic_cast<LocalScoreSearchAlgorithm&>(*scorer);
            for (BayesNet* which : {&start, &net}) {
                // The local scorer is bound to one network at a time, so it must be set up again
                // before the node scores of the second are read. The score of a structure is the
                // sum over its five nodes.
                local.localScoreSearchAlgorithm(*which, *data);
                double sum = 0.0;
                for (long i = 0; i < 5; ++i) sum += local.calcNodeScore(i);
                (which == &start ? before : after) = sum;
            }
        }
        // Higher is better, and the small slack absorbs rounding when a walk ends on its start.
        EXPECT_GE(after, before - 1e-9) << c.className;
    }
    EXPECT_TRUE(alerts.empty());
}

TEST(LocalScores, ConfigurationsOfTheRowsScoreAsTheFullTable) {
    // Seven parents of the last commute node: the counts of the rows' configurations alone give the score
    // of the full table for every score type.
    auto data = norvatek::testing::commuteData();
    BayesNet net;
    net.setInstances(data);
    for (long p = 0; p < 7; ++p) net.getParentSet(7).addParent(p, *data);
    net.getParentSet(3).addParent(6, *data);
    for (int type = 0; type <= 4; ++type) {
        LocalScoreSearchAlgorithm scores;
        scores.setScoreType(type);
        scores.localScoreSearchAlgorithm(net, *data);
        // These nodes have seven parents, one parent and none, so the two ways of counting are
        // compared on a large table, a small one and the case without parents.
        for (long node : {7L, 3L, 0L}) {
            const double full = scores.calcNodeScorePlain(node);
            EXPECT_NEAR(scores.calcNodeScoreSparse(node), full, 1e-9 * std::abs(full)) << type << " " << node;
        }
    }
}

// The only node is the class, so no arc can be added, deleted or reversed. Each search must still
// come to an end with its default options, return the node without parents and raise no alert.
TEST(Searches, OneAttributeLeavesEveryWalkWithItsStart) {
    registerBayesNetClasses();
    platform::RecordingAlerts alerts;
    auto single = norvatek::testing::nominalData("one", {{"c", {"x", "y"}}}, {{"x"}, {"y"}, {"y"}});
    for (const char* name : {"LAGDHillClimber", "RepeatedHillClimber", "RepeatedHillClimberGlobal", "TabuSearch",
                             "TabuSearchGlobal", "SimulatedAnnealing", "SimulatedAnnealingGlobal", "GeneticSearch",
                             "GeneticSearchGlobal"}) {
        std::vector<std::string> none;
        auto net = learn(*single, Utilities::forName<SearchAlgorithm>(name, &none), {});
        EXPECT_EQ(net->getNrOfParents(0), 0) << name;
    }
    EXPECT_TRUE(alerts.empty());
}
