#pragma once
// The state of the controls the segmentation windows' controllers drive, without the widgets: a pop-up
// button with its items and selection, a path control, and the reading of a number from a text field as
// the windows read them. The Qt panes show these states and hand the user's changes back.

#include "platform/ControlBoard.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

// A pop-up button: a control of the one vocabulary (its items, the selected one, whether it is enabled),
// with the segmentation windows' names for its actions.
class PopUpButton : public ControlState {
public:
    void removeAllItems() {
        items.clear();
        selected.reset();
    }
    void addItem(std::string title);
    // Selects the first item of that title; a title that no item carries leaves no item selected.
    void selectItemWithTitle(std::string_view title);
    // The title of the selected item, empty when none is selected.
    std::string titleOfSelectedItem() const;
};

// A path control: the location it holds (none, or a path) and whether it can be used.
struct PathControl {
    std::optional<std::string> path;
    bool enabled = true;

    // The path when the control holds a non-empty one.
    std::optional<std::string> heldPath() const;
    // Whether it holds the path of an existing file that is not a folder.
    bool holdsExistingFile() const;
};

// The integer value of a field's text: the leading number, truncated, else 0.
int integerValue(std::string_view text);

// The names sorted by the user's locale without regard to case (the order of the variable browsers).
void sortLocalizedCaseInsensitive(std::vector<std::string>& names);

// Whether the entry at `path` exists and is a folder, or exists and is not one.
bool isExistingFolder(const std::string& path);
bool isExistingFile(const std::string& path);

}  // namespace norvatek
