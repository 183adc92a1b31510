#pragma once
// The state of one control of a window, kept without widgets so that a window's logic can be tested
// alone: whether it is enabled, a check box's state, a field's text, a pop-up's items and its selected
// item (or a matrix's selected row). The window copies these into its widgets after each action and back
// from them before one.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

struct TextControl {
    bool enabled = true;
    bool on = false;
    std::string text;
    std::vector<std::string> items;
    int selected = -1;

    // The title of the selected item, or empty.
    std::string selectedTitle() const {
        return selected >= 0 && selected < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(selected)]
                                                                          : std::string();
    }
    // Empties the pop-up, refills it and selects the item at `select` (none when out of range).
    void fill(const std::vector<std::string>& list, int select = 0) {
        items = list;
        selected = select >= 0 && select < static_cast<int>(items.size()) ? select : -1;
    }
    // Selects the item with this title; false (and nothing changed) when there is none.
    bool selectTitle(std::string_view title) {
        const auto it = std::find(items.begin(), items.end(), title);
        if (it == items.end()) return false;
        selected = static_cast<int>(it - items.begin());
        return true;
    }
};

}  // namespace norvatek
