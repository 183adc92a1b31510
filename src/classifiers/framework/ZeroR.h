#pragma once
// The 0-R learner: it ignores every attribute and predicts the weighted mean of a numeric class, or the
// most frequent value of a nominal class with a Laplace-smoothed class distribution (each class starts at
// one). The default base learner of the meta classifiers and the fallback of learners that find no
// attribute to use.

#include "classifiers/framework/AbstractClassifier.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class AttributeProperties;

class ZeroR : public AbstractClassifier {
public:
    std::string className() const override { return "ZeroR"; }
    static std::string globalInfo();

    // Rows with a missing class are left out; row weights count as they are.
    void buildClassifier(const InstancesDataset& data) override;
    double classifyInstance(const Instance& /*instance*/) override { return m_ClassValue; }
    // The class distribution (nominal class), else a one-element list holding the prediction.
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;
    std::optional<std::string> toString() const override;
    // The source text of a classify function returning the constant prediction.
    std::string toSource(const std::string& className) const;

    // Keyed archive: "ClassValue", "Counts" (absent for a numeric class), "Class".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    double m_ClassValue = 0.0;
    std::optional<std::vector<double>> m_Counts;
    std::shared_ptr<AttributeProperties> m_Class;
};

}  // namespace norvatek
