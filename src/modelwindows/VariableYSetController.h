#pragma once
// A list of variable names from which the names already chosen elsewhere (the independent, "X",
// variables) are hidden: a list bound to it offers only the variables not yet chosen.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvatek {

class VariableYSetController {
public:
    using Names = std::vector<std::string>;

    // The full list; the arrangement follows.
    void setContent(Names content);
    const Names& content() const { return m_content; }
    // The content as shown: without the hidden names, in content order.
    const Names& arrangedObjects() const { return m_arranged; }

    // `objects` less every name among the hidden ones (all of them when none is hidden), in their order.
    Names arrangeObjects(const Names& objects) const;
    void rearrangeObjects();

    const std::shared_ptr<const Names>& selectedXVariables() const { return m_selectedXVariables; }
    // Hides these names and rearranges at once, unless it is the very list already held.
    void setSelectedXVariables(std::shared_ptr<const Names> names);

    // Told after every arrangement (a window refreshes its list).
    std::function<void()> rearranged;

private:
    Names m_content;
    Names m_arranged;
    std::shared_ptr<const Names> m_given;               // the list as handed in (its identity)
    std::shared_ptr<const Names> m_selectedXVariables;  // a copy of it
};

}  // namespace norvatek
