/*
 * Turns row edits into steps of a QUndoStack, which calls a command's redo as soon as it is
 * pushed. The two row commands therefore make their edit in the model at the push, while a step
 * registered as done lets that first call pass. Row commands keep a reference to the model, so it
 * must outlive them.
 */
#include "app/dataview/RowEditCommands.h"

#include "app/dataview/DataViewTableModel.h"
#include "dataviewwindows/Messages.h"

#include <QUndoStack>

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
    // Taken again at each redo, so undo puts back the texts this removal returned.
    m_values = m_model.removeRowAt(m_index);
}

void RemoveRowCommand::undo() {
    m_model.insertRowAt(m_index, m_values);
}

namespace {

class DoneStepCommand : public QUndoCommand {
public:
    DoneStepCommand(const QString& name, std::function<void()> undo, std::function<void()> redo)
        : QUndoCommand(name), m_undo(std::move(undo)), m_redo(std::move(redo)) {}
    void undo() override { m_undo(); }
    void redo() override {
        // The push makes the first call; running m_redo then would apply the edit twice.
        if (m_done) m_redo();
        m_done = true;
    }

private:
    std::function<void()> m_undo, m_redo;
    bool m_done = false;
};

}  // namespace

void registerDoneStep(QUndoStack& stack, const std::string& actionName, std::function<void()> undo,
                      std::function<void()> redo) {
    stack.push(new DoneStepCommand(QString::fromStdString(actionName), std::move(undo), std::move(redo)));
}

}  // namespace norvatek
