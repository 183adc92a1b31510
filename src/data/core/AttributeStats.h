#pragma once
// The summary of one attribute of a dataset: how its values fall into whole and real numbers, missing,
// distinct and unique values, per label for nominal attributes, and a Stats for numeric and date ones.

#include "data/core/Stats.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace norvatek {

// Orders the "%ld" keys of the nominal counts by the label position they name, so that enumerating the
// counts follows label order ("2" before "10").
struct LabelKeyLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using NominalCounts = std::map<std::string, std::int64_t, LabelKeyLess>;

class AttributeStats {
public:
    std::int64_t intCount() const { return m_intCount; }
    std::int64_t realCount() const { return m_realCount; }
    std::int64_t missingCount() const { return m_missingCount; }
    std::int64_t distinctCount() const { return m_distinctCount; }
    std::int64_t uniqueCount() const { return m_uniqueCount; }
    std::int64_t totalCount() const { return m_totalCount; }
    const std::optional<Stats>& numericStats() const { return m_numericStats; }
    std::optional<Stats>& numericStats() { return m_numericStats; }
    const std::optional<NominalCounts>& nominalCounts() const { return m_nominalCounts; }
    std::optional<NominalCounts>& nominalCounts() { return m_nominalCounts; }

    void setIntCount(std::int64_t v) { m_intCount = v; }
    void setRealCount(std::int64_t v) { m_realCount = v; }
    void setMissingCount(std::int64_t v) { m_missingCount = v; }
    void setDistinctCount(std::int64_t v) { m_distinctCount = v; }
    void setUniqueCount(std::int64_t v) { m_uniqueCount = v; }
    void setTotalCount(std::int64_t v) { m_totalCount = v; }
    void setNumericStats(std::optional<Stats> stats) { m_numericStats = std::move(stats); }
    void setNominalCounts(std::optional<NominalCounts> counts) { m_nominalCounts = std::move(counts); }

    // Records one distinct value occurring `count` times (count 0 only raises the distinct count).
    void addDistinct(double value, std::int64_t count);
    // Two lines: the headings and the counts with their percentages of totalCount.
    std::string toString() const;

private:
    std::int64_t m_intCount = 0;
    std::int64_t m_realCount = 0;
    std::int64_t m_missingCount = 0;
    std::int64_t m_distinctCount = 0;
    std::int64_t m_uniqueCount = 0;
    std::int64_t m_totalCount = 0;
    std::optional<Stats> m_numericStats;
    std::optional<NominalCounts> m_nominalCounts;
};

}  // namespace norvatek
