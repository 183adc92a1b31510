#pragma once
// Hidden naive Bayes for nominal data: every attribute gets a hidden parent that mixes its one-dependence
// estimates given each other attribute, weighted by the conditional mutual information of the two given
// the class. Counts of class, value and value pairs are learned once; rows count 1 whatever their weight.
//
// H. Zhang, L. Jiang, J. Su, Hidden naive Bayes. Proceedings of the 20th National Conference on
// Artificial Intelligence (AAAI 2005), 919-924.

#include "classifiers/framework/AbstractClassifier.h"

#include <memory>
#include <vector>

namespace norvatek {

class HNB : public AbstractClassifier {
public:
    std::string className() const override { return "HNB"; }
    static std::string globalInfo();

    // Missing attribute values are replaced by the modes first; rows with a missing class are left out.
    // Data with a numeric attribute or class is refused with an alert and leaves no model.
    void buildClassifier(const InstancesDataset& data) override;
    // A missing value at prediction takes no slot: its attribute is left out as son and as parent.
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;
    // I(son; parent | class) in bits.
    double conditionalMutualInfo(long son, long parent) const;
    // log2(x / y), or 0 when either is below 1e-6.
    static double log2(double x, double y);
    std::optional<std::string> toString() const override { return std::string("HNB (Hidden Naive Bayes)"); }
    std::shared_ptr<InstancesDataset> getTransformedData() const override { return m_Instances; }

    const std::vector<long>& m_StartAttIndexField() const { return m_StartAttIndex; }
    long m_TotalAttValuesField() const { return m_TotalAttValues; }
    double condiMutualInfo(long son, long parent) const;

    // Keyed archive: "ClassAttCounts", "ClassCounts", "NumAttributes", "NumAttValues", "TotalAttValues",
    // "NumClasses", "NumInstances", "ClassIndex", "CondiMutualInfo"; the start positions follow from them.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    void findStarts();
    double& pairCount(long c, long i, long j) {
        return m_ClassAttAttCounts[static_cast<std::size_t>((c * m_TotalAttValues + i) * m_TotalAttValues + j)];
    }
    double pairCount(long c, long i, long j) const {
        return m_ClassAttAttCounts[static_cast<std::size_t>((c * m_TotalAttValues + i) * m_TotalAttValues + j)];
    }

    long m_NumClasses = 0;
    long m_ClassIndex = -1;
    long m_NumAttributes = 0;
    long m_NumInstances = 0;
    long m_TotalAttValues = 0;
    std::vector<long> m_StartAttIndex;
    std::vector<long> m_NumAttValues;
    std::vector<double> m_ClassCounts;
    // Class by flat value by flat value.
    std::vector<double> m_ClassAttAttCounts;
    // Son by parent; 0 where either is the class or son = parent.
    std::vector<double> m_condiMutualInfo;
    std::shared_ptr<InstancesDataset> m_Instances;
};

}  // namespace norvatek
