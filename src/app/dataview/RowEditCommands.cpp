#include "app/dataview/RowEditCommands.h"

#include "app/dataview/DataViewTableModel.h"
#include "app/dataview/Messages.h"

namespace norvatek {

InsertRowCommand::InsertRowCommand(DataViewTableModel& model, std::size_t index,
                                   std::vector<std::string> values)
    : QUndoCommand(QString::fromLatin1(dataviewmsg::kInsertStock)),
      m_model(model),
      m_index(index),
      m_values(std::move(values)) {}

void InsertRowCommand::redo() {
    m_model.insertRowAt(m_index, m_values);
}

void InsertRowCommand::undo() {
    m_model.removeRowAt(m_index);
}

RemoveRowCommand::RemoveRowCommand(DataViewTableModel& model, std::size_t index)
    : QUndoCommand(QString::fromLatin1(dataviewmsg::kDeleteStock)), m_model(model), m_index(index) {}

void RemoveRowCommand::redo() {
    m_values = m_model.removeRowAt(m_index);
}

void RemoveRowCommand::undo() {
    m_model.insertRowAt(m_index, m_values);
}

EditValueCommand::EditValueCommand(DataViewTableModel& model, std::size_t row, std::string key,
                                   std::string oldValue, std::string newValue)
    : QUndoCommand(QString::fromLatin1(dataviewmsg::kEdit)),
      m_model(model),
      m_row(row),
      m_key(std::move(key)),
      m_oldValue(std::move(oldValue)),
      m_newValue(std::move(newValue)) {}

void EditValueCommand::redo() {
    m_model.setCell(m_row, m_key, m_newValue);
}

void EditValueCommand::undo() {
    m_model.setCell(m_row, m_key, m_oldValue);
}

}  // namespace norvatek
