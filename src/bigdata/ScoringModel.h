#pragma once
// Trained models as the scoring task applies them: `ScoringModel` is the common base and the factory,
// `ClassifierScoringModel` wraps a classifier and `ClustererScoringModel` a clusterer; each knows the header
// its model was trained on and names the columns of its distributions. A classifier's scoring model is
// also the file the classifier job writes: its model and training header in one keyed archive.

#include "classifiers/framework/Classifier.h"
#include "platform/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class Instance;
class InstancesDataset;

// The clusterer interface; nothing in the system implements it beyond these stubs.
class Clusterer : public platform::Object {
public:
    std::string className() const override { return "Clusterer"; }
    virtual void buildClusterer(const InstancesDataset& /*data*/) {}
    virtual long clusterInstance(const Instance& /*row*/) { return 0; }
    virtual std::optional<std::vector<double>> distributionForInstance(const Instance& /*row*/) { return std::nullopt; }
    virtual long numberOfClusters() const { return 0; }
};

class ScoringModel : public platform::Codable {
public:
    // A classifier's or clusterer's scoring model; nothing for any other object.
    static std::shared_ptr<ScoringModel> createScorer(const std::shared_ptr<platform::Object>& model);
    void scoringModel(const std::shared_ptr<platform::Object>& model) { setModel(model); }

    virtual void setModel(const std::shared_ptr<platform::Object>& /*model*/) {}
    virtual std::shared_ptr<platform::Object> getModel() const { return nullptr; }
    virtual std::optional<std::vector<std::string>> getPredictionLabels() { return std::nullopt; }
    virtual std::optional<std::vector<double>> distributionForInstance(const Instance& /*row*/) { return std::nullopt; }
    // True when a model is set and it predicts batches.
    bool isBatchPredicor() const;
    std::vector<std::vector<double>> distributionsForInstances(const InstancesDataset& rows) const;

    void setHeader(std::shared_ptr<InstancesDataset> header) { m_modelHeader = std::move(header); }
    const std::shared_ptr<InstancesDataset>& getHeader() const { return m_modelHeader; }

    std::string className() const override { return "ScoringModel"; }
    // Keys "ModelHeader", "Model" (the model when it can be archived).
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    std::shared_ptr<InstancesDataset> m_modelHeader;
    std::optional<std::vector<std::string>> m_predictionLabels;
};

class ClassifierScoringModel : public ScoringModel {
public:
    void classifierScoringModel(const std::shared_ptr<platform::Object>& classifier) { scoringModel(classifier); }
    void setModel(const std::shared_ptr<platform::Object>& model) override;
    std::shared_ptr<platform::Object> getModel() const override { return m_model; }
    std::optional<std::vector<double>> distributionForInstance(const Instance& row) override;
    // The labels of a nominal class, in label order; nothing without a header or for another class kind.
    std::optional<std::vector<std::string>> getPredictionLabels() override;
    std::string className() const override { return "ClassifierScoringModel"; }

private:
    std::shared_ptr<Classifier> m_model;
};

class ClustererScoringModel : public ScoringModel {
public:
    void clustererScoringModel(const std::shared_ptr<platform::Object>& clusterer) { scoringModel(clusterer); }
    void setModel(const std::shared_ptr<platform::Object>& model) override;
    std::shared_ptr<platform::Object> getModel() const override { return m_model; }
    std::optional<std::vector<double>> distributionForInstance(const Instance& row) override;
    long numberOfClusters() const;
    // "Cluster_ 0", "Cluster_ 1", ... one per cluster.
    std::optional<std::vector<std::string>> getPredictionLabels() override;
    std::string className() const override { return "ClustererScoringModel"; }

private:
    std::shared_ptr<Clusterer> m_model;
};

}  // namespace norvatek
