#pragma once
// The Bayes network classifier and the network object the searches, estimators, file formats and
// measures work on. Learning prepares the dataset (rows without a class dropped, missing values filled,
// every attribute made nominal), lets the structure search choose every node's parents and lets the
// estimator fill one table per node and parent configuration. A node's index is its attribute index.

#include "bayesnet/BayesNetEstimator.h"
#include "bayesnet/NodeTable.h"
#include "bayesnet/ParentSet.h"
#include "bayesnet/SearchAlgorithm.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/Drawable.h"
#include "classifiers/framework/UpdateableClassifier.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class ADNode;
class BIFReader;
class DiscretizeSupervised;
class ReplaceMissingValues;

class BayesNet : public AbstractClassifier, public UpdateableClassifier, public Drawable {
public:
    using Tables = std::vector<NodeTable>;

    BayesNet();
    ~BayesNet() override;
    std::string className() const override { return "BayesNet"; }
    static std::string globalInfo();

    // ---- Learning and classifying ------------------------------------------------------------------------
    void buildClassifier(const InstancesDataset& data) override;
    // Learns and applies the discretization and missing-value filters.
    std::shared_ptr<InstancesDataset> normalizeDataSet(std::shared_ptr<InstancesDataset> data);
    // Applies the learned filters to one row of the training header.
    std::shared_ptr<Instance> normalizeInstance(const Instance& row);
    void initStructure();
    void buildStructure();
    void estimateCPTs();
    void initCPTs();
    void updateClassifier(const Instance& row) override;
    // The posterior over the class values; nothing before learning or without an estimator.
    std::optional<std::vector<double>> distributionForInstance(const Instance& row) override;
    // Per class value the sum of the table counts the row meets (no filter applied).
    std::vector<double> countsForInstance(const Instance& row) const;
    std::shared_ptr<InstancesDataset> getTransformedData() const override { return m_Instances; }

    // ---- Settings
    // ------------------------------------------------------------------------------------------
    void setSearchAlgorithm(std::shared_ptr<SearchAlgorithm> search) {
        m_SearchAlgorithm = std::move(search);
    }
    const std::shared_ptr<SearchAlgorithm>& getSearchAlgorithm() const { return m_SearchAlgorithm; }
    void setEstimator(std::shared_ptr<BayesNetEstimator> estimator) {
        m_BayesNetEstimator = std::move(estimator);
    }
    const std::shared_ptr<BayesNetEstimator>& getEstimator() const { return m_BayesNetEstimator; }
    void setUseADTree(bool use) { m_bUseADTree = use; }
    bool getUseADTree() const { return m_bUseADTree; }
    // Reads the reference network of the comparison measures from a BIF file.
    void setBIFFile(const std::string& path);
    // The reference network's file, or one blank without one.
    std::string getBIFFile() const;
    const std::shared_ptr<BIFReader>& referenceNetwork() const { return m_otherBayesNet; }

    static std::string useADTreeTipText();
    static std::string searchAlgorithmTipText();
    static std::string estimatorTipText();
    static std::string BIFFileTipText();

    // ---- The network
    // -----------------------------------------------------------------------------------------
    long getNrOfNodes() const;
    std::string getNodeName(long node) const;
    long getCardinality(long node) const;
    std::string getNodeValue(long node, long value) const;
    long getNrOfParents(long node) const { return getParentSet(node).getNrOfParents(); }
    long getParent(long node, long position) const { return getParentSet(node).getParent(position); }
    ParentSet& getParentSet(long node) { return *m_ParentSets[static_cast<std::size_t>(node)]; }
    const ParentSet& getParentSet(long node) const { return *m_ParentSets[static_cast<std::size_t>(node)]; }
    const std::vector<std::shared_ptr<ParentSet>>& getParentSets() const { return m_ParentSets; }
    long getParentCardinality(long node) const { return getParentSet(node).getCardinalityOfParents(); }
    // Every node holds a table over its values for each of its parent configurations (estimators may keep
    // empty tables past them, up to the largest number of configurations).
    bool tablesFitStructure() const;
    // The first prepared attribute with a value that is not one of its own (none of its table's cells), as
    // the refusal's text; nothing when every value has its cell.
    static std::optional<std::string> valueOutsideNode(const InstancesDataset& prepared);
    // The most numbers the tables of a network may hold together, as many as one table of a network read
    // from a file may hold: a structure beyond it would take the memory of the machine for its tables and
    // its report.
    static constexpr long kMaxTableCells = 1L << 22;
    // Nothing when the tables (values times parent configurations, over every node) fit within
    // kMaxTableCells; otherwise the refusal's text, which names the node of the largest table.
    std::optional<std::string> tableTooLarge() const;
    Tables& distributions() { return m_Distributions; }
    const Tables& distributions() const { return m_Distributions; }
    double getProbability(long node, long configuration, long value) const;
    const ADNode* getADTree() const { return m_ADTree.get(); }
    // The count cache over the network's dataset (learning makes and drops it itself).
    void buildADTree();
    void dropADTree();
    std::string getName() const;
    const std::shared_ptr<InstancesDataset>& getInstances() const { return m_Instances; }
    // Replaces the network's dataset (every attribute nominal) and gives every node an empty parent set.
    void setInstances(std::shared_ptr<InstancesDataset> data);
    // The number of values of the dataset's class (0 without one). It follows the class through every edit
    // of the network (a class node deleted, moved or given another value), as copies and archives need.
    long numClasses() const;
    // The configuration index of the node's parents under the row's values; a parent that is the class
    // takes `classValue` when that is 0 or more.
    long configurationOf(long node, const Instance& row, long classValue) const;

    // ---- Options
    // --------------------------------------------------------------------------------------------- -D (no
    // AD-tree), -B <BIF file>, -Q <search class> -- <its options>, -E <estimator class> -- <its options>.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    // The elements after the first "--" up to the estimator option ("-E ..."), blanked in `options`, padded
    // with empty texts to the count that followed "--".
    static std::vector<std::string> partitionOptions(std::vector<std::string>& options);

    // ---- Output
    // ------------------------------------------------------------------------------------------------
    std::optional<std::string> toString() const override;
    long graphType() const override { return drawable_BayesNet; }
    std::string graph() const override { return toXMLBIF03(); }
    std::string toXMLBIF03() const;
    static std::string getBIFHeader();
    static std::string XMLNormalize(const std::string& text);

    // ---- Measures
    // ----------------------------------------------------------------------------------------------
    static const std::vector<std::string>& enumerateMeasures();
    double getMeasure(const std::string& name) const;
    double measureExtraArcs() const;
    double measureMissingArcs() const;
    double measureReversedArcs() const;
    double measureDivergence() const;
    double measureBayesScore() const { return logScore(Scoreable::BAYES); }
    double measureBDeuScore() const { return logScore(Scoreable::BDeu); }
    double measureMDLScore() const { return logScore(Scoreable::MDL); }
    double measureAICScore() const { return logScore(Scoreable::AIC); }
    double measureEntropyScore() const { return logScore(Scoreable::ENTROPY); }
    // The network's score of that type from its tables: the entries' scores, less 0.5 q (r - 1) ln N
    // per node for MDL and q (r - 1) for AIC; 0 without tables.
    double logScore(int type) const;

    // Keyed archive: "DiscretizeFilter", "NonDiscretizeAttribute", "MissingValuesFilter", "NumClasses",
    // "Instances", "ADTree", "OtherBayesNet", "UseADTree", "SearchAlgorithm", "BayesNetEstimator", and
    // "BIFFile" (the reference network is read again from it); and the learned network: "ParentSets" (each
    // node's parents in order), "Distributions" (the tables, node after node) and "DistributionSizes".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    // The network's NAME line and what each VARIABLE holds after its OUTCOME lines: the writers of the
    // classifier and of the editable network differ only there.
    virtual std::string bifNameLine() const;
    virtual std::string bifVariableProperties(long /*node*/) const { return {}; }

    std::vector<std::shared_ptr<ParentSet>> m_ParentSets;
    Tables m_Distributions;
    std::shared_ptr<DiscretizeSupervised> m_DiscretizeFilter;
    long m_nNonDiscreteAttribute = -1;
    std::shared_ptr<ReplaceMissingValues> m_MissingValuesFilter;
    std::shared_ptr<InstancesDataset> m_Instances;
    std::unique_ptr<ADNode> m_ADTree;
    std::shared_ptr<BIFReader> m_otherBayesNet;
    bool m_bUseADTree = false;
    std::shared_ptr<SearchAlgorithm> m_SearchAlgorithm;
    std::shared_ptr<BayesNetEstimator> m_BayesNetEstimator;
private:
    // The parent sets and tables of an archive (none in an archive of an untrained network).
    void restoreNetwork(platform::KeyedUnarchiver& coder);
};

// Registers the classes of the Bayes networks with the platform's class registry (repeatable).
void registerBayesNetClasses();

}  // namespace norvatek
