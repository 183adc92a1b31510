/*
 * Reads sector data from CSV text and answers symbol completions from it. The first call of
 * completionsForSubstring builds the records and two parallel name lists;
 * representedObjectForEditingString and stock only look into that map, so they find nothing before
 * then. Typed text and candidates go through the same folding, which is what makes their prefixes
 * comparable.
 */
#include "segmentwindows/TokenFieldCompletion.h"

#include "data/text/UnicodeText.h"
#include "platform/Files.h"
#include "platform/Resources.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

namespace norvatek {

namespace {

// Also strips a trailing carriage return, so lines ending in CR LF read like those ending in LF.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    return text.substr(start);
}

}  // namespace

std::string foldCaseAndDiacritics(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString decomposed = toUnicode(text);
    // Decomposition splits a letter such as "é" into "e" and a combining mark, which the loop
    // below can then drop by its character type.
    if (U_SUCCESS(status) && nfd) decomposed = nfd->normalize(decomposed, status);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
        // Steps by whole code points, as a character outside the basic plane takes two UTF-16
        // units.
        i += U16_LENGTH(c);
    }
    bare.foldCase();
    return toUtf8(bare);
}

SectorData readSectorData(const std::string& path) {
    SectorData data;
    const auto text = platform::readTextFile(path);
    if (!text) return data;
    std::size_t start = 0;
    bool first = true;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        const std::string line = trimmed(text->substr(start, end - start));
        start = end + 1;
        if (line.empty()) continue;
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
            fields.push_back(trimmed(line.substr(from, comma - from)));
        fields.push_back(trimmed(line.substr(from)));
        // Only the first non-blank line can be the header; a later line whose symbol is "symbol"
        // is kept as data.
        const bool header = first && fields.front() == "symbol";
        first = false;
        if (header) continue;
        std::string symbol = fields.front();
        fields.erase(fields.begin());
        // Short lines are filled with empty strings and extra fields are cut, so each entry has
        // exactly eight values.
        fields.resize(8);
        data.emplace_back(std::move(symbol), std::move(fields));
    }
    return data;
}

SectorData initializeSector() {
    const auto path = platform::resourcePath("SectorData", "csv");
    return path ? readSectorData(*path) : SectorData{};
}

void TokenFieldCompletion::buildCandidates() {
    // Set even when the source yields nothing, so the sector data are requested only once per
    // object.
    m_built = true;
    for (auto& [symbol, values] : m_sector ? m_sector() : SectorData{}) {
        std::vector<std::string> list = values;
        list.resize(8);
        // The symbol goes in second, after the identifier, giving nine entries in the order of the
        // record's fields. The loop below indexes them by field number, so the last field used
        // must not exceed 8.
        list.insert(list.begin() + 1, symbol);
        auto record = std::make_shared<MixModelStock>();
        for (int f = 0; f <= MixModelStock::RevenueIncomeGrowth5Yr; ++f)
            record->setValue(static_cast<MixModelStock::Field>(f), list[static_cast<std::size_t>(f)]);
        // For a repeated symbol the first record wins, and the names are added only on success,
        // which keeps both lists free of duplicates and aligned by index.
        if (m_stocks.emplace(symbol, std::move(record)).second) {
            m_stockNames.push_back(symbol);
            m_foldedNames.push_back(foldCaseAndDiacritics(symbol));
        }
    }
}

std::vector<std::string> TokenFieldCompletion::completionsForSubstring(const std::string& substring) {
    if (!m_built) buildCandidates();
    const std::string prefix = foldCaseAndDiacritics(substring);
    std::vector<std::string> out;
    // An empty prefix matches each name, so empty input answers the full list.
    for (std::size_t i = 0; i < m_stockNames.size(); ++i)
        if (m_foldedNames[i].starts_with(prefix)) out.push_back(m_stockNames[i]);
    return out;
}

std::optional<std::string> TokenFieldCompletion::representedObjectForEditingString(const std::string& text) const {
    if (m_stocks.contains(text)) return text;
    return std::nullopt;
}

std::shared_ptr<const MixModelStock> TokenFieldCompletion::stock(const std::string& symbol) const {
    const auto found = m_stocks.find(symbol);
    return found == m_stocks.end() ? nullptr : found->second;
}

std::size_t TokenFieldCompletion::addToStocklist(const std::vector<std::string>& tokens) {
    // The old size is the index of the first new row: with 3 entries present, adding 2 answers 3.
    // With no tokens it is one past the last row.
    const std::size_t first = m_currentList.size();
    m_currentList.insert(m_currentList.end(), tokens.begin(), tokens.end());
    return first;
}

}  // namespace norvatek
