#pragma once
// The data view's undoable edits of the rows: inserting a row, removing one and changing one value. Each
// command's undo is the opposite edit, registered under the step names "Insert Stock", "Delete Stock"
// and "Edit".

#include <QUndoCommand>

#include <string>
#include <vector>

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

class EditValueCommand : public QUndoCommand {
public:
    EditValueCommand(DataViewTableModel& model, std::size_t row, std::string key, std::string oldValue,
                     std::string newValue);
    void redo() override;
    void undo() override;

private:
    DataViewTableModel& m_model;
    std::size_t m_row;
    std::string m_key, m_oldValue, m_newValue;
};

}  // namespace norvatek
