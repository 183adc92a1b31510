/*
 * Wraps a trained classifier or clusterer so that scoring code can ask for distributions and
 * column labels without knowing which kind it holds. createScorer picks the wrapper by the
 * object's dynamic type, and the base reaches the wrapped model only through the virtual getModel
 * and setModel. The training header is set separately, and a classifier's labels are read from it.
 */
#include "bigdata/ScoringModel.h"

#include "classifiers/framework/BatchPredictor.h"
#include "classifiers/framework/Classifier.h"
#include "data/core/AttributeProperties.h"
#include "data/core/InstancesDataset.h"
#include "platform/KeyedArchive.h"

#include <fmt/printf.h>

namespace norvatek {

// The classifier test comes first, so an object of both kinds is scored as a classifier. A null
// model matches neither cast and gives null. The scorer returned has no header yet; a classifier's
// needs setHeader before it can name its labels.
std::shared_ptr<ScoringModel> ScoringModel::createScorer(const std::shared_ptr<platform::Object>& model) {
    std::shared_ptr<ScoringModel> scorer;
    if (std::dynamic_pointer_cast<Classifier>(model)) scorer = std::make_shared<ClassifierScoringModel>();
    else if (std::dynamic_pointer_cast<Clusterer>(model)) scorer = std::make_shared<ClustererScoringModel>();
    if (scorer) scorer->scoringModel(model);
    return scorer;
}

bool ScoringModel::isBatchPredicor() const {
    const auto model = getModel();
    return model && dynamic_cast<const BatchPredictor*>(model.get());
}

// An empty result also stands for a model that cannot predict batches; isBatchPredicor tells the
// two cases apart.
std::vector<std::vector<double>> ScoringModel::distributionsForInstances(const InstancesDataset& rows) const {
    auto* batch = dynamic_cast<BatchPredictor*>(getModel().get());
    return batch ? batch->distributionsForInstances(rows) : std::vector<std::vector<double>>{};
}

void ScoringModel::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(m_modelHeader.get(), "ModelHeader");
    coder.encodeObject(dynamic_cast<const platform::Codable*>(getModel().get()), "Model");
}

void ScoringModel::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_modelHeader = coder.decodeObjectOfClass<InstancesDataset>("ModelHeader");
    // The virtual call lets the concrete wrapper cast the decoded object to its own kind.
    setModel(coder.decodeObject("Model"));
    // Labels cached from an earlier model or header would otherwise survive the load.
    m_predictionLabels.reset();
}

// An object of another kind leaves the pointer null, replacing the earlier model, and
// distributionForInstance then gives nothing.
void ClassifierScoringModel::setModel(const std::shared_ptr<platform::Object>& model) {
    m_model = std::dynamic_pointer_cast<Classifier>(model);
}

std::optional<std::vector<double>> ClassifierScoringModel::distributionForInstance(const Instance& row) {
    if (!m_model) return std::nullopt;
    return m_model->distributionForInstance(row);
}

std::optional<std::vector<std::string>> ClassifierScoringModel::getPredictionLabels() {
    if (!m_modelHeader || m_modelHeader->classIndex() < 0) return std::nullopt;
    const auto& target = m_modelHeader->attributeIndex(m_modelHeader->classIndex());
    if (!target->isNominal()) return std::nullopt;
    // Built on the first call and then kept, so the header has to be in place before it.
    if (!m_predictionLabels) {
        m_predictionLabels.emplace();
        for (long i = 0; i < target->numValues(); ++i) m_predictionLabels->push_back(target->value(i));
    }
    return m_predictionLabels;
}

void ClustererScoringModel::setModel(const std::shared_ptr<platform::Object>& model) {
    m_model = std::dynamic_pointer_cast<Clusterer>(model);
}

std::optional<std::vector<double>> ClustererScoringModel::distributionForInstance(const Instance& row) {
    if (!m_model) return std::nullopt;
    return m_model->distributionForInstance(row);
}

long ClustererScoringModel::numberOfClusters() const { return m_model ? m_model->numberOfClusters() : 0; }

std::optional<std::vector<std::string>> ClustererScoringModel::getPredictionLabels() {
    // Without a model the count is 0 and an empty list is cached, so the model has to be set
    // before the first call.
    if (!m_predictionLabels) {
        m_predictionLabels.emplace();
        for (long i = 0; i < numberOfClusters(); ++i) m_predictionLabels->push_back(fmt::sprintf("Cluster_ %ld", i));
    }
    return m_predictionLabels;
}

}  // namespace norvatek
