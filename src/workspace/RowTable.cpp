#include "workspace/RowTable.h"

#include "platform/NumberText.h"

#include <atomic>
#include <limits>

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

void RowTable::setValue(std::size_t row, std::size_t column, std::string text) {
    m_columns[column][row] = std::move(text);
    if (column < m_numbers.size()) m_numbers[column].reset();
    m_version = nextVersion();
}

void RowTable::appendRow(std::vector<std::string>&& values) {
    for (std::size_t c = 0; c < m_columns.size(); ++c) m_columns[c].push_back(std::move(values[c]));
    ++m_rows;
    m_numbers.clear();
    m_version = nextVersion();
}

void RowTable::appendRowTexts(const std::vector<std::string_view>& values) {
    for (std::size_t c = 0; c < m_columns.size(); ++c) m_columns[c].emplace_back(values[c]);
    ++m_rows;
    m_numbers.clear();
    m_version = nextVersion();
}

const std::vector<double>& RowTable::numbers(std::size_t column) const {
    if (m_numbers.size() != m_columns.size()) m_numbers.assign(m_columns.size(), nullptr);
    auto& cached = m_numbers[column];
    if (!cached) {
        auto values = std::make_shared<std::vector<double>>();
        values->reserve(m_rows);
        for (const std::string& text : m_columns[column])
            values->push_back(platform::readNumber(text).value_or(std::numeric_limits<double>::quiet_NaN()));
        cached = std::move(values);
    }
    return *cached;
}

const std::vector<double>* RowTable::numbers(const std::string& key) const {
    const auto c = columnIndex(key);
    return c ? &numbers(*c) : nullptr;
}

void RowTable::reserve(std::size_t rows) {
    for (auto& column : m_columns) column.reserve(rows);
}

void RowTable::clear() {
    for (auto& column : m_columns) column.clear();
    m_numbers.clear();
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
