/*
 * Declares the command objects with which edits of a Bayes network are taken back and repeated.
 * Each record class derives from UndoAction, directly or through RenameAction, and gets the
 * network by reference in undo and redo, so no record stores a pointer to it. Records that need
 * earlier state take the const network in their constructor, which can read it but not change it:
 * making a record is not the edit itself. Records fully described by their arguments take only
 * those. Message texts fall back on getMsg, which works from kind, unless a class overrides them.
 */
#pragma once
// The undo records of the editable Bayes network: one small command class per kind of edit. A record keeps
// what it needs of the network's state when the edit is made; its undo and redo edit the network handed to
// them (the network whose stack holds the record) with recording switched off.

#include "bayesnet/NodeTable.h"
#include "bayesnet/ParentSet.h"

#include <memory>
#include <string>
#include <vector>

namespace norvatek {
// Forward declarations are enough here: the network is used only by reference and the properties
// only through shared_ptr, so both types may stay incomplete in this header.
class AttributeProperties;
class EditableBayesNet;
}  // namespace norvatek

namespace norvatek::bayesnet {

using Table = NodeTable;

// One AlignAction class covers all eight cases; the record keeps the value to know which of them
// was applied.
enum class Alignment { Left, Right, Top, Bottom, CenterHorizontal, CenterVertical, SpaceHorizontal, SpaceVertical };

class UndoAction {
public:
    // Virtual, so that a record deleted through an UndoAction pointer also releases the tables and
    // vectors of its derived class.
    virtual ~UndoAction() = default;
    virtual std::string kind() const { return "UndoAction"; }
    // The defaults do nothing and are not pure, so a derived class that forgets to override undo
    // or redo still compiles and then silently leaves the network as it is.
    virtual void undo(EditableBayesNet& /*network*/) {}
    virtual void redo(EditableBayesNet& /*network*/) {}
    // The network is a parameter because a record holds no reference to one; an override that
    // wants to name a node has to look it up there. The default ignores it and gives undo and redo
    // the same text.
    virtual std::string getUndoMsg(const EditableBayesNet& /*network*/) const { return getMsg(); }
    virtual std::string getRedoMsg(const EditableBayesNet& /*network*/) const { return getMsg(); }
    // "EditableBayesNet$<kind>@<address>".
    std::string description() const;
    // The kind from the description, a blank before each capital: " Add Node Action".
    std::string getMsg() const;
};

// Needs nothing from the network: name, cardinality and position are all handed in, so the record
// can be built without reading any state.
class AddNodeAction : public UndoAction {
public:
    AddNodeAction(std::string name, long cardinality, long x, long y)
        : m_sName(std::move(name)), m_nCardinality(cardinality), m_nPosX(x), m_nPosY(y) {}
    std::string kind() const override { return "AddNodeAction"; }
    void undo(EditableBayesNet& network) override;
    void redo(EditableBayesNet& network) override;

private:
    std::string m_sName;
    long m_nCardinality;
    long m_nPosX;
    long m_nPosY;
};

// Removing an arc changes more than the pair of nodes, so the record also carries a parent list
// and a table beside the two indices.
class DeleteArcAction : public UndoAction {
public:
    DeleteArcAction(const EditableBayesNet& network, long parent, long child);
    std::string kind() const override { return "DeleteArcAction"; }
    void undo(EditableBayesNet& network) override;
    void redo(EditableBayesNet& network) override;

private:
    long m_nParent;
    long m_nChild;
    std::vector<long> m_nParents;
    Table m_CPT;
};

// What a deletion keeps of one node.
struct DeletedNode {
    DeletedNode(const EditableBayesNet& network, long node);
    long m_nTargetNode;
    // Shared ownership keeps the properties alive as long as the record exists, even after the
    // network has let go of its own pointer. The table and the parent set are held by value
    // instead.
    std::shared_ptr<AttributeProperties> m_att;
    Table m_CPT;
    ParentSet m_ParentSet;
    long m_nPosX;
    long m_nPosY;
};

// Joins the state of one node with complete DeleteArcAction records, so that the node and its arcs
// belong to a single undo step.
class DeleteNodeAction : public UndoAction {
public:
    DeleteNodeAction(const EditableBayesNet& network, long node);
    std::string kind() const override { return "DeleteNodeAction"; }
    void undo(EditableBayesNet& network) override;
    void redo(EditableBayesNet& network) override;

private:
    DeletedNode m_node;
    std::vector<DeleteArcAction> m_deleteArcActions;
    // A deletion makes the last node the class; the undo puts the class back where it was.
    long m_nClassIndex;
};

// The same scheme as DeleteNodeAction for several nodes, with one DeletedNode record type for each
// node's state and a single class index for the whole selection.
class DeleteSelectionAction : public UndoAction {
public:
    // `nodes` ascending, each once.
    DeleteSelectionAction(const EditableBayesNet& network, std::vector<long> nodes);
    std::string kind() const override { return "DeleteSelectionAction"; }
    void undo(EditableBayesNet& network) override;
    void redo(EditableBayesNet& network) override;

private:
    std::vector<long> m_nodes;
    std::vector<DeletedNode> m_deleted;
    std::vector<DeleteArcAction> m_deleteArcActions;
    long m_nClassIndex;
};

// One record stands for arcs from one parent to several children, which makes them one step on the
// stack. Tables are kept in a vector because there can be more than one child.
class AddArcAction : public UndoAction {
public:
    AddArcAction(const EditableBayesNet& network, long parent, std::vector<long> children);
    std::string kind() const override { return "AddArcAction"; }
    void undo(EditableBayesNet& network) override;
    void redo(EditableBayesNet& network) override;

private:
    long m_nParent;
    std::vector<long> m_children;
    std::vector<Table> m_CPT;
};

// Holds both sides of the edit: m_CPT is a table in the network's own form, m_P the distribution
// as the caller passed it in.
class SetDistributionAction : public UndoAction {
public:
    SetDistributionAction(const EditableBayesNet& network, long node, std::vector<std::vector<double>> P);
    std::string kind() const override { return "SetDistributionAction"; }
    void undo(EditableBayesNet& network) override;
    void redo(EditableBayesNet& network) override;
    std::string getUndoMsg(const EditableBayesNet& network) const override;
    // Delegates to the undo text, so a change to getUndoMsg changes both messages.
    std::string getRedoMsg(const EditableBayesNet& network) const override { return getUndoMsg(network); }

private:
    long m_nTargetNode;
    Table m_CPT;
    std::vector<std::vector<double>> m_P;
};

class RenameAction : public UndoAction {
public:
    RenameAction(long node, std::string oldName, std::string newName)
        : m_nTargetNode(node), m_sOldName(std::move(oldName)), m_sNewName(std::move(newName)) {}
    std::string kind() const override { return "RenameAction"; }
    void undo(EditableBayesNet& network) override;
    void redo(EditableBayesNet& network) override;
    // Both messages are deliberately empty strings here and do not fall back on getMsg; a class
    // derived from this one inherits that unless it overrides them.
    std::string getUndoMsg(const EditableBayesNet& /*network*/) const override { return {}; }
    std::string getRedoMsg(const EditableBayesNet& /*network*/) const override { return {}; }

protected:
    // Protected, since RenameValueAction inherits the constructor and works on these same three
    // fields.
    long m_nTargetNode;
    std::string m_sOldName;
    std::string m_sNewName;
};

// Reuses the storage of RenameAction but replaces all of its behaviour: kind, undo, redo and both
// messages. Leaving out a message override would make that message empty.
class RenameValueAction : public RenameAction {
public:
    using RenameAction::RenameAction;
    std::string kind() const override { return "RenameValueAction"; }
    void undo(EditableBayesNet& network) override;
    void redo(EditableBayesNet& network) override;
    std::string getUndoMsg(const EditableBayesNet& network) const override;
    std::string getRedoMsg(const EditableBayesNet& network) const override;
};

// A node index and the value's text describe the whole edit, in contrast to DelValueAction, which
// has to save what a deletion loses.
class AddValueAction : public UndoAction {
public:
    AddValueAction(long node, std::string value) : m_nTargetNode(node), m_sValue(std::move(value)) {}
    std::string kind() const override { return "AddValueAction"; }
    void undo(EditableBayesNet& network) override;
    void redo(EditableBayesNet& network) override;
    std::string getUndoMsg(const EditableBayesNet& network) const override;
    std::string getRedoMsg(const EditableBayesNet& network) const override;

private:
    long m_nTargetNode;
    std::string m_sValue;
};

// Removing a value reaches beyond the node itself, so the record also carries properties, tables,
// child indices and a data column.
class DelValueAction : public UndoAction {
public:
    DelValueAction(const EditableBayesNet& network, long node, std::string value);
    std::string kind() const override { return "DelValueAction"; }
    void undo(EditableBayesNet& network) override;
    void redo(EditableBayesNet& network) override;
    std::string getUndoMsg(const EditableBayesNet& network) const override;
    std::string getRedoMsg(const EditableBayesNet& network) const override;

private:
    long m_nTargetNode;
    std::string m_sValue;
    std::shared_ptr<AttributeProperties> m_att;
    Table m_CPT;
    std::vector<long> m_children;
    // Holds tables, not attribute properties, whatever the name suggests.
    std::vector<Table> m_childAtts;
    // The node's column of the rows, which a deleted value leaves missing.
    std::vector<double> m_column;
};

class AlignAction : public UndoAction {
public:
    AlignAction(const EditableBayesNet& network, Alignment alignment, std::vector<long> nodes);
    std::string kind() const override;
    void undo(EditableBayesNet& network) override;
    void redo(EditableBayesNet& network) override;
    std::string getUndoMsg(const EditableBayesNet& network) const override;
    std::string getRedoMsg(const EditableBayesNet& network) const override;

private:
    Alignment m_alignment;
    std::vector<long> m_nodes;
    std::vector<long> m_posX;
    std::vector<long> m_posY;
};

// Keeps two positions. The node index is readable from outside so that a caller can tell whether a
// further move concerns the same node and can be merged.
class SetPositionAction : public UndoAction {
public:
    SetPositionAction(const EditableBayesNet& network, long node, long x, long y);
    std::string kind() const override { return "SetPositionAction"; }
    void undo(EditableBayesNet& network) override;
    void redo(EditableBayesNet& network) override;
    long targetNode() const { return m_nTargetNode; }
    // A later move of the same node merged into this record.
    void setUndoPosition(long x, long y) {
        // Only the second pair is overwritten; m_nX and m_nY stay as the constructor left them.
        // After merging a move to (30, 15), m_nX2 is 30 and m_nY2 is 15, however many moves came
        // before.
        m_nX2 = x;
        m_nY2 = y;
    }

private:
    long m_nTargetNode;
    long m_nX;
    long m_nY;
    long m_nX2;
    long m_nY2;
};

// Stores a displacement and not positions, so one pair of numbers serves the whole group.
class SetGroupPositionAction : public UndoAction {
public:
    SetGroupPositionAction(std::vector<long> nodes, long dX, long dY) : m_nodes(std::move(nodes)), m_dX(dX), m_dY(dY) {}
    std::string kind() const override { return "SetGroupPositionAction"; }
    void undo(EditableBayesNet& network) override;
    void redo(EditableBayesNet& network) override;
    const std::vector<long>& nodes() const { return m_nodes; }
    // A later move of the same group merged into this record.
    void setUndoPosition(long dX, long dY) {
        // Displacements add up, where SetPositionAction overwrites: a move by (5, 0) merged with
        // one by (3, -2) leaves (8, -2). The arguments must therefore be the further step, not the
        // total.
        m_dX += dX;
        m_dY += dY;
    }

private:
    // Takes the displacement as arguments and does not read the fields, so the same helper can be
    // called with either sign. It is const because it changes the network, not the record.
    void moveBy(EditableBayesNet& network, long dX, long dY) const;
    std::vector<long> m_nodes;
    long m_dX;
    long m_dY;
};

// The constructor is given one set of coordinates; the other set can only come from the network,
// so it must be read before the new layout is applied.
class LayoutGraphAction : public UndoAction {
public:
    LayoutGraphAction(const EditableBayesNet& network, std::vector<long> posX, std::vector<long> posY);
    std::string kind() const override { return "LayoutGraphAction"; }
    void undo(EditableBayesNet& network) override;
    void redo(EditableBayesNet& network) override;

private:
    std::vector<long> m_nPosX;
    std::vector<long> m_nPosY;
    std::vector<long> m_nPosX2;
    std::vector<long> m_nPosY2;
};

// Keeps a string and a number, both supplied by the caller; m_sXML is filled from the
// constructor's path argument.
class PasteAction : public UndoAction {
public:
    PasteAction(std::string path, long base) : m_sXML(std::move(path)), m_nBase(base) {}
    std::string kind() const override { return "PasteAction"; }
    void undo(EditableBayesNet& network) override;
    void redo(EditableBayesNet& network) override;

private:
    std::string m_sXML;
    long m_nBase;
};

}  // namespace norvatek::bayesnet
