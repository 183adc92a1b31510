/*
 * Turns a named column of text rows into numbers on first request and keeps the result for later
 * ones.
 */
#include "distributions/TextRow.h"

#include "platform/NumberText.h"

#include <limits>

namespace norvatek {

const std::vector<double>* TextRowColumns::numbers(const std::string& name) const {
    auto it = m_parsed.find(name);
    if (it != m_parsed.end()) return &it->second;
    std::vector<double> values;
    values.reserve(m_rows.size());
    for (const TextRow& row : m_rows) {
        const auto cell = row.find(name);
        const auto v = cell == row.end() ? std::nullopt : platform::readNumber(cell->second, platform::NumberRule::DataCell);
        // An absent or unreadable cell becomes NaN, so positions still match the rows.
        values.push_back(v ? *v : std::numeric_limits<double>::quiet_NaN());
    }
    return &m_parsed.emplace(name, std::move(values)).first->second;
}

}  // namespace norvatek
