#pragma once
// The controls of a window as its controller sees them, one vocabulary for every window family: for every
// control, by its outlet name, whether it is enabled, its check state, its text, its items and the selected
// one, and (browsers) the titles selected in it. The controller declares its controls once, with their
// starting states, and decides on this state alone; the window shows it after every action and hands the
// user's edits back before the next one (app/shell/ControlBinder does both). Tests set and read it without
// a window. A name the controller did not declare is a fault of the program, not a new control.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

struct ControlState {
    bool enabled = true;
    bool on = false;                       // check box
    std::string text;                      // text field, path control, output view
    std::vector<std::string> items;        // pop-up, combo box, radio group rows
    std::optional<std::size_t> selected;   // selected item or row; output view: scroll position
    std::vector<std::string> selection;    // browser: the selected titles, in browser order

    std::optional<std::string> selectedTitle() const;
    // Selects the first item equal to `title` (a combo box shows it as its text); false (selection
    // unchanged) when there is none.
    bool selectTitle(const std::string& title);
    bool selectIndex(std::size_t index);
    // Items replaced; nothing selected, no text.
    void setItems(std::vector<std::string> newItems);
    // A combo box's value: the text typed or shown, else the selected item, else nothing.
    std::string value() const;
};

class ControlBoard {
public:
    // Declares the control with its starting state; an InternalError when the name is already declared.
    ControlState& declare(const std::string& name, ControlState start = {});
    // Declares each control with the defaults.
    void declareAll(const std::vector<std::string>& names);
    // The declared control of that name; an InternalError naming the control when it is not declared.
    ControlState& operator[](const std::string& name);
    const ControlState& at(const std::string& name) const;
    bool contains(const std::string& name) const { return m_controls.count(name) != 0; }
    // Every control enabled (false: disabled), as a pane is switched as a whole.
    void setAllEnabled(bool enabled);
    // Every control back to the state it was declared with.
    void restoreDeclared() { m_controls = m_declared; }
    const std::map<std::string, ControlState>& controls() const { return m_controls; }

private:
    std::map<std::string, ControlState> m_controls;
    std::map<std::string, ControlState> m_declared;
};

}  // namespace norvatek
