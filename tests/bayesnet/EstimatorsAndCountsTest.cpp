// Parent configurations, table entries and their scores, the simple estimator's posterior against a
// categorical naive Bayes fit, the AD-tree's counts against plain crosstabs, and what the network counts.

#include "bayesnet/ADNode.h"
#include "bayesnet/BayesNet.h"
#include "bayesnet/BayesNetEstimator.h"
#include "bayesnet/BayesNetTestSupport.h"
#include "bayesnet/SearchAlgorithm.h"
#include "classifiers/framework/DataInvariants.h"
#include "filters/FilterCases.h"
#include "platform/ClassRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

using namespace norvatek;
using norvatek::testing::bayesFixture;

// Checks the counting layer under a Bayesian network against values worked out by hand or read
// from fixture files. The tests climb from parent sets and single table entries, through the
// tables SimpleEstimator fills and the AD-tree's counts, to whole networks trained on small
// datasets. A network test sets the search and the estimator first, then calls buildClassifier,
// which prepares the rows, builds the structure and fills the tables that distributionForInstance
// reads. Editing a parent set after that leaves the tables behind until estimateCPTs runs again.
TEST(ParentSet, ConfigurationIndexAndParentEditsThatRestoreTheOrder) {
    // The index is mixed radix with the last parent fastest: ((2 * 2) + 1) * 4 + 3 = 23, one below
    // the 3 * 2 * 4 = 24 configurations. The first cardinality never enters the sum.
    EXPECT_EQ(parentConfiguration({2, 1, 3}, {3, 2, 4}), 23);

    auto data = norvatek::testing::nominalData(
        "d", {{"a", {"0", "1", "2"}}, {"b", {"0", "1"}}, {"c", {"0", "1", "2", "3"}}, {"d", {"0", "1"}}}, {});
    ParentSet set(4);
    // No parents still means one configuration, the empty one, so a root node has one table entry.
    EXPECT_EQ(set.getCardinalityOfParents(), 1);
    for (long p : {0, 1, 2}) set.addParent(p, *data);
    // Adding a parent that is already there must change neither the list nor the product, which
    // stays 3 * 2 * 4 = 24 instead of growing to 48.
    set.addParent(1, *data);
    EXPECT_EQ(set.getParents(), (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(set.getCardinalityOfParents(), 24);
    const ParentSet before = set;
    // The returned position is what makes the deletion reversible: b sat at 1, and taking it out
    // divides 24 by its two values. Putting it back with addParent would append it and give 0, 2,
    // 1, a different numbering of the configurations.
    const long at = set.deleteParent(1, *data);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(set.getCardinalityOfParents(), 12);
    set.addParentAt(1, at, *data);
    EXPECT_EQ(set, before);

    ParentSet one;
    one.addParent(3, *data);
    // copy replaces the three parents held so far instead of adding to them. The parent added next
    // goes behind 3, so the list keeps the order of insertion and is not sorted.
    set.copy(one);
    EXPECT_EQ(set.getNrOfParents(), 1);
    EXPECT_FALSE(set.contains(0));
    set.addParent(0, *data);
    EXPECT_EQ(set.getParents(), (std::vector<long>{3, 0}));
}

// Twenty parents of ten values have more configurations than a long holds: the count is held at the largest
// long, and taking a parent away gives back the exact count (dividing a wrapped product did not).
TEST(ParentSet, ACountOfConfigurationsBeyondALongIsHeldAndComesBack) {
    std::vector<std::pair<std::string, std::vector<std::string>>> attributes;
    for (int a = 0; a < 21; ++a)
        attributes.push_back({"a" + std::to_string(a), {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}});
    auto data = norvatek::testing::nominalData("a0", attributes, {});
    ParentSet set(21);
    for (long p = 1; p <= 18; ++p) set.addParent(p, *data);
    // Eighteen parents give 10^18, which still fits a 64-bit long; the nineteenth would need
    // 10^19, above the limit of about 9.22 * 10^18.
    EXPECT_EQ(set.getCardinalityOfParents(), 1'000'000'000'000'000'000L);
    set.addParent(19, *data);
    set.addParent(20, *data);
    EXPECT_EQ(set.getCardinalityOfParents(), std::numeric_limits<long>::max());
    // Both parents past the limit go, one by each way of deleting. The held maximum is no multiple
    // of the true product, so the exact count can't be had by dividing it by ten twice.
    set.deleteLastParent(*data);
    set.deleteParent(19, *data);
    EXPECT_EQ(set.getCardinalityOfParents(), 1'000'000'000'000'000'000L);
}

TEST(DiscreteEstimatorBayes, CountsWithThePriorAndTheirScores) {
    DiscreteEstimatorBayes entry(3, 0.5);
    // The prior counts once for each value, so an entry without data already sums to 3 * 0.5 =
    // 1.5. Two observations of value 0 then give 2.5 / 3.5 = 0.714 for it and 0.5 / 3.5 = 0.143
    // for each of the others.
    EXPECT_DOUBLE_EQ(entry.getSumOfCounts(), 1.5);
    entry.addValue(0, 1);
    entry.addValue(0, 1);
    for (auto [value, p] :
         {std::pair{0, 0.7142857142857143}, {1, 0.14285714285714285}, {2, 0.14285714285714285}})
        EXPECT_NEAR(entry.getProbability(value), p, 1e-15);
    entry.addValue(2, 1);
    // A negative weight takes an observation back. The comparison can be exact because halves and
    // ones add without rounding in a double.
    entry.addValue(2, -1);
    EXPECT_EQ(entry.counts(), (std::vector<double>{2.5, 0.5, 0.5}));

    DiscreteEstimatorBayes k2(2, 1.0);
    // Without observations the prior cancels out of the Bayesian score and leaves log 1 = 0. One
    // observation under a uniform prior over two values has marginal likelihood 1/2, hence -log 2
    // below.
    EXPECT_NEAR(k2.logScore(Scoreable::BAYES, 1), 0.0, 1e-15);
    k2.addValue(0, 1);
    EXPECT_NEAR(k2.logScore(Scoreable::BAYES, 1), -std::log(2.0), 1e-15);
    // The entropy score weighs the log probabilities with the counts, prior included: 2 and 1 out
    // of 3.
    EXPECT_NEAR(k2.logScore(Scoreable::ENTROPY, 1), 2 * std::log(2.0 / 3) + std::log(1.0 / 3), 1e-15);
    // A score type given as the bare number 7 yields 0 and no error.
    EXPECT_EQ(k2.logScore(7, 1), 0.0);
}

TEST(SimpleEstimator, NaiveBayesPosteriorsEqualACategoricalFit) {
    // make_fixtures.py: CategoricalNB(alpha=0.5, class_prior=(n_c + 0.5) / 15).predict_proba, the query
    // (sunny, cool, high, TRUE) first, then the 14 rows.
    std::ifstream in(bayesFixture("playtennis-nb.txt"));
    std::vector<std::vector<double>> expected;
    for (std::string line; std::getline(in, line);) {
        std::istringstream numbers(line);
        double yes = 0, no = 0;
        numbers >> yes >> no;
        expected.push_back({yes, no});
    }
    // This must stop the test, since the loop below indexes all fifteen lines; a fixture that
    // can't be opened also ends here, with zero lines.
    ASSERT_EQ(expected.size(), 15u);
    auto data = norvatek::testing::playTennis();
    BayesNet net;
    net.setSearchAlgorithm(std::make_shared<SearchAlgorithm>());  // the naive Bayes start, nothing more
    net.setEstimator(std::make_shared<SimpleEstimator>());
    net.buildClassifier(*data);
    EXPECT_EQ(net.getADTree(), nullptr);
    // Nominal cells hold the index of the value, so 2 is cool, the third temperature. The class is
    // left missing because it is what the network has to answer.
    auto query = Instance::make(1.0, {0, 2, 0, 0, Instance::missingValue()});
    query->setDataset(data.get());
    const auto p = *net.distributionForInstance(*query);
    // By hand: yes weighs 9.5/15 * 2.5/10.5 * 3.5/10.5 * 3.5/10 * 3.5/10 = 0.00616 and no weighs
    // 5.5/15 * 3.5/6.5 * 1.5/6.5 * 4.5/6 * 3.5/6 = 0.01993, so no gets 0.764. The tolerance
    // matches the seven decimals written here.
    EXPECT_NEAR(p[1], 0.7640012, 5e-8);
    for (std::size_t r = 0; r < 15; ++r) {
        const auto& row = r == 0 ? *query : *data->instance(static_cast<long>(r - 1));
        const auto q = *net.distributionForInstance(row);
        EXPECT_NEAR(q[0], expected[r][0], 1e-12) << r;
        EXPECT_NEAR(q[1], expected[r][1], 1e-12) << r;
    }
}

TEST(SimpleEstimator, EachNodeHoldsItsOwnConfigurationsAndCountsOnlyItsRows) {
    // One node with every other attribute as parent (24 configurations) beside nodes with the class
    // alone: each list is as long as its own node's configurations, every entry holds alpha plus the
    // rows of its configuration, and configurations no row reaches share one entry.
    auto data = norvatek::testing::playTennis();
    BayesNet net;
    net.setSearchAlgorithm(std::make_shared<SearchAlgorithm>());
    net.setEstimator(std::make_shared<SimpleEstimator>());
    net.buildClassifier(*data);
    const auto& rows = *net.getInstances();
    // These join the class as parents of node 0: 3 * 2 * 2 * 2 = 24 configurations. Its tables
    // still have the shape of the old structure until estimateCPTs refills them.
    for (long p : {1, 2, 3}) net.getParentSet(0).addParent(p, rows);
    net.estimateCPTs();
    for (long i = 0; i < net.getNrOfNodes(); ++i) {
        const auto& list = net.distributions()[static_cast<std::size_t>(i)];
        ASSERT_EQ(static_cast<long>(list.size()), net.getParentCardinality(i)) << i;
        std::vector<std::vector<double>> expected(
            list.size(), std::vector<double>(static_cast<std::size_t>(net.getCardinality(i)), 0.5));
        std::set<long> seen;
        for (const auto& row : rows.enumerateInstances()) {
            // The expected tables are counted row by row here, independently of the estimator, and
            // j must be the same index the estimator uses for its list.
            const long j = net.configurationOf(i, *row, -1);
            expected[static_cast<std::size_t>(j)][static_cast<std::size_t>(row->valueIndex(i))] +=
                row->weight();
            seen.insert(j);
        }
        std::set<const DiscreteEstimatorBayes*> objects;
        for (std::size_t j = 0; j < list.size(); ++j) {
            EXPECT_EQ(list[j]->counts(), expected[j]) << i << " " << j;
            // Comparing addresses, not contents, tells shared entries from equal ones. Fourteen
            // rows reach at most 14 of node 0's 24 configurations, so its list may hold at most 15
            // distinct objects.
            objects.insert(list[j].get());
        }
        EXPECT_LE(objects.size(), seen.size() + 1) << i;
    }
    EXPECT_EQ(net.getParentCardinality(0), 24);
}

TEST(SimpleEstimator, WithoutPriorAndDataEveryClassIsEquallyLikely) {
    auto data = norvatek::testing::playTennis();
    auto empty = InstancesDataset::createFrom(*data);
    BayesNet net;
    net.setSearchAlgorithm(std::make_shared<SearchAlgorithm>());
    auto estimator = std::make_shared<SimpleEstimator>();
    // Set before training, because buildClassifier fills the tables. With no prior and no rows
    // every count is 0, so normalising would divide 0 by 0; the answer has to be uniform instead
    // of NaN.
    estimator->setAlpha(0);
    net.setEstimator(estimator);
    net.buildClassifier(*empty);
    const auto p = *net.distributionForInstance(*data->instance(0));
    EXPECT_EQ(p, (std::vector<double>{0.5, 0.5}));
}

TEST(ADTree, CountsEqualCrosstabs) {
    auto one = norvatek::testing::nominalData("d", {{"x", {"a", "b", "c"}}},
                                              {{"a"}, {"a"}, {"b"}, {"c"}, {"c"}, {"c"}});
    auto root = ADNode::makeADTree(*one, 0);  // the complete tree
    EXPECT_EQ(root->m_nCount, 6);
    // The most common value is kept as its index: c occurs three times, against two for a and one
    // for b.
    EXPECT_EQ(root->m_VaryNodes[0].m_nMCV, 2);
    std::vector<double> counts(3, 0.0);
    root->getCounts(counts, {0}, {1}, 0, 0, false);
    EXPECT_EQ(counts, (std::vector<double>{2, 1, 3}));
    // The last argument turns adding into subtracting, so the same call brings the vector back to
    // zero. getCounts accumulates into what it is given, which is why the loop below clears the
    // vector between the two trees.
    root->getCounts(counts, {0}, {1}, 0, 0, true);
    EXPECT_EQ(counts, (std::vector<double>{0, 0, 0}));

    // make_fixtures.py: pandas.crosstab of the commute rows, the last column fastest.
    auto data = norvatek::testing::commuteData();
    ASSERT_EQ(data->numInstances(), 10000);
    auto tree = ADNode::makeADTree(*data);
    auto complete = ADNode::makeADTree(*data, 0);
    std::ifstream in(bayesFixture("commute-reference.txt"));
    int tables = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind, word;
        words >> kind;
        if (kind != "counts") continue;
        std::vector<long> nodes;
        while (words >> word && word != ":") nodes.push_back(std::stol(word));
        std::vector<double> expected;
        for (double c; words >> c;) expected.push_back(c);
        // The last node has step 1 and each earlier one the product of the sizes after it. Nodes
        // of 2, 3 and 4 values get 12, 4 and 1, so the values (1, 2, 3) land in cell 12 + 8 + 3 =
        // 23.
        std::vector<long> offsets(nodes.size(), 1);
        for (std::size_t i = nodes.size() - 1; i > 0; --i)
            offsets[i - 1] = offsets[i] * data->attributeIndex(nodes[i])->numValues();
        std::vector<double> counts(expected.size(), 0.0);
        tree->getCounts(counts, nodes, offsets, 0, 0, false);
        EXPECT_EQ(counts, expected) << line;
        std::fill(counts.begin(), counts.end(), 0.0);
        complete->getCounts(counts, nodes, offsets, 0, 0, false);
        EXPECT_EQ(counts, expected) << line;
        ++tables;
    }
    // Guards against a fixture that is absent or lacks its counts lines, where the loop would pass
    // without comparing anything.
    EXPECT_EQ(tables, 6);
}

TEST(BayesNet, NumericAttributesAreDiscretizedAndMissingTestValuesFilled) {
    // The weather data with numeric temperature and humidity, two cells missing.
    const double nan = Instance::missingValue();
    AttributeList attributes{AttributeProperties::nominal("outlook", {"sunny", "overcast", "rainy"}),
                             AttributeProperties::numeric("temperature"),
                             AttributeProperties::numeric("humidity"),
                             AttributeProperties::nominal("windy", {"TRUE", "FALSE"}),
                             AttributeProperties::nominal("play", {"yes", "no"})};
    auto data = InstancesDataset::create("weather", attributes, 14);
    data->setClassIndex(4);
    const std::vector<std::vector<double>> rows{
        {0, 85, 85, 1, 1}, {0, 80, 90, 0, 1}, {1, 83, 86, 1, 0}, {2, 70, 96, 1, 0},  {2, 68, 80, 1, 0},
        {2, 65, 70, 0, 1}, {1, 64, 65, 0, 0}, {0, 72, 95, 1, 1}, {0, 69, 70, 1, 0},  {2, 75, nan, 1, 0},
        {0, 75, 70, 0, 0}, {1, 72, 90, 0, 0}, {1, 81, 75, 1, 0}, {2, 71, 91, 0, nan}};
    for (const auto& r : rows) data->add(*Instance::make(1.0, r));
    BayesNet net;
    net.setSearchAlgorithm(std::make_shared<SearchAlgorithm>());
    net.setEstimator(std::make_shared<SimpleEstimator>());
    net.buildClassifier(*data);
    const auto& prepared = *net.getInstances();
    EXPECT_EQ(prepared.numInstances(), 13) << "the row without a class is left out";
    for (long a = 0; a < prepared.numAttributes(); ++a) EXPECT_TRUE(prepared.attributeIndex(a)->isNominal());

    // The query is in the units of the original data, 90 being a raw humidity, so the network has
    // to apply its own cut points and fill the missing temperature before it reads a table.
    auto query = Instance::make(1.0, {0, nan, 90, 0, nan});
    query->setDataset(data.get());
    const auto p = *net.distributionForInstance(*query);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[0] + p[1], 1.0, 1e-15);

    // A row added and taken out again leaves the posterior as it was.
    const auto before = *net.distributionForInstance(*data->instance(0));
    auto extra = data->instance(1)->copy();
    net.updateClassifier(*extra);
    // Shows that the update really reached the tables; otherwise the comparison after the removal
    // would hold trivially.
    EXPECT_NE(*net.distributionForInstance(*data->instance(0)), before);
    extra->setWeight(-1);
    net.updateClassifier(*extra);
    const auto after = *net.distributionForInstance(*data->instance(0));
    EXPECT_NEAR(after[0], before[0], 1e-15);
}

// Rows of weight 0 count as rows removed, in discretising, searching and counting: iris with a row of weight
// 0 after every third row, its numbers far out and its class another, gives the network of iris itself in
// every configuration (its cut points, parents, tables and answers). They moved the cuts of the numeric
// attributes (one attribute's four bins became three), and the searches, which count rows, chose other
// parents.
TEST(BayesNet, RowsOfWeightZeroCountAsRowsRemoved) {
    registerBayesNetClasses();
    const auto iris = norvatek::testing::dataNamed("iris");
    const auto ghosts = norvatek::testing::withUnweightedRows(*iris);
    ASSERT_EQ(ghosts->numInstances(), 200);
    const struct {
        const char* search;
        const char* estimator;
    } cases[] = {
        {"", ""},  // the network's defaults
        {"K2", "SimpleEstimator"},
        {"TAN", "SimpleEstimator"},
        {"HillClimber", "SimpleEstimator"},
        {"TabuSearch", "SimpleEstimator"},
        {"K2", "BMAEstimator"},
        {"NaiveBayesSearch", "MultinomialBMAEstimator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.search ? std::string(c.search) + " with " + c.estimator
                               : std::string("the defaults"));
        // Each call builds a new network with its own search and estimator, so nothing learned
        // from one dataset can carry over to the other.
        const auto network = [&c] {
            auto net = std::make_shared<BayesNet>();
            std::vector<std::string> none;
            net->setOptions(none);
            if (*c.search)
                net->setSearchAlgorithm(platform::ClassRegistry::createAs<SearchAlgorithm>(c.search));
            if (*c.estimator)
                net->setEstimator(platform::ClassRegistry::createAs<BayesNetEstimator>(c.estimator));
            EXPECT_TRUE(net->getSearchAlgorithm() && net->getEstimator());
            return net;
        };
        const auto plain = network(), weighted = network();
        plain->buildClassifier(*iris);
        weighted->buildClassifier(*ghosts);
        // Two failed trainings could compare as equal, and the answers dereferenced below need a
        // trained network.
        ASSERT_FALSE(plain->trainingFailed());
        ASSERT_FALSE(weighted->trainingFailed());
        EXPECT_EQ(weighted->toXMLBIF03(), plain->toXMLBIF03());
        long differing = 0;
        // The answers are compared exactly, without a tolerance, and the differences are summed so
        // that a failure reports one number instead of up to 150 messages.
        for (long r = 0; r < iris->numInstances(); ++r)
            differing += *weighted->distributionForInstance(*iris->instance(r)) !=
                         *plain->distributionForInstance(*iris->instance(r));
        EXPECT_EQ(differing, 0) << "rows answered otherwise";
    }
}
