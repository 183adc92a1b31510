// The scoring task: matching the model's attributes to incoming ones, rebuilding rows, batches, and the
// scoring models' prediction labels.

#include "bigdata/BigDataClasses.h"
#include "bigdata/ScoringModel.h"
#include "bigdata/ZoridScoringMapTask.h"
#include "classifiers/bayes/NaiveBayes.h"
#include "classifiers/framework/Vote.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace norvatek;

namespace {

// The model's header: a, b, c {x, y}, d and the class {yes, no}.
std::shared_ptr<InstancesDataset> modelHeader() {
    auto header = InstancesDataset::create(
        "model", {AttributeProperties::numeric("a"), AttributeProperties::numeric("b"),
                  AttributeProperties::nominal("c", {"x", "y"}), AttributeProperties::numeric("d"),
                  AttributeProperties::nominal("class", {"yes", "no"})});
    // The class is the fifth attribute, index 4. Rows built for this header must list their values
    // in the same order.
    header->setClassIndex(4);
    return header;
}

std::shared_ptr<NaiveBayes> trainedModel() {
    auto data = modelHeader();
    // A nominal value is stored as the index of its label. c and the class both take i % 2, so c
    // tells the class exactly, while d is 1.0 in every row and tells nothing.
    for (int i = 0; i < 20; ++i) data->add(*Instance::make(1.0, {double(i), double(i % 3), double(i % 2), 1.0, double(i % 2)}));
    auto model = std::make_shared<NaiveBayes>();
    model->buildClassifier(*data);
    return model;
}

std::shared_ptr<InstancesDataset> incoming(AttributeList attributes) {
    return InstancesDataset::create("incoming", std::move(attributes));
}

// The smallest clusterer the scorer can work with: prediction labels need only the number of
// clusters.
struct ThreeClusters : Clusterer {
    long numberOfClusters() const override { return 3; }
};

}  // namespace

TEST(ScoringMapTask, MissingAttributesWarnOnlyPastHalfAndUnknownLabelsAreMissing) {
    const auto model = trainedModel();
    platform::RecordingAlerts alerts;
    // Without the class and d: two of the four (class aside) that may fail.
    ZoridScoringMapTask task;
    // The attributes come in another order than in the model, and y has index 0 here but 1 there.
    // Matching must therefore go by attribute name and label text, not by position.
    const auto data = incoming({AttributeProperties::nominal("c", {"y", "z"}), AttributeProperties::numeric("a"),
                                AttributeProperties::numeric("b")});
    ASSERT_TRUE(task.setModel(model, modelHeader(), data));
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(task.getMissingMismatchAttributeInfo(), "d missing from incoming data\nclass missing from incoming data\n");
    data->add(*Instance::make(1.0, {1.0, 7.0, 2.0}));  // c = "z", unknown to the model
    const auto rebuilt = task.mapIncomingFieldsToModelFields(*data->instance(0));
    // The model's a is first but arrives second, so its 7.0 moves from index 1 to index 0.
    EXPECT_EQ(rebuilt->valueIndex(0), 7.0);
    EXPECT_EQ(rebuilt->valueIndex(1), 2.0);
    // The unknown label z, the absent d and the absent class all become NaN, the mark of a missing
    // value. Keeping z's index 1 would have turned it into the model's y.
    EXPECT_TRUE(std::isnan(rebuilt->valueIndex(2)));
    EXPECT_TRUE(std::isnan(rebuilt->valueIndex(3)));
    EXPECT_TRUE(std::isnan(rebuilt->valueIndex(4)));
    // A row with missing values is still scored, and the distribution has one entry for each of
    // the two class labels.
    const auto distribution = task.processInstance(*data->instance(0));
    ASSERT_TRUE(distribution);
    EXPECT_EQ(distribution->size(), 2u);
    EXPECT_EQ(task.getPredictionLabels(), (std::vector<std::string>{"yes", "no"}));

    // One more attribute missing, and a kind that differs, pass the half.
    ZoridScoringMapTask worse;
    // b and d are missing and c is numeric instead of nominal. That makes three of four, or 75%,
    // where the first task had exactly half. setModel still succeeds, since this is only a
    // warning.
    ASSERT_TRUE(worse.setModel(model, modelHeader(),
                               incoming({AttributeProperties::numeric("c"), AttributeProperties::numeric("a")})));
    EXPECT_TRUE(alerts.contains("Scoring Map Error",
                                "More than 50% of the attributes that the model is expecting to see are either missing "
                                "or have a type mismatch in the incoming data."));
    EXPECT_NE(worse.getMissingMismatchAttributeInfo().find("c type mismatch - model:  nominal  != incoming:  numeric\n"),
              std::string::npos);

    // Without the model's header there is nothing to match against, so this case fails instead of
    // warning.
    EXPECT_FALSE(worse.setModel(model, nullptr, data));
    EXPECT_TRUE(alerts.contains("Scoring Map Error", "Can't continue without a header for the model and incoming data"));
}

TEST(ScoringMapTask, BatchesAndScoringModels) {
    registerBigDataClasses();
    auto vote = std::make_shared<BatchPredictorVote>();
    vote->aggregate(std::shared_ptr<AbstractClassifier>(trainedModel()));
    vote->setBatchSize("");
    ZoridScoringMapTask task;
    const auto data = incoming({AttributeProperties::numeric("a"), AttributeProperties::numeric("b"),
                                AttributeProperties::nominal("c", {"x", "y"}), AttributeProperties::numeric("d")});
    ASSERT_TRUE(task.setModel(vote, modelHeader(), data));
    EXPECT_TRUE(task.isBatchPredictor());
    EXPECT_EQ(task.batchSize(), 1000);  // an empty batch size
    // One row more than a batch holds, so both a full batch and a remainder of one row occur.
    for (int i = 0; i < 1001; ++i) data->add(*Instance::make(1.0, {double(i), 1.0, 0.0, 1.0}));
    long scored = 0;
    for (long i = 0; i < 1001; ++i)
        if (const auto batch = task.processInstanceBatchPredictor(*data->instance(i))) {
            EXPECT_EQ(i, 999);  // the batch is full at its thousandth row
            scored += static_cast<long>(batch->size());
        }
    // The last row would stay unscored without this call. Adding its result to the 1000 already
    // returned shows that no row is lost or scored twice.
    const auto rest = task.finalizeBatchPrediction();
    ASSERT_TRUE(rest);
    EXPECT_EQ(scored + static_cast<long>(rest->size()), 1001);

    // A dataset is neither a classifier nor a clusterer, so no scorer is made for it and the
    // result is null.
    EXPECT_EQ(ScoringModel::createScorer(std::make_shared<InstancesDataset>()), nullptr);
    const auto clusters = ScoringModel::createScorer(std::make_shared<ThreeClusters>());
    ASSERT_NE(clusters, nullptr);
    EXPECT_EQ(clusters->getPredictionLabels(), (std::vector<std::string>{"Cluster_ 0", "Cluster_ 1", "Cluster_ 2"}));
    const auto classifier = ScoringModel::createScorer(trainedModel());
    // A classifier's labels are those of the class attribute in the header, so there are none
    // until setHeader is called.
    EXPECT_FALSE(classifier->getPredictionLabels());  // no header yet

    // The classifier job's model file: the model with its header, read back whole.
    classifier->setHeader(modelHeader());
    // The header is set before archiving, so the copy must give the labels without a setHeader
    // call of its own.
    const auto back = platform::copyByArchiving<ScoringModel>(*classifier);
    ASSERT_NE(back->getModel(), nullptr);
    // The model is read back through a base type, so its class name shows that the concrete
    // classifier was restored.
    EXPECT_EQ(back->getModel()->className(), "NaiveBayes");
    EXPECT_EQ(back->getPredictionLabels(), (std::vector<std::string>{"yes", "no"}));
}
