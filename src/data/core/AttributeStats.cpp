/*
 * Sorts the values of one attribute into whole and real counts and prints the result as a small
 * text table. addDistinct is fed one distinct value at a time with its frequency and updates the
 * counters, the optional label counts and the optional numeric statistics together. It leaves the
 * missing and total counts alone, so those must be set separately before toString turns the counts
 * into percentages.
 */
#include "data/core/AttributeStats.h"

#include "data/core/Utilities.h"
#include "platform/Text.h"

#include <charconv>
#include <cmath>

namespace norvatek {
namespace {

std::optional<long> parseKey(const std::string& key) {
    long v = 0;
    const auto res = std::from_chars(key.data(), key.data() + key.size(), v);
    // The whole text must be a number: "12" gives 12, while "12a", an empty text or a value too
    // large for long gives no key.
    if (res.ec != std::errc() || res.ptr != key.data() + key.size()) return std::nullopt;
    return v;
}

std::string left(const std::string& text, long width) {
    return Utilities::padLeft(text, width);
}

}  // namespace

bool LabelKeyLess::operator()(const std::string& a, const std::string& b) const {
    const auto x = parseKey(a), y = parseKey(b);
    // Keys with equal numbers, such as "7" and "07", are equivalent and share one map entry.
    if (x && y) return *x < *y;
    // With at least one side not numeric here, the two differ only when exactly one is.
    if (x != y) return x.has_value();  // numeric keys before any other
    return a < b;
}

void AttributeStats::addDistinct(double value, std::int64_t count) {
    if (count > 0) {
        if (count == 1) ++m_uniqueCount;
        if (Utilities::eq(value, std::trunc(value)))
            m_intCount += count;
        else
            m_realCount += count;
        // Assigns rather than adds, so a repeated value replaces its label count while the whole
        // and real counts keep growing.
        if (m_nominalCounts && !std::isnan(value))
            (*m_nominalCounts)[platform::stringWithFormat("%ld", static_cast<long>(value))] = count;
        if (m_numericStats) {
            m_numericStats->add(value, static_cast<double>(count));
            m_numericStats->calculateDerived();
        }
    }
    ++m_distinctCount;
}

std::string AttributeStats::toString() const {
    // Percent of the total, rounded half away from zero; NaN or infinite for an empty total.
    auto percent = [this](std::int64_t x) {
        // For example, 1 of 8 gives 12.5 and is rounded to 13.
        const double p = std::round(100.0 * static_cast<double>(x) / static_cast<double>(m_totalCount));
        return platform::stringWithFormat("%lf", p);
    };
    auto number = [](std::int64_t x) { return platform::stringWithFormat("%ld", static_cast<long>(x)); };

    std::string out = left("Type", 4) + left("Nom", 5) + left("Int", 5) + left("Real", 5) +
                      left("Missing", 12) + left("Unique", 12) + left("Dist", 6);
    if (m_nominalCounts) {
        out += ' ';
        for (std::size_t i = 0; i < m_nominalCounts->size(); ++i)
            out += left(platform::stringWithFormat("C[ %ld ]", static_cast<long>(i)), 5);
    }
    out += '\n';

    if (m_nominalCounts)
        out += left("Nom", 4) + " " + left(percent(m_intCount), 3) + "% " + left("0", 3) + "% ";
    else
        out += left("Num", 4) + " " + left("0", 3) + "% " + left(percent(m_intCount), 3) + "% ";
    out += left(percent(m_realCount), 3) + "% ";
    out += left(number(m_missingCount), 5) + " /" + left(percent(m_missingCount), 3) + "% ";
    out += left(number(m_uniqueCount), 5) + " /" + left(percent(m_uniqueCount), 3) + "% ";
    out += left(number(m_distinctCount), 5) + " ";
    if (m_nominalCounts)
        for (const auto& [key, count] : *m_nominalCounts) out += left(number(count), 5);
    out += '\n';
    return out;
}

}  // namespace norvatek
