/*
 * Learns a Bayes network from a dataset, predicts with it, and writes it out as text, BIF XML and
 * an archive. Training turns the rows into nominal values, gives each attribute a node without
 * parents, lets the search algorithm add arcs and then has the estimator fill the tables. The
 * stages share m_Instances, m_ParentSets and m_Distributions, which must be set in that order:
 * nodes are the attributes of the data, parent sets are indexed by node, and tables by node and
 * then by the number that configurationOf computes. A row to predict first passes the filters
 * fitted on the training data. Without data there are no nodes, and without tables there is no
 * prediction and the scores are 0.
 */
#include "bayesnet/BayesNet.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "bayesnet/ADNode.h"
#include "bayesnet/BIFReader.h"
#include "bayesnet/BIFText.h"
#include "bayesnet/BayesNetGenerator.h"
#include "bayesnet/EditableBayesNet.h"
#include "bayesnet/HillClimber.h"
#include "bayesnet/StructureWalks.h"
#include "bayesnet/TreeSearch.h"
#include "bayesnet/BMAEstimator.h"
#include "bayesnet/CISearch.h"
#include "bayesnet/K2.h"
#include "bayesnet/Messages.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "filters/DiscretizeSupervised.h"
#include "filters/FilterClasses.h"
#include "filters/ReplaceMissingValues.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchive.h"
#include "platform/Log.h"
#include "platform/Text.h"

#include <cmath>

namespace norvatek {

namespace {

// Shared by buildClassifier and setOptions, so that a network without a chosen search falls back
// on the same one in both places.
std::shared_ptr<SearchAlgorithm> defaultSearch() {
    return std::make_shared<K2>();
}

}  // namespace

BayesNet::BayesNet() = default;
BayesNet::~BayesNet() = default;

std::string BayesNet::globalInfo() {
    return "Bayes Network learning using various search algorithms and quality measures.\n Base class for a "
           "Bayes "
           "Network classifier. Provides datastructures (network structure, conditional probability "
           "distributions, etc.) and facilities common to Bayes Network learning algorithms like K2 and "
           "B.\n\n";
}

std::string BayesNet::useADTreeTipText() {
    return "When ADTree (the data structure for increasing speed on counts, not to be confused with the "
           "classifier under the same name) is used learning time goes down typically. However, because "
           "ADTrees "
           "are memory intensive, memory problems may occur. Switching this option off makes the structure "
           "learning algorithms slower, and run with less memory. By default, ADTrees are used.";
}

std::string BayesNet::searchAlgorithmTipText() {
    return "Select method used for searching network structures.";
}

std::string BayesNet::estimatorTipText() {
    return "Select Estimator algorithm for finding the conditional probability tables of the Bayes Network.";
}

std::string BayesNet::BIFFileTipText() {
    return "Set the name of a file in BIF XML format. A Bayes network learned from data can be compared with "
           "the "
           "Bayes network represented by the BIF file. Statistics calculated are o.a. the number of missing "
           "and "
           "extra arcs.";
}

// ---- Learning
// ------------------------------------------------------------------------------------------------

void BayesNet::buildClassifier(const InstancesDataset& data) {
    // Puts the network back to having no data, parents or tables. m_Instances goes before
    // initStructure runs, because the number of parent sets is taken from it: with no data the
    // list ends up empty.
    const auto noModel = [this] {
        m_ADTree.reset();
        m_Instances.reset();
        initStructure();
        m_Distributions.clear();
    };
    // A network classifies by the values of a nominal class: a numeric one has no values to count.
    if (!takesClassOf(data, kNominalClass, bayesmsg::kBayesNetError)) {
        noModel();
        return;
    }
    // A string (or relational) attribute would become a node whose values are the positions of its texts:
    // every text not seen in training a value of its own, each row label a perfect predictor.
    if (!takesAttributeKindsOf(data, bayesmsg::kBayesNetError)) {
        noModel();
        return;
    }
    // A build that ends without tables (the reasons below have been shown) reports nothing from a model.
    setTrainingFailed(true);
    // A row of weight 0 counts as a row removed: the discretisation's cut points, the searches' counts and
    // the tables never see it (its values moved the cuts, and the searches count rows whatever their weight).
    auto copy = rowsToLearn(data).copy();
    // Works on the copy because it removes rows, which the caller's dataset must not lose.
    copy->deleteWithMissingClass();
    if (copy->classIndex() < 0) return;  // the dataset has said so
    // This filler is local and is not kept for prediction. It fills the gaps before the cut points
    // are learned, so normalizeDataSet creates m_MissingValuesFilter only if some value is still
    // missing after it. Otherwise normalizeInstance fits one when the first incomplete row
    // arrives.
    ReplaceMissingValues filler;
    filler.setInputFormat(*copy);
    auto prepared = normalizeDataSet(Filter::useFilter(*copy, filler));
    // Every count the searches and estimators make indexes a node's table by the row's value.
    if (const auto outside = valueOutsideNode(*prepared)) {
        failTraining(bayesmsg::kBayesNetError, *outside);
        noModel();
        return;
    }
    // The network keeps its own copy: from here on the nodes, their names and their values are
    // read from m_Instances, and configurationOf and the estimators rely on its attribute order.
    m_Instances = prepared->copy();
    // Built from m_Instances before the search starts, so that it can serve both the search and
    // the estimator. It is dropped as soon as the tables are filled.
    if (m_bUseADTree) m_ADTree = ADNode::makeADTree(*m_Instances);
    // A class name that named no class leaves no search or estimator: use the defaults.
    if (!m_SearchAlgorithm) m_SearchAlgorithm = defaultSearch();
    if (!m_BayesNetEstimator) m_BayesNetEstimator = std::make_shared<SimpleEstimator>();
    // Has to follow the assignment of m_Instances, which gives the number of nodes, and precede
    // the search, which would otherwise start from the parents of an earlier build.
    initStructure();
    try {
        buildStructure();
    } catch (const InitialNetworkRefused&) {
        // No model, as before any build: the reader has said why.
        noModel();
        return;
    }
    // A structure whose tables would not fit is refused before any table is made (a search without a
    // limit on the parents may give a node nearly every other node as a parent).
    if (const auto tooLarge = tableTooLarge()) {
        failTraining(bayesmsg::kBayesNetError, *tooLarge);
        noModel();
        return;
    }
    // The tables of an earlier build belong to another structure or other data. An estimator that refuses
    // the structure the search found (model averaging over more than one parent) leaves none, so the
    // network has no model rather than one that reads outside its tables.
    m_Distributions.clear();
    // The estimator writes into m_Distributions through the network. It may also leave it empty,
    // which is why the result is checked below before the build counts as done.
    estimateCPTs();
    m_ADTree.reset();
    // On a mismatch the data and the structure stay, but without tables distributionForInstance
    // returns nothing, and the failed mark set at the start of the build remains.
    if (!tablesFitStructure()) {
        m_Distributions.clear();
        return;
    }
    // Reached only when data, structure and tables agree; the earlier exits after the mark was set
    // leave it standing.
    setTrainingFailed(false);
}

// Returns the message for the first value that is not a position among its attribute's values, or
// nothing when the rows all fit. An attribute with 3 values accepts 0, 1 and 2. One without values
// makes any row fail.
std::optional<std::string> BayesNet::valueOutsideNode(const InstancesDataset& prepared) {
    for (long a = 0; a < prepared.numAttributes(); ++a) {
        const long values = prepared.attributeIndex(a)->numValues();
        for (const auto& row : prepared.enumerateInstances()) {
            const double v = row->valueIndex(a);
            // Written as a negated range test so that NaN is caught too: comparisons with NaN are
            // false, so v < 0 || v >= values would let it through.
            if (!(v >= 0 && v < static_cast<double>(values)))
                return platform::stringWithFormat(bayesmsg::kValueOutsideNode, prepared.attributeIndex(a)->name(),
                                                  values);
        }
    }
    return std::nullopt;
}

// Adds up the table cells of the whole network, where a node needs its own number of values times
// that of each parent. A node with 3 values and parents with 2 and 4 needs 3 * 2 * 4 = 24 cells.
// The limit applies to the sum over the nodes, while the message names the node with the largest
// table.
std::optional<std::string> BayesNet::tableTooLarge() const {
    if (!m_Instances) return std::nullopt;
    // Counted from the nodes' values, stopping at the limit, so that parent sets whose configurations
    // overflow a long are caught too.
    long total = 0;
    long largest = -1;
    long largestCells = 0;
    for (long i = 0; i < getNrOfNodes(); ++i) {
        // An attribute without values counts as one, here and for the parents below. This keeps
        // the product from dropping to 0 and the division by values from dividing by zero.
        long cells = std::max(getCardinality(i), 1L);
        for (long p : getParentSet(i).getParents()) {
            const long values = std::max(getCardinality(p), 1L);
            // Dividing the limit first tests for excess without computing a product that could
            // overflow. If the limit were 100, 30 cells and a parent with 4 values would compare
            // 30 > 25 and give 101. Once past the limit the number stays there, since
            // kMaxTableCells + 1 exceeds the quotient for any further parent.
            cells = cells > kMaxTableCells / values ? kMaxTableCells + 1 : cells * values;
        }
        // The strict comparison keeps the first node when several have equally large tables.
        if (cells > largestCells) {
            largest = i;
            largestCells = cells;
        }
        // Capped at one above the limit, which is enough to know that the network is too large and
        // keeps the sum from growing with the number of nodes.
        total = std::min(total + cells, kMaxTableCells + 1);
    }
    if (total <= kMaxTableCells) return std::nullopt;
    return platform::stringWithFormat(bayesmsg::kNetworkTooLarge, getNodeName(largest), kMaxTableCells);
}

// Checks what the readers of the tables take for granted: one entry per node, at least as many
// tables as the node has parent configurations, and in each of those tables one symbol per value
// of the node. Surplus tables are accepted and not examined, since BMAEstimator sets up as many
// for each node as the largest configuration count.
bool BayesNet::tablesFitStructure() const {
    if (static_cast<long>(m_Distributions.size()) != getNrOfNodes()) return false;
    for (long i = 0; i < getNrOfNodes(); ++i) {
        const auto& tables = m_Distributions[static_cast<std::size_t>(i)];
        const long q = getParentCardinality(i);
        if (static_cast<long>(tables.size()) < q) return false;
        const long r = getCardinality(i);
        bool fits = true;
        const DiscreteEstimatorBayes* checked = nullptr;
        tables.forEach(static_cast<std::size_t>(q), [&](std::size_t j, const NodeTable::Entry& table) {
            // Neighbouring configurations may point to one entry, which then needs checking just
            // once. The j > 0 test matters because checked starts as null: without it a null first
            // table would look like one already checked and pass.
            if (j > 0 && table.get() == checked) return;  // configurations sharing one entry
            checked = table.get();
            if (!table || table->getNumSymbols() != r) fits = false;
        });
        if (!fits) return false;
    }
    return true;
}

// Makes the data nominal and complete, and keeps the filters that did it so that normalizeInstance
// can treat later rows alike. Both filters are dropped first, since those of an earlier build
// carry other cut points and fill values; a filter that stays null means that step was not needed.
std::shared_ptr<InstancesDataset> BayesNet::normalizeDataSet(std::shared_ptr<InstancesDataset> data) {
    m_DiscretizeFilter.reset();
    m_MissingValuesFilter.reset();
    bool discretize = false;
    bool fill = false;
    for (long a = 0; a < data->numAttributes(); ++a) {
        if (!data->attributeIndex(a)->isNominal()) {
            // Ends up as the last attribute that is not nominal. One is enough: normalizeInstance
            // looks at it to tell a raw row from one already discretized. It is not reset when the
            // data is all nominal, but it is then not consulted either, because m_DiscretizeFilter
            // is null.
            m_nNonDiscreteAttribute = a;
            discretize = true;
        }
        for (const auto& row : data->enumerateInstances())
            if (row->isMissing(a)) {
                fill = true;
                // Leaves only the loop over the rows. The loop over the attributes goes on, as a
                // later one may still turn out not to be nominal.
                break;
            }
    }
    if (discretize) {
        platform::logInfo("{}", bayesmsg::kDiscretizing);
        m_DiscretizeFilter = std::make_shared<DiscretizeSupervised>();
        m_DiscretizeFilter->setAttributeIndices("first-last");
        m_DiscretizeFilter->setUseKononenko(true);
        m_DiscretizeFilter->setUseBetterEncoding(true);
        m_DiscretizeFilter->setMakeBinary(false);
        m_DiscretizeFilter->setInputFormat(*data);
        data = Filter::useFilter(*data, *m_DiscretizeFilter);
    }
    if (fill) {
        platform::logInfo("{}", bayesmsg::kFillingMissing);
        m_MissingValuesFilter = std::make_shared<ReplaceMissingValues>();
        // Fitted on the discretized data, so its fill values are those of the nominal attributes.
        // normalizeInstance therefore has to apply the two filters in the same order.
        m_MissingValuesFilter->setInputFormat(*data);
        data = Filter::useFilter(*data, *m_MissingValuesFilter);
    }
    return data;
}

// Returns a copy of the row in the form of the training data; the caller's row stays as it is. It
// can also change the network, because the first row with a missing value may create
// m_MissingValuesFilter, which is then kept and archived with it.
std::shared_ptr<Instance> BayesNet::normalizeInstance(const Instance& row) {
    auto x = row.copy();
    // The row's own dataset decides whether to discretize. If the attribute remembered in training
    // is already nominal there, the row is taken as discretized, and a second pass would read
    // value positions as raw numbers. A row without a dataset is not discretized.
    const InstancesDataset* header = row.dataset();
    if (m_DiscretizeFilter && header && m_nNonDiscreteAttribute >= 0 &&
        m_nNonDiscreteAttribute < header->numAttributes() &&
        !header->attributeIndex(m_nNonDiscreteAttribute)->isNominal()) {
        m_DiscretizeFilter->input(*x);
        if (auto out = m_DiscretizeFilter->output()) x = out;
    }
    if (m_MissingValuesFilter) {
        m_MissingValuesFilter->input(*x);
        if (auto out = m_MissingValuesFilter->output()) x = out;
        return x;
    }
    // The class is passed over in the search for gaps: a row to be classified usually has none,
    // and that alone should not cause a filter to be fitted.
    const long classIndex = m_Instances ? m_Instances->classIndex() : -1;
    for (long i = 0; m_Instances && i < m_Instances->numAttributes(); ++i) {
        if (i == classIndex || !x->isMissing(i)) continue;
        platform::logInfo("{}", bayesmsg::kMissingInTest);
        m_MissingValuesFilter = std::make_shared<ReplaceMissingValues>();
        m_MissingValuesFilter->setInputFormat(*m_Instances);
        // Run for its effect on the filter, which has to see the training rows before it can fill
        // one; the filtered dataset itself is not needed. Later rows take the branch above with
        // the fitted filter.
        Filter::useFilter(*m_Instances, *m_MissingValuesFilter);
        m_MissingValuesFilter->input(*x);
        if (auto out = m_MissingValuesFilter->output()) x = out;
        // One missing value is enough, since the filter has processed the whole row.
        break;
    }
    return x;
}

void BayesNet::buildADTree() {
    if (m_Instances) m_ADTree = ADNode::makeADTree(*m_Instances);
}

void BayesNet::dropADTree() {
    m_ADTree.reset();
}

// Gives each node of the current data a new parent set, which discards the arcs found before. The
// tables are left alone, so whoever changes the structure has to see to them, as buildClassifier
// does.
void BayesNet::initStructure() {
    const long n = getNrOfNodes();
    m_ParentSets.clear();
    m_ParentSets.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) m_ParentSets.push_back(std::make_shared<ParentSet>(n));
}

void BayesNet::buildStructure() {
    if (m_SearchAlgorithm && m_Instances) m_SearchAlgorithm->buildStructure(*this, *m_Instances);
}

void BayesNet::estimateCPTs() {
    if (m_BayesNetEstimator && m_Instances) m_BayesNetEstimator->estimateCPTs(*this);
}

void BayesNet::initCPTs() {
    if (m_BayesNetEstimator && m_Instances) m_BayesNetEstimator->initCPTs(*this);
}

// Passes the row on to the estimator to adjust the tables; the structure and the filters' cut
// points stay as trained. Under BMAEstimator the call changes no table, because its
// updateClassifier is empty.
void BayesNet::updateClassifier(const Instance& row) {
    if (!m_BayesNetEstimator || !m_Instances) return;
    m_BayesNetEstimator->updateClassifier(*this, *normalizeInstance(row));
}

// Returns nothing when there is no estimator, no data or no tables, which includes a build whose
// estimator refused the structure.
std::optional<std::vector<double>> BayesNet::distributionForInstance(const Instance& row) {
    if (!m_BayesNetEstimator || !m_Instances || m_Distributions.empty()) return std::nullopt;
    return m_BayesNetEstimator->distributionForInstance(*this, *normalizeInstance(row));
}

// For each class, assumes that the row belongs to it and adds up, over the nodes, the count its
// table holds for the row's value. The row is used as given, without normalizeInstance, so its
// values must already be positions in the nodes' value lists. The result has one entry per class,
// all 0 without data or tables.
std::vector<double> BayesNet::countsForInstance(const Instance& row) const {
    const long classes = numClasses();
    std::vector<double> counts(static_cast<std::size_t>(classes), 0.0);
    if (!m_Instances || m_Distributions.empty()) return counts;
    const long classIndex = m_Instances->classIndex();
    for (long c = 0; c < classes; ++c)
        for (long k = 0; k < getNrOfNodes(); ++k) {
            const long j = configurationOf(k, row, c);
            // The class node is read at the assumed class, just as configurationOf puts it in
            // place of the row's own class among the parents.
            const double v = k == classIndex ? static_cast<double>(c) : row.valueIndex(k);
            counts[static_cast<std::size_t>(c)] +=
                m_Distributions[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)]->getCount(v);
        }
    return counts;
}

// ---- Settings and the network
// ------------------------------------------------------------------------------

void BayesNet::setBIFFile(const std::string& path) {
    auto reader = std::make_shared<BIFReader>();
    reader->processFile(path);
    // Assigned after the file has been read, so a reader that throws leaves the earlier comparison
    // network in place.
    m_otherBayesNet = reader;
}

std::string BayesNet::getBIFFile() const {
    return m_otherBayesNet ? m_otherBayesNet->getFileName() : " ";
}

long BayesNet::getNrOfNodes() const {
    return m_Instances ? m_Instances->numAttributes() : 0;
}

// Like the two getters below, this reads m_Instances without a check. Loops bounded by
// getNrOfNodes don't get here without data, because they then run zero times; other callers must
// make sure that there is data.
std::string BayesNet::getNodeName(long node) const {
    return m_Instances->attributeIndex(node)->name();
}

long BayesNet::getCardinality(long node) const {
    return m_Instances->attributeIndex(node)->numValues();
}

std::string BayesNet::getNodeValue(long node, long value) const {
    return m_Instances->attributeIndex(node)->value(value);
}

// Needs existing tables and a configuration numbered as in configurationOf, below
// getParentCardinality(node); neither is checked here.
double BayesNet::getProbability(long node, long configuration, long value) const {
    return m_Distributions[static_cast<std::size_t>(node)][static_cast<std::size_t>(configuration)]
        ->getProbability(static_cast<double>(value));
}

std::string BayesNet::getName() const {
    return m_Instances ? m_Instances->relationName() : std::string();
}

// The parent sets are rebuilt after the assignment because their number comes from the new data.
// Arcs set before this call are lost.
void BayesNet::setInstances(std::shared_ptr<InstancesDataset> data) {
    m_Instances = std::move(data);
    initStructure();
}

long BayesNet::numClasses() const {
    return m_Instances && m_Instances->classIndex() >= 0 ? m_Instances->numClasses() : 0;
}

// Numbers the combination of the parents' values as digits in a mixed base, with the first parent
// as the most significant. Parents with 2 and 3 values, at values 1 and 2, give 0 * 2 + 1 = 1 and
// then 1 * 3 + 2 = 5, the last of the 6 configurations. The order of the parents is thus part of
// what the tables mean. A negative classValue takes the class from the row itself, and the
// parents' values must not be missing.
long BayesNet::configurationOf(long node, const Instance& row, long classValue) const {
    const ParentSet& parents = getParentSet(node);
    const long classIndex = m_Instances->classIndex();
    long index = 0;
    for (long p : parents.getParents()) {
        const long value =
            p == classIndex && classValue >= 0 ? classValue : static_cast<long>(row.valueIndex(p));
        index = index * getCardinality(p) + value;
    }
    return index;
}

// ---- Options
// -----------------------------------------------------------------------------------------------------

std::vector<Option> BayesNet::listOptions() const {
    return {Option("\tDo not use ADTree data structure\n", "D", 0, "-D"),
            Option("\tBIF file to compare with\n", "B", 1, "-B <BIF file>"),
            Option("\tSearch algorithm\n", "Q", 1, "-Q Search Algorithm"),
            Option("\tEstimator algorithm\n", "E", 1, "-E SimpleEstimator")};
}

// Cuts out the options that follow the first "--", up to an element that starts with -E, and
// blanks them in the original list together with the "--". A second call therefore finds the next
// "--": the first serves the search, the second the estimator. Without a "--" the result is empty
// and nothing is changed.
std::vector<std::string> BayesNet::partitionOptions(std::vector<std::string>& options) {
    std::vector<std::string> nested;
    std::size_t i = 0;
    while (i < options.size() && options[i] != "--") ++i;
    if (i == options.size()) return nested;
    options[i].clear();
    const std::size_t after = i + 1;
    std::size_t k = after;
    for (; k < options.size(); ++k) {
        const std::string& element = options[k];
        // Compares the first word only, so that both "-E" on its own and the single element "-E
        // SimpleEstimator", the form getOptions writes, end the nested part. A search option
        // starting with -E would be cut off here.
        const auto word = element.substr(0, element.find(' '));
        if (word == "-E") break;
        nested.push_back(element);
        options[k].clear();
    }
    // Pads the result with blanks to the number of elements after the "--". With 7 elements there,
    // of which 2 come before -E, it holds these 2 and 5 blanks.
    for (std::size_t e = k; e < options.size(); ++e) nested.emplace_back();
    return nested;
}

void BayesNet::setOptions(std::vector<std::string>& options) {
    // The search and the estimator are made before anything is set: a class name that names neither
    // refuses the options (after its alert) and leaves the network with the ones it had, so that its
    // options still name them.
    const bool debug = Utilities::getFlag("output-debug-info", options);
    const bool unchecked = Utilities::getFlag("do-not-check-capabilities", options);
    const bool noADTree = Utilities::getFlag("D", options);
    const auto file = Utilities::getOption("B", options);
    std::shared_ptr<SearchAlgorithm> search;
    // The search must be handled before the estimator, because partitionOptions takes the first
    // "--" still in the list and in the order of getOptions that one belongs to -Q.
    if (const auto name = Utilities::getOption("Q", options); name && !name->empty()) {
        auto nested = partitionOptions(options);
        search = Utilities::forName<SearchAlgorithm>(*name, &nested);
        if (!search) refuseUnknownClass(*name);
    }
    std::shared_ptr<BayesNetEstimator> estimator;
    if (const auto name = Utilities::getOption("E", options); name && !name->empty()) {
        auto nested = partitionOptions(options);
        estimator = Utilities::forName<BayesNetEstimator>(*name, &nested);
        if (!estimator) refuseUnknownClass(*name);
    }
    // From here on the network is changed. A search or estimator that was not named keeps its
    // present object, and a default is made only where there is none.
    m_Debug = debug;
    m_DoNotCheckCapabilities = unchecked;
    m_bUseADTree = !noADTree;
    if (file && !file->empty()) setBIFFile(*file);
    if (search) setSearchAlgorithm(std::move(search));
    else if (!m_SearchAlgorithm) setSearchAlgorithm(defaultSearch());
    if (estimator) setEstimator(std::move(estimator));
    else if (!m_BayesNetEstimator) setEstimator(std::make_shared<SimpleEstimator>());
    Utilities::checkForRemainingOptions(options);
}

// Writes the search before the estimator, each followed by "--" and its own options.
// partitionOptions depends on this order: it ends the search's part at -E.
std::vector<std::string> BayesNet::getOptions() const {
    std::vector<std::string> options = AbstractClassifier::getOptions();
    if (!m_bUseADTree) options.emplace_back("-D");
    if (m_otherBayesNet) options.push_back("-B " + m_otherBayesNet->getFileName());
    if (m_SearchAlgorithm) {
        options.push_back("-Q " + m_SearchAlgorithm->className());
        options.emplace_back("--");
        for (auto& o : m_SearchAlgorithm->getOptions()) options.push_back(std::move(o));
    }
    if (m_BayesNetEstimator) {
        options.push_back("-E " + m_BayesNetEstimator->className());
        options.emplace_back("--");
        for (auto& o : m_BayesNetEstimator->getOptions()) options.push_back(std::move(o));
    }
    return options;
}

// ---- Output
// ----------------------------------------------------------------------------------------------------

std::optional<std::string> BayesNet::toString() const {
    std::string text = "Bayes Network Classifier";
    text += m_bUseADTree ? "\n Using ADTree" : "\n Not using ADTree";
    if (!m_Instances) {
        text += ": No model built yet.";
    } else {
        text += platform::stringWithFormat("\n#attributes=%ld", getNrOfNodes());
        text += platform::stringWithFormat(" #classindex=%ld", m_Instances->classIndex());
        text += "\nNetwork structure (nodes followed by parents)\n";
        for (long i = 0; i < getNrOfNodes(); ++i) {
            text += platform::stringWithFormat("%@ ( %ld): ", getNodeName(i), getCardinality(i));
            for (long p : getParentSet(i).getParents())
                text += platform::stringWithFormat("%@ ", getNodeName(p));
            text += "\n";
        }
        // The scores come from the tables, so a network that has data but no tables shows 0 for
        // these five lines.
        text += platform::stringWithFormat("LogScore Bayes: %f \n", measureBayesScore());
        text += platform::stringWithFormat("LogScore BDeu: %f\n", measureBDeuScore());
        text += platform::stringWithFormat("LogScore MDL: %f\n", measureMDLScore());
        text += platform::stringWithFormat("LogScore ENTROPY: %f\n", measureEntropyScore());
        text += platform::stringWithFormat("LogScore AIC: %f\n", measureAICScore());
        if (m_otherBayesNet) {
            text += platform::stringWithFormat(
                "Missing: %ld Extra: %ld Reversed: %ld\n", m_otherBayesNet->missingArcs(*this),
                m_otherBayesNet->extraArcs(*this), m_otherBayesNet->reversedArcs(*this));
            text += platform::stringWithFormat("Divergence: %f\n", m_otherBayesNet->divergence(*this));
        }
    }
    text += "\nBayes Network Description and Data:\n";
    text += " ====================================\n";
    text += toXMLBIF03() + "\n";
    return text;
}

std::string BayesNet::getBIFHeader() {
    // The qualified name selects the free function; without it the member would call itself
    // without end. The same holds for XMLNormalize below.
    return ::norvatek::getBIFHeader();
}

std::string BayesNet::XMLNormalize(const std::string& text) {
    return ::norvatek::XMLNormalize(text);
}

std::string BayesNet::bifNameLine() const {
    return "<NAME> " + Utilities::replaceSubstring(XMLNormalize(getName()), " ", "__") + " </NAME>\n";
}

// Writes all variables first and then one definition per node. A table has a line per parent
// configuration and a column per value of the node. The parents are listed in the order
// configurationOf uses, so the last one named changes fastest from line to line. With data but no
// tables the probabilities are written as 0.
std::string BayesNet::toXMLBIF03() const {
    if (!m_Instances) return bayesmsg::kNoModelBIF;
    std::string text = getBIFHeader();
    text += "\n\n<BIF VERSION=\"0.3\">\n<NETWORK>\n";
    text += bifNameLine();
    const long n = getNrOfNodes();
    for (long i = 0; i < n; ++i) {
        text += "<VARIABLE TYPE=\"nature\">\n<NAME>" + XMLNormalize(getNodeName(i)) + "</NAME>\n";
        for (long v = 0; v < getCardinality(i); ++v)
            text += "<OUTCOME>" + XMLNormalize(getNodeValue(i, v)) + "</OUTCOME>\n";
        text += bifVariableProperties(i);
        text += "</VARIABLE>\n";
    }
    for (long i = 0; i < n; ++i) {
        text += "<DEFINITION>\n<FOR>" + XMLNormalize(getNodeName(i)) + "</FOR>\n";
        for (long p : getParentSet(i).getParents())
            text += "<GIVEN>" + XMLNormalize(getNodeName(p)) + "</GIVEN>\n";
        text += "<TABLE>\n";
        const long q = getParentCardinality(i);
        for (long j = 0; j < q; ++j) {
            for (long k = 0; k < getCardinality(i); ++k)
                text += platform::stringWithFormat("%lf ",
                                                   m_Distributions.empty() ? 0.0 : getProbability(i, j, k));
            text += "\n";
        }
        text += "</TABLE>\n</DEFINITION>\n";
    }
    text += "</NETWORK>\n</BIF>\n";
    return text;
}

// ---- Measures
// ------------------------------------------------------------------------------------------------

const std::vector<std::string>& BayesNet::enumerateMeasures() {
    static const std::vector<std::string> names{
        "measureExtraArcs",  "measureMissingArcs", "measureReversedArcs",
        "measureDivergence", "measureBayesScore",  "measureBDeuScore",
        "measureMDLScore",   "measureAICScore",    "measureEntropyScore"};
    return names;
}

// The names must match those of enumerateMeasures. An unknown name gives 0, which a caller can't
// tell from a measure that really is 0.
double BayesNet::getMeasure(const std::string& name) const {
    if (name == "measureExtraArcs") return measureExtraArcs();
    if (name == "measureMissingArcs") return measureMissingArcs();
    if (name == "measureReversedArcs") return measureReversedArcs();
    if (name == "measureDivergence") return measureDivergence();
    if (name == "measureBayesScore") return measureBayesScore();
    if (name == "measureBDeuScore") return measureBDeuScore();
    if (name == "measureMDLScore") return measureMDLScore();
    if (name == "measureAICScore") return measureAICScore();
    if (name == "measureEntropyScore") return measureEntropyScore();
    return 0.0;
}

// This and the next three measures compare with the network of the BIF file. Without one they
// return 0, the same as for a network that matches it.
double BayesNet::measureExtraArcs() const {
    return m_otherBayesNet ? static_cast<double>(m_otherBayesNet->extraArcs(*this)) : 0.0;
}

double BayesNet::measureMissingArcs() const {
    return m_otherBayesNet ? static_cast<double>(m_otherBayesNet->missingArcs(*this)) : 0.0;
}

double BayesNet::measureReversedArcs() const {
    return m_otherBayesNet ? static_cast<double>(m_otherBayesNet->reversedArcs(*this)) : 0.0;
}

double BayesNet::measureDivergence() const {
    return m_otherBayesNet ? m_otherBayesNet->divergence(*this) : 0.0;
}

// Adds up the scores of the tables over nodes and parent configurations, then takes off a penalty
// for MDL and AIC. Only the first q tables of a node count, since it may have more than it has
// configurations. Without tables or data the score is 0.
double BayesNet::logScore(int type) const {
    if (m_Distributions.empty() || !m_Instances) return 0.0;
    double score = 0.0;
    const double n = static_cast<double>(m_Instances->numInstances());
    for (long i = 0; i < getNrOfNodes(); ++i) {
        const long q = getParentCardinality(i);
        const long r = getCardinality(i);
        // Configurations that share one entry (those no row reached) share its score; the sum keeps its
        // order, configuration after configuration.
        const DiscreteEstimatorBayes* scored = nullptr;
        double entryScore = 0.0;
        m_Distributions[static_cast<std::size_t>(i)].forEach(
            static_cast<std::size_t>(q), [&](std::size_t j, const NodeTable::Entry& entry) {
                // The j == 0 test makes sure that each node's first entry is scored, whatever
                // scored holds at that point. After that only a change of entry calls for a new
                // score.
                if (j == 0 || entry.get() != scored) {
                    scored = entry.get();
                    entryScore = entry->logScore(type, q);
                }
                score += entryScore;
            });
        // The free parameters of a node are q * (r - 1), as the last probability of each table
        // follows from the others. With q = 6, r = 3 and 100 rows, MDL takes off 0.5 * 12 *
        // ln(100), about 27.6, and AIC takes off 12.
        if (type == Scoreable::MDL) score -= 0.5 * static_cast<double>(q * (r - 1)) * std::log(n);
        if (type == Scoreable::AIC) score -= static_cast<double>(q * (r - 1));
    }
    return score;
}

// ---- Archive
// -------------------------------------------------------------------------------------------------

void BayesNet::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(m_DiscretizeFilter.get(), "DiscretizeFilter");
    coder.encodeInt(m_nNonDiscreteAttribute, "NonDiscretizeAttribute");
    coder.encodeObject(m_MissingValuesFilter.get(), "MissingValuesFilter");
    // Can be derived from the dataset as well; initWithCoder compares the two and refuses an
    // archive in which they differ.
    coder.encodeInt(numClasses(), "NumClasses");
    coder.encodeObject(m_Instances.get(), "Instances");
    coder.encodeObject(static_cast<const platform::Codable*>(nullptr), "ADTree");
    coder.encodeObject(m_otherBayesNet.get(), "OtherBayesNet");
    coder.encodeBool(m_bUseADTree, "UseADTree");
    coder.encodeObject(m_SearchAlgorithm.get(), "SearchAlgorithm");
    coder.encodeObject(m_BayesNetEstimator.get(), "BayesNetEstimator");
    coder.encodeBool(m_Debug, "Debug");
    // The learned network, so that a copy or a saved model predicts as the original: each node's parents in
    // order, and its tables, node after node with their number.
    platform::Json parents = platform::Json::array();
    for (const auto& set : m_ParentSets) {
        platform::Json list = platform::Json::array();
        // The order is kept because configurationOf numbers the configurations by it: swapped
        // parents would pair the stored tables with the wrong combinations.
        for (long p = 0; p < set->getNrOfParents(); ++p) list.push_back(set->getParent(p));
        parents.push_back(std::move(list));
    }
    coder.encodeJson(parents, "ParentSets");
    std::vector<const platform::Codable*> tables;
    std::vector<int> sizes;
    for (const auto& node : m_Distributions) {
        // The tables go into one flat list, and these sizes say where each node's part ends. Nodes
        // with 2 and 6 tables give the sizes 2 and 6 and a list of 8. Configurations that share an
        // entry are each listed, so the sizes count configurations and not distinct tables.
        sizes.push_back(static_cast<int>(node.size()));
        node.forEach(node.size(), [&tables](std::size_t, const NodeTable::Entry& table) {
            tables.push_back(table.get());
        });
    }
    coder.encodeObjectList(tables, "Distributions");
    coder.encodeInts(sizes, "DistributionSizes");
}

void BayesNet::initWithCoder(platform::KeyedUnarchiver& coder) {
    coder.ignore("ADTree");  // always nil: written for other readers
    m_DiscretizeFilter = coder.decodeObjectOfClass<DiscretizeSupervised>("DiscretizeFilter");
    m_nNonDiscreteAttribute = static_cast<long>(coder.decodeInt("NonDiscretizeAttribute"));
    // A row is discretized when this attribute of it is not nominal: it names one the filter discretizes, or
    // rows would reach the tables with numbers for labels.
    if (const auto discretized = m_DiscretizeFilter ? m_DiscretizeFilter->getInputFormat() : nullptr)
        platform::KeyedUnarchiver::require(
            m_nNonDiscreteAttribute >= 0 && m_nNonDiscreteAttribute < discretized->numAttributes() &&
                !discretized->attributeIndex(m_nNonDiscreteAttribute)->isNominal(),
            "NonDiscretizeAttribute", "is not an attribute the network's discretizing filter discretizes");
    m_MissingValuesFilter = coder.decodeObjectOfClass<ReplaceMissingValues>("MissingValuesFilter");
    // Held back until the dataset has been decoded, since numClasses reads it from there.
    const auto storedClasses = coder.decodeInt("NumClasses");
    m_Instances = coder.decodeObjectOfClass<InstancesDataset>("Instances");
    m_otherBayesNet = coder.decodeObjectOfClass<BIFReader>("OtherBayesNet");
    m_bUseADTree = coder.decodeBool("UseADTree");
    m_SearchAlgorithm = coder.decodeObjectOfClass<SearchAlgorithm>("SearchAlgorithm");
    m_BayesNetEstimator = coder.decodeObjectOfClass<BayesNetEstimator>("BayesNetEstimator");
    m_Debug = coder.decodeBool("Debug");
    m_ParentSets.clear();
    m_Distributions.clear();
    // The class's values are the network's classes: a prediction weighs each of them (a network without its
    // data, whose training was refused, predicts nothing).
    if (m_Instances)
        platform::KeyedUnarchiver::require(
            storedClasses == numClasses(), "NumClasses",
            "is not the number of the data's classes");
    // Prepares one parent set per node, which restoreNetwork then fills by index.
    if (m_Instances) initStructure();
    restoreNetwork(coder);
}

// Rebuilds the arcs and then the tables, checking each stored number before it serves as an index.
// Needs m_Instances and freshly made parent sets. The arcs come first, because the number of
// tables a node must have follows from its parents.
void BayesNet::restoreNetwork(platform::KeyedUnarchiver& coder) {
    using Coder = platform::KeyedUnarchiver;
    const platform::Json parents = coder.decodeJson("ParentSets");
    if (!m_Instances || !parents.is_array()) {
        // A network without its data has no tables (both lists are written empty).
        coder.ignore("DistributionSizes");
        coder.ignore("Distributions");
        return;
    }
    const long n = getNrOfNodes();
    Coder::require(static_cast<long>(parents.size()) == n, "ParentSets",
                   "is not a list of parents for each of the " + std::to_string(n) + " nodes");
    for (long k = 0; k < n; ++k) {
        const auto& list = parents[static_cast<std::size_t>(k)];
        Coder::require(list.is_array(), "ParentSets", "holds a node's parents that are not a list");
        for (const auto& p : list) {
            Coder::require(p.is_number_integer() && p.get<long>() >= 0 && p.get<long>() < n && p.get<long>() != k,
                           "ParentSets", "holds a parent that is not another node of the network");
            // Parents are added in their stored order, so that configurationOf gives the same
            // numbers as when the tables were filled.
            m_ParentSets[static_cast<std::size_t>(k)]->addParent(p.get<long>(), *m_Instances);
        }
    }
    const auto sizes = coder.decodeInts("DistributionSizes");
    const auto tables = coder.decodeObjects<DiscreteEstimatorBayes>("Distributions");
    // A network can have a structure and no tables, for example when the estimator refused what
    // the search found. It is restored that way and predicts nothing.
    if (sizes.empty() && tables.empty()) return;
    Coder::require(static_cast<long>(sizes.size()) == n, "DistributionSizes",
                   "is not a list of " + std::to_string(n) + " values");
    // Position in the flat table list. It runs on across the nodes, so each node starts where the
    // one before it ended.
    std::size_t next = 0;
    for (long k = 0; k < n; ++k) {
        const int size = sizes[static_cast<std::size_t>(k)];
        // Each node has a table for every configuration of its parents (estimators may give it more).
        Coder::require(size >= getParentCardinality(k), "DistributionSizes",
                       "holds fewer tables than a node's parents have configurations");
        // Tested before the tables are read, so that the inner loop can't index past the end of
        // the list.
        Coder::require(next + static_cast<std::size_t>(size) <= tables.size(), "Distributions",
                       "holds fewer tables than \"DistributionSizes\" counts");
        auto& node = m_Distributions.emplace_back();
        for (int j = 0; j < size; ++j, ++next) {
            Coder::require(tables[next] != nullptr, "Distributions", "holds a nil table");
            node.push_back(tables[next]);
        }
    }
    // Tables left over would mean that the sizes and the list don't belong together, even though
    // each node found enough.
    Coder::require(next == tables.size(), "Distributions", "holds more tables than \"DistributionSizes\" counts");
}

// The data, filter and framework classes are registered as well, because a network's archive holds
// a dataset and filters besides its search and estimator. Both table classes are listed:
// restoreNetwork asks for DiscreteEstimatorBayes, but a stored table may be a
// DiscreteEstimatorFullBayes.
void registerBayesNetClasses() {
    registerDataClasses();
    registerFilterClasses();
    registerClassifierFrameworkClasses();
    using platform::ClassRegistry;
    ClassRegistry::add<BayesNet>();
    ClassRegistry::add<BIFReader>();
    ClassRegistry::add<EditableBayesNet>();
    ClassRegistry::add<BayesNetGenerator>();
    ClassRegistry::add<SearchAlgorithm>();
    ClassRegistry::add<LocalScoreSearchAlgorithm>();
    ClassRegistry::add<GlobalScoreSearchAlgorithm>();
    ClassRegistry::add<K2>();
    ClassRegistry::add<K2Global>();
    ClassRegistry::add<HillClimber>();
    ClassRegistry::add<HillClimberGlobal>();
    ClassRegistry::add<LAGDHillClimber>();
    ClassRegistry::add<RepeatedHillClimber>();
    ClassRegistry::add<RepeatedHillClimberGlobal>();
    ClassRegistry::add<TabuSearch>();
    ClassRegistry::add<TabuSearchGlobal>();
    ClassRegistry::add<SimulatedAnnealing>();
    ClassRegistry::add<SimulatedAnnealingGlobal>();
    ClassRegistry::add<GeneticSearch>();
    ClassRegistry::add<GeneticSearchGlobal>();
    ClassRegistry::add<NaiveBayesSearch>();
    ClassRegistry::add<TAN>();
    ClassRegistry::add<TANGlobal>();
    ClassRegistry::add<CISearchAlgorithm>();
    ClassRegistry::add<ICSSearchAlgorithm>();
    ClassRegistry::add<BayesNetEstimator>();
    ClassRegistry::add<SimpleEstimator>();
    ClassRegistry::add<BMAEstimator>();
    ClassRegistry::add<MultinomialBMAEstimator>();
    ClassRegistry::add<DiscreteEstimatorBayes>();
    ClassRegistry::add<DiscreteEstimatorFullBayes>();
}

}  // namespace norvatek
