/*
 * Stores statistics as the text labels of a nominal attribute and reads them back.
 * makeAttributeValue writes a label; valueFromAttribute finds one by its prefix and passes it to
 * toValue, which strips the name and parses the rest with readNumber. No state is kept between
 * calls.
 */
#include "bigdata/SummaryAttributes.h"

#include "data/core/AttributeProperties.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace norvatek::summary {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Removes every occurrence of `what` from `text`, comparing in any letter case when asked.
std::string removeAll(std::string_view text, std::string_view what, bool anyCase) {
    // An empty pattern would match everywhere without advancing, and the loop would never end.
    if (what.empty()) return std::string(text);
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // The length check keeps the comparison below inside the text.
        bool match = i + what.size() <= text.size();
        for (std::size_t k = 0; match && k < what.size(); ++k)
            match = anyCase ? lower(text[i + k]) == lower(what[k]) : text[i + k] == what[k];
        if (match) {
            i += what.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

}  // namespace

std::optional<std::size_t> metricIndex(std::string_view name) {
    for (std::size_t i = 0; i < kMetricCount; ++i)
        if (name == kMetricNames[i]) return i;
    return std::nullopt;
}

std::string numberText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Digits past the sixth decimal are lost: 0.0000001 is written as "0.000000" and reads back as
    // 0.
    return fmt::format("{:f}", value);
}

double readNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars accepts a leading minus but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be consumed: "12abc" parses 12 but stops early, so it gives NaN, as
    // does a number out of double's range.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

std::string makeAttributeValue(double value, std::string_view metric) {
    return std::string(metric) + "_" + numberText(value);
}

// "sum_2.500000" with "sum" becomes "_2.500000", then "2.500000", and reads as 2.5.
double toValue(std::string_view label, std::string_view metric) {
    std::string rest = removeAll(label, metric, true);
    std::erase(rest, '_');
    return readNumber(rest);
}

double valueFromAttribute(const AttributeProperties* s, std::string_view metric) {
    const long labels = s ? s->numValues() : 0;
    // Quartiles are judged by label count, not by name: "firstQuartile" has index 8, so an
    // attribute with 8 labels or fewer gives NaN. A null attribute counts as having no labels.
    if (const auto index = metricIndex(metric); index && *index >= FIRSTQUARTILE && static_cast<long>(*index) >= labels)
        return std::numeric_limits<double>::quiet_NaN();
    // The underscore keeps "sum" from matching a "sumSq_" label. This match is case-sensitive,
    // unlike the removal in toValue.
    const std::string prefix = std::string(metric) + "_";
    for (long i = 0; i < labels; ++i) {
        const std::string label = s->value(i);
        if (label.starts_with(prefix)) return toValue(label, metric);
    }
    // A caller cannot tell this 0 from a stored zero.
    return 0;
}

std::string summaryName(std::string_view attributeName) {
    return std::string(kSummaryPrefix) + std::string(attributeName);
}

bool isSummaryName(std::string_view name) {
    return name.starts_with(kSummaryPrefix);
}

// Removes the prefix wherever it occurs, not just at the front; a name without it comes back
// unchanged.
std::string withoutPrefix(std::string_view name, bool anyCase) {
    return removeAll(name, kSummaryPrefix, anyCase);
}

}  // namespace norvatek::summary
