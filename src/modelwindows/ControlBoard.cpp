/*
 * Keeps control states in a map by name and answers lookups by title or index. Selecting an item
 * also copies it into the text, and value() prefers the text, so the selection and the value read
 * back agree until the text is edited.
 */
#include "modelwindows/ControlBoard.h"

#include <algorithm>

namespace norvatek {

std::optional<std::string> ControlState::selectedTitle() const {
    // items can be assigned without setItems, so the index may point past the end; it then counts
    // as no selection.
    if (!selected || *selected >= items.size()) return std::nullopt;
    return items[*selected];
}

bool ControlState::selectTitle(const std::string& title) {
    const auto it = std::find(items.begin(), items.end(), title);
    return it != items.end() && selectIndex(static_cast<std::size_t>(it - items.begin()));
}

bool ControlState::selectIndex(std::size_t index) {
    if (index >= items.size()) return false;
    selected = index;
    text = items[index];
    return true;
}

void ControlState::setItems(std::vector<std::string> newItems) {
    items = std::move(newItems);
    selected.reset();
    text.clear();
}

std::string ControlState::value() const {
    if (!text.empty()) return text;
    return selectedTitle().value_or("");
}

const ControlState& ControlBoard::at(const std::string& name) const {
    static const ControlState absent;
    const auto it = m_controls.find(name);
    return it == m_controls.end() ? absent : it->second;
}

void ControlBoard::setAllEnabled(bool enabled) {
    for (auto& [name, control] : m_controls) control.enabled = enabled;
}

}  // namespace norvatek
