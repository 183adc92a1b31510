#pragma once
// A control of the text windows: the one ControlState, with the text windows' own names for two of its
// uses. The panel and the options window each keep their controls on one board (TextControls), declared
// once with their starting states; asking for a control that was not declared is a fault of the program.

#include "platform/ControlBoard.h"

#include <string>
#include <vector>

namespace norvatek {

struct TextControl : ControlState {
    // The title of the selected item, or empty.
    std::string selectedTitle() const { return ControlState::selectedTitle().value_or(std::string()); }
    // Refills the pop-up and selects the item at `select` (none when out of range).
    void fill(const std::vector<std::string>& list, int select = 0) {
        setItems(list);
        if (select >= 0) selectIndex(static_cast<std::size_t>(select));
    }
};

using TextControls = BasicControlBoard<TextControl>;

}  // namespace norvatek
