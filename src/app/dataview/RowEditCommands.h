#pragma once
// The undoable edits of the rows: inserting a row and removing one (the data view's own, "Insert Stock"
// and "Delete Stock"), and the step the rows' controller registers for a cell edit ("Edit"). Each undo is
// the opposite edit.

#include <QUndoCommand>

#include <functional>
#include <string>
#include <vector>

class QUndoStack;

namespace norvatek {

class DataViewTableModel;

class InsertRowCommand : public QUndoCommand {
public:
    InsertRowCommand(DataViewTableModel& model, std::size_t index, std::vector<std::string> values);
    void redo() override;
    void undo() override;

private:
    DataViewTableModel& m_model;
    std::size_t m_index;
    std::vector<std::string> m_values;
};

class RemoveRowCommand : public QUndoCommand {
public:
    RemoveRowCommand(DataViewTableModel& model, std::size_t index);
    void redo() override;
    void undo() override;

private:
    DataViewTableModel& m_model;
    std::size_t m_index;
    std::vector<std::string> m_values;  // the removed row, put back by undo
};

// Pushes onto the stack an action that is already done when it is registered (a cell edit made through
// the rows' controller): `undo` restores, `redo` reapplies, and the push itself changes nothing.
void registerDoneStep(QUndoStack& stack, const std::string& actionName, std::function<void()> undo,
                      std::function<void()> redo);

}  // namespace norvatek
