#pragma once
// The scoring task: applies a trained model to incoming rows whose header may differ from the one the
// model was trained on. Model attributes are matched to incoming attributes by name and kind; each
// incoming row is rebuilt in the model's header (unmatched attributes, unknown labels and the class are
// missing) and scored one at a time, or in batches for models that predict batches. The attributes that
// cannot be filled are reported with the reason.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class Instance;
class InstancesDataset;
class ScoringModel;

namespace platform {
class Object;
}

class ZoridScoringMapTask {
public:
    ZoridScoringMapTask();
    ~ZoridScoringMapTask();

    // Wraps the model and matches its header to the incoming one; false after an alert.
    bool setModel(const std::shared_ptr<platform::Object>& model, std::shared_ptr<InstancesDataset> modelHeader,
                  const std::shared_ptr<InstancesDataset>& dataHeader);
    void buildAttributeMap(const InstancesDataset& modelHeader, const InstancesDataset& incomingHeader);
    // The incoming row rebuilt in the model's header.
    std::shared_ptr<Instance> mapIncomingFieldsToModelFields(const Instance& incoming);
    // The model's distribution for the rebuilt row.
    std::optional<std::vector<double>> processInstance(const Instance& incoming);
    // The distributions of a full batch; nothing while the batch fills (or after an alert).
    std::optional<std::vector<std::vector<double>>> processInstanceBatchPredictor(const Instance& incoming);
    // The distributions of the rows still waiting; nothing when none wait.
    std::optional<std::vector<std::vector<double>>> finalizeBatchPrediction();

    // One line "name reason" per model attribute that cannot be filled.
    std::string getMissingMismatchAttributeInfo() const;
    std::optional<std::vector<std::string>> getPredictionLabels() const;
    bool isBatchPredictor() const;
    long batchSize() const { return m_batchSize; }
    const std::map<long, long>& attributeMap() const { return m_attributeMap; }

private:
    // The incoming row in the target header; string values are added to `target` (a batch keeps every
    // row's text) or replace its one value (single rows).
    std::shared_ptr<Instance> rebuild(const Instance& incoming, InstancesDataset& target, bool keepStrings);

    std::shared_ptr<ScoringModel> m_model;
    long m_batchSize = 1000;
    std::shared_ptr<InstancesDataset> m_batchScoringData;
    // Insertion order: the model attributes in header order.
    std::vector<std::pair<std::string, std::string>> m_missingMismatch;
    std::map<long, long> m_attributeMap;
    std::shared_ptr<InstancesDataset> m_modelHeader;
};

}  // namespace norvatek
