#pragma once
// The 1-R learner: it picks the one attribute whose one-level rule classifies the most training rows
// correctly. A nominal attribute gets one class per value; a numeric attribute is cut into intervals of
// neighbouring values, each interval holding at least the minimum bucket size of its majority class, and
// neighbouring intervals with the same class are merged; a missing value gets a class of its own. Rows are
// counted, not weighted. With no attribute besides the class it falls back to 0-R.

#include "classifiers/framework/AbstractClassifier.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class AttributeProperties;

// The rule of one attribute.
class OneRRule : public platform::Codable {
public:
    std::string className() const override { return "OneRRule"; }
    // A nominal rule over the data's rows.
    void oneRRule(const InstancesDataset& data, std::shared_ptr<AttributeProperties> attribute);
    // A numeric rule of `breaks` intervals.
    void oneRRule(const InstancesDataset& data, std::shared_ptr<AttributeProperties> attribute, long breaks);
    std::string toString() const;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    std::shared_ptr<AttributeProperties> m_class;
    long m_numInst = 0;
    std::shared_ptr<AttributeProperties> m_attr;
    long m_correct = 0;
    std::vector<double> m_classifications;
    long m_missingValueClass = -1;
    std::optional<std::vector<double>> m_breakpoints;
};

class OneR : public AbstractClassifier {
public:
    std::string className() const override { return "OneR"; }
    static std::string globalInfo();

    void buildClassifier(const InstancesDataset& data) override;
    double classifyInstance(const Instance& instance) override;
    std::shared_ptr<OneRRule> newRule(const std::shared_ptr<AttributeProperties>& attribute,
                                      const InstancesDataset& data);
    std::shared_ptr<OneRRule> newNominalRule(const std::shared_ptr<AttributeProperties>& attribute,
                                             const InstancesDataset& data,
                                             std::vector<double>& missingCounts);
    // Nothing when every value of the attribute is missing.
    std::shared_ptr<OneRRule> newNumericRule(const std::shared_ptr<AttributeProperties>& attribute,
                                             const InstancesDataset& data,
                                             std::vector<double>& missingCounts);

    // -B <minimum bucket size>, then the options every learner has.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    static std::string minBucketSizeTipText() {
        return "The minimum bucket size used for discretizing numeric attributes.";
    }
    long getMinBucketSize() const { return m_minBucketSize; }
    void setMinBucketSize(long size) { m_minBucketSize = size; }
    std::optional<std::string> toString() const override;
    const std::shared_ptr<OneRRule>& rule() const { return m_rule; }

    // Keyed archive: "MinBucketSize", "Rule", "ZeroR".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    std::shared_ptr<OneRRule> m_rule;
    long m_minBucketSize = 0;
    std::shared_ptr<AbstractClassifier> m_ZeroR;
};

}  // namespace norvatek
