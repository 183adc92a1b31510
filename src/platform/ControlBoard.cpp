/*
 * Keeps a control's selected index and text in step with its items, and raises the errors for
 * misused control names. Selecting by title goes through selecting by index, which checks the
 * range before it changes anything.
 */
#include "platform/ControlBoard.h"

#include "platform/Errors.h"

#include <algorithm>

namespace norvatek {

std::optional<std::string> ControlState::selectedTitle() const {
    // The index can be out of range, since items is a public field that may shrink without
    // setItems.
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

std::string ControlState::comboValue() const {
    // Typed text wins over the selection: with "b" selected and "x" typed, the value is "x".
    if (!text.empty()) return text;
    return selectedTitle().value_or("");
}

namespace controlboard {

void undeclared(const std::string& name) {
    throw InternalError("The window has no control named \"" + name + "\".");
}

void declaredTwice(const std::string& name) {
    throw InternalError("The window's control \"" + name + "\" is declared twice.");
}

}  // namespace controlboard
}  // namespace norvatek
