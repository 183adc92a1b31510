/*
 * Carries out the structural edits of a discrete Bayes network held as parallel lists indexed by
 * node: dataset attributes, parent sets, tables, positions, evidence and margins. An edit checks
 * its indices or names, records an undo action, then changes the lists in an order that keeps the
 * old sizes readable for as long as a table remap needs them. The helpers at the top do the
 * remapping: they split a configuration index into one digit per parent, change the digits, and
 * look the result up in the old table. Compound edits record once and switch recording off for the
 * single steps they call. The set-up methods install a new dataset first and resize the node lists
 * afterwards.
 */
#include "bayesnet/EditableBayesNet.h"

#include "bayesnet/BIFReader.h"
#include "bayesnet/Messages.h"
#include "data/core/InstancesDataset.h"
#include "filters/ReorderUnsupervised.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace norvatek {

namespace {

using Table = EditableBayesNet::Table;

// The same weight for each value makes a new table uniform: with 4 values, each gets probability
// 0.25.
constexpr double kNewNodePrior = 0.5;

// Reads the value counts the dataset has at the moment of the call. A caller that is about to
// change a parent's values or drop a parent must call this first, because the old table can only
// be indexed with the old counts.
std::vector<long> radixesOf(const ParentSet& parents, const InstancesDataset& data) {
    std::vector<long> radixes;
    for (long p : parents.getParents()) radixes.push_back(data.attributeIndex(p)->numValues());
    return radixes;
}

// An empty list gives 1, which matches a node without parents: it has exactly one configuration.
long product(const std::vector<long>& radixes) {
    long q = 1;
    for (long r : radixes) q *= r;
    return q;
}

// The value of each parent in a configuration index, the last parent varying fastest.
std::vector<long> digitsOf(long index, const std::vector<long>& radixes) {
    std::vector<long> digits(radixes.size(), 0);
    // Works from the fastest digit backwards. With radixes {2, 3}, index 5 gives 5 % 3 = 2 for the
    // last parent, leaves 5 / 3 = 1, and so yields {1, 2}.
    for (std::size_t i = radixes.size(); i-- > 0;) {
        digits[i] = index % radixes[i];
        index /= radixes[i];
    }
    return digits;
}

// Counts start at 0.0 instead of kNewNodePrior, so that only the given weights shape the entry.
std::shared_ptr<DiscreteEstimatorBayes> estimatorOf(const std::vector<double>& weights) {
    auto estimator = std::make_shared<DiscreteEstimatorBayes>(static_cast<long>(weights.size()), 0.0);
    for (std::size_t k = 0; k < weights.size(); ++k) estimator->addValue(static_cast<double>(k), weights[k]);
    return estimator;
}

// `values` is the number of values the entry was built with. While a node's value list is changing
// this can differ from its current cardinality, so addNodeValue and delNodeValue pass the old
// count.
std::vector<double> probabilitiesOf(const DiscreteEstimatorBayes& entry, long values) {
    std::vector<double> p(static_cast<std::size_t>(values));
    for (long k = 0; k < values; ++k) p[static_cast<std::size_t>(k)] = entry.getProbability(static_cast<double>(k));
    return p;
}

const std::shared_ptr<DiscreteEstimatorBayes>& entryAt(const Table& table, long index) {
    return table[static_cast<std::size_t>(index)];
}

// The parent at `position` removed: every remaining configuration keeps the entry in which that parent
// takes its first value (the same estimator objects).
Table withoutParent(const Table& old, const std::vector<long>& radixes, std::size_t position) {
    // `radixes` still includes the parent to be removed. With radixes {2, 3} and position 1,
    // `rest` is {2}; new configuration 1 has digits {1}, becomes {1, 0}, and takes old entry 1 * 3
    // + 0 = 3.
    auto rest = radixes;
    rest.erase(rest.begin() + static_cast<long>(position));
    Table table;
    for (long j = 0; j < product(rest); ++j) {
        auto digits = digitsOf(j, rest);
        digits.insert(digits.begin() + static_cast<long>(position), 0);
        table.push_back(entryAt(old, parentConfiguration(digits, radixes)));
    }
    return table;
}

// A parent appended last: each old configuration repeats for every value of the new parent (copies).
Table withParentAppended(const Table& old, long oldCount, long values) {
    Table table;
    // The appended parent is the fastest digit, so dividing by its value count recovers the old
    // configuration. With 2 old configurations and 3 values, the new entries 0 to 5 come from old
    // entries 0, 0, 0, 1, 1, 1.
    for (long i = 0; i < oldCount * values; ++i)
        table.push_back(std::make_shared<DiscreteEstimatorBayes>(*entryAt(old, i / values)));
    return table;
}

// The parent at `position` has gained a last value: configurations with that value copy the
// distributions of the parent's last old value; the others keep theirs.
Table withParentValueAdded(const Table& old, const std::vector<long>& oldRadixes, std::size_t position,
                           long childValues) {
    auto radixes = oldRadixes;
    // The postfix increment does two jobs: `added` receives the old count, which is the index of
    // the new value, while the radix grows by one. A parent with 2 values gives added = 2 and
    // radix 3.
    const long added = radixes[position]++;
    Table table;
    for (long j = 0; j < product(radixes); ++j) {
        auto digits = digitsOf(j, radixes);
        // The old table has no row for the new value, so its digit drops to the last old value
        // before the lookup with the old radixes. In the example above, digit 2 reads the rows of
        // digit 1.
        if (digits[position] == added && added > 0) --digits[position];
        table.push_back(estimatorOf(probabilitiesOf(*entryAt(old, parentConfiguration(digits, oldRadixes)), childValues)));
    }
    return table;
}

// The parent at `position` has lost value b: the configurations with it go, the others stay as they were.
Table withParentValueRemoved(const Table& old, const std::vector<long>& oldRadixes, std::size_t position, long b) {
    Table table;
    // Walking the old configurations in ascending order is enough to number the new ones: leaving
    // out one digit value does not change the order of the rest. For a single parent with 3 values
    // and b = 1, old entries 0 and 2 become 0 and 1.
    for (long j = 0; j < product(oldRadixes); ++j)
        if (digitsOf(j, oldRadixes)[position] != b) table.push_back(entryAt(old, j));
    return table;
}

// Gives the list's size when the node is not a parent, which is no valid position. Callers make
// sure of the arc first, through contains or getChildren.
std::size_t positionOf(const ParentSet& parents, long node) {
    const auto& list = parents.getParents();
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), node) - list.begin());
}

template <typename T>
void eraseAt(std::vector<T>& list, long index) {
    list.erase(list.begin() + index);
}

}  // namespace

EditableBayesNet::EditableBayesNet() {
    // Until a set-up runs, these two lists hold one entry although there is no node.
    // resetNodeLists replaces them; addNode reaches it through editableBayesNetInitialize when
    // there is no dataset yet.
    m_nEvidence = {0};
    m_fMarginP = {Margin(0.0)};
}

EditableBayesNet::~EditableBayesNet() = default;

// ---- Setting up
// ---------------------------------------------------------------------------------------------------

void EditableBayesNet::resetNodeLists() {
    // The lists are sized by the current node count, so the new nodes must be in place before this
    // is called. Evidence -1 stands for none. On the grid, node 12 lies at x = 2 * 50 = 100 and y
    // = 1 * 50 = 50.
    const long n = getNrOfNodes();
    m_nEvidence.assign(static_cast<std::size_t>(n), -1);
    m_fMarginP.assign(static_cast<std::size_t>(n), Margin(std::vector<double>{}));
    m_nPositionX.resize(static_cast<std::size_t>(n));
    m_nPositionY.resize(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        m_nPositionX[static_cast<std::size_t>(i)] = (i % 10) * 50;
        m_nPositionY[static_cast<std::size_t>(i)] = (i / 10) * 50;
    }
}

void EditableBayesNet::editableBayesNet(InstancesDataset& data) {
    if (data.classIndex() < 0 && data.numAttributes() > 0) data.setClassIndex(data.numAttributes() - 1);
    // A copy: edits must not reach the caller's dataset.
    setInstances(normalizeDataSet(data.copy()));
    const long n = getNrOfNodes();
    // One entry per table is the shape for a node without parents; addArc multiplies the entries
    // later.
    m_Distributions.assign(static_cast<std::size_t>(n), {});
    for (long i = 0; i < n; ++i)
        m_Distributions[static_cast<std::size_t>(i)] = {std::make_shared<DiscreteEstimatorBayes>(getCardinality(i), kNewNodePrior)};
    resetNodeLists();
}

void EditableBayesNet::buildClassifier(const InstancesDataset& data) {
    BayesNet::buildClassifier(data);
    const auto n = static_cast<std::size_t>(getNrOfNodes());
    // One list of the wrong length is enough to start all four over, since they are indexed by the
    // same node number. When the lengths match, a layout made by hand survives learning.
    if (m_nPositionX.size() != n || m_nPositionY.size() != n || m_nEvidence.size() != n || m_fMarginP.size() != n)
        resetNodeLists();
}

void EditableBayesNet::editableBayesNetBIF(const BIFReader& reader) {
    m_Instances = reader.getInstances();
    m_ParentSets = reader.getParentSets();
    m_Distributions = reader.distributions();
    resetNodeLists();
    m_nPositionX = reader.positionX();
    m_nPositionY = reader.positionY();
    // The reader's positions replace the grid, but the lists must have one entry per node for the
    // unchecked getters: absent positions become 0 and surplus ones are cut off.
    m_nPositionX.resize(static_cast<std::size_t>(getNrOfNodes()), 0);
    m_nPositionY.resize(static_cast<std::size_t>(getNrOfNodes()), 0);
    clearUndoStack();
}

void EditableBayesNet::editableBayesNetInitialize(bool empty) {
    if (empty) {
        auto data = InstancesDataset::create("Bayes Network", {}, 0);
        setInstances(std::move(data));
        m_Distributions.clear();
    }
    // Evidence and margins start over; positions stay, one per node, for the writer.
    const auto x = m_nPositionX;
    const auto y = m_nPositionY;
    resetNodeLists();
    // The saved positions return only if they still match the node count. After emptying a network
    // that had nodes they do not match, and the lists stay empty.
    if (static_cast<long>(x.size()) == getNrOfNodes()) {
        m_nPositionX = x;
        m_nPositionY = y;
    }
    clearUndoStack();
}

void EditableBayesNet::setData(const InstancesDataset& data) {
    const long n = getNrOfNodes();
    std::vector<long> order;
    // Builds order[i], the column of the data that holds node i. For nodes A, B and columns B, A
    // the order is {1, 0}. A node without a column ends the method before anything has changed.
    for (long i = 0; i < n; ++i) {
        long found = -1;
        for (long a = 0; a < std::min(n, data.numAttributes()) && found < 0; ++a)
            if (data.attributeIndex(a)->name() == getNodeName(i)) found = a;
        if (found < 0) {
            note(platform::stringWithFormat(bayesmsg::kEditNodeNotInData, getNodeName(i)));
            return;
        }
        order.push_back(found);
    }
    ReorderUnsupervised reorder;
    reorder.setAttributeIndicesArray(order);
    reorder.setInputFormat(data);
    auto reordered = Filter::useFilter(data, reorder);
    std::shared_ptr<InstancesDataset> fresh;
    // Without filters the reordered data is prepared as a whole. Otherwise the rows go through
    // normalizeInstance one at a time into an empty dataset with the network's present header.
    if (!m_DiscretizeFilter && !m_MissingValuesFilter) {
        fresh = normalizeDataSet(reordered);
    } else {
        fresh = InstancesDataset::createFrom(*m_Instances, 0);
        for (const auto& row : reordered->enumerateInstances()) fresh->add(*normalizeInstance(*row));
    }
    // Tables are sized by value counts, so a different count would no longer fit them. Only the
    // counts are compared, not the labels. m_Instances is replaced after this loop, so a refusal
    // leaves the old rows in place.
    for (long i = 0; i < n; ++i)
        if (fresh->attributeIndex(i)->numValues() != getCardinality(i)) {
            note(platform::stringWithFormat(bayesmsg::kEditValuesDiffer, getNodeName(i)));
            return;
        }
    m_Instances = std::move(fresh);
}

// ---- Lookup
// -------------------------------------------------------------------------------------------------------

long EditableBayesNet::getNode2(const std::string& name) const {
    for (long i = 0; i < getNrOfNodes(); ++i)
        if (getNodeName(i) == name) return i;
    return -1;
}

long EditableBayesNet::getNode(const std::string& name) {
    const long node = getNode2(name);
    if (node < 0) note(platform::stringWithFormat(bayesmsg::kEditNodeNotFound, name));
    return node;
}

// The list getters and table lookups do not check their index, so public edits that take an index
// pass it through here first.
bool EditableBayesNet::checkNode(long node) {
    if (node >= 0 && node < getNrOfNodes()) return true;
    note(platform::stringWithFormat(bayesmsg::kEditNoNode, node, getNrOfNodes()));
    return false;
}

// The rows are built anew for each call; changing them does not touch the network, which takes a
// table back through setDistribution. The index is not checked here.
std::vector<std::vector<double>> EditableBayesNet::getDistribution(long node) const {
    std::vector<std::vector<double>> rows;
    for (long j = 0; j < getParentCardinality(node); ++j)
        rows.push_back(probabilitiesOf(*entryAt(table(node), j), getCardinality(node)));
    return rows;
}

std::vector<std::vector<double>> EditableBayesNet::getDistributionName(const std::string& name) {
    const long node = getNode(name);
    return node < 0 ? std::vector<std::vector<double>>{} : getDistribution(node);
}

std::vector<std::string> EditableBayesNet::getValues(long node) const {
    std::vector<std::string> values;
    for (long k = 0; k < getCardinality(node); ++k) values.push_back(getNodeValue(node, k));
    return values;
}

std::vector<std::string> EditableBayesNet::getValuesName(const std::string& name) {
    const long node = getNode(name);
    return node < 0 ? std::vector<std::string>{} : getValues(node);
}

// Arcs are stored only with the child, so finding children means looking through the parent sets
// of all nodes.
std::vector<long> EditableBayesNet::getChildren(long node) const {
    std::vector<long> children;
    for (long i = 0; i < getNrOfNodes(); ++i)
        if (getParentSet(i).contains(node)) children.push_back(i);
    return children;
}

// ---- Nodes
// --------------------------------------------------------------------------------------------------------

void EditableBayesNet::addNode(const std::string& name, long cardinality) {
    const long at = 10 * getNrOfNodes() + 100;
    addNode(name, cardinality, at, at);
}

void EditableBayesNet::addNode(const std::string& name, long cardinality, long x, long y) {
    if (cardinality < 1) {
        note(platform::stringWithFormat(bayesmsg::kEditNoValues, name, cardinality));
        return;
    }
    if (getNode2(name) >= 0) {
        // The call repeats until a name is free: with A and Ax taken, A becomes Axx. Only the last
        // call goes on to record, so the undo record holds the name really used.
        addNode(name + "x", cardinality);
        return;
    }
    // This has to come before the record at the end, because the initialization clears the undo
    // stack.
    if (!m_Instances) editableBayesNetInitialize(true);
    std::vector<std::string> values;
    for (long k = 1; k <= cardinality; ++k) values.push_back(platform::stringWithFormat("Value%ld", k));
    const long n = getNrOfNodes();
    // Inserting at the end leaves the existing node indices, and with them the parent lists,
    // valid.
    m_Instances->insertAttributeAt(*AttributeProperties::nominal(name, values), n);
    m_ParentSets.push_back(std::make_shared<ParentSet>(n + 1));
    m_Distributions.push_back({std::make_shared<DiscreteEstimatorBayes>(cardinality, kNewNodePrior)});
    m_nPositionX.push_back(x);
    m_nPositionY.push_back(y);
    m_nEvidence.push_back(-1);
    m_fMarginP.emplace_back(std::vector<double>(static_cast<std::size_t>(cardinality), 1.0 / static_cast<double>(cardinality)));
    record<bayesnet::AddNodeAction>(name, cardinality, x, y);
}

void EditableBayesNet::deleteNode(long node) {
    if (!checkNode(node)) return;
    // The record is built from the network itself, so it must be made while the node, its arcs and
    // its tables are still there.
    record<bayesnet::DeleteNodeAction>(*this, node);
    const long n = getNrOfNodes();
    for (long i = 0; i < n; ++i) {
        ParentSet& parents = getParentSet(i);
        if (i == node || !parents.contains(node)) continue;
        // The table goes first: the radixes and the position are read from a parent set that must
        // still contain the node. The attribute is also still needed, so it is deleted only after
        // all children are done.
        setTable(i, withoutParent(table(i), radixesOf(parents, *m_Instances), positionOf(parents, node)));
        parents.deleteParent(node, *m_Instances);
    }
    // Parent lists hold node indices, and those above the deleted node move down by one. When node
    // 2 goes, an entry 5 becomes 4.
    for (long i = 0; i < n; ++i) {
        ParentSet& parents = getParentSet(i);
        for (long k = 0; k < parents.getNrOfParents(); ++k)
            if (parents.getParent(k) > node) parents.setParent(k, parents.getParent(k) - 1);
    }
    eraseAt(m_Distributions, node);
    eraseAt(m_ParentSets, node);
    // After a deletion the class is the last attribute.
    m_Instances->setClassIndex(-1);
    m_Instances->deleteAttributeAt(node);
    // n was counted before the deletion, so n - 2 is the last remaining index: of 5 nodes 4 remain
    // and the class is 3. Deleting the only node gives -1, no class.
    m_Instances->setClassIndex(n - 2);
    eraseAt(m_nPositionX, node);
    eraseAt(m_nPositionY, node);
    eraseAt(m_nEvidence, node);
    eraseAt(m_fMarginP, node);
}

void EditableBayesNet::deleteNodeName(const std::string& name) {
    const long node = getNode(name);
    if (node >= 0) deleteNode(node);
}

void EditableBayesNet::deleteSelection(std::vector<long> nodes) {
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    // All indices are checked before the first deletion, so one bad index leaves the whole
    // selection untouched.
    for (long node : nodes)
        if (!checkNode(node)) return;
    if (nodes.empty()) return;
    record<bayesnet::DeleteSelectionAction>(*this, nodes);
    withoutRecording([&] {
        // Going from the highest index down keeps the remaining ones valid. For {1, 3}, deleting 1
        // first would turn node 3 into node 2.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) deleteNode(*it);
    });
}

// ---- Arcs
// ---------------------------------------------------------------------------------------------------------

bool EditableBayesNet::isAncestor(long ancestor, long node) const {
    // Follows parent links upwards from `node`. A node counts as its own ancestor, and `seen`
    // keeps one that is reachable by several paths from being expanded twice.
    std::vector<char> seen(static_cast<std::size_t>(getNrOfNodes()), 0);
    std::vector<long> open{node};
    while (!open.empty()) {
        const long at = open.back();
        open.pop_back();
        if (at == ancestor) return true;
        if (seen[static_cast<std::size_t>(at)]) continue;
        seen[static_cast<std::size_t>(at)] = 1;
        for (long p : getParentSet(at).getParents()) open.push_back(p);
    }
    return false;
}

bool EditableBayesNet::canAddArc(long parent, long child) {
    if (!checkNode(parent) || !checkNode(child)) return false;
    const char* refusal = nullptr;
    // The self-arc is tested first because isAncestor also answers true for equal nodes and would
    // report a cycle. For a chain A -> B -> C, the arc C -> A is refused since A is already an
    // ancestor of C.
    if (parent == child)
        refusal = bayesmsg::kEditSelfArc;
    else if (getParentSet(child).contains(parent))
        refusal = bayesmsg::kEditArcExists;
    else if (isAncestor(child, parent))
        refusal = bayesmsg::kEditArcCycle;
    if (refusal) note(platform::stringWithFormat(refusal, getNodeName(parent), getNodeName(child)));
    return refusal == nullptr;
}

void EditableBayesNet::addArc(long parent, long child) {
    if (!canAddArc(parent, child)) return;
    record<bayesnet::AddArcAction>(*this, parent, std::vector<long>{child});
    ParentSet& parents = getParentSet(child);
    // Must be read before addParent, which changes the count. With 2 configurations before and a
    // new parent of 3 values, the child's table grows to 6 entries.
    const long before = parents.getCardinalityOfParents();
    parents.addParent(parent, *m_Instances);
    setTable(child, withParentAppended(table(child), before, getCardinality(parent)));
}

void EditableBayesNet::addArcString(const std::string& parent, const std::string& child) {
    // Both names are looked up before either is tested, so two unknown names give two log lines.
    const long p = getNode(parent);
    const long c = getNode(child);
    if (p >= 0 && c >= 0) addArc(p, c);
}

void EditableBayesNet::addArcNodes(const std::string& parent, const std::vector<long>& children) {
    const long p = getNode(parent);
    if (p < 0) return;
    // Only the arcs that can be added are recorded, so that an undo takes away no arc that was there.
    std::vector<long> accepted;
    // Checking each arc against the unchanged network is enough. All arcs leave the same parent,
    // so adding one accepted arc gives that parent no new ancestor and cannot make another one
    // close a cycle. The search in `accepted` drops repeated children.
    for (long c : children)
        if (std::find(accepted.begin(), accepted.end(), c) == accepted.end() && canAddArc(p, c)) accepted.push_back(c);
    if (accepted.empty()) return;
    record<bayesnet::AddArcAction>(*this, p, accepted);
    withoutRecording([&] {
        for (long c : accepted) addArc(p, c);
    });
}

void EditableBayesNet::deleteArc(long parent, long child) {
    if (!checkNode(parent) || !checkNode(child)) return;
    ParentSet& parents = getParentSet(child);
    if (!parents.contains(parent)) {
        note(platform::stringWithFormat(bayesmsg::kEditNoArc, getNodeName(parent), getNodeName(child)));
        return;
    }
    record<bayesnet::DeleteArcAction>(*this, parent, child);
    // As in deleteNode, the table is reduced while the parent set still lists the parent.
    setTable(child, withoutParent(table(child), radixesOf(parents, *m_Instances), positionOf(parents, parent)));
    parents.deleteParent(parent, *m_Instances);
}

void EditableBayesNet::deleteArcString(const std::string& parent, const std::string& child) {
    const long p = getNode(parent);
    const long c = getNode(child);
    if (p >= 0 && c >= 0) deleteArc(p, c);
}

// ---- Tables and values
// ------------------------------------------------------------------------------------------

void EditableBayesNet::setDistribution(long node, const std::vector<std::vector<double>>& P) {
    if (!checkNode(node)) return;
    const long q = getParentCardinality(node);
    const long r = getCardinality(node);
    // The size test comes first, so the iterator P.begin() + q is formed only when there are that
    // many rows. Rows beyond q are let through and not used.
    const bool fits = static_cast<long>(P.size()) >= q &&
                      std::all_of(P.begin(), P.begin() + q, [r](const auto& row) { return static_cast<long>(row.size()) == r; });
    if (!fits) {
        note(platform::stringWithFormat(bayesmsg::kEditTableShape, getNodeName(node), q, r));
        return;
    }
    // Each row is taken as weights of the values, the probabilities their shares: a weight below 0, not a
    // number or infinite, or a row without weight, gives no probabilities (and a table that the network's
    // own BIF text could not be read back with). Weights whose total is beyond the largest number (1e308
    // three times) are divided by the largest of them first: summed as they stood, they made an infinite
    // total, and the row was refused as one without weight.
    std::vector<std::vector<double>> shares(static_cast<std::size_t>(q));
    for (long j = 0; j < q; ++j) {
        const auto& row = P[static_cast<std::size_t>(j)];
        double largest = 0.0, sum = 0.0;
        for (const double w : row) {
            // Written as a negation so that NaN is caught too: any comparison with NaN is false.
            if (!(w >= 0.0) || !std::isfinite(w)) {
                note(platform::stringWithFormat(bayesmsg::kEditTableEntry, getNodeName(node), w, j + 1));
                return;
            }
            largest = std::max(largest, w);
            sum += w;
        }
        if (!(largest > 0.0)) {
            note(platform::stringWithFormat(bayesmsg::kEditTableEmptyRow, getNodeName(node), j + 1));
            return;
        }
        auto& share = shares[static_cast<std::size_t>(j)];
        share = row;
        if (!std::isfinite(sum))
            for (double& w : share) w /= largest;
    }
    // All rows have passed by now, so a bad last row cannot leave a record or a half-replaced
    // table behind.
    record<bayesnet::SetDistributionAction>(*this, node, P);
    Table fresh;
    for (long j = 0; j < q; ++j) fresh.push_back(estimatorOf(shares[static_cast<std::size_t>(j)]));
    setTable(node, std::move(fresh));
}

void EditableBayesNet::setDistributionName(const std::string& name, const std::vector<std::vector<double>>& P) {
    const long node = getNode(name);
    if (node >= 0) setDistribution(node, P);
}

void EditableBayesNet::replaceAtt(long node, const std::string& name, const std::vector<std::string>& values,
                                  const std::vector<long>& oldToNew) {
    // The dataset empties the column of a replaced attribute: keep it and put it back.
    std::vector<double> column;
    for (const auto& row : m_Instances->enumerateInstances()) column.push_back(row->valueIndex(node));
    const long classIndex = m_Instances->classIndex();
    m_Instances->replaceAttributeAt(*AttributeProperties::nominal(name, values), node);
    m_Instances->setClassIndex(classIndex);
    for (long i = 0; i < m_Instances->numInstances(); ++i) {
        double value = column[static_cast<std::size_t>(i)];
        // A missing value is NaN and not equal to itself, so it skips the mapping, where it could
        // not serve as an index. With oldToNew {0, -1, 1}, a stored 2 becomes 1 and a stored 1
        // becomes missing.
        if (!oldToNew.empty() && value == value) {
            const long mapped = oldToNew[static_cast<std::size_t>(value)];
            value = mapped < 0 ? Instance::missingValue() : static_cast<double>(mapped);
        }
        m_Instances->instance(i)->setValue(node, value);
    }
}

void EditableBayesNet::setNodeName(long node, const std::string& name) {
    if (!checkNode(node)) return;
    const long holder = getNode2(name);
    // Giving a node the name it already has is allowed; only a name held by another node is
    // refused, since nodes are looked up by name.
    if (holder >= 0 && holder != node) {
        note(platform::stringWithFormat(bayesmsg::kEditNameTaken, getNodeName(node), name));
        return;
    }
    record<bayesnet::RenameAction>(node, getNodeName(node), name);
    replaceAtt(node, name, getValues(node));
}

void EditableBayesNet::renameNodeValue(long node, const std::string& value, const std::string& newValue) {
    if (!checkNode(node)) return;
    auto values = getValues(node);
    if (value != newValue && std::find(values.begin(), values.end(), newValue) != values.end()) {
        note(platform::stringWithFormat(bayesmsg::kEditValueTaken, getNodeName(node), newValue));
        return;
    }
    record<bayesnet::RenameValueAction>(node, value, newValue);
    std::replace(values.begin(), values.end(), value, newValue);
    // Only the label changes. The value keeps its index, so rows need no mapping and the tables
    // stay as they are.
    replaceAtt(node, getNodeName(node), values);
}

void EditableBayesNet::addNodeValue(long node, const std::string& value) {
    if (!checkNode(node)) return;
    auto values = getValues(node);
    if (std::find(values.begin(), values.end(), value) != values.end()) {
        note(platform::stringWithFormat(bayesmsg::kEditValueTaken, getNodeName(node), value));
        return;
    }
    record<bayesnet::AddValueAction>(node, value);
    // The old count and the children's radixes have to be saved before replaceAtt, after which the
    // dataset reports the larger count and the old tables could not be indexed correctly.
    const long old = getCardinality(node);
    std::vector<std::vector<long>> childRadixes;
    const auto children = getChildren(node);
    for (long c : children) childRadixes.push_back(radixesOf(getParentSet(c), *m_Instances));
    values.push_back(value);
    replaceAtt(node, getNodeName(node), values);
    Table own;
    for (long j = 0; j < getParentCardinality(node); ++j) {
        auto p = probabilitiesOf(*entryAt(table(node), j), old);
        // The new value starts with probability 0, so the others keep theirs: {0.3, 0.7} becomes
        // {0.3, 0.7, 0.0}.
        p.push_back(0.0);
        own.push_back(estimatorOf(p));
    }
    setTable(node, std::move(own));
    for (std::size_t i = 0; i < children.size(); ++i) {
        const long c = children[i];
        ParentSet& parents = getParentSet(c);
        setTable(c, withParentValueAdded(table(c), childRadixes[i], positionOf(parents, node), getCardinality(c)));
        // The parent set counts its configurations again from the dataset, which already has the
        // new value, so the count agrees with the enlarged table.
        parents.getFreshCardinalityOfParents(*m_Instances);
    }
}

void EditableBayesNet::delNodeValue(long node, const std::string& value) {
    if (!checkNode(node)) return;
    auto values = getValues(node);
    const auto found = std::find(values.rbegin(), values.rend(), value);
    // A node keeps at least one value, which also means the division by n further down never
    // divides by zero.
    if (found != values.rend() && values.size() == 1) {
        note(platform::stringWithFormat(bayesmsg::kEditLastValue, getNodeName(node), value));
        return;
    }
    record<bayesnet::DelValueAction>(*this, node, value);
    if (found == values.rend()) {
        note(platform::stringWithFormat(bayesmsg::kEditNoSuchValue, node, value));
        return;
    }
    // Turns the reverse iterator into a forward index. For values a, b, c and the value b, rend -
    // found is 2, so b's index is 1. Searching from the end picks the last match.
    const long b = static_cast<long>(values.rend() - found) - 1;
    const long old = static_cast<long>(values.size());
    std::vector<std::vector<long>> childRadixes;
    const auto children = getChildren(node);
    for (long c : children) childRadixes.push_back(radixesOf(getParentSet(c), *m_Instances));
    std::vector<long> oldToNew;
    // Values above b move down by one and b itself maps to missing. For 4 values and b = 1 the map
    // is {0, -1, 1, 2}.
    for (long k = 0; k < old; ++k) oldToNew.push_back(k < b ? k : (k == b ? -1 : k - 1));
    values.erase(values.begin() + b);
    replaceAtt(node, getNodeName(node), values, oldToNew);
    const long n = old - 1;
    Table own;
    for (long j = 0; j < getParentCardinality(node); ++j) {
        auto p = probabilitiesOf(*entryAt(table(node), j), old);
        p.erase(p.begin() + b);
        double sum = 0.0;
        for (double x : p) sum += x;
        // The remaining probabilities are scaled back to a total of 1: removing the first of {0.5,
        // 0.3, 0.2} leaves {0.6, 0.4}. If the removed value held all the weight, the rest share it
        // equally.
        for (double& x : p) x = sum > 0 ? x / sum : 1.0 / static_cast<double>(n);
        own.push_back(estimatorOf(p));
    }
    setTable(node, std::move(own));
    for (std::size_t i = 0; i < children.size(); ++i) {
        const long c = children[i];
        ParentSet& parents = getParentSet(c);
        // The saved radixes still count the removed value, as the child's old table does; the
        // parent set is recounted only afterwards.
        setTable(c, withParentValueRemoved(table(c), childRadixes[i], positionOf(parents, node), b));
        parents.getFreshCardinalityOfParents(*m_Instances);
    }
    long& evidence = m_nEvidence[static_cast<std::size_t>(node)];
    if (evidence > b) --evidence;
}

// ---- Archive
// ------------------------------------------------------------------------------------------------------

void EditableBayesNet::encodeWithCoder(platform::KeyedArchiver& coder) const {
    BayesNet::encodeWithCoder(coder);
    coder.encodeJson(platform::Json(m_nPositionX), "PositionX");
    coder.encodeJson(platform::Json(m_nPositionY), "PositionY");
    coder.encodeJson(platform::Json(m_nEvidence), "Evidence");
}

void EditableBayesNet::initWithCoder(platform::KeyedUnarchiver& coder) {
    BayesNet::initWithCoder(coder);
    // Runs after the base class has restored the nodes, because it needs their number. Its values
    // serve as defaults for whatever the archive does not supply.
    resetNodeLists();
    const auto longs = [&coder](const char* key) {
        const auto json = coder.decodeJson(key);
        // A key that does not hold an array gives an empty list, which then fails the length
        // checks below and leaves the defaults in a network with nodes.
        return json.is_array() ? json.get<std::vector<long>>() : std::vector<long>{};
    };
    const auto x = longs("PositionX");
    const auto y = longs("PositionY");
    const auto evidence = longs("Evidence");
    // The two coordinates are taken together or not at all, so a node never mixes an archived x
    // with a grid y.
    if (static_cast<long>(x.size()) == getNrOfNodes() && x.size() == y.size()) {
        m_nPositionX = x;
        m_nPositionY = y;
    }
    if (static_cast<long>(evidence.size()) == getNrOfNodes()) m_nEvidence = evidence;
}

}  // namespace norvatek
