// A seed option seeds what it names: the learners that shuffle their rows draw from a generator seeded by
// their option, so the same data and options give the same model on every run, whatever the process-wide
// generator holds.

#include "LocaleFree.h"
#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/functions/FunctionsClasses.h"
#include "classifiers/trees/TreeClasses.h"
#include "data/core/InstancesDataset.h"
#include "data/io/DataSourcesConverters.h"
#include "platform/Alert.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace norvatek;

namespace {

std::shared_ptr<InstancesDataset> fixture(const std::string& name) {
    auto data = DataSourcesConverters::read(std::string(NORVATEK_FIXTURES_DIR) + "/classifiers/" + name);
    EXPECT_TRUE(data) << name;
    data->setClassIndex(data->numAttributes() - 1);
    return data;
}

// The model text and every row's distribution.
std::string modelOf(AbstractClassifier& learner, const InstancesDataset& data) {
    std::string text = learner.toString().value_or("") + "\n";
    for (const auto& row : data.enumerateInstances())
        for (double p : learner.distributionForInstance(*row).value_or(std::vector<double>{}))
            text += norvatek::testing::fixedText(p) + " ";
    return text;
}

}  // namespace

TEST(SeededLearners, TheSeedOptionAloneDecidesTheDraws) {
    registerBayesClasses();
    registerTreeClasses();
    registerFunctionsClasses();
    // Each learner with two seed options: the same option gives the same model whatever the process-wide
    // generator holds; the other option draws otherwise (it used to change nothing).
    const struct {
        const char* learner;
        const char* data;
        std::vector<std::string> options;
        std::string seed, otherSeed;
    } cases[] = {
        {"REPTree", "iris.csv", {}, "-S 1", "-S 2"},
        {"REPTree", "breast_cancer.csv", {}, "-S 5", "-S 6"},
        {"SGD", "breast_cancer.csv", {"-E 3"}, "-S 1", "-S 2"},
        {"BayesianLogisticRegression", "breast_cancer.csv", {"-H 2", "-R L:1,2,4,8,16,32,64,128,256", "-F 3", "-N"},
         "-seed 1", "-seed 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.learner) + " " + c.seed);
        const auto data = fixture(c.data);
        platform::RecordingAlerts alerts;
        const auto model = [&](const std::string& seed, std::uint64_t processSeed) {
            platform::random::seed(processSeed);
            auto options = c.options;
            options.push_back(seed);
            auto learner = AbstractClassifier::forName(c.learner, options);
            EXPECT_TRUE(learner);
            if (!learner) return std::string();
            learner->buildClassifier(*data);
            return modelOf(*learner, *data);
        };
        const std::string first = model(c.seed, 11);
        EXPECT_EQ(model(c.seed, 12), first);
        EXPECT_NE(model(c.otherSeed, 11), first);
    }
}
