// A trained Bayes network copied through its keyed archive (as evaluations copy learners and saved models
// travel) keeps its structure and tables, and predicts exactly as the original.

#include "BayesNetTestSupport.h"
#include "bayesnet/BayesNet.h"
#include "classifiers/framework/ArchiveEdits.h"
#include "data/io/DataSourcesConverters.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <functional>

namespace norvatek {
namespace {

// Networks trained on nominal data and on numbers the network discretizes.
struct NetworkCase {
    const char* name;
    std::shared_ptr<InstancesDataset> data;
    std::vector<std::string> options;
};

std::vector<NetworkCase> networkCases() {
    auto iris = DataSourcesConverters::read(std::string(NORVATEK_FIXTURES_DIR) + "/classifiers/iris.csv");
    EXPECT_TRUE(iris);
    if (!iris) return {};
    iris->setClassIndex(iris->numAttributes() - 1);
    return {
        {"naive structure on PlayTennis", testing::playTennis(), {}},
        {"tree-augmented on PlayTennis", testing::playTennis(), {"-Q TAN"}},
        {"tree-augmented on discretized iris", iris, {"-Q TAN"}},
    };
}

TEST(NetworkArchive, ACopiedNetworkKeepsItsStructureAndTables) {
    registerBayesNetClasses();
    const auto cases = networkCases();
    ASSERT_EQ(cases.size(), 3u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingAlerts alerts;
        BayesNet network;
        auto options = c.options;
        network.setOptions(options);
        network.buildClassifier(*c.data);
        const auto copy = platform::copyByArchiving(network);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->toString(), network.toString());
        ASSERT_EQ(copy->getNrOfNodes(), network.getNrOfNodes());
        for (long k = 0; k < network.getNrOfNodes(); ++k) {
            const auto& original = network.getParentSet(k);
            const auto& copied = copy->getParentSet(k);
            ASSERT_EQ(copied.getNrOfParents(), original.getNrOfParents()) << "node " << k;
            for (long p = 0; p < original.getNrOfParents(); ++p) EXPECT_EQ(copied.getParent(p), original.getParent(p));
            EXPECT_EQ(copied.getCardinalityOfParents(), original.getCardinalityOfParents());
        }
        for (const auto& row : c.data->enumerateInstances()) {
            const auto expected = network.distributionForInstance(*row);
            const auto got = copy->distributionForInstance(*row);
            ASSERT_TRUE(expected && got);
            ASSERT_EQ(got->size(), expected->size());
            EXPECT_EQ(std::memcmp(got->data(), expected->data(), got->size() * sizeof(double)), 0);
        }
    }
}

// An edited network is refused with the value named before anything uses it: a parent outside the network,
// tables fewer than a node's parent configurations, more classes than the data's (a prediction weighed a
// class for which no node has a table).
TEST(NetworkArchive, AnEditedNetworkIsRefusedWithTheValueNamed) {
    registerBayesNetClasses();
    using platform::Json;
    platform::RecordingAlerts alerts;
    BayesNet network;
    std::vector<std::string> options{"-Q", "TAN"};
    network.setOptions(options);
    network.buildClassifier(*testing::playTennis());
    const Json tree = platform::KeyedArchiver::archivedTree(network);
    const struct {
        const char* key;
        std::function<void(Json&)> edit;
        const char* refusal;
    } cases[] = {
        {"ParentSets", [](Json& v) { v[1].push_back(99); },
         "Archive value \"ParentSets\" holds a parent that is not another node of the network"},
        {"ParentSets", [](Json& v) { v.erase(v.size() - 1); },
         "Archive value \"ParentSets\" is not a list of parents for each of the 5 nodes"},
        {"DistributionSizes", [](Json& v) { v[1] = 0; },
         "Archive value \"DistributionSizes\" holds fewer tables than a node's parents have configurations"},
        {"DistributionSizes", [](Json& v) { v[1] = 1000; },
         "Archive value \"Distributions\" holds fewer tables than \"DistributionSizes\" counts"},
        {"NumClasses", [](Json& v) { v = 5; }, "Archive value \"NumClasses\" is not the number of the data's classes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        Json edited = tree;
        c.edit(edited["$objects"][0][c.key]);
        try {
            platform::KeyedUnarchiver::unarchiveWithData<BayesNet>(Json::to_cbor(edited));
            ADD_FAILURE() << "the edited network loaded";
        } catch (const platform::ArchiveError& error) {
            EXPECT_EQ(std::string(error.what()), c.refusal);
        }
    }
}

// Every number of a trained network's archive, edited to what a damaged or hand-edited file may hold, is
// refused with a value named or changes nothing the network predicts (or, a finite number, predicts soundly).
TEST(NetworkArchive, EveryEditedValueIsRefusedByNameOrHarmless) {
    registerBayesNetClasses();
    const auto cases = networkCases();
    ASSERT_EQ(cases.size(), 3u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::expectEditsRefusedOrHarmless(c.name, [&c] {
            // Rows of its own for each use: each checks its edits on a thread of its own.
            const auto data = c.data->copy();
            return testing::distributionsUse(
                [c, data] {
                    auto network = std::make_shared<BayesNet>();
                    auto options = c.options;
                    network->setOptions(options);
                    network->buildClassifier(*data);
                    return network;
                },
                data);
        });
    }
}

}  // namespace
}  // namespace norvatek
