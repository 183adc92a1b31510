#pragma once
// Statistics carried inside a dataset header: after the data attributes, one nominal "summary attribute"
// per data attribute ("zorid_summary_" + its name) whose labels hold the statistics as text. This file
// is the one place of that encoding: the metric table, the number text, and the operations that write a
// metric label, read its value back and read one metric from a summary attribute.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace norvatek {

class AttributeProperties;

namespace summary {

inline constexpr const char* kSummaryPrefix = "zorid_summary_";
inline constexpr const char* kMissingLabel = "**missing**";
inline constexpr std::size_t kMetricCount = 11;

// The metric table: name by index.
inline constexpr std::array<const char*, kMetricCount> kMetricNames = {
    "count", "sum", "sumSq", "min", "max", "missing", "mean", "stdDev", "firstQuartile", "median", "thirdQuartile"};
enum Metric : std::size_t {
    COUNT = 0, SUM, SUMSQ, MIN, MAX, MISSING, MEAN, STDDEV, FIRSTQUARTILE, MEDIAN, THIRDQUARTILE
};

// The index of a metric name, or nothing.
std::optional<std::size_t> metricIndex(std::string_view name);
// A number as the labels write it: six decimals; "nan", "inf", "-inf".
std::string numberText(double value);
// A number text read back in full ("nan", "inf" included); NaN when it is not a number.
double readNumber(std::string_view text);

// "<metric>_<value>".
std::string makeAttributeValue(double value, std::string_view metric);
// The label with every occurrence of the metric name (any letter case) and every "_" removed, read as a
// number.
double toValue(std::string_view label, std::string_view metric);
// One metric of a summary attribute: NaN for a quartile the attribute does not carry, 0 when no label
// begins with the metric's name and "_".
double valueFromAttribute(const AttributeProperties* summaryAttribute, std::string_view metric);

// The summary attribute's name for a data attribute's name, and back (nothing when it is not one).
std::string summaryName(std::string_view attributeName);
bool isSummaryName(std::string_view name);
// The name with every "zorid_summary_" removed, in any letter case or exactly.
std::string withoutPrefix(std::string_view name, bool anyCase);

}  // namespace summary
}  // namespace norvatek
