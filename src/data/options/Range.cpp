/*
 * Turns a typed list of column positions into one flag per column and answers queries from those
 * flags. setRanges keeps just the element texts, because a word such as "last" has no position
 * until setUpper supplies the limit and has setFlags mark the columns. isInRange, getSelection and
 * toString read the flags and apply the invert setting at that moment, so it may change without a
 * recomputation. The order of calls matters: a new list empties the flags while the old limit
 * stays, so setUpper has to run again before the new list takes effect.
 */
#include "data/options/Range.h"
#include "platform/TextLines.h"

#include "data/Messages.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <climits>

namespace norvatek {
namespace {

bool isSpaceOrBreak(char c) {
    return platform::isWhiteSpace(c);
}

std::string_view trim(std::string_view s) {
    return platform::trimWhiteSpace(s);
}

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts keep bytes above 127 from reaching tolower as negative values, for which it is undefined.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A leading integer: blanks skipped, an optional sign, the digits up to the first other character; 0
// when there are none.
long leadingInteger(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isSpaceOrBreak(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long value = 0;
    // Stops at LONG_MAX instead of overflowing: value * 10 + 9 still fits up to (LONG_MAX - 9) /
    // 10, and once LONG_MAX is reached further digits leave it there.
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
        value = value > (LONG_MAX - 9) / 10 ? LONG_MAX : value * 10 + (s[i] - '0');
    return negative ? -value : value;
}

void rangeTextAlert(const std::string& text) {
    platform::alert(datamsg::kRangeError, text);
}

}  // namespace

void Range::setRanges(std::string_view rangeList) {
    m_RangeStrings.clear();
    std::size_t start = 0;
    // start may equal the size, after a trailing comma or for an empty list; substr then yields an
    // empty element, which is not stored. The last pass sets start to size + 1, which ends the
    // loop.
    while (start <= rangeList.size()) {
        const std::size_t comma = std::min(rangeList.find(',', start), rangeList.size());
        const std::string_view element = trim(rangeList.substr(start, comma - start));
        if (!element.empty()) m_RangeStrings.emplace_back(element);
        start = comma + 1;
    }
    m_SelectFlags.clear();
}

std::string Range::getRanges() const {
    std::string out;
    for (std::size_t i = 0; i < m_RangeStrings.size(); ++i) {
        if (i > 0) out += ',';
        out += m_RangeStrings[i];
    }
    return out;
}

void Range::setUpper(long upper) {
    if (upper < 0) return;
    m_Upper = upper;
    setFlags();
}

// Out-of-range numbers are clamped, not refused: with m_Upper 9, "3" gives 2, "0" gives 0 and "50"
// gives 9, so validity has to be asked of isValidRange. The inner max keeps the clamp's bounds in
// order while m_Upper is still -1.
long Range::rangeSingle(std::string_view single) const {
    if (equalsNoCase(single, "first")) return 0;
    if (equalsNoCase(single, "last")) return m_Upper;
    return std::clamp(leadingInteger(single) - 1, 0L, std::max(m_Upper, 0L));
}

// Splits at the first hyphen, recurses into the rest and takes the smallest part, so a reversed
// range works: "6-3" gives 2 here and 5 from rangeUpper, the same columns as "3-6".
long Range::rangeLower(std::string_view element) const {
    const std::size_t hyphen = element.find('-');
    if (hyphen == std::string_view::npos) return rangeSingle(element);
    return std::min(rangeLower(element.substr(0, hyphen)), rangeLower(element.substr(hyphen + 1)));
}

long Range::rangeUpper(std::string_view element) const {
    const std::size_t hyphen = element.find('-');
    if (hyphen == std::string_view::npos) return rangeSingle(element);
    return std::max(rangeUpper(element.substr(0, hyphen)), rangeUpper(element.substr(hyphen + 1)));
}

// The parts between hyphens must pass one by one, without clamping: with m_Upper 9, "10" passes
// while "0" and "11" fail. "-4" fails too, since the part before its hyphen is empty and reads as
// 0.
bool Range::isValidRange(std::string_view element) const {
    const std::size_t hyphen = element.find('-');
    if (hyphen != std::string_view::npos)
        return isValidRange(element.substr(0, hyphen)) && isValidRange(element.substr(hyphen + 1));
    if (equalsNoCase(element, "first") || equalsNoCase(element, "last")) return true;
    const long n = leadingInteger(element);
    return n >= 1 && n <= m_Upper + 1;
}

void Range::setFlags() {
    m_SelectFlags.assign(static_cast<std::size_t>(m_Upper + 1), false);
    for (const auto& element : m_RangeStrings) {
        // Checked before marking, because the clamp in rangeSingle would otherwise turn a number
        // past the limit into the last column. On failure the flags set by earlier elements stay
        // and later elements are not marked.
        if (!isValidRange(element)) {
            rangeTextAlert(platform::stringWithFormat(datamsg::kInvalidRangeList, element));
            return;
        }
        for (long i = rangeLower(element); i <= rangeUpper(element); ++i)
            m_SelectFlags[static_cast<std::size_t>(i)] = true;
    }
}

bool Range::isInRange(long position) const {
    if (m_Upper == -1) {
        rangeTextAlert(datamsg::kNoUpperLimit);
        return false;
    }
    // The bounds test also covers a list replaced after the limit was set, when m_Upper is valid
    // but there are no flags to index.
    const bool flag = position >= 0 && position < static_cast<long>(m_SelectFlags.size()) &&
                      m_SelectFlags[static_cast<std::size_t>(position)];
    return m_Invert ? !flag : flag;
}

std::optional<std::vector<long>> Range::getSelection() const {
    if (m_Upper == -1) {
        rangeTextAlert(datamsg::kNoUpperLimit);
        return std::nullopt;
    }
    std::vector<long> selection;
    auto flagged = [this](long i) {
        return i >= 0 && i < static_cast<long>(m_SelectFlags.size()) &&
               m_SelectFlags[static_cast<std::size_t>(i)];
    };
    if (m_Invert) {
        for (long i = 0; i <= m_Upper; ++i)
            if (!flagged(i)) selection.push_back(i);
        return selection;
    }
    // Walks the elements rather than the flags to keep the typed order: "5,1-2,5" gives 4, 0, 1,
    // 4. The flag test leaves out positions that setFlags did not reach because an invalid element
    // stopped it.
    for (const auto& element : m_RangeStrings)
        for (long i = rangeLower(element); i <= std::min(rangeUpper(element), m_Upper); ++i)
            if (flagged(i)) selection.push_back(i);
    return selection;
}

// Writes the start of a run at once and its end only when the run breaks: for 0, 1, 2, 5 the text
// grows from "1" to "1-3" and then "1-3,6". The last run has no successor to break it, so it is
// closed after the loop.
std::string Range::indicesToRangeList(const std::vector<long>& indices) {
    if (indices.empty()) return "";
    std::string out = std::to_string(indices[0] + 1);
    bool inRun = false;
    for (std::size_t i = 1; i < indices.size(); ++i) {
        if (indices[i] == indices[i - 1] + 1) {
            inRun = true;
            continue;
        }
        if (inRun) out += "-" + std::to_string(indices[i - 1] + 1);
        inRun = false;
        out += "," + std::to_string(indices[i] + 1);
    }
    if (inRun) out += "-" + std::to_string(indices.back() + 1);
    return out;
}

std::optional<std::string> Range::toString() const {
    // An empty list is answered before the limit is looked at, so it raises no alert.
    if (m_RangeStrings.empty()) return "Empty";
    std::string out = "Strings: ";
    for (const auto& element : m_RangeStrings) out += element + " ";
    out += "\nInvert: ";
    out += m_Invert ? "1" : "0";
    out += "\n";
    if (m_Upper == -1) {
        rangeTextAlert(datamsg::kUpperLimitNotSpecified);
        return std::nullopt;
    }
    std::string cols;
    for (long i = 0; i <= m_Upper; ++i)
        if (isInRange(i)) cols += (cols.empty() ? "Cols: " : ",") + std::to_string(i + 1);
    if (!cols.empty()) out += cols + "\n";
    return out;
}

void Range::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeStrings(m_RangeStrings, "RangeStrings");
    platform::Json flags = platform::Json::array();
    // The elements of a vector<bool> are proxies; the loop variable turns them into plain bools
    // for the JSON array.
    for (bool f : m_SelectFlags) flags.push_back(f);
    coder.encodeJson(flags, "SelectFlags");
    coder.encodeBool(m_Invert, "Invert");
    coder.encodeInt(m_Upper, "Upper");
}

void Range::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_RangeStrings = coder.decodeStrings("RangeStrings");
    m_SelectFlags.clear();
    const platform::Json flags = coder.decodeJson("SelectFlags");
    // Anything but an array leaves no flags, and an entry that is not a boolean counts as false.
    if (flags.is_array())
        for (const auto& f : flags) m_SelectFlags.push_back(f.is_boolean() && f.get<bool>());
    m_Invert = coder.decodeBool("Invert");
    // No dataset holds more columns than an int counts, and the range's users walk every column up to its
    // limit. A list reset after the limit was set keeps no flags; otherwise there is one flag per column.
    m_Upper = coder.containsValueForKey("Upper")
                  ? static_cast<long>(coder.decodeIntInRange("Upper", -1, INT_MAX - 1))
                  : -1;
    // Five flags, for example, fit only an "Upper" of 4.
    platform::KeyedUnarchiver::require(
        m_SelectFlags.empty() || m_Upper + 1 == static_cast<long>(m_SelectFlags.size()), "Upper",
        "is not the last of the columns its flags select from");
}

}  // namespace norvatek
