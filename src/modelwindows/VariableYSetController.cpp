/*
 * Derives a filtered list of names from a full list and a hidden list. Both setters store their
 * input and then run rearrangeObjects, which rebuilds the cached result before calling the
 * optional callback, so a listener reads the new arrangement.
 */
#include "modelwindows/VariableYSetController.h"

#include <algorithm>

namespace norvatek {

void VariableYSetController::setContent(Names content) {
    m_content = std::move(content);
    rearrangeObjects();
}

VariableYSetController::Names VariableYSetController::arrangeObjects(const Names& objects) const {
    if (!m_selectedXVariables || m_selectedXVariables->empty()) return objects;
    Names kept;
    for (const auto& object : objects)
        if (std::find(m_selectedXVariables->begin(), m_selectedXVariables->end(), object) == m_selectedXVariables->end())
            kept.push_back(object);
    return kept;
}

void VariableYSetController::rearrangeObjects() {
    m_arranged = arrangeObjects(m_content);
    if (rearranged) rearranged();
}

void VariableYSetController::setSelectedXVariables(std::shared_ptr<const Names> names) {
    // Pointers are compared, not contents: an equal list behind another pointer still rearranges
    // and notifies.
    if (names == m_given) return;
    // A copy: the caller may go on changing its own list.
    m_selectedXVariables = names ? std::make_shared<const Names>(*names) : nullptr;
    m_given = std::move(names);
    rearrangeObjects();
}

}  // namespace norvatek
