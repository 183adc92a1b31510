#pragma once
// The controls of a window as its controller sees them, one vocabulary for every window family: for every
// control, by its outlet name, whether it is enabled, its check state, its text, its items and the selected
// one, and (browsers) the titles selected in it. The controller declares its controls once, with their
// starting states, and decides on this state alone; the window shows it after every action and hands the
// user's edits back before the next one (app/shell/ControlBinder does both). Tests set and read it without
// a window. A name the controller did not declare is a fault of the program, not a new control.
//
// A family may keep its controls as a type derived from ControlState that adds only methods named as its
// windows name their actions (the text windows' `fill`, the segmentation pop-ups' `removeAllItems`); such
// a family keeps them on a BasicControlBoard of that type, which the binder shows like any other.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace norvatek {

// The selected item or row of a control, or none. It reads like an optional index; it also takes and
// compares a plain int, -1 (any negative value) meaning none, as several windows count rows.
class Selection {
public:
    constexpr Selection() = default;
    constexpr Selection(std::nullopt_t) {}
    constexpr Selection(std::optional<std::size_t> index) : m_index(index) {}
    template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
    constexpr Selection(I index) {
        if constexpr (std::is_signed_v<I>) {
            if (index < 0) return;
        }
        m_index = static_cast<std::size_t>(index);
    }

    constexpr bool has_value() const { return m_index.has_value(); }
    constexpr explicit operator bool() const { return m_index.has_value(); }
    constexpr std::size_t operator*() const { return *m_index; }
    std::size_t value() const { return m_index.value(); }
    constexpr std::size_t value_or(std::size_t fallback) const { return m_index.value_or(fallback); }
    constexpr void reset() { m_index.reset(); }
    constexpr std::size_t& emplace(std::size_t index) { return m_index.emplace(index); }
    // The index as an int, -1 for none.
    constexpr int row() const { return m_index ? static_cast<int>(*m_index) : -1; }
    constexpr operator std::optional<std::size_t>() const { return m_index; }

    friend constexpr bool operator==(const Selection&, const Selection&) = default;
    friend constexpr bool operator==(const Selection& s, std::nullopt_t) { return !s.m_index; }
    template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
    friend constexpr bool operator==(const Selection& s, I index) { return s == Selection(index); }

private:
    std::optional<std::size_t> m_index;
};

struct ControlState {
    bool enabled = true;
    bool on = false;                       // check box
    std::string text;                      // text field, path control, output view
    std::vector<std::string> items;        // pop-up, combo box, radio group rows
    Selection selected;                    // selected item or row; output view: scroll position
    std::vector<std::string> selection;    // browser: the selected titles, in browser order
    std::vector<bool> marks;               // a column of check boxes, or rows marked by position
    int value = 0;                         // stepper, slider
    bool editable = true;                  // text field: typed into (false: shown only)

    std::optional<std::string> selectedTitle() const;
    // Selects the first item equal to `title` (a combo box shows it as its text); false (selection
    // unchanged) when there is none.
    bool selectTitle(const std::string& title);
    bool selectIndex(std::size_t index);
    // Items replaced; nothing selected, no text.
    void setItems(std::vector<std::string> newItems);
    // A combo box's value: the text typed or shown, else the selected item, else nothing.
    std::string comboValue() const;
};

namespace controlboard {
// InternalErrors naming the control.
[[noreturn]] void undeclared(const std::string& name);
[[noreturn]] void declaredTwice(const std::string& name);
}  // namespace controlboard

template <class State>
class BasicControlBoard {
public:
    using state_type = State;

    // Declares the control with its starting state; an InternalError when the name is already declared.
    State& declare(const std::string& name, State start = {}) {
        if (!m_declared.emplace(name, start).second) controlboard::declaredTwice(name);
        return m_controls[name] = std::move(start);
    }
    // Declares each control with the defaults.
    void declareAll(const std::vector<std::string>& names) {
        for (const auto& name : names) declare(name);
    }
    // The declared control of that name; an InternalError naming the control when it is not declared.
    State& operator[](const std::string& name) {
        const auto it = m_controls.find(name);
        if (it == m_controls.end()) controlboard::undeclared(name);
        return it->second;
    }
    const State& at(const std::string& name) const {
        const auto it = m_controls.find(name);
        if (it == m_controls.end()) controlboard::undeclared(name);
        return it->second;
    }
    bool contains(const std::string& name) const { return m_controls.count(name) != 0; }
    // Every control enabled (false: disabled), as a pane is switched as a whole.
    void setAllEnabled(bool enabled) {
        for (auto& [name, control] : m_controls) control.enabled = enabled;
    }
    // Every control back to the state it was declared with. Each control is assigned in place: a
    // controller may keep references to its controls, which must go on naming the same ones.
    void restoreDeclared() {
        for (auto& [name, control] : m_controls) control = m_declared.at(name);
    }
    const std::map<std::string, State>& controls() const { return m_controls; }

private:
    std::map<std::string, State> m_controls;
    std::map<std::string, State> m_declared;
};

using ControlBoard = BasicControlBoard<ControlState>;

}  // namespace norvatek
