/*
 * Carries control states between a board and the widgets bound to its names. Each bind call stores
 * a record and connects the widget's change signals, so that once a board is followed, an edit
 * runs through pullBinding into the control of that name. A pull before an action runs the same
 * code over all the records, and a push goes the other way with the widgets' signals blocked, so
 * that showing a state is not taken for an edit. Records are addressed by their index and are only
 * appended. In both directions a button group is handled before the kind is looked at, and a
 * record whose widget has been deleted is skipped.
 */
#include "app/shell/ControlBinder.h"

#include "app/shell/ListRows.h"
#include "app/shell/ReportFiller.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextCursor>

#include <unordered_set>

namespace norvatek {
namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

void pushItems(QComboBox* box, const ControlState& state) {
    QStringList items;
    for (const auto& item : state.items) items << text(item);
    showRows(box, items);
    // The rows must be in place before the index is set, and the edit text comes last because
    // choosing a row writes that row's title into the edit line.
    box->setCurrentIndex(state.selected ? static_cast<int>(*state.selected) : -1);
    if (box->isEditable()) box->setEditText(text(state.text));
}

// The rows are refilled only when they changed, so that a long list keeps its scroll position; the
// selection is shown anew, found by title in one pass, as one change.
void pushBrowser(QListWidget* list, const ControlState& state, const std::vector<std::string>& rows) {
    QStringList titles;
    titles.reserve(static_cast<qsizetype>(rows.size()));
    for (const auto& row : rows) titles << text(row);
    showRows(list, titles);
    // Selection goes by title, so rows with equal titles are selected together, and a selected
    // title that is no longer among the rows shows nothing.
    const std::unordered_set<std::string> selected(state.selection.begin(), state.selection.end());
    showSelection(list, [&](int r) {
        return static_cast<std::size_t>(r) < rows.size() && selected.contains(rows[static_cast<std::size_t>(r)]);
    });
}

// The rows are refilled only when they changed, so that a list keeps its scroll position.
void pushMarked(QListWidget* list, const ControlState& state) {
    QStringList rows;
    for (const auto& row : state.items) rows << text(row);
    showRows(list, rows);
    showSelection(list, [&](int i) {
        const auto row = static_cast<std::size_t>(i);
        // Marks may be fewer than the items: a row without a mark shows as unselected.
        return row < state.marks.size() && state.marks[row];
    });
}

// A radio group shows its selected row (none: no button checked), a column of check boxes its marks.
void pushGroup(QButtonGroup* group, const ControlState& state, bool marks) {
    const bool exclusive = group->exclusive();
    // An exclusive group refuses to uncheck its checked button, so a state with no selected row
    // could not be shown. Exclusiveness is lifted while the buttons are set one by one and put
    // back afterwards.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) {
        const auto id = static_cast<std::size_t>(group->id(button));
        // An empty selection equals no id, so every button goes off. An id beyond the marks shows
        // as unchecked.
        button->setChecked(marks ? id < state.marks.size() && state.marks[id] : state.selected == id);
    }
    group->setExclusive(exclusive);
}

// A report goes into its view a piece at a time (ReportFiller), so that a long one never holds the window.
void pushOutput(QPlainTextEdit* view, const ControlState& state) {
    ReportFiller::of(view)->show(state.text, state.selected);
}

// A log grows at its end: what was added is inserted in the log's format without laying out the rest
// again; any other change replaces the whole text.
void pushLog(QTextEdit* view, const ControlState& state, std::string& shown, const QTextCharFormat& format) {
    // Comparing the text alone is not enough: if the view was emptied from elsewhere, the
    // remembered text still matches, but the document has to be filled again. Returning here also
    // leaves the user's scroll position alone when nothing was added.
    if (shown == state.text && view->document()->isEmpty() == state.text.empty()) return;
    QTextCursor cursor(view->document());
    // Appending needs the old text to be an exact beginning of the new one. With "ab" shown and
    // "abc" in the state, only "c" is inserted; with "b" in the state, the view is cleared and
    // written anew.
    if (!shown.empty() && !view->document()->isEmpty() && state.text.compare(0, shown.size(), shown) == 0) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text(state.text.substr(shown.size())), format);
    } else {
        view->clear();
        cursor.insertText(text(state.text), format);
    }
    shown = state.text;
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    view->horizontalScrollBar()->setValue(0);
}

}  // namespace

void showItems(QComboBox* box, const ControlState& state) {
    const QSignalBlocker blocker(box);
    pushItems(box, state);
}

ControlBinder::ControlBinder() : m_edits(std::make_unique<QObject>()) {}

ControlBinder::~ControlBinder() = default;

// The kind must match the widget's real class, since the casts here and in the pull and push code
// are unchecked. A log's format is read at this moment, so the window has to set it before
// binding.
void ControlBinder::bind(const std::string& name, QWidget* widget, Kind kind) {
    QTextCharFormat format;
    if (kind == Kind::Log) format = static_cast<QTextEdit*>(widget)->currentCharFormat();
    m_bindings.push_back({name, widget, kind, nullptr, {}, format, {}});
    followEdits(m_bindings.size() - 1);
}

void ControlBinder::bindRadio(const std::string& name, QButtonGroup* group, QWidget* box) {
    // The kind only tells the two sorts of group apart: with a group set, Button means one
    // selected row and CheckBox means a mark for each button.
    m_bindings.push_back({name, box, Kind::Button, group, {}, {}, {}});
    followEdits(m_bindings.size() - 1);
}

void ControlBinder::bindChecks(const std::string& name, QButtonGroup* group, QWidget* box) {
    m_bindings.push_back({name, box, Kind::CheckBox, group, {}, {}, {}});
    followEdits(m_bindings.size() - 1);
}

void ControlBinder::bindSpin(const std::string& stepper, const std::string& field, QSpinBox* box) {
    // The record carries the stepper's name, so edits write only the stepper's value; the field is
    // consulted in pushFrom alone, to decide whether the box is enabled.
    m_bindings.push_back({stepper, box, Kind::Spin, nullptr, {}, {}, field});
    followEdits(m_bindings.size() - 1);
}

void ControlBinder::followEdits(std::size_t index) {
    const Binding& b = m_bindings[index];
    // Showing the board blocks these signals, so only the user's edits (and the window's own changes to
    // a widget, which the next action would take anyway) reach the board here.
    const auto take = [this, index] {
        // The record is looked up by index at each signal because a later bind may move the
        // vector's storage, which would leave a captured reference dangling.
        const Binding& binding = m_bindings[index];
        // Until a board is followed, edits stay in the widgets and reach a board only through a
        // pull.
        if (m_followed && binding.widget) pullBinding(binding, m_followed(binding.name));
    };
    QObject* context = m_edits.get();
    if (b.group) {
        // Changing a radio choice toggles two buttons and so signals twice. The signal's arguments
        // are ignored and the whole group is read anew, so the last signal leaves the final state.
        QObject::connect(b.group, &QButtonGroup::idToggled, context, take);
        return;
    }
    QWidget* widget = b.widget.data();
    switch (b.kind) {
        case Kind::CheckBox:
            QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::toggled, context, take);
            break;
        case Kind::Field:
            QObject::connect(static_cast<QLineEdit*>(widget), &QLineEdit::textChanged, context, take);
            break;
        case Kind::PopUp:
        case Kind::Combo:
            QObject::connect(static_cast<QComboBox*>(widget), &QComboBox::currentIndexChanged, context, take);
            // Typing in an editable box can change its text without changing its index, so the
            // index signal alone would miss it.
            QObject::connect(static_cast<QComboBox*>(widget), &QComboBox::editTextChanged, context, take);
            break;
        case Kind::Browser:
        case Kind::Marked:
            QObject::connect(static_cast<QListWidget*>(widget), &QListWidget::itemSelectionChanged, context, take);
            break;
        case Kind::Spin:
            QObject::connect(static_cast<QSpinBox*>(widget), &QSpinBox::valueChanged, context, take);
            break;
        case Kind::Slider:
            QObject::connect(static_cast<QAbstractSlider*>(widget), &QAbstractSlider::valueChanged, context, take);
            break;
        case Kind::Button:
        case Kind::Output:
        case Kind::Log:
            break;
    }
}

void ControlBinder::pullInto(const std::function<ControlState&(const std::string&)>& control) const {
    for (const auto& b : m_bindings)
        if (b.widget) pullBinding(b, control(b.name));
}

void ControlBinder::pullBinding(const Binding& b, ControlState& state) {
    if (b.group && b.kind == Kind::CheckBox) {
        for (QAbstractButton* button : b.group->buttons()) {
            const auto id = static_cast<std::size_t>(b.group->id(button));
            // The number of marks belongs to the controller: a button whose id lies beyond them is
            // ignored instead of lengthening the list.
            if (id < state.marks.size()) state.marks[id] = button->isChecked();
        }
        return;
    }
    if (b.group) {
        const int id = b.group->checkedId();
        // With no button checked the id is -1 and the selected row stays as it was, unlike a combo
        // box, which resets it.
        if (id >= 0) state.selected = static_cast<std::size_t>(id);
        return;
    }
    switch (b.kind) {
        case Kind::CheckBox:
            state.on = static_cast<QAbstractButton*>(b.widget.data())->isChecked();
            break;
        case Kind::Field:
            state.text = static_cast<QLineEdit*>(b.widget.data())->text().toStdString();
            break;
        case Kind::PopUp:
        case Kind::Combo: {
            auto* box = static_cast<QComboBox*>(b.widget.data());
            const int index = box->currentIndex();
            // The index counts only if the state has an item there. Text typed that is not a
            // chosen row therefore arrives in the text below, whatever the index says.
            if (index >= 0 && static_cast<std::size_t>(index) < state.items.size())
                state.selected = static_cast<std::size_t>(index);
            else
                state.selected.reset();
            state.text = box->currentText().toStdString();
            break;
        }
        case Kind::Browser: {
            auto* list = static_cast<QListWidget*>(b.widget.data());
            // The selection is rebuilt in row order, whatever order the user clicked in.
            state.selection.clear();
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->isSelected()) state.selection.push_back(list->item(row)->text().toStdString());
            break;
        }
        case Kind::Marked: {
            auto* list = static_cast<QListWidget*>(b.widget.data());
            // One mark for each item, all off at first: with three items and rows 0 and 2 selected
            // the marks become true, false, true. Widget rows beyond the items are ignored.
            state.marks.assign(state.items.size(), false);
            for (int row = 0; row < list->count() && static_cast<std::size_t>(row) < state.items.size(); ++row)
                state.marks[static_cast<std::size_t>(row)] = list->item(row)->isSelected();
            break;
        }
        case Kind::Spin:
            state.value = static_cast<QSpinBox*>(b.widget.data())->value();
            break;
        case Kind::Slider:
            state.value = static_cast<QAbstractSlider*>(b.widget.data())->value();
            break;
        case Kind::Button:
        case Kind::Output:
        case Kind::Log:
            break;
    }
}

void ControlBinder::pushFrom(const std::function<const ControlState&(const std::string&)>& control,
                             const BrowserRows& browserRows) const {
    for (const auto& b : m_bindings) {
        if (!b.widget) continue;
        const ControlState& state = control(b.name);
        // Lives until the end of this round of the loop, so it covers the enabling and every
        // setter below.
        const QSignalBlocker blocker(b.widget.data());
        const ControlState* field = b.field.empty() ? nullptr : &control(b.field);
        // A stepper that is enabled beside a field that is enabled but not editable gives a
        // disabled spin box, since typing in the box would edit the field too.
        b.widget->setEnabled(state.enabled && (!field || (field->enabled && field->editable)));
        if (b.group) {
            // The group is an object of its own with its own toggle signal, which blocking the
            // surrounding box does not silence.
            const QSignalBlocker groupBlocker(b.group);
            pushGroup(b.group, state, b.kind == Kind::CheckBox);
            continue;
        }
        switch (b.kind) {
            case Kind::CheckBox:
                static_cast<QAbstractButton*>(b.widget.data())->setChecked(state.on);
                break;
            case Kind::Field: {
                auto* field = static_cast<QLineEdit*>(b.widget.data());
                // Setting a line edit's text moves the cursor to the end and drops the undo
                // history, so equal text is left untouched while the user is typing.
                if (field->text() != text(state.text)) field->setText(text(state.text));
                break;
            }
            case Kind::PopUp:
            case Kind::Combo:
                pushItems(static_cast<QComboBox*>(b.widget.data()), state);
                break;
            case Kind::Browser:
                pushBrowser(static_cast<QListWidget*>(b.widget.data()), state, browserRows(b.name));
                break;
            case Kind::Marked:
                pushMarked(static_cast<QListWidget*>(b.widget.data()), state);
                break;
            case Kind::Spin:
                // The spin box clamps a value outside its range. With signals blocked the board
                // keeps its own number for now, but the next pull writes the clamped one into it.
                static_cast<QSpinBox*>(b.widget.data())->setValue(state.value);
                break;
            case Kind::Slider:
                static_cast<QAbstractSlider*>(b.widget.data())->setValue(state.value);
                break;
            case Kind::Output:
                pushOutput(static_cast<QPlainTextEdit*>(b.widget.data()), state);
                break;
            case Kind::Log:
                // The remembered text is updated inside this const method, which is why that
                // member is mutable; the next push compares against it.
                pushLog(static_cast<QTextEdit*>(b.widget.data()), state, b.shownText, b.format);
                break;
            case Kind::Button:
                break;
        }
    }
}

}  // namespace norvatek
