#pragma once
// Fast decision and regression tree learner: grows one tree on part of the training data, choosing splits
// by information gain (nominal class) or by the reduction of the weighted squared error (numeric class),
// prunes it by reduced-error pruning on the held-out rest and folds the held-out rows into the leaf
// statistics (backfitting). Numeric attributes are sorted once; rows with a missing value at a split go
// down every branch as weighted pieces. Quinlan, "Simplifying decision trees", Int. J. Man-Machine Studies
// 27 (1987), for reduced-error pruning.
//
// The shuffles draw from a generator seeded by the seed option (-S), so the same data and options grow the
// same tree. The archive holds the settings and the trained model, so an archived copy predicts as the
// original.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/Drawable.h"
#include "classifiers/trees/Tree.h"

namespace norvatek {

class ZeroR;

class REPTree : public AbstractClassifier, public Drawable {
public:
    REPTree();
    ~REPTree() override;
    std::string className() const override { return "REPTree"; }
    static std::string globalInfo();

    // ---- Training and prediction ---------------------------------------------------------------------
    // Replaces any earlier model. A fold-splitting error (alerted by the dataset) leaves no model.
    void buildClassifier(const InstancesDataset& data) override;
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;
    // Grows the tree on the grow set in its row order, then (with a prune set) prunes and backfits it.
    void growAndPrune(const InstancesDataset& grow, const InstancesDataset* prune);
    // The same on the rows of `data` at the given positions.
    void growAndPrune(const InstancesDataset& data, const std::vector<long>& grow, const std::vector<long>* prune);
    // A copy with the settings and the trained model.
    std::shared_ptr<REPTree> clone() const;

    // ---- Output --------------------------------------------------------------------------------------
    std::optional<std::string> toString() const override;
    long graphType() const override { return Drawable::drawable_TREE; }
    std::string graph() const override;
    std::string toSource(const std::string& className);
    long numNodes() const { return m_Tree ? m_Tree->numNodes() : 0; }
    std::vector<std::string> enumerateMeasures() const { return {"measureTreeSize"}; }
    // The tree size for "measureTreeSize" in any case; otherwise an alert and NaN.
    double getMeasure(const std::string& name) const;
    long nextID() { return PRINTED_NODES++; }
    void resetID() { PRINTED_NODES = 0; }
    const Tree* root() const { return m_Tree.get(); }
    bool usesZeroR() const { return m_zeroR != nullptr; }

    // ---- Settings ------------------------------------------------------------------------------------
    // The most folds the options may ask for.
    static constexpr long kMaxFolds = 100000;
    double getMinNum() const { return m_Settings.minNum; }
    void setMinNum(double value) { m_Settings.minNum = value; }
    double getMinVarianceProp() const { return m_Settings.minVarianceProp; }
    void setMinVarianceProp(double value) { m_Settings.minVarianceProp = value; }
    long getNumFolds() const { return m_Settings.numFolds; }
    void setNumFolds(long value) { m_Settings.numFolds = value; }
    long getSeed() const { return m_Settings.seed; }
    void setSeed(long value) { m_Settings.seed = value; }
    bool getNoPruning() const { return m_Settings.noPruning; }
    void setNoPruning(bool value) { m_Settings.noPruning = value; }
    long getMaxDepth() const { return m_Settings.maxDepth; }
    void setMaxDepth(long value) { m_Settings.maxDepth = value; }
    double getInitialCount() const { return m_Settings.initialCount; }
    void setInitialCount(double value) { m_Settings.initialCount = value; }
    bool getSpreadInitialCount() const { return m_Settings.spreadInitialCount; }
    void setSpreadInitialCount(bool value) { m_Settings.spreadInitialCount = value; }

    // -M, -V, -N, -S, -P, -L (and the unlisted -I and -R).
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    static std::string noPruningTipText() { return "Whether pruning is performed."; }
    static std::string minNumTipText() { return "The minimum total weight of the instances in a leaf."; }
    static std::string minVariancePropTipText() {
        return "The minimum proportion of the variance on all the data that needs to be present at a node in "
               "order for splitting to be performed in regression trees.";
    }
    static std::string seedTipText() { return "The seed used for randomizing the data."; }
    static std::string numFoldsTipText() {
        return "Determines the amount of data used for pruning. One fold is used for pruning, the rest for "
               "growing the rules.";
    }
    static std::string maxDepthTipText() { return "The maximum tree depth (-1 for no restriction)."; }
    static std::string initialCountTipText() { return "Initial class value count."; }
    static std::string spreadInitialCountTipText() {
        return "Spread initial count across all values instead of using the count per value.";
    }

    // Keyed archive of the settings: "MinNum", "MinVarianceProp", "NumFolds", "Seed", "NoPruning",
    // "MaxDepth", "InitialCount", "SpreadInitialCount", "Debug"; and of the model: "ZeroR" (the fallback), or
    // "TreeHeader" (the header the tree was grown on) and "TreeNodes" (the nodes in pre-order).
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    TreeSettings m_Settings;
    std::shared_ptr<ZeroR> m_zeroR;
    std::unique_ptr<Tree> m_Tree;
    long PRINTED_NODES = 0;
};

}  // namespace norvatek
