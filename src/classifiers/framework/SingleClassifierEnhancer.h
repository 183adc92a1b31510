#pragma once
// Bases of the meta classifiers that hold one base classifier (-W, its options after "--"), and of those
// that make a number of copies of it (-I).

#include "classifiers/framework/AbstractClassifier.h"

#include <memory>
#include <string>
#include <vector>

namespace norvatek {

class SingleClassifierEnhancer : public AbstractClassifier {
public:
    // The base classifier starts as a 0-R.
    SingleClassifierEnhancer();
    std::string className() const override { return "SingleClassifierEnhancer"; }

    // The class used when no -W is given.
    virtual std::string defaultClassifierString() const { return "ZeroR"; }
    virtual void setClassifier(std::shared_ptr<AbstractClassifier> classifier) {
        m_Classifier = std::move(classifier);
    }
    const std::shared_ptr<AbstractClassifier>& getClassifier() const { return m_Classifier; }
    static std::string classifierTipText() { return "The base classifier to be used."; }
    // The base classifier's training failing fails this one's.
    bool trainingFailed() const override {
        return AbstractClassifier::trainingFailed() || (m_Classifier && m_Classifier->trainingFailed());
    }
    // The base classifier's class name and options.
    std::string getClassifierSpec() const;

    std::vector<Option> listOptions() const override;
    // The learner's flags, then -W and the base classifier's options after "--" (applied to it).
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keyed archive: "Classifier".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    std::shared_ptr<AbstractClassifier> m_Classifier;
};

class IteratedSingleClassifierEnhancer : public SingleClassifierEnhancer {
public:
    std::string className() const override { return "IteratedSingleClassifierEnhancer"; }
    // The most iterations (and so copies of the base learner) the options may ask for.
    static constexpr long kMaxIterations = 10000;

    // Makes m_NumIterations untrained copies of the base classifier; subclasses train them.
    void buildClassifier(const InstancesDataset& data) override;
    void setNumIterations(long iterations) { m_NumIterations = iterations; }
    long getNumIterations() const { return m_NumIterations; }
    static std::string numIterationsTipText() { return "The number of iterations to be performed."; }
    const std::vector<std::shared_ptr<AbstractClassifier>>& classifiers() const { return m_Classifiers; }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keyed archive: the base keys, "NumIterations", "Classifiers".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    std::vector<std::shared_ptr<AbstractClassifier>> m_Classifiers;
    long m_NumIterations = 10;
};

}  // namespace norvatek
