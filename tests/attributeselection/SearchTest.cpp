/*
 * Runs the greedy, best-first and ranking searches against evaluators whose merits come from small
 * functions or tables, so each expected subset can be worked out by hand. A test builds the data,
 * builds a subset evaluator on them, searches, and only then reads merit, ranking or text, since
 * these describe the last search. Expected subsets use indices from 0, while option strings and
 * printed text count attributes from 1. Alerts are recorded per test, so refusals are checked next
 * to the value that was kept or returned.
 */
#include "TestEvaluators.h"

#include "attributeselection/BestFirst.h"
#include "attributeselection/GreedyStepwise.h"
#include "attributeselection/Ranker.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norvatek {
namespace {

using testing::Subset;
using testing::TableSubsetEval;
using Longs = std::vector<long>;
using testing::Strings;

class Searches : public ::testing::Test {
protected:
    void SetUp() override { testing::registerClasses(); }
    platform::RecordingAlerts alerts;
};

// Singles a1 .2, a2 .5, a3 .5; every further attribute costs .01; the class would be worth 10.
double singlesMerit(const Subset& s, const InstancesDataset& data) {
    const double singles[] = {0.2, 0.5, 0.5};
    // The floor for the empty subset. It lies below every single attribute's merit, so a forward
    // search has a reason to take its first step.
    double best = 0.1;
    for (long i = 0; i < 3; ++i)
        if (s[static_cast<std::size_t>(i)]) best = std::max(best, singles[i]);
    // The max keeps the empty subset from earning a bonus for its size. The second and third
    // attributes together score 0.5 - 0.01 = 0.49, so a search should stop at one. The 10 for the
    // class makes a search that wrongly adds it stand out.
    return best - 0.01 * std::max(0L, testing::sizeOf(s) - 1) +
           (s[static_cast<std::size_t>(data.classIndex())] ? 10 : 0);
}

TEST_F(Searches, GreedyStepwiseTiesAndDirections) {
    auto data = testing::numericData(3);
    auto evaluator = std::make_shared<TableSubsetEval>(singlesMerit);
    evaluator->buildEvaluator(*data);

    GreedyStepwise plain;
    EXPECT_EQ(plain.search(evaluator, data.get()), (Longs{1}));  // the lower index of the tie
    EXPECT_DOUBLE_EQ(plain.bestMerit(), 0.5);

    GreedyStepwise conservative;
    conservative.setConservativeForwardSelection(true);
    // Conservative selection also accepts an equal merit, so the later attribute of the 0.5 tie
    // replaces the earlier one. A second attribute would lower the merit to 0.49, and the search
    // stops.
    EXPECT_EQ(conservative.search(evaluator, data.get()), (Longs{2}));

    // Backwards: of equal removals the highest index goes first, then a3's removal pays.
    GreedyStepwise backward;
    backward.setSearchBackwards(true);
    // All three score 0.48 and any single removal gives 0.49. Dropping index 2 leaves 0 and 1,
    // then dropping 0 gives 0.5. Removing the last one would fall to 0.1.
    EXPECT_EQ(backward.search(evaluator, data.get()), (Longs{1}));
    EXPECT_EQ(backward.toString(),
              "\tGreedy Stepwise (backwards).\n \tStart set: all attributes\n"
              "\tMerit of best subset found:   0.500\n");
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Searches, GreedyStepwiseStartSetsAndRanking) {
    auto data = testing::numericData(4);
    // Merit by subset size: .4, .35, .3, .2 for one to four attributes, 0 for none.
    auto evaluator = std::make_shared<TableSubsetEval>([](const Subset& s, const InstancesDataset&) {
        // Indexed by subset size, so it needs an entry for every size a search can reach: none up
        // to the four attributes with the class.
        const double bySize[] = {0.0, 0.4, 0.35, 0.3, 0.2, 0.1};
        return bySize[testing::sizeOf(s)];
    });
    evaluator->buildEvaluator(*data);

    GreedyStepwise search;
    Strings options{"-R", "-T 0.3", "-P 2,4"};
    search.setOptions(options);
    // A third attribute would lower the merit from 0.35 to 0.3, so the start set itself is the
    // best subset. Generating a ranking still makes the search go on adding the remaining
    // attributes.
    EXPECT_EQ(search.search(evaluator, data.get()), (Longs{1, 3}));
    EXPECT_NE(search.toString().find("\tGreedy Stepwise (forwards).\n \tStart set: 2.000000,4.000000\n"),
              std::string::npos);
    const auto ranking = search.rankedAttributes();
    ASSERT_TRUE(ranking);
    // Two further steps from the start set; the class is never added.
    ASSERT_EQ(ranking->getRowDimension(), 2);
    EXPECT_EQ(search.getCalculatedNumToSelect(), 0);  // .3 and .2 are not above the threshold

    // Without a start set: the ranking covers the four attributes, merits .4, .35, .3, .2; .3 keeps 2.
    search.setStartSet("");
    search.search(evaluator, data.get());
    EXPECT_NE(search.toString().find("Start set: no attributes\n"),
              std::string::npos);  // the old one is gone
    const auto full = search.rankedAttributes();
    ASSERT_EQ(full->getRowDimension(), 4);
    for (long r = 0; r < 4; ++r) EXPECT_DOUBLE_EQ(full->get(r, 1), (std::vector<double>{.4, .35, .3, .2})[r]);
    // The threshold is strict: 0.4 and 0.35 pass, 0.3 does not.
    EXPECT_EQ(search.getCalculatedNumToSelect(), 2);

    // More attributes requested than ranked.
    search.setNumToSelect(7);
    search.search(evaluator, data.get());
    // Asking for 7 of 4 ranked attributes yields no ranking at all, unlike Ranker below, which
    // cuts the request down to what it has.
    EXPECT_FALSE(search.rankedAttributes());
    EXPECT_TRUE(
        alerts.contains("Greedy Stepwise Error", "More attributes requested than exist in the data."));
}

TEST_F(Searches, GreedyStepwiseSlotsAgree) {
    auto data = testing::numericData(12);
    // A merit with interactions: weights per attribute, a penalty on size and a bonus for pairs.
    auto merit = [](const Subset& s, const InstancesDataset&) {
        double m = 0;
        // Stops one short of the end so that s[i + 1] stays inside the subset. Attributes 0, 3, 6
        // and 9 gain 0.4 when their right neighbour is set too, so the worth of an attribute
        // depends on the others chosen.
        for (std::size_t i = 0; i + 1 < s.size(); ++i)
            if (s[i]) m += std::sin(static_cast<double>(i) * 1.7) + ((i % 3 == 0 && s[i + 1]) ? 0.4 : 0.0);
        return m - 0.05 * static_cast<double>(testing::sizeOf(s) * testing::sizeOf(s));
    };
    // Each run has its own evaluator and search, so nothing carries over from one slot count to
    // the other.
    auto run = [&](long slots) {
        auto evaluator = std::make_shared<TableSubsetEval>(merit);
        evaluator->buildEvaluator(*data);
        GreedyStepwise search;
        search.setNumExecutionSlots(slots);
        search.setGenerateRanking(true);
        const auto subset = search.search(evaluator, data.get());
        const double best = search.bestMerit();
        const auto ranking = search.rankedAttributes();
        return std::make_tuple(*subset, best, ranking->getRowPackedCopy());
    };
    // Compares doubles exactly: the number of slots may not change the subset, the ranking order
    // or even the rounding of a merit.
    EXPECT_EQ(run(1), run(4));
}

TEST_F(Searches, BestFirstImprovementsAndOpenList) {
    auto data = testing::numericData(3);
    // Adding a2 to a1 gains only 0.000005: no improvement.
    auto evaluator = std::make_shared<TableSubsetEval>([](const Subset& s, const InstancesDataset&) {
        if (s[0] && s[1]) return 0.500005;
        if (s[0]) return 0.5;
        return 0.1 * static_cast<double>(testing::sizeOf(s));
    });
    evaluator->buildEvaluator(*data);
    BestFirst forward;
    EXPECT_EQ(forward.search(evaluator, data.get()), (Longs{0}));

    // Backwards: an equal merit with fewer attributes wins.
    auto flat = std::make_shared<TableSubsetEval>(
        [](const Subset& s, const InstancesDataset&) { return s[1] ? 1.0 : 0.0; });
    flat->buildEvaluator(*data);
    BestFirst backward;
    Strings options{"-D 0"};
    backward.setOptions(options);
    EXPECT_EQ(backward.search(flat, data.get()), (Longs{1}));
    // No start set was given; the backward search fills in the full range itself.
    EXPECT_EQ(backward.getStartSet(), "1-last");
    EXPECT_NE(backward.toString().find("\tSearch direction: backward\n"), std::string::npos);

    // The open list keeps at most its bound, best first, equal merits in arrival order.
    LinkedList2 list(5);
    // Six merits for five places: after five the list is 0.5, 0.4, 0.3, 0.3, 0.1, and the 0.2 then
    // pushes out the 0.1.
    for (double merit : {0.3, 0.5, 0.3, 0.1, 0.4, 0.2}) list.addToList({merit > 0.35}, merit);
    list.addToList({true, true}, 0.05);  // no better than the worst: dropped
    ASSERT_EQ(list.lcount(), 5);
    std::vector<double> merits;
    for (long i = 0; i < list.lcount(); ++i) merits.push_back(list.getLinkAt(i)->merit());
    EXPECT_EQ(merits, (std::vector<double>{0.5, 0.4, 0.3, 0.3, 0.2}));
    EXPECT_FALSE(list.getLinkAt(9));
    EXPECT_TRUE(alerts.contains("Best First Error", "index out of range in Best First, getLink At"));

    Strings zero{"-N 0"};
    BestFirst refused;
    refused.setOptions(zero);
    EXPECT_EQ(refused.getSearchTermination(), 5);
    EXPECT_TRUE(
        alerts.contains("Best First Error", "Value of min number of non -mprving nodes must be > 0."));
}

TEST_F(Searches, RankerOrdersThresholdsAndStartSets) {
    auto data = testing::numericData(4, 3, false);
    auto evaluator = std::make_shared<testing::TableAttributeEval>(std::vector<double>{0.3, 0.5, 0.5, 0.1});
    Ranker ranker;
    // Of equal merits the higher index ranks first, the reverse of the plain greedy search.
    EXPECT_EQ(ranker.search(evaluator, data.get()), (Longs{2, 1, 0, 3}));
    EXPECT_EQ(ranker.getCalculatedNumToSelect(), 4);

    // In order: 0.2 is not above a threshold of 0.2; a request for 5 is cut to the 3 ranked; an
    // explicit 0 keeps none although every merit exceeds -1; the lowest single-precision value
    // lets all through.
    const struct {
        std::vector<double> merits;
        Strings options;
        long retained;
    } cases[] = {
        {{0.3, 0.2, 0.1}, {"-T 0.2"}, 1},
        {{0.3, 0.2, 0.1}, {"-N 5"}, 3},
        {{0.3, 0.2, 0.1}, {"-N 0", "-T -1"}, 0},
        {{0.3, 0.2, 0.1}, {"-T -3.4028234663852886e38"}, 3},
    };
    for (const auto& c : cases) {
        auto three = testing::numericData(3, 3, false);
        Ranker r;
        Strings options = c.options;
        r.setOptions(options);
        r.search(std::make_shared<testing::TableAttributeEval>(c.merits), three.get());
        EXPECT_EQ(r.getCalculatedNumToSelect(), c.retained) << c.options.front();
    }

    // Five attributes, the class first, start set 1,3: attributes 1, 3 and 4 are evaluated.
    auto five = testing::numericData(4, 3);
    five->setClassIndex(0);
    // Merits by attribute index. The class has the highest, 9, so it would lead the ranking if it
    // were evaluated.
    auto table = std::make_shared<testing::TableAttributeEval>(std::vector<double>{9, 1, 2, 3, 4});
    Ranker withStart;
    Strings start{"-P 1,3"};
    withStart.setOptions(start);
    EXPECT_EQ(withStart.search(table, five.get()), (Longs{4, 3, 1}));
    EXPECT_EQ(table->evaluated, (Longs{1, 3, 4}));
    // For this search the start set names attributes to leave out: 1,3 means indices 0 and 2. The
    // text lists only 3, because 1 is the class, which is skipped anyway.
    EXPECT_EQ(withStart.toString(), "\tAttribute ranking.\n\tIgnored attributes: 3\n");

    Ranker unsearched;
    // Before a search the ranking is an empty matrix with an alert, not null, so its dimension can
    // be read.
    EXPECT_EQ(unsearched.rankedAttributes()->getRowDimension(), 0);
    EXPECT_TRUE(alerts.contains("Reorder Attributes",
                                "Search must be performed before a ranked attribute list can be obtained"));
}

TEST_F(Searches, CopiesAndLookupByName) {
    GreedyStepwise search;
    Strings options{"-B", "-R", "-P 2-3", "-N 2", "-num-slots 3"};
    search.setOptions(options);
    const auto copies = ASSearch::makeCopies(&search, 3);
    ASSERT_EQ(copies->size(), 3u);
    EXPECT_NE((*copies)[0], (*copies)[1]);
    EXPECT_EQ((*copies)[2]->getOptions(), search.getOptions());
    // Options come back in a fixed order, not the order given, and include the threshold that was
    // never set.
    EXPECT_EQ(search.getOptions(),
              (Strings{"-B", "-P 2-3", "-R", "-T -340282346638528859811704183484516925440.000000", "-N 2",
                       "-num-slots 3"}));
    // Zero copies give an empty list, while a null model gives null and an alert.
    EXPECT_TRUE(ASSearch::makeCopies(&search, 0)->empty());
    EXPECT_FALSE(ASSearch::makeCopies(nullptr, 2));
    EXPECT_TRUE(alerts.contains("Search Model Error", "No model classifier set"));
    EXPECT_FALSE(ASEvaluation::forName("NoSuchEvaluator", {}));
    EXPECT_TRUE(alerts.contains("Class Error"));

    ASEvaluation plain;
    EXPECT_FALSE(plain.getSubsetEvaluator() || plain.getAttributeEvaluator() ||
                 plain.getAttributeTransformer() || plain.getUnsupervisedAttributeEvaluator());
    EXPECT_EQ(plain.postProcess({3, 1}), (Longs{3, 1}));
}

}  // namespace
}  // namespace norvatek
