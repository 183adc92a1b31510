// The undo records and the undo stack of the editable network.

#include "bayesnet/UndoAction.h"

#include "bayesnet/EditableBayesNet.h"
#include "bayesnet/Messages.h"
#include "data/core/InstancesDataset.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace norvatek {

// ---- The stack
// ----------------------------------------------------------------------------------------------------

void EditableBayesNet::addUndoAction(std::unique_ptr<bayesnet::UndoAction> action) {
    while (static_cast<long>(m_undoStack.size()) - 1 > m_nCurrentEditAction) m_undoStack.pop_back();
    // The saved state lay in the tail just cut off: it can no longer be reached.
    if (m_nSavedPointer > m_nCurrentEditAction) m_nSavedPointer = -2;
    // The loop above has dropped the undone records, so the new one lands directly after the
    // current one. With five records and two undone the current index is 2: records 3 and 4 go,
    // and the new record becomes index 3.
    m_undoStack.push_back(std::move(action));
    ++m_nCurrentEditAction;
}

// Reverts the record at m_nCurrentEditAction, the last one in effect, and then steps the index
// down. The record stays on the stack so that redo can reach it. The message is asked for after
// the change, so node names in it are those of the restored network.
std::string EditableBayesNet::undo() {
    if (!canUndo()) return {};
    auto& action = *m_undoStack[static_cast<std::size_t>(m_nCurrentEditAction)];
    // The flag is down while the record runs, because records work through the network's ordinary
    // editing calls. A record added at this point would cut the tail of the stack that is being
    // walked.
    m_bNeedsUndoAction = false;
    action.undo(*this);
    m_bNeedsUndoAction = true;
    --m_nCurrentEditAction;
    return action.getUndoMsg(*this);
}

std::string EditableBayesNet::redo() {
    if (!canRedo()) return {};
    // The record to repeat lies one above the current index, so the index moves before the lookup,
    // the reverse of the order in undo().
    ++m_nCurrentEditAction;
    auto& action = *m_undoStack[static_cast<std::size_t>(m_nCurrentEditAction)];
    m_bNeedsUndoAction = false;
    action.redo(*this);
    m_bNeedsUndoAction = true;
    return action.getRedoMsg(*this);
}

// Reads the top of the stack, not the current index, so after an undo it still gives the message
// of the newest record. An empty stack gives an empty string.
std::string EditableBayesNet::lastActionMsg() const {
    return m_undoStack.empty() ? std::string() : m_undoStack.back()->getRedoMsg(*this);
}

void EditableBayesNet::clearUndoStack() {
    m_undoStack.clear();
    // Both indices take the value for a position before the first record, so the present state and
    // the saved state coincide. This differs from -2, which addUndoAction uses for a saved state
    // that can no longer be reached.
    m_nCurrentEditAction = -1;
    m_nSavedPointer = -1;
}

}  // namespace norvatek

namespace norvatek::bayesnet {

namespace {

// The network's present name of a record's node (its number when the node is gone).
std::string nameOf(const EditableBayesNet& network, long node) {
    return node >= 0 && node < network.getNrOfNodes() ? network.getNodeName(node)
                                                      : platform::stringWithFormat("%ld", node);
}

}  // namespace

// The '$' and '@' are not decoration: getMsg() cuts the kind out from between them. The number is
// the record's address and differs from one object to another.
std::string UndoAction::description() const {
    return "EditableBayesNet$" + kind() + "@" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
}

// Turns the kind into words by putting a blank before each character that upper-casing leaves
// unchanged. A kind of "AlignLeftAction" becomes " Align Left Action", with a leading blank.
// Digits would get a blank too. If the markers are absent or in the wrong order the result is
// empty.
std::string UndoAction::getMsg() const {
    const std::string text = description();
    const auto dollar = text.find('$');
    const auto at = text.find('@');
    if (dollar == std::string::npos || at == std::string::npos || at <= dollar) return {};
    std::string message;
    for (char c : text.substr(dollar + 1, at - dollar - 1)) {
        if (std::toupper(static_cast<unsigned char>(c)) == static_cast<unsigned char>(c)) message += ' ';
        message += c;
    }
    return message;
}

// ---- Nodes
// --------------------------------------------------------------------------------------------------------

namespace {

// Deletes the nodes from the last down to `base`; the class stays where it was (a deletion alone would
// make the last remaining node the class).
void deleteDownTo(EditableBayesNet& network, long base) {
    // Read before the first deletion, since the deletions can move it. It is put back only if that
    // index still exists afterwards; when the class was itself among the deleted nodes, the index
    // the deletions left is kept.
    const long classIndex = network.getInstances()->classIndex();
    while (network.getNrOfNodes() > base) network.deleteNode(network.getNrOfNodes() - 1);
    if (classIndex < network.getNrOfNodes()) network.getInstances()->setClassIndex(classIndex);
}

}  // namespace

void AddNodeAction::undo(EditableBayesNet& network) {
    // Relies on the added node being the last one, which holds when all later edits have been
    // undone first.
    deleteDownTo(network, network.getNrOfNodes() - 1);
}

void AddNodeAction::redo(EditableBayesNet& network) {
    network.addNode(m_sName, m_nCardinality, m_nPosX, m_nPosY);
}

// Gathers by index what is needed to put the node back, so it must be built while the node is
// still in the network. The target index and the parent numbers are those from before the
// deletion.
DeletedNode::DeletedNode(const EditableBayesNet& network, long node)
    : m_nTargetNode(node),
      m_att(network.getInstances()->attributeIndex(node)->copy()),
      m_CPT(network.distributions()[static_cast<std::size_t>(node)]),
      m_ParentSet(network.getParentSet(node)),
      m_nPosX(network.getPositionX(node)),
      m_nPosY(network.getPositionY(node)) {}

namespace {

// Deletion records keep one DeleteArcAction per arc from a deleted node to a node that stays.
std::vector<DeleteArcAction> arcsToKeptChildren(const EditableBayesNet& network, const std::vector<long>& deleted) {
    // The list of deleted nodes must be ascending for the binary search. When 2 and 4 are deleted
    // and 2 has the children 4 and 5, only the arc to 5 is recorded; the arc to 4 returns with
    // node 4's own parent set. A kept child with two deleted parents gets two records, both
    // holding its full former parent list, so undoing them in either order gives the same result.
    std::vector<DeleteArcAction> arcs;
    for (long d : deleted)
        for (long child : network.getChildren(d))
            if (!std::binary_search(deleted.begin(), deleted.end(), child)) arcs.emplace_back(network, d, child);
    return arcs;
}

}  // namespace

// Has to be constructed before the deletion, because the node, its outgoing arcs and the class
// index are all read from the live network.
DeleteNodeAction::DeleteNodeAction(const EditableBayesNet& network, long node)
    : m_node(network, node),
      m_deleteArcActions(arcsToKeptChildren(network, {node})),
      m_nClassIndex(network.getInstances()->classIndex()) {}

// Rebuilds the network's parallel lists by inserting at the old index d, going directly to the
// members instead of through addNode, which takes no index. The steps depend on each other:
// attribute first, then parent numbers, then the node's own set and table, then the arcs to its
// children.
void DeleteNodeAction::undo(EditableBayesNet& network) {
    const long d = m_node.m_nTargetNode;
    auto& data = *network.m_Instances;
    // Comes first because undoing the arcs adds parents against these attributes, and they must
    // already carry their old indices.
    data.insertAttributeAt(*m_node.m_att, d);
    // Nodes from d upwards move up by one, so references to them must follow: with d = 2, parent 2
    // becomes 3 and parent 1 stays. This runs before the node's own set goes in, as that set
    // already uses the old numbering and would be shifted twice.
    for (auto& parents : network.m_ParentSets)
        for (long k = 0; k < parents->getNrOfParents(); ++k)
            if (parents->getParent(k) >= d) parents->setParent(k, parents->getParent(k) + 1);
    network.m_ParentSets.insert(network.m_ParentSets.begin() + d, std::make_shared<ParentSet>(m_node.m_ParentSet));
    network.m_Distributions.insert(network.m_Distributions.begin() + d, m_node.m_CPT);
    // Gives each kept child its former parent list and table. The child numbers were recorded
    // before the deletion, so they fit only once the parent sets and tables have their old length
    // again.
    for (auto& arc : m_deleteArcActions) arc.undo(network);
    network.m_nPositionX.insert(network.m_nPositionX.begin() + d, m_node.m_nPosX);
    network.m_nPositionY.insert(network.m_nPositionY.begin() + d, m_node.m_nPosY);
    // Evidence and margin are not part of the record: the node comes back with evidence -1 and a
    // new margin made from its number of values.
    network.m_nEvidence.insert(network.m_nEvidence.begin() + d, -1);
    network.m_fMarginP.insert(network.m_fMarginP.begin() + d,
                              EditableBayesNet::Margin(static_cast<double>(m_node.m_att->numValues())));
    // Set last, when every attribute is back at its old index and the recorded number means the
    // same attribute again.
    data.setClassIndex(m_nClassIndex);
}

// The undo put the node back at the same index, so the recorded number is still the right one to
// delete.
void DeleteNodeAction::redo(EditableBayesNet& network) {
    network.deleteNode(m_node.m_nTargetNode);
}

// The nodes must be ascending and without duplicates; the binary search and the insertions in
// undo() depend on it. The arcs are collected from m_nodes and not from the parameter, which has
// been moved from, so m_nodes has to be initialised before m_deleteArcActions.
DeleteSelectionAction::DeleteSelectionAction(const EditableBayesNet& network, std::vector<long> nodes)
    : m_nodes(std::move(nodes)),
      m_deleteArcActions(arcsToKeptChildren(network, m_nodes)),
      m_nClassIndex(network.getInstances()->classIndex()) {
    for (long node : m_nodes) m_deleted.emplace_back(network, node);
}

// Puts all nodes back in one go: attributes first, then a merged list of old and surviving parent
// sets and tables, then positions and evidence, and finally the arcs to kept children. Surviving
// nodes have their parent numbers translated through s.
void DeleteSelectionAction::undo(EditableBayesNet& network) {
    auto& data = *network.m_Instances;
    // In ascending order each recorded index is already final at its turn, because all deleted
    // nodes below it are back.
    for (const auto& kept : m_deleted) data.insertAttributeAt(*kept.m_att, kept.m_nTargetNode);
    const long n = network.getNrOfNodes();
    // s[r]: the index after the undo of the node that was node r before it.
    std::vector<long> s(static_cast<std::size_t>(n));
    for (long r = 0; r < n; ++r) s[static_cast<std::size_t>(r)] = r;
    // Closes the gaps from the highest deleted node down. With n = 5 and nodes 1 and 3 deleted, s
    // goes from 0 1 2 3 4 to 0 1 2 4 4 and then to 0 2 4 4 4, so the kept nodes 0, 1 and 2 map to
    // 0, 2 and 4. Starting with node 1 would leave 0 2 3 4 4 and send node 2 to the wrong place.
    // Entries past the kept nodes are not used.
    for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it)
        for (long r = *it; r < n - 1; ++r) s[static_cast<std::size_t>(r)] = s[static_cast<std::size_t>(r + 1)];
    std::vector<std::shared_ptr<ParentSet>> parentSets;
    std::vector<Table> tables;
    std::size_t listed = 0;
    for (long r = 0; r < n; ++r) {
        // Here r runs over the final numbering and listed counts the deleted nodes passed so far.
        // A deleted node's recorded parent set already uses the final numbers, so it goes in
        // untranslated.
        if (listed < m_nodes.size() && m_nodes[listed] == r) {
            parentSets.push_back(std::make_shared<ParentSet>(m_deleted[listed].m_ParentSet));
            tables.push_back(m_deleted[listed].m_CPT);
            ++listed;
            continue;
        }
        // Index of the kept node in the present, shorter lists: in the example above r = 4 has two
        // deleted nodes below it and is found at 2.
        const auto present = static_cast<std::size_t>(r) - listed;
        // The kept node's own set is renumbered in place and reused. At this stage its parents are
        // all kept nodes, so each has an entry in s; deleted parents return with the arc records
        // further down.
        auto parents = network.m_ParentSets[present];
        for (long k = 0; k < parents->getNrOfParents(); ++k)
            parents->setParent(k, s[static_cast<std::size_t>(parents->getParent(k))]);
        parentSets.push_back(parents);
        tables.push_back(network.m_Distributions[present]);
    }
    network.m_ParentSets = std::move(parentSets);
    network.m_Distributions = std::move(tables);
    // Ascending again, so that every insertion point is valid and final when it is used.
    for (const auto& kept : m_deleted) {
        const long d = kept.m_nTargetNode;
        network.m_nPositionX.insert(network.m_nPositionX.begin() + d, kept.m_nPosX);
        network.m_nPositionY.insert(network.m_nPositionY.begin() + d, kept.m_nPosY);
        network.m_nEvidence.insert(network.m_nEvidence.begin() + d, -1);
        network.m_fMarginP.insert(network.m_fMarginP.begin() + d,
                                  EditableBayesNet::Margin(static_cast<double>(kept.m_att->numValues())));
    }
    // Must follow the replacement of the parent sets and tables, since the recorded children are
    // in the restored numbering.
    for (auto& arc : m_deleteArcActions) arc.undo(network);
    data.setClassIndex(m_nClassIndex);
}

void DeleteSelectionAction::redo(EditableBayesNet& network) {
    // From the highest index down, so that a deletion does not shift the nodes still to be
    // deleted.
    for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it) network.deleteNode(*it);
}

// ---- Arcs
// ---------------------------------------------------------------------------------------------------------

DeleteArcAction::DeleteArcAction(const EditableBayesNet& network, long parent, long child)
    : m_nParent(parent),
      m_nChild(child),
      m_nParents(network.getParentSet(child).getParents()),
      m_CPT(network.distributions()[static_cast<std::size_t>(child)]) {}

// Restores the child's table and its whole parent list instead of adding the one arc again. The
// parents go back in their recorded order, which keeps the list in step with the table recorded
// alongside it. The new set replaces the old one, so whatever the child's current parents are has
// no influence, and undoing twice does no harm.
void DeleteArcAction::undo(EditableBayesNet& network) {
    network.setTable(m_nChild, m_CPT);
    auto parents = std::make_shared<ParentSet>(network.getNrOfNodes());
    for (long p : m_nParents) parents->addParent(p, *network.getInstances());
    network.m_ParentSets[static_cast<std::size_t>(m_nChild)] = parents;
}

void DeleteArcAction::redo(EditableBayesNet& network) {
    network.deleteArc(m_nParent, m_nChild);
}

// Keeps each child's table from before the arc exists, with m_CPT[i] belonging to m_children[i].
// It therefore has to be built before the arcs are added.
AddArcAction::AddArcAction(const EditableBayesNet& network, long parent, std::vector<long> children)
    : m_nParent(parent), m_children(std::move(children)) {
    for (long c : m_children) m_CPT.push_back(network.distributions()[static_cast<std::size_t>(c)]);
}

void AddArcAction::undo(EditableBayesNet& network) {
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        // The arc goes first and the recorded table second, so the earlier probabilities have the
        // last word over any table that deleteArc leaves behind.
        network.deleteArc(m_nParent, m_children[i]);
        network.setTable(m_children[i], m_CPT[i]);
    }
}

void AddArcAction::redo(EditableBayesNet& network) {
    for (long c : m_children) network.addArc(m_nParent, c);
}

// ---- Tables, names and values
// ---------------------------------------------------------------------------------------

SetDistributionAction::SetDistributionAction(const EditableBayesNet& network, long node,
                                             std::vector<std::vector<double>> P)
    : m_nTargetNode(node), m_CPT(network.distributions()[static_cast<std::size_t>(node)]), m_P(std::move(P)) {}

// Puts back the complete former table, while redo() goes through setDistribution with the new
// probabilities that were passed in.
void SetDistributionAction::undo(EditableBayesNet& network) {
    network.setTable(m_nTargetNode, m_CPT);
}

void SetDistributionAction::redo(EditableBayesNet& network) {
    network.setDistribution(m_nTargetNode, m_P);
}

std::string SetDistributionAction::getUndoMsg(const EditableBayesNet& network) const {
    return platform::stringWithFormat(bayesmsg::kUndoDistribution, nameOf(network, m_nTargetNode));
}

void RenameAction::undo(EditableBayesNet& network) {
    network.setNodeName(m_nTargetNode, m_sOldName);
}

void RenameAction::redo(EditableBayesNet& network) {
    network.setNodeName(m_nTargetNode, m_sNewName);
}

// The value is looked up by name, so the undo passes the new name as the one to find and the old
// one as its replacement. redo() passes them the other way round.
void RenameValueAction::undo(EditableBayesNet& network) {
    network.renameNodeValue(m_nTargetNode, m_sNewName, m_sOldName);
}

void RenameValueAction::redo(EditableBayesNet& network) {
    network.renameNodeValue(m_nTargetNode, m_sOldName, m_sNewName);
}

// Undo and redo share one message text with the two names exchanged, so each message reads in the
// direction of the change just made.
std::string RenameValueAction::getUndoMsg(const EditableBayesNet& network) const {
    return platform::stringWithFormat(bayesmsg::kUndoValueRenamed, nameOf(network, m_nTargetNode), m_sNewName,
                                      m_sOldName);
}

std::string RenameValueAction::getRedoMsg(const EditableBayesNet& network) const {
    return platform::stringWithFormat(bayesmsg::kUndoValueRenamed, nameOf(network, m_nTargetNode), m_sOldName,
                                      m_sNewName);
}

void AddValueAction::undo(EditableBayesNet& network) {
    network.delNodeValue(m_nTargetNode, m_sValue);
}

void AddValueAction::redo(EditableBayesNet& network) {
    network.addNodeValue(m_nTargetNode, m_sValue);
}

// Undoing an addition is reported as a removal. DelValueAction uses the same two texts the other
// way round.
std::string AddValueAction::getUndoMsg(const EditableBayesNet& network) const {
    return platform::stringWithFormat(bayesmsg::kUndoValueRemoved, m_sValue, nameOf(network, m_nTargetNode));
}

std::string AddValueAction::getRedoMsg(const EditableBayesNet& network) const {
    return platform::stringWithFormat(bayesmsg::kUndoValueAdded, m_sValue, nameOf(network, m_nTargetNode));
}

// Must be built while the value still exists: it keeps the attribute with its full value list, the
// node's table, the children and the node's column of the data.
DelValueAction::DelValueAction(const EditableBayesNet& network, long node, std::string value)
    : m_nTargetNode(node),
      m_sValue(std::move(value)),
      m_att(network.getInstances()->attributeIndex(node)->copy()),
      m_CPT(network.distributions()[static_cast<std::size_t>(node)]),
      m_children(network.getChildren(node)) {
    // Despite its name m_childAtts holds tables, one per child in the order of m_children.
    // Children need them because their tables depend on the number of values of this node.
    for (long c : m_children) m_childAtts.push_back(network.distributions()[static_cast<std::size_t>(c)]);
    // One value index per data row, in row order, counted in the old value list.
    for (const auto& row : network.getInstances()->enumerateInstances()) m_column.push_back(row->valueIndex(node));
}

// Works from the attribute outwards: the value list, then the data column, then the node's table,
// then the children.
void DelValueAction::undo(EditableBayesNet& network) {
    auto& data = *network.m_Instances;
    std::vector<std::string> values;
    for (long k = 0; k < m_att->numValues(); ++k) values.push_back(m_att->value(k));
    // Has to precede the column, because the recorded indices refer to the full value list.
    network.replaceAtt(m_nTargetNode, m_att->name(), values);
    // Rows are matched by position, so the data must have the same rows in the same order as when
    // the record was made.
    for (long i = 0; i < data.numInstances(); ++i)
        data.instance(i)->setValue(m_nTargetNode, m_column[static_cast<std::size_t>(i)]);
    network.setTable(m_nTargetNode, m_CPT);
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        network.setTable(m_children[i], m_childAtts[i]);
        // The node has its former number of values again, so the cached count of parent
        // combinations must be recomputed. A child whose parents have 3 and 2 values has 6
        // combinations; with one of the 3 values deleted it had 4.
        network.getParentSet(m_children[i]).getFreshCardinalityOfParents(data);
    }
}

void DelValueAction::redo(EditableBayesNet& network) {
    network.delNodeValue(m_nTargetNode, m_sValue);
}

std::string DelValueAction::getUndoMsg(const EditableBayesNet& network) const {
    return platform::stringWithFormat(bayesmsg::kUndoValueAdded, m_sValue, nameOf(network, m_nTargetNode));
}

std::string DelValueAction::getRedoMsg(const EditableBayesNet& network) const {
    return platform::stringWithFormat(bayesmsg::kUndoValueRemoved, m_sValue, nameOf(network, m_nTargetNode));
}

// ---- Positions
// ----------------------------------------------------------------------------------------------------

namespace {

// The kind feeds description(); the other two are format strings that each take one long, the
// number of nodes.
struct AlignmentTexts {
    const char* kind;
    const char* undo;
    const char* redo;
};

// The kinds of AlignAction with their messages; the doubled blanks belong to them.
const AlignmentTexts& textsOf(Alignment alignment) {
    // Indexed by the numeric value of Alignment, so the rows must stay in the order of its
    // enumerators, and a new enumerator needs a row here as well as a case in AlignAction::redo().
    static const AlignmentTexts texts[] = {
        {"AlignLeftAction", "Returning from aligning %ld nodes to the left.", "Aligning %ld nodes to the left."},
        {"AlignRightAction", "Returning from aligning %ld nodes to the right.", "Aligning %ld nodes to the right."},
        {"AlignTopAction", "Returning from aligning %ld nodes to the top.", "Aligning %ld nodes to the top."},
        {"AlignBottomAction", "Returning from aligning %ld nodes to the bottom.",
         "Aligning %ld nodes to the bottom."},
        {"CenterHorizontalAction", "Returning %ld from  centering horizontally", "Centering %ld nodes horizontally."},
        {"CenterVerticalAction", "Returning %ld from  centering vertically", "Centering %ld nodes vertically."},
        {"SpaceHorizontalAction", "Returning %ld from  spacing horizontally", "Spacing %ld nodes horizontally."},
        {"SpaceVerticalAction", "Returning %ld from  spacing vertically", "Spacing %ld nodes vertically."},
    };
    return texts[static_cast<int>(alignment)];
}

}  // namespace

// Notes where the nodes stand now, so it must be built before the alignment is carried out. The
// two position lists run parallel to m_nodes.
AlignAction::AlignAction(const EditableBayesNet& network, Alignment alignment, std::vector<long> nodes)
    : m_alignment(alignment), m_nodes(std::move(nodes)) {
    for (long v : m_nodes) {
        m_posX.push_back(network.getPositionX(v));
        m_posY.push_back(network.getPositionY(v));
    }
}

std::string AlignAction::kind() const {
    return textsOf(m_alignment).kind;
}

void AlignAction::undo(EditableBayesNet& network) {
    for (std::size_t i = 0; i < m_nodes.size(); ++i) network.setPosition(m_nodes[i], m_posX[i], m_posY[i]);
}

// Repeats the operation instead of storing its outcome. The undo has restored the exact starting
// positions, so the alignment begins from the same layout.
void AlignAction::redo(EditableBayesNet& network) {
    switch (m_alignment) {
        case Alignment::Left:
            return network.alignLeft(m_nodes);
        case Alignment::Right:
            return network.alignRight(m_nodes);
        case Alignment::Top:
            return network.alignTop(m_nodes);
        case Alignment::Bottom:
            return network.alignBottom(m_nodes);
        case Alignment::CenterHorizontal:
            return network.centerHorizontal(m_nodes);
        case Alignment::CenterVertical:
            return network.centerVertical(m_nodes);
        case Alignment::SpaceHorizontal:
            return network.spaceHorizontal(m_nodes);
        case Alignment::SpaceVertical:
            return network.spaceVertical(m_nodes);
    }
}

std::string AlignAction::getUndoMsg(const EditableBayesNet& /*network*/) const {
    return platform::stringWithFormat(textsOf(m_alignment).undo, static_cast<long>(m_nodes.size()));
}

std::string AlignAction::getRedoMsg(const EditableBayesNet& /*network*/) const {
    return platform::stringWithFormat(textsOf(m_alignment).redo, static_cast<long>(m_nodes.size()));
}

// The old position is read from the network and the new one comes from the caller, so the record
// has to be made before the node is moved.
SetPositionAction::SetPositionAction(const EditableBayesNet& network, long node, long x, long y)
    : m_nTargetNode(node), m_nX(network.getPositionX(node)), m_nY(network.getPositionY(node)), m_nX2(x), m_nY2(y) {}

void SetPositionAction::undo(EditableBayesNet& network) {
    network.setPosition(m_nTargetNode, m_nX, m_nY);
}

void SetPositionAction::redo(EditableBayesNet& network) {
    network.setPosition(m_nTargetNode, m_nX2, m_nY2);
}

// Shifts every node relative to where it stands, so no positions need recording; undo applies the
// same offset negated. An offset of (10, -5) is taken back by (-10, 5).
void SetGroupPositionAction::moveBy(EditableBayesNet& network, long dX, long dY) const {
    for (long v : m_nodes) network.setPosition(v, network.getPositionX(v) + dX, network.getPositionY(v) + dY);
}

void SetGroupPositionAction::undo(EditableBayesNet& network) {
    moveBy(network, -m_dX, -m_dY);
}

void SetGroupPositionAction::redo(EditableBayesNet& network) {
    moveBy(network, m_dX, m_dY);
}

// Entry i belongs to node i. The number of nodes covered is the length of the new x list, and the
// y list must be at least as long. The loop uses m_nPosX2 because posX has been moved from.
LayoutGraphAction::LayoutGraphAction(const EditableBayesNet& network, std::vector<long> posX, std::vector<long> posY)
    : m_nPosX2(std::move(posX)), m_nPosY2(std::move(posY)) {
    for (std::size_t i = 0; i < m_nPosX2.size(); ++i) {
        m_nPosX.push_back(network.getPositionX(static_cast<long>(i)));
        m_nPosY.push_back(network.getPositionY(static_cast<long>(i)));
    }
}

void LayoutGraphAction::undo(EditableBayesNet& network) {
    for (std::size_t i = 0; i < m_nPosX.size(); ++i) network.setPosition(static_cast<long>(i), m_nPosX[i], m_nPosY[i]);
}

void LayoutGraphAction::redo(EditableBayesNet& network) {
    for (std::size_t i = 0; i < m_nPosX2.size(); ++i)
        network.setPosition(static_cast<long>(i), m_nPosX2[i], m_nPosY2[i]);
}

// ---- Paste
// --------------------------------------------------------------------------------------------------------

void PasteAction::undo(EditableBayesNet& network) {
    // m_nBase is the number of nodes to keep, so every node from that index upwards goes, and the
    // class index is preserved.
    deleteDownTo(network, m_nBase);
}

void PasteAction::redo(EditableBayesNet& network) {
    // Pastes from the kept XML text, so the repeat does not depend on the nodes that the undo
    // deleted.
    network.paste(m_sXML, 1);
}

}  // namespace norvatek::bayesnet
