#pragma once
// The controls of a model window as its controller sees them: for every control, by its outlet name,
// whether it is enabled, its check state, its text, its items and the selected one, and (browsers) the
// titles selected in it. The controller decides on this state alone; the window shows it after every
// action and hands the user's edits back before the next one. Tests set and read it without a window.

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
    // The control of that name, created with the defaults when it is new.
    ControlState& operator[](const std::string& name) { return m_controls[name]; }
    const ControlState& at(const std::string& name) const;
    bool contains(const std::string& name) const { return m_controls.count(name) != 0; }
    // Every control enabled (false: disabled), as a pane is switched as a whole.
    void setAllEnabled(bool enabled);
    const std::map<std::string, ControlState>& controls() const { return m_controls; }

private:
    std::map<std::string, ControlState> m_controls;
};

}  // namespace norvatek
