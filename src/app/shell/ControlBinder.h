#pragma once
// Shows a controller's ControlBoard in widgets and hands the user's edits back, for every window family:
// each widget is bound to the control of its outlet name. Before an action the board takes the widgets'
// states (check marks, texts, chosen items, browser selections); after it the widgets show the board
// (enabled, checked, items, texts, selections, scroll position). Showing the board sends no signals back.
// A binder that follows a board also writes each edit into it as the user makes it, so that a showing the
// controller asks for between two actions (new data loaded, a run's progress) keeps what was typed.
// A widget bound to a control the controller did not declare is a fault, raised at the first showing.

#include "platform/ControlBoard.h"

#include <QPointer>
#include <QTextCharFormat>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QSpinBox;

namespace norvatek {

// Shows a pop-up's or combo box's items and selection (and an editable one's text) without signals: the
// binder's own showing, for the windows that show a ControlState outside a board.
void showItems(QComboBox* box, const ControlState& state);

class ControlBinder {
public:
    enum class Kind {
        Button,    // QAbstractButton: enabled only
        CheckBox,  // QAbstractButton, checkable
        Field,     // QLineEdit: text typed
        PopUp,     // QComboBox, not editable
        Combo,     // QComboBox, editable
        Browser,   // QListWidget: rows from the controller, selected titles
        Marked,    // QListWidget: the control's items as rows, its marks the selected rows by position
        Spin,      // QSpinBox: the value (a stepper)
        Slider,    // QAbstractSlider: the value
        Output,    // QPlainTextEdit: read only, filled a piece at a time, scrolled to the board's position
        Log,       // QTextEdit: read only, text added at the end appended in the view's format, scrolled to the end
    };

    void bind(const std::string& name, QWidget* widget, Kind kind);
    // A radio group: the checked button's id is the selected row; `box` is enabled and disabled.
    void bindRadio(const std::string& name, QButtonGroup* group, QWidget* box);
    // A column of check boxes in a non-exclusive group: the button of id i shows mark i; `box` is enabled
    // and disabled.
    void bindChecks(const std::string& name, QButtonGroup* group, QWidget* box);
    // A spin box that shows a stepper and the field beside it as one widget: the stepper's value, enabled
    // when the field is enabled and editable too.
    void bindSpin(const std::string& stepper, const std::string& field, QSpinBox* box);

    using BrowserRows = std::function<std::vector<std::string>(const std::string&)>;

    ControlBinder();
    ~ControlBinder();
    ControlBinder(const ControlBinder&) = delete;
    ControlBinder& operator=(const ControlBinder&) = delete;

    // From now on every edit the user makes in a bound widget is written into `board` at once (the board
    // must outlive the binder).
    template <class State>
    void follow(BasicControlBoard<State>& board) {
        m_followed = [&board](const std::string& name) -> ControlState& { return board[name]; };
    }

    // Any family's board: ControlBoard or a board of a state type derived from ControlState.
    template <class State>
    void pull(BasicControlBoard<State>& board) const {
        pullInto([&board](const std::string& name) -> ControlState& { return board[name]; });
    }
    // `browserRows` gives the rows a browser shows, by its name.
    template <class State>
    void push(const BasicControlBoard<State>& board, const BrowserRows& browserRows) const {
        pushFrom([&board](const std::string& name) -> const ControlState& { return board.at(name); }, browserRows);
    }

private:
    struct Binding;
    void pullInto(const std::function<ControlState&(const std::string&)>& control) const;
    static void pullBinding(const Binding& b, ControlState& state);
    // Writes the widget's edits of binding `index` into the followed board as they happen.
    void followEdits(std::size_t index);
    void pushFrom(const std::function<const ControlState&(const std::string&)>& control,
                  const BrowserRows& browserRows) const;

    struct Binding {
        std::string name;
        QPointer<QWidget> widget;
        Kind kind;
        QButtonGroup* group = nullptr;
        mutable std::string shownText;  // a log's text as last shown
        QTextCharFormat format;         // a log's format, as the window set it when binding
        std::string field;              // a spin box's field
    };
    std::vector<Binding> m_bindings;
    std::function<ControlState&(const std::string&)> m_followed;
    std::unique_ptr<QObject> m_edits;  // the context of the edit connections: they end with the binder
};

}  // namespace norvatek
