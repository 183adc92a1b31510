// A node's table in its shared form (one entry for every configuration no row reached, entries of their
// own for the rest) answers as a plain list of the same entries: entry by entry, through writes and copies,
// and in a learned network's printed model, scores and posteriors.

#include "bayesnet/BayesNet.h"
#include "bayesnet/BayesNetTestSupport.h"
#include "bayesnet/EditableBayesNet.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace norvatek;

namespace {

using Counts = std::vector<double>;

// Both tables hold the same counts under every configuration, and a walk in order meets the entries that
// indexing gives.
void expectAlike(const NodeTable& shared, const NodeTable& plain) {
    ASSERT_EQ(shared.size(), plain.size());
    for (std::size_t j = 0; j < plain.size(); ++j) EXPECT_EQ(shared[j]->counts(), plain[j]->counts()) << j;
    std::vector<std::size_t> visited;
    shared.forEach(shared.size(), [&](std::size_t j, const NodeTable::Entry& entry) {
        visited.push_back(j);
        EXPECT_EQ(entry, shared[j]) << j;
    });
    EXPECT_EQ(visited.size(), shared.size());
    EXPECT_TRUE(std::is_sorted(visited.begin(), visited.end()));
}

// Plain lists of fresh entries: alpha plus the weights of each configuration's rows.
BayesNet::Tables plainTables(const BayesNet& net, double alpha) {
    BayesNet::Tables tables;
    for (long i = 0; i < net.getNrOfNodes(); ++i) {
        NodeTable table;
        for (long j = 0; j < net.getParentCardinality(i); ++j)
            table.push_back(std::make_shared<DiscreteEstimatorBayes>(net.getCardinality(i), alpha));
        for (const auto& row : net.getInstances()->enumerateInstances())
            table.own(static_cast<std::size_t>(net.configurationOf(i, *row, -1)))
                .addValue(row->valueIndex(i), row->weight());
        tables.push_back(std::move(table));
    }
    return tables;
}

void expectSameModel(BayesNet& a, BayesNet& b, const InstancesDataset& rows) {
    EXPECT_EQ(a.toString(), b.toString());
    for (int type = 0; type <= 4; ++type) EXPECT_EQ(a.logScore(type), b.logScore(type)) << type;
    for (const auto& row : rows.enumerateInstances()) {
        const auto p = *a.distributionForInstance(*row);
        const auto q = *b.distributionForInstance(*row);
        ASSERT_EQ(p.size(), q.size());
        EXPECT_EQ(std::memcmp(p.data(), q.data(), p.size() * sizeof(double)), 0);
        EXPECT_EQ(a.countsForInstance(*row), b.countsForInstance(*row));
    }
}

}  // namespace

TEST(NodeTable, SharedFormAnswersAsAPlainListThroughWritesAndCopies) {
    const auto prior = std::make_shared<DiscreteEstimatorBayes>(3, 0.5);
    NodeTable shared = NodeTable::shared(6, prior);
    NodeTable plain;
    for (int j = 0; j < 6; ++j) plain.push_back(prior);
    EXPECT_EQ(shared.storedEntries(), 1u);
    expectAlike(shared, plain);

    // A written configuration gets an entry of its own; the prior and the others stay as they were.
    for (NodeTable* table : {&shared, &plain}) table->own(4).addValue(2, 1.0);
    EXPECT_EQ(prior->counts(), (Counts{0.5, 0.5, 0.5}));
    EXPECT_EQ(shared[3], prior);
    EXPECT_NE(shared[4], prior);
    EXPECT_EQ(shared.storedEntries(), 2u);
    for (NodeTable* table : {&shared, &plain}) table->own(4).addValue(0, 2.0);
    EXPECT_EQ(shared.storedEntries(), 2u);
    expectAlike(shared, plain);

    // A copy (as an undo record keeps) does not see later writes, nor does the entry it shares.
    const NodeTable kept = shared;
    EXPECT_EQ(kept, shared);
    for (NodeTable* table : {&shared, &plain}) table->own(4).addValue(1, 1.0);
    EXPECT_EQ(kept[4]->counts(), (Counts{2.5, 0.5, 1.5}));
    EXPECT_EQ(shared[4]->counts(), (Counts{2.5, 1.5, 1.5}));

    const auto edited = std::make_shared<DiscreteEstimatorBayes>(3, 0.0);
    edited->addValue(1, 4.0);
    for (NodeTable* table : {&shared, &plain}) {
        table->set(1, edited);
        table->push_back(edited);
    }
    EXPECT_EQ(shared.size(), 7u);
    EXPECT_EQ(shared.storedEntries(), 4u);  // the prior, configurations 1 (and 6: one object), 4
    expectAlike(shared, plain);
    EXPECT_EQ(shared[6], edited);
    EXPECT_EQ(kept[1], prior);
}

TEST(SimpleEstimator, SharedTablesPrintScoreAndPredictAsPlainLists) {
    // Outlook given the other three attributes has 12 configurations, the class given the first three 18,
    // and there are 14 rows: several configurations are never seen. The same network with plain lists built from
    // the counts prints, scores and predicts alike, before and after a row of an unseen configuration is
    // counted in and taken out again.
    registerBayesNetClasses();
    auto data = norvatek::testing::playTennis();
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "editable network" : "network");
        std::unique_ptr<BayesNet> owner =
            editable ? std::make_unique<EditableBayesNet>() : std::make_unique<BayesNet>();
        BayesNet& net = *owner;
        if (editable)
            static_cast<EditableBayesNet&>(net).editableBayesNet(*data);  // as the window sets it up
        net.setSearchAlgorithm(std::make_shared<SearchAlgorithm>());
        net.setEstimator(std::make_shared<SimpleEstimator>());
        net.buildClassifier(*data);
        const auto& rows = *net.getInstances();
        for (long p : {1, 2, 3}) net.getParentSet(0).addParent(p, rows);
        for (long p : {0, 1, 2}) net.getParentSet(4).addParent(p, rows);
        net.estimateCPTs();
        EXPECT_LT(net.distributions()[4].storedEntries(), 18u);

        auto plain = platform::copyByArchiving(net);
        plain->distributions() = plainTables(net, 0.5);
        expectSameModel(net, *plain, *data);
        const std::string learned = net.toString().value_or("");

        auto unseen = Instance::make(1.0, {1, 2, 0, 0, 1});  // overcast, cool, high, TRUE, no
        unseen->setDataset(data.get());
        for (double weight : {1.0, -1.0}) {
            unseen->setWeight(weight);
            net.updateClassifier(*unseen);
            plain->updateClassifier(*unseen);
            expectSameModel(net, *plain, *data);
        }
        EXPECT_EQ(net.toString(), learned);

        if (!editable) continue;
        // An edit replaces the class table; undoing it brings the shared one back.
        auto& editor = static_cast<EditableBayesNet&>(net);
        auto P = editor.getDistribution(4);
        P[5] = {0.25, 0.75};
        editor.setDistribution(4, P);
        EXPECT_EQ(editor.getDistribution(4), P);
        editor.undo();
        EXPECT_EQ(net.toString(), learned);
    }
}

TEST(SimpleEstimator, ANodeWithBillionsOfParentConfigurationsHoldsAnEntryPerSeenConfiguration) {
    // Ten attributes of 16 values and a class: the first attribute given the nine others and the class has
    // 16^9 * 2 = 2^37 configurations, of which 12 rows reach at most 12. A slot per configuration (16 bytes
    // each) asked for 2 TB.
    std::vector<std::pair<std::string, std::vector<std::string>>> attributes;
    std::vector<std::string> sixteen;
    for (int v = 0; v < 16; ++v) sixteen.push_back(std::to_string(v));
    for (int a = 0; a < 10; ++a) attributes.push_back({"a" + std::to_string(a), sixteen});
    attributes.push_back({"class", {"yes", "no"}});
    std::vector<std::vector<std::string>> cells;
    for (int r = 0; r < 12; ++r) {
        std::vector<std::string> row;
        for (int a = 0; a < 10; ++a)
            row.push_back(std::to_string((r * (a + 3) + a * a) % (r % 3 == 0 ? 2 : 16)));
        row.push_back(r % 2 ? "yes" : "no");
        cells.push_back(std::move(row));
    }
    auto data = norvatek::testing::nominalData("wide", attributes, cells);
    BayesNet net;
    net.setSearchAlgorithm(std::make_shared<SearchAlgorithm>());
    net.setEstimator(std::make_shared<SimpleEstimator>());
    net.buildClassifier(*data);
    const auto& rows = *net.getInstances();
    for (long p = 1; p <= 10; ++p) net.getParentSet(0).addParent(p, rows);
    ASSERT_EQ(net.getParentCardinality(0), 1L << 37);
    net.estimateCPTs();

    const NodeTable& table = net.distributions()[0];
    EXPECT_EQ(table.size(), std::size_t{1} << 37);
    std::map<long, Counts> expected;
    for (const auto& row : rows.enumerateInstances()) {
        auto& counts = expected.try_emplace(net.configurationOf(0, *row, -1), Counts(16, 0.5)).first->second;
        counts[static_cast<std::size_t>(row->valueIndex(0))] += 1.0;
    }
    EXPECT_LE(table.storedEntries(), expected.size() + 1);
    for (const auto& [j, counts] : expected)
        EXPECT_EQ(table[static_cast<std::size_t>(j)]->counts(), counts) << j;
    for (long j : {0L, 12345678901L, (1L << 37) - 1})
        if (!expected.count(j)) {
            EXPECT_EQ(table[static_cast<std::size_t>(j)]->counts(), Counts(16, 0.5)) << j;
        }
    const auto p = *net.distributionForInstance(*data->instance(0));
    EXPECT_NEAR(p[0] + p[1], 1.0, 1e-12);
}
