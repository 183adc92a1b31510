#include "workspace/RowTable.h"

#include <atomic>

namespace norvatek {

RowTable::RowTable(std::vector<std::string> keys)
    : m_keys(std::move(keys)), m_columns(m_keys.size()), m_version(nextVersion()) {}

std::uint64_t RowTable::nextVersion() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

std::optional<std::size_t> RowTable::columnIndex(std::string_view key) const {
    for (std::size_t c = 0; c < m_keys.size(); ++c)
        if (m_keys[c] == key) return c;
    return std::nullopt;
}

const std::string* RowTable::value(std::size_t row, std::string_view key) const {
    const auto c = columnIndex(key);
    return c ? &m_columns[*c][row] : nullptr;
}

void RowTable::appendRow(std::vector<std::string>&& values) {
    for (std::size_t c = 0; c < m_columns.size(); ++c) m_columns[c].push_back(std::move(values[c]));
    ++m_rows;
    m_version = nextVersion();
}

void RowTable::reserve(std::size_t rows) {
    for (auto& column : m_columns) column.reserve(rows);
}

void RowTable::clear() {
    for (auto& column : m_columns) column.clear();
    m_rows = 0;
    m_version = nextVersion();
}

TextRow RowTable::rowDictionary(std::size_t row) const {
    TextRow dictionary;
    for (std::size_t c = 0; c < m_keys.size(); ++c) dictionary.emplace(m_keys[c], m_columns[c][row]);
    return dictionary;
}

std::vector<TextRow> RowTable::rowDictionaries() const {
    std::vector<TextRow> rows;
    rows.reserve(m_rows);
    for (std::size_t r = 0; r < m_rows; ++r) rows.push_back(rowDictionary(r));
    return rows;
}

bool isMissingText(std::string_view text) {
    return text == "." || text == "NaN" || text == "nan" || text == "-nan";
}

}  // namespace norvatek
