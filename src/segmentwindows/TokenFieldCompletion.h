#pragma once
// Completion of stock symbols typed into a token field: on the first request the sector data (symbol ->
// identifier and seven figures) become one company record and one candidate per symbol; every request
// then answers the candidates that begin with the typed text, ignoring case and diacritics, in the
// sector data's order. Added tokens go to a list whose first new row the table selects.

#include "segmentwindows/MixModelStock.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace norvatek {

// Symbol -> identifier, marketCap, ltDebtEqtyPct, totDebtEqtyPct, returnEqty5Yr, returnEqtyCurrYear,
// netIncomeGrowth5Yr, revenueIncomeGrowth5Yr, in the file's order.
using SectorData = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The sector data of a CSV file (symbol and eight values a line, an optional "symbol" header); empty when
// the file cannot be read.
SectorData readSectorData(const std::string& path);
// The application's sector data (the resource "SectorData").
SectorData initializeSector();

class TokenFieldCompletion {
public:
    // Where the sector data come from (the application's resource by default).
    explicit TokenFieldCompletion(std::function<SectorData()> sector = initializeSector)
        : m_sector(std::move(sector)) {}

    // The candidates that begin with `substring`, ignoring case and diacritics.
    std::vector<std::string> completionsForSubstring(const std::string& substring);
    // The symbol a typed text stands for, when it is a known one.
    std::optional<std::string> representedObjectForEditingString(const std::string& text) const;
    // The record of a known symbol (the token's menu shows its identifier and name).
    std::shared_ptr<const MixModelStock> stock(const std::string& symbol) const;
    // Appends the tokens and answers the row the table selects: the first one added.
    std::size_t addToStocklist(const std::vector<std::string>& tokens);

    const std::vector<std::string>& currentList() const { return m_currentList; }
    const std::vector<std::string>& stockNames() const { return m_stockNames; }

private:
    void buildCandidates();

    std::function<SectorData()> m_sector;
    bool m_built = false;
    std::vector<std::string> m_stockNames;
    std::vector<std::string> m_foldedNames;
    std::map<std::string, std::shared_ptr<MixModelStock>> m_stocks;
    std::vector<std::string> m_currentList;
};

// The text with its diacritics removed and its case folded (the comparison of the completion).
std::string foldCaseAndDiacritics(const std::string& text);

}  // namespace norvatek
