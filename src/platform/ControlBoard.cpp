#include "platform/ControlBoard.h"

#include "platform/Errors.h"

#include <algorithm>

namespace norvatek {

std::optional<std::string> ControlState::selectedTitle() const {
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

namespace {

[[noreturn]] void undeclared(const std::string& name) {
    throw InternalError("The window has no control named \"" + name + "\".");
}

}  // namespace

ControlState& ControlBoard::declare(const std::string& name, ControlState start) {
    if (!m_declared.emplace(name, start).second)
        throw InternalError("The window's control \"" + name + "\" is declared twice.");
    return m_controls[name] = std::move(start);
}

void ControlBoard::declareAll(const std::vector<std::string>& names) {
    for (const auto& name : names) declare(name);
}

ControlState& ControlBoard::operator[](const std::string& name) {
    const auto it = m_controls.find(name);
    if (it == m_controls.end()) undeclared(name);
    return it->second;
}

const ControlState& ControlBoard::at(const std::string& name) const {
    const auto it = m_controls.find(name);
    if (it == m_controls.end()) undeclared(name);
    return it->second;
}

void ControlBoard::setAllEnabled(bool enabled) {
    for (auto& [name, control] : m_controls) control.enabled = enabled;
}

}  // namespace norvatek
