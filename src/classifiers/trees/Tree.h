#pragma once
// One node of the reduced-error-pruning tree: growing (split search by information gain or by variance
// reduction, division of the row lists among the branches), hold-out statistics, pruning, backfitting,
// prediction, and the text, dot-graph and source forms of the subtree.
//
// A node takes its settings from the learner's settings, handed to it when it is grown. Rows reach a node
// as one flat list of grow-set row positions and one of weights per attribute: rows with a known value
// first (in increasing order of value for a numeric attribute), rows with a missing value last. A row may
// arrive with less than its weight: it is a piece of a row whose value at an ancestor's split was missing.

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class Instance;
class InstancesDataset;
class REPTree;

struct TreeSettings {
    double minNum = 2.0;
    double minVarianceProp = 0.001;
    long numFolds = 3;
    long seed = 1;
    bool noPruning = false;
    long maxDepth = -1;
    double initialCount = 0.0;
    bool spreadInitialCount = false;
};

// The grow set as columns, read by every node.
struct TreeGrowData {
    long classIndex = -1;
    bool nominalClass = true;
    long numClasses = 1;
    std::vector<bool> nominal;               // per attribute
    std::vector<bool> usable;                // per attribute: numeric or nominal, a split may use it
    std::vector<long> numValues;             // labels of a nominal attribute
    std::vector<std::vector<double>> values;  // values[attribute][row]
    std::vector<double> classValues;         // per row
};

// Per attribute, the row positions and their weights.
struct TreeRows {
    std::vector<std::vector<long>> indices;
    std::vector<std::vector<double>> weights;
};

class Tree {
public:
    Tree() = default;
    // A deep copy of the subtree.
    std::unique_ptr<Tree> clone() const;

    // ---- Growing ----------------------------------------------------------------------------------------
    // Grows the subtree below this node from its rows. classProbs: the class weights (nominal class) or
    // the mean target (numeric class).
    void buildTree(TreeRows rows, const TreeGrowData& data, double totalWeight, std::vector<double> classProbs,
                   std::shared_ptr<InstancesDataset> header, std::shared_ptr<const TreeSettings> settings,
                   double minNum, double minVariance, long depth, long maxDepth);
    long numNodes() const;
    // sS - s^2 / w.
    // Whether a exceeds b by more than rounding. Merits and errors that are equal when computed exactly (one
    // partition reached through two attributes, one error summed in another order) come out a few units in
    // the last place apart, and which of them a rounding favours changes when the data are scaled: the first
    // of them must win at every scale, as the first of equal values does.
    static bool exceeds(double a, double b);
    static double singleVariance(double s, double sS, double weight);

    // ---- Pruning, backfitting, prediction -------------------------------------------------------------
    void insertHoldOutSet(const InstancesDataset& data);
    void insertHoldOutInstance(const Instance& row, double weight, const Tree* parent);
    double reducedErrorPrune();
    void backfitHoldOutSet();
    std::optional<std::vector<double>> distributionForInstance(const Instance& row) const;

    // ---- Output -----------------------------------------------------------------------------------------
    std::string toString(long level, const Tree* parent) const;
    std::string leafString(const Tree* parent) const;
    // Appends the dot statements of the subtree; returns the last node number used.
    long toGraph(std::string& text, long num, const Tree* parent) const;
    // The call that evaluates the subtree and the method definitions it needs.
    std::pair<std::string, std::string> toSource(const std::string& className, const Tree* parent,
                                                 REPTree& learner) const;
    std::string sourceExpression(long index) const;
    // Numbers the nodes of the subtree in pre-order from `next` (the names of the dot nodes and source
    // methods); returns the next free number.
    long numberNodes(long next);

    // ---- Node statistics ---------------------------------------------------------------------------------
    std::shared_ptr<InstancesDataset> m_Info;
    long m_Attribute = -1;
    double m_SplitPoint = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::unique_ptr<Tree>> m_Successors;
    std::vector<double> m_Prop;
    std::optional<std::vector<double>> m_ClassProbs;
    std::vector<double> m_Distribution;
    std::vector<double> m_HoldOutDist;
    double m_HoldOutError = 0.0;
    std::shared_ptr<const TreeSettings> m_Settings;

private:
    bool nominalClass() const;
    // The prediction distribution, or the parent's when the node has none.
    const std::optional<std::vector<double>>& probsOr(const Tree* parent) const;
    // The branch a known value of the split attribute selects.
    long branchOf(double value) const;
    // The prediction of a row whose value of the split attribute is missing.
    std::vector<double> missingValueDistribution(const Instance& row) const;
    void doSmoothing();
    void finishStatistics(double priorVariance, double totalWeight);
    // Identity number of the node in the dot graph and the source text.
    long m_Id = 0;
};

}  // namespace norvatek
