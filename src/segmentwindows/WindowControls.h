#pragma once
// The state of the controls the segmentation windows' controllers drive, without the widgets: one control
// type for pop-up buttons, path controls, fields and steppers, and the reading of a number from a text
// field as the windows read them. The Qt panes show these states and hand the user's changes back.

#include "platform/ControlBoard.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

// The path a path control holds: the control's text under the name of an optional path, an empty text
// meaning none (a field emptied by the user holds no file). It names the text of the control it is a part
// of, so that a path is one more control of the one vocabulary, shown and taken back like any field.
class HeldPath {
public:
    explicit HeldPath(std::string& text) : m_text(&text) {}
    HeldPath(const HeldPath&) = delete;
    HeldPath& operator=(const HeldPath& other) { return *this = std::string(*other.m_text); }
    HeldPath& operator=(std::string path) {
        *m_text = std::move(path);
        return *this;
    }
    HeldPath& operator=(std::nullopt_t) {
        reset();
        return *this;
    }
    void reset() { m_text->clear(); }
    bool has_value() const { return !m_text->empty(); }
    explicit operator bool() const { return has_value(); }
    const std::string& operator*() const { return *m_text; }
    const std::string* operator->() const { return m_text; }
    std::string value_or(std::string fallback) const { return has_value() ? *m_text : std::move(fallback); }
    operator std::optional<std::string>() const {
        return has_value() ? std::optional<std::string>(*m_text) : std::nullopt;
    }
    friend bool operator==(const HeldPath& held, const std::string& path) {
        return held.has_value() && *held == path;
    }
    friend bool operator==(const HeldPath& held, std::nullopt_t) { return !held.has_value(); }

private:
    std::string* m_text;
};

// A control of a segmentation window: a control of the one vocabulary (its items, the selected one, its
// text, whether it is enabled) with the segmentation windows' names for their actions. Every kind is this
// one type, so that one board holds a whole pane: a pop-up button keeps its items and selection, a path
// control its path in `text` (named `path` below), a field its text, a stepper its value.
class WindowControl : public ControlState {
public:
    WindowControl() = default;
    // `path` names this control's own text: a copy binds it to its own text and an assignment leaves it
    // there (the implicit ones would leave a copy's path naming the original's text, and a control the
    // board holds is a copy).
    WindowControl(const WindowControl& other) : ControlState(other) {}
    WindowControl& operator=(const WindowControl& other) {
        ControlState::operator=(other);
        return *this;
    }

    // ---- Pop-up button
    void removeAllItems() {
        items.clear();
        selected.reset();
    }
    void addItem(std::string title);
    // Selects the first item of that title; a title that no item carries leaves no item selected.
    void selectItemWithTitle(std::string_view title);
    // The title of the selected item, empty when none is selected.
    std::string titleOfSelectedItem() const;

    // ---- Path control: the location it holds (none, or a path) and whether it can be used
    HeldPath path{text};
    // The path when the control holds one.
    std::optional<std::string> heldPath() const { return path; }
    // Whether it holds the path of an existing file that is not a folder.
    bool holdsExistingFile() const;
};
// The kinds, by the names the windows' code reads them by.
using PopUpButton = WindowControl;
using PathControl = WindowControl;

// The integer value of a field's text: the leading number, truncated, else 0.
int integerValue(std::string_view text);

// The names sorted by the user's locale without regard to case (the order of the variable browsers).
void sortLocalizedCaseInsensitive(std::vector<std::string>& names);

// Whether the entry at `path` exists and is a folder, or exists and is not one.
bool isExistingFolder(const std::string& path);
bool isExistingFile(const std::string& path);

}  // namespace norvatek
