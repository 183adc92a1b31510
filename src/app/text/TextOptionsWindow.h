#pragma once
// The text options window: the evaluator and search algorithm of the word selection with their option
// controls. Its logic is TextOptionsController's; the widgets are bound to its board by their outlet names,
// the window shows the board after each action and hands the user's edits back before one.

#include "app/shell/ControlBinder.h"
#include "textwindows/TextOptionsController.h"

#include <QDialog>

#include <map>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace norvatek {

class TextOptionsWindow : public QDialog {
    Q_OBJECT
public:
    explicit TextOptionsWindow(QWidget* parent = nullptr);

    TextOptionsController& controller() { return m_controller; }
    // Prepares the window for the text panel's word selection: first evaluator and search, their defaults.
    void setUpForWordSelection();
    // Shows the controller's board in the widgets, and the options in use in green.
    void showState();

    QComboBox* evaluatorModel() const { return m_evaluator; }
    QComboBox* searchAlgorithm() const { return m_search; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* cancelButton() const { return m_cancel; }
    QWidget* optionWidget(const std::string& name) const;

private:
    TextOptionsController m_controller;
    ControlBinder m_binder;
    QComboBox* m_evaluator = nullptr;
    QComboBox* m_search = nullptr;
    QComboBox* m_direction = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_cancel = nullptr;
    QGroupBox* m_optionsBox = nullptr;
    std::map<std::string, QWidget*> m_options;
    bool m_showing = false;
};

}  // namespace norvatek
