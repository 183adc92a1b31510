#pragma once
// Scores an attribute by the accuracy (in percent) of a one-rule classifier that uses only that attribute,
// estimated by cross-validation or, with -D, on the training data.

#include "attributeselection/ASEvaluation.h"

namespace norvatek {

class OneRattributeEval : public ASEvaluation {
public:
    // The working defaults: seed 1, 10 folds, cross-validation, minimum bucket size 6.
    OneRattributeEval() { resetOptions(); }
    void oneRAttributeEval() { resetOptions(); }
    void resetOptions();

    bool getAttributeEvaluator() const override { return true; }

    // Keeps the data; alerts without a nominal class (every merit is then 0).
    void buildEvaluator(const InstancesDataset& data) override;
    double evaluateAttribute(long attribute) override;
    // Drops the rows of the kept data.
    std::vector<long> postProcess(std::vector<long> attributeSet) override;
    std::string toString() const override;

    void setSeed(long seed) { m_randomSeed = seed; }
    long getSeed() const { return m_randomSeed; }
    // At least 2.
    void setFolds(long folds) { m_folds = std::max(folds, 2L); }
    long getFolds() const { return m_folds; }
    void setEvalUsingTrainingData(bool training) { m_evalUsingTrainingData = training; }
    bool getEvalUsingTrainingData() const { return m_evalUsingTrainingData; }
    void setMinimumBucketSize(long size) { m_minBucketSize = size; }
    long getMinimumBucketSize() const { return m_minBucketSize; }

    std::string globalInfo() const override {
        return "OneRAttributeEval :\n\nEvaluates the worth of an attribute by using the OneR classifier.\n";
    }
    std::string seedTipText() const { return "Set the seed for use in cross validation."; }
    std::string foldsTipText() const { return "Set the number of folds for cross validation."; }
    std::string evalUsingTrainingDataTipText() const {
        return "Use the training data to evaluate attributes rather than cross validation.";
    }
    std::string minimumBucketSizeTipText() const {
        return "The minimum number of objects in a bucket (passed to OneR).";
    }

    // -S, -F, -D, -B.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    std::string className() const override { return "OneRattributeEval"; }

    // Fold headers and prediction lines of the evaluations; nothing reads them.
    std::string outputResults;

private:
    std::shared_ptr<InstancesDataset> m_trainInstances;
    long m_randomSeed = 1;
    long m_folds = 10;
    bool m_evalUsingTrainingData = false;
    long m_minBucketSize = 6;
};

}  // namespace norvatek
