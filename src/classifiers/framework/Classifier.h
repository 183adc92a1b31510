#pragma once
// What every learner (a classifier for a nominal class, a regressor for a numeric one) answers: training
// on a dataset, a prediction for a row, and a class distribution for a row.
//
// A prediction is a double: the label index for a nominal class, the value itself for a numeric or date
// class, NaN when missing. A distribution holds one number per class value (one for a numeric class);
// nothing (nullopt) means the learner gave none.

#include "platform/Object.h"

#include <optional>
#include <vector>

namespace norvatek {

class Instance;
class InstancesDataset;

class Classifier : public platform::Codable {
public:
    // A training that fails alerts and leaves no model (AbstractClassifier::trainingFailed), or throws a
    // NamedDataError for the caller to show; Stop throws platform::StopRequestedError.
    virtual void buildClassifier(const InstancesDataset& /*data*/) {}
    virtual double classifyInstance(const Instance& instance) = 0;
    virtual std::optional<std::vector<double>> distributionForInstance(const Instance& instance) = 0;
};

}  // namespace norvatek
