#pragma once
// Averaged one-dependence estimators for nominal data. AODE averages, over every attribute value of the
// row frequent enough to be a super-parent, a naive-Bayes-like model in which every other attribute
// depends on the class and on that parent; AODEsr first drops super-parents that a more specific value of
// the row always accompanies (subsumption resolution); WAODE weighs every attribute's model by the
// attribute's mutual information with the class. Counts come from one pass, so rows can be added later.
//
// G. I. Webb, J. Boughton, Z. Wang, Not so naive Bayes: aggregating one-dependence estimators. Machine
// Learning 58 (2005), 5-24. F. Zheng, G. I. Webb, Efficient lazy elimination for averaged one-dependence
// estimators. ICML 2006. L. Jiang, H. Zhang, Weightily averaged one-dependence estimators. PRICAI 2006.

#include "classifiers/bayes/ScaledProduct.h"
#include "classifiers/bayes/SlotCounts.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/UpdateableClassifier.h"

#include <memory>
#include <vector>

namespace norvatek {

// What AODE and AODEsr share: the counts with a missing slot per attribute, training, the averaged
// prediction and the naive-Bayes fallback.
class OneDependenceBase : public AbstractClassifier, public UpdateableClassifier {
public:
    // Non-nominal data or tables over the memory cap: one alert and no model.
    void buildClassifier(const InstancesDataset& data) override;
    void updateClassifier(const Instance& instance) override { addToCounts(instance); }
    void addToCounts(const Instance& instance);
    // Before training: an alert and nothing.
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;
    double NBconditionalProb(const Instance& instance, long classValue) const;
    // The same, scaled: it stays apart from 0 with any number of attributes.
    ScaledProduct scaledNBconditionalProb(const Instance& instance, long classValue) const;
    std::shared_ptr<InstancesDataset> getTransformedData() const override { return m_Instances; }

    const SlotCounts& counts() const { return m_Counts; }
    long m_NumInstancesField() const { return m_NumInstances; }

protected:
    // The estimate of a frequency a out of b among k values.
    virtual double estimate(double a, double b, double k) const = 0;
    virtual bool keepsCountsWithoutClass() const { return false; }
    virtual const char* errorTitle() const = 0;
    // Attributes that may not be super-parents for this row (none here).
    virtual std::vector<bool> excludedParents(const std::vector<long>& slots) const;
    void encodeModel(platform::KeyedArchiver& coder) const;
    void decodeModel(platform::KeyedUnarchiver& coder);

    SlotCounts m_Counts;
    long m_NumInstances = 0;
    long m_Limit = 1;
    std::shared_ptr<InstancesDataset> m_Instances;
};

class AODE : public OneDependenceBase {
public:
    std::string className() const override { return "AODE"; }
    static std::string globalInfo();
    std::optional<std::string> toString() const override;

    long getFrequencyLimit() const { return m_Limit; }
    void setFrequencyLimit(long limit) { m_Limit = limit; }
    bool getUseMEstimates() const { return m_MEstimates; }
    void setUseMEstimates(bool value) { m_MEstimates = value; }
    long getWeight() const { return m_Weight; }
    // Stored (at least 1) only while m-estimates are on.
    void setWeight(long weight);
    static std::string frequencyLimitTipText();
    static std::string useMEstimatesTipText();
    static std::string weightTipText();

    // -D, -F <int>, -M, -W <int>; "-W" without "-M" alerts and ends the reading.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keyed archive: "MEstimates", "Limit", "Weight", and the trained counts under keys of their own.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    double estimate(double a, double b, double k) const override;
    const char* errorTitle() const override;

private:
    bool m_MEstimates = false;
    long m_Weight = 1;
};

class AODEsr : public OneDependenceBase {
public:
    std::string className() const override { return "AODEsr"; }
    static std::string globalInfo();
    std::optional<std::string> toString() const override;

    bool getUseLaplace() const { return m_Laplace; }
    void setUseLaplace(bool value) { m_Laplace = value; }
    long getFrequencyLimit() const { return m_Limit; }
    void setFrequencyLimit(long limit) { m_Limit = limit; }
    long getCriticalValue() const { return m_Critical; }
    void setCriticalValue(long value) { m_Critical = value; }
    double getMestWeight() const { return m_MWeight; }
    // Under the Laplace correction an alert and nothing stored; otherwise the weight, 1 when not above 0.
    void setMestWeight(double weight);
    static std::string criticalValueTipText();
    static std::string frequencyLimitTipText();
    static std::string useLaplaceTipText();
    static std::string mestWeightTipText();

    // -D, -C, -F <int>, -L, -M.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // The generalization marks of a row: mark[l] = i when the value of i always comes with that of l.
    std::vector<long> subsumptionMarks(const std::vector<long>& slots) const;

    // Keyed archive: "Critical", "Limit", "Laplace", "MWeight", "TotalAttValues", "StartAtIndex",
    // "NumAttValues", "Frequencies", "SumInstances", and the trained counts under keys of their own.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    double estimate(double a, double b, double k) const override;
    bool keepsCountsWithoutClass() const override { return true; }
    const char* errorTitle() const override;
    std::vector<bool> excludedParents(const std::vector<long>& slots) const override;

private:
    double m_MWeight = 1.0;
    bool m_Laplace = false;
    long m_Critical = 50;
};

class WAODE : public AbstractClassifier {
public:
    std::string className() const override { return "WAODE"; }
    static std::string globalInfo();

    // Rows count 1 whatever their weight; a missing value takes no slot (rows with a missing class are
    // left out). Non-nominal data: one alert and no model.
    void buildClassifier(const InstancesDataset& data) override;
    // When every weight is 0 the models count equally.
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;
    double mutualInfo(long attribute) const;
    static double log2(double x, double y);
    std::optional<std::string> toString() const override;
    std::shared_ptr<InstancesDataset> getTransformedData() const override { return m_Instances; }

    bool getInternals() const { return m_Internals; }
    void setInternals(bool value) { m_Internals = value; }
    static std::string internalsTipText() { return "Prints more internals of the classifier."; }
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    const std::vector<double>& m_mutualInformationField() const { return m_mutualInformation; }

    // Keyed archive: "ClassAttCounts", "ClassCounts", "NumAttValues", "TotalAttValues", "NumClasses",
    // "NumAttributes", "NumInstances", "ClassIndex", "StartAttIndex", "CondiMutualInfo", "Header",
    // "Internals" (the counts of the slots under a key of their own).
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    SlotCounts m_Counts;
    long m_NumInstances = 0;
    std::vector<double> m_mutualInformation;
    std::shared_ptr<InstancesDataset> m_Header;
    std::shared_ptr<InstancesDataset> m_Instances;
    bool m_Internals = false;
};

}  // namespace norvatek
