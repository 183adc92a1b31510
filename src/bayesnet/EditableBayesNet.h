#pragma once
// A Bayes network that can be edited node by node: nodes, arcs and values added, deleted and renamed,
// tables replaced, nodes placed on a drawing plane, another network pasted in from an XML BIF file, and
// every edit undone and redone. Each edit keeps the parent sets and the tables consistent with the node
// list. Tables are remapped by the configuration index of ParentSet (the last parent varies fastest), so
// every configuration that survives an edit keeps its distribution: a removed parent keeps the slice of its
// first value, a parent's new value copies the slice of its last old value.
//
// Edits never alert: what they refuse or pass over goes to the message log (getOutputResults). Indices
// and names are checked first, so a refused edit changes nothing and records nothing.

#include "bayesnet/BayesNet.h"
#include "bayesnet/UndoAction.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace norvatek {

class AttributeProperties;
class BIFReader;

class EditableBayesNet : public BayesNet {
public:
    using Table = NodeTable;
    // A node's margin: a list of probabilities, or one number (the cardinality) after a paste or an undone
    // deletion. Nothing computes margins; they are stored and returned.
    using Margin = std::variant<double, std::vector<double>>;

    EditableBayesNet();
    ~EditableBayesNet() override;
    std::string className() const override { return "EditableBayesNet"; }

    // ---- Setting up (none of these records) --------------------------------------------------------------
    // Sets the network up over a prepared copy of the dataset; a dataset without a class gets its last
    // attribute as the class (the caller's dataset too). Nodes lie on a grid of ten to a row, 50 apart.
    void editableBayesNet(InstancesDataset& data);
    // Takes over the reader's dataset, parent sets and tables (shared) and its positions.
    void editableBayesNetBIF(const BIFReader& reader);
    // Clears the undo stack and resets evidence and margins; with `empty` the network becomes one without
    // nodes over a new dataset "Bayes Network".
    void editableBayesNetInitialize(bool empty);
    // Replaces the rows by those of a dataset holding every node by name with as many values.
    void setData(const InstancesDataset& data);
    // Learns the structure and tables. The positions, evidence and margins stay one per node: kept when the
    // network was set up over the same attributes, otherwise laid out afresh as the set-up from a dataset
    // does, so a network built without that set-up still prints and answers per node.
    void buildClassifier(const InstancesDataset& data) override;

    // ---- Lookup
    // -------------------------------------------------------------------------------------------------
    // The node of that name, -1 when there is none (silent).
    long getNode2(const std::string& name) const;
    // As getNode2, with "Could not find node [[ name ]]" in the log when there is none.
    long getNode(const std::string& name);
    // Per parent configuration, the probabilities of the node's values.
    std::vector<std::vector<double>> getDistribution(long node) const;
    std::vector<std::vector<double>> getDistributionName(const std::string& name);
    std::vector<std::string> getValues(long node) const;
    std::vector<std::string> getValuesName(const std::string& name);
    std::string getValueName(long node, long value) const { return getNodeValue(node, value); }
    // The nodes that have the node as a parent, ascending.
    std::vector<long> getChildren(long node) const;
    const Margin& getMargin(long node) const { return m_fMarginP[static_cast<std::size_t>(node)]; }
    void setMargin(long node, Margin margin) { m_fMarginP[static_cast<std::size_t>(node)] = std::move(margin); }
    long getEvidence(long node) const { return m_nEvidence[static_cast<std::size_t>(node)]; }
    void setEvidence(long node, long value) { m_nEvidence[static_cast<std::size_t>(node)] = value; }
    const std::string& getOutputResults() const { return outputResults; }

    // ---- Editing (each records itself while recording is on) ---------------------------------------------
    // A node with values Value1 .. Valuek at (10 n + 100, 10 n + 100), n the number of nodes before.
    void addNode(const std::string& name, long cardinality);
    // A taken name becomes name + "x" (repeatedly), placed as by addNode(name, cardinality).
    void addNode(const std::string& name, long cardinality, long x, long y);
    void deleteNode(long node);
    void deleteNodeName(const std::string& name);
    // Deletes the listed nodes (sorted, each once) with one record.
    void deleteSelection(std::vector<long> nodes);
    // Refuses self-arcs, existing arcs and arcs that would close a cycle.
    void addArc(long parent, long child);
    void addArcString(const std::string& parent, const std::string& child);
    // The arcs from the named parent to each listed child, with one record.
    void addArcNodes(const std::string& parent, const std::vector<long>& children);
    void deleteArc(long parent, long child);
    void deleteArcString(const std::string& parent, const std::string& child);
    // One row of weights per parent configuration, one weight per value; each row is normalized.
    void setDistribution(long node, const std::vector<std::vector<double>>& P);
    void setDistributionName(const std::string& name, const std::vector<std::vector<double>>& P);
    void setNodeName(long node, const std::string& name);
    void renameNodeValue(long node, const std::string& value, const std::string& newValue);
    void addNodeValue(long node, const std::string& value);
    void delNodeValue(long node, const std::string& value);
    // Puts a nominal attribute (name, values) in place of the node's attribute, keeping the class index and
    // the rows' values (a value index maps through `oldToNew`, -1 making it missing; empty: unchanged).
    void replaceAtt(long node, const std::string& name, const std::vector<std::string>& values,
                    const std::vector<long>& oldToNew = {});

    // ---- Layout
    // -------------------------------------------------------------------------------------------------
    long getPositionX(long node) const { return m_nPositionX[static_cast<std::size_t>(node)]; }
    long getPositionY(long node) const { return m_nPositionY[static_cast<std::size_t>(node)]; }
    // Moves the node; consecutive moves of one node merge into one record.
    void setPosition(long node, long x, long y);
    // Moves every node of the selection by the offset that takes `node` to (x, y).
    void setPosition(long node, long x, long y, const std::vector<long>& nodes);
    void layoutGraph(const std::vector<long>& posX, const std::vector<long>& posY);
    void alignLeft(const std::vector<long>& nodes);
    void alignRight(const std::vector<long>& nodes);
    void alignTop(const std::vector<long>& nodes);
    void alignBottom(const std::vector<long>& nodes);
    void centerHorizontal(const std::vector<long>& nodes);
    void centerVertical(const std::vector<long>& nodes);
    void spaceHorizontal(const std::vector<long>& nodes);
    void spaceVertical(const std::vector<long>& nodes);

    // ---- Text and paste
    // -----------------------------------------------------------------------------------------
    // Checks the file, then pastes it when the check went through.
    void paste(const std::string& path);
    // Mode 0 checks the file and changes nothing; mode 1 also appends its variables (renamed when their
    // names are taken), their parents, tables and positions, and records. Answers whether the file could
    // be pasted; a file that cannot be changes nothing.
    bool paste(const std::string& path, int mode);

    // ---- Undo and redo
    // ------------------------------------------------------------------------------------------
    void addUndoAction(std::unique_ptr<bayesnet::UndoAction> action);
    // The message of the record undone / redone; empty when there is nothing to undo / redo.
    std::string undo();
    std::string redo();
    bool canUndo() const { return m_nCurrentEditAction >= 0; }
    bool canRedo() const { return m_nCurrentEditAction < static_cast<long>(m_undoStack.size()) - 1; }
    bool isChanged() const { return m_nCurrentEditAction != m_nSavedPointer; }
    void isSaved() { m_nSavedPointer = m_nCurrentEditAction; }
    // The redo message of the last record on the stack, wherever the current position is.
    std::string lastActionMsg() const;
    void clearUndoStack();
    long currentEditAction() const { return m_nCurrentEditAction; }
    long savedPointer() const { return m_nSavedPointer; }
    long undoStackSize() const { return static_cast<long>(m_undoStack.size()); }
    bool needsUndoAction() const { return m_bNeedsUndoAction; }

    // Keyed archive: the network's keys and "PositionX", "PositionY", "Evidence" (margins start empty, the
    // undo stack and the log are not kept).
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    std::string bifNameLine() const override;
    std::string bifVariableProperties(long node) const override;

    // Whether the index names a node; a log line when it does not.
    bool checkNode(long node);
    void note(const std::string& line) { outputResults += line + "\n"; }
    void resetNodeLists();
    // Records the edit while recording is on.
    template <typename Record, typename... Args>
    void record(Args&&... args) {
        if (m_bNeedsUndoAction) addUndoAction(std::make_unique<Record>(std::forward<Args>(args)...));
    }
    bool canAddArc(long parent, long child);
    bool isAncestor(long ancestor, long node) const;
    void setTable(long node, Table table) { m_Distributions[static_cast<std::size_t>(node)] = std::move(table); }
    const Table& table(long node) const { return m_Distributions[static_cast<std::size_t>(node)]; }
    // Runs the steps of a compound edit without recording them.
    template <typename F>
    void withoutRecording(F&& steps) {
        const bool was = m_bNeedsUndoAction;
        m_bNeedsUndoAction = false;
        steps();
        m_bNeedsUndoAction = was;
    }
    void moveAll(const std::vector<long>& nodes, const std::vector<long>& x, const std::vector<long>& y);
    bool checkSelection(const std::vector<long>& nodes);
    void align(bayesnet::Alignment kind, const std::vector<long>& nodes);

    std::vector<long> m_nPositionX;
    std::vector<long> m_nPositionY;
    std::vector<Margin> m_fMarginP;
    std::vector<long> m_nEvidence;
    std::string outputResults;
    std::vector<std::unique_ptr<bayesnet::UndoAction>> m_undoStack;
    long m_nCurrentEditAction = -1;
    long m_nSavedPointer = -1;
    bool m_bNeedsUndoAction = true;

    friend class bayesnet::DeleteNodeAction;
    friend class bayesnet::DeleteSelectionAction;
    friend class bayesnet::DeleteArcAction;
    friend class bayesnet::AddArcAction;
    friend class bayesnet::SetDistributionAction;
    friend class bayesnet::DelValueAction;
    friend class bayesnet::PasteAction;
};

}  // namespace norvatek
