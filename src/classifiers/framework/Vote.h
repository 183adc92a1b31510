#pragma once
// Combines the predictions of several classifiers (its members) by a rule: the average, product, minimum
// or maximum of their class distributions, a majority vote of their most probable classes, or the median
// of their single predictions. Members are the base classifiers (-B), which the vote trains itself, and
// pre-built classifiers, which it only asks: loaded from keyed-archive files (-P) or handed over with
// aggregate. BatchPredictorVote also predicts a whole dataset at once, always by the average.

#include "classifiers/framework/Aggregateable.h"
#include "classifiers/framework/BatchPredictor.h"
#include "classifiers/framework/MultipleClassifiersCombiner.h"
#include "data/options/Tag.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class Environment;

class Vote : public RandomizableMultipleClassifiersCombiner, public Aggregateable {
public:
    static constexpr long AVERAGE_RULE = 1;
    static constexpr long PRODUCT_RULE = 2;
    static constexpr long MAJORITY_VOTING_RULE = 3;
    static constexpr long MIN_RULE = 4;
    static constexpr long MAX_RULE = 5;
    static constexpr long MEDIAN_RULE = 6;

    Vote();
    std::string className() const override { return "Vote"; }
    static std::string globalInfo();
    // The six rules: number, identifier, readable name.
    static const std::shared_ptr<const TagSet>& TAGS_RULES();

    // Trains the base classifiers on the rows with a class (loading the -P files first).
    void buildClassifier(const InstancesDataset& data) override;
    // False (after its alert) when a member file cannot be read as a learner.
    bool loadClassifiers(const InstancesDataset& data);
    void addPreBuiltClassifier(std::shared_ptr<AbstractClassifier> classifier);
    void removePreBuiltClassifier(const AbstractClassifier* classifier);
    const std::vector<std::shared_ptr<AbstractClassifier>>& preBuiltClassifiers() const {
        return m_preBuiltClassifiers;
    }

    double classifyInstance(const Instance& instance) override;
    // The median of the members' predictions (missing ones left out); missing when none predicts.
    double classifyInstanceMedian(const Instance& instance);
    // Which of `count` tied classes the majority vote gives the row.
    std::size_t tieDraw(const Instance& instance, std::size_t count) const;
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;
    std::vector<double> distributionForInstanceAverage(const Instance& instance);
    std::vector<double> distributionForInstanceProduct(const Instance& instance);
    // Ties among the most voted classes are drawn by tieDraw, from the vote's seed (-S) and the row; a
    // numeric class has no classes to vote for and is averaged.
    std::vector<double> distributionForInstanceMajorityVoting(const Instance& instance);
    std::vector<double> distributionForInstanceMax(const Instance& instance);
    std::vector<double> distributionForInstanceMin(const Instance& instance);

    SelectedTag getCombinationRule() const;
    void setCombinationRule(const SelectedTag& rule);
    long combinationRule() const { return m_CombinationRule; }
    static std::string combinationRuleTipText() { return "The combination rule used."; }
    void setPreBuiltClassifiers(const std::vector<std::string>& paths);
    const std::vector<std::string>& getPreBuiltClassifiers() const { return m_classifiersToLoad; }
    static std::string preBuiltClassifiersTipText();
    void setDoNotPrintModels(bool value) { m_dontPrintModels = value; }
    bool getDoNotPrintModels() const { return m_dontPrintModels; }
    static std::string doNotPrintModelsTipText() { return "Do not print the individual trees in the output"; }
    void setEnvironment(std::shared_ptr<Environment> environment) { m_env = std::move(environment); }

    // Adds a trained classifier as a pre-built member (a lone default 0-R of an unbuilt vote is dropped).
    Vote& aggregate(std::shared_ptr<AbstractClassifier> classifier);
    // The same for a classifier given by reference (a copy of it joins); false for anything else.
    bool aggregate(const platform::Object& other) override;
    void finalizeAggregation() override {}

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    std::optional<std::string> toString() const override;

    // Keyed archive: the base keys, "CombinationRule", "ClassifiersToLoad", "PreBuiltClassifiers",
    // "Structure", "DontPrintModels".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    // Each member's distribution for the row, base classifiers first; nothing for a member giving none.
    std::vector<std::optional<std::vector<double>>> memberDistributions(const Instance& instance);
    std::vector<std::shared_ptr<AbstractClassifier>> members() const;
    bool onlyDefaultZeroR() const;

    long m_CombinationRule = AVERAGE_RULE;
    std::vector<std::string> m_classifiersToLoad;
    std::vector<std::shared_ptr<AbstractClassifier>> m_preBuiltClassifiers;
    std::shared_ptr<Environment> m_env;
    std::shared_ptr<InstancesDataset> m_structure;
    bool m_dontPrintModels = false;
};

class BatchPredictorVote : public Vote, public BatchPredictor {
public:
    std::string className() const override { return "BatchPredictorVote"; }
    void setBatchSize(const std::string& size) override { m_batchPredictionSize = size; }
    std::string getBatchSize() const override { return m_batchPredictionSize; }
    // One distribution per row by the average rule, whatever the rule in use. A member that cannot predict
    // in batches is asked row by row.
    std::vector<std::vector<double>> distributionsForInstances(const InstancesDataset& data) override;
    std::vector<std::vector<double>> distributionsForInstancesAverage(const InstancesDataset& data);

private:
    std::string m_batchPredictionSize = "1000";
};

}  // namespace norvatek
