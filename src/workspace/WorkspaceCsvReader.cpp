#include "workspace/WorkspaceCsvReader.h"

#include "data/text/NextStepEncoding.h"
#include "data/Messages.h"
#include "data/text/UnicodeText.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <unicode/unistr.h>

namespace norvatek {
namespace {

bool isSeparator(char c) {
    return c == ',' || c == ';' || c == '|' || c == '\t';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Reads one field starting at `pos`, leaving `pos` on the separator that ends it (or the end).
std::string readField(std::string_view line, std::size_t& pos, bool onBlanks) {
    const auto ends = [onBlanks](char c) { return onBlanks ? isBlank(c) : isSeparator(c); };
    while (pos < line.size() && line[pos] == ' ') ++pos;
    std::string value;
    if (pos < line.size() && line[pos] == '"') {
        ++pos;
        while (pos < line.size()) {
            if (line[pos] == '"') {
                if (pos + 1 < line.size() && line[pos + 1] == '"') {
                    value.push_back('"');
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            value.push_back(line[pos++]);
        }
        // Anything between the closing quote and the separator belongs to the value.
        const std::size_t start = pos;
        while (pos < line.size() && !ends(line[pos])) ++pos;
        value += trimmed(line.substr(start, pos - start));
    } else {
        const std::size_t start = pos;
        while (pos < line.size() && !ends(line[pos])) ++pos;
        std::string_view field = trimmed(line.substr(start, pos - start));
        if (!field.empty() && field.back() == '"') field.remove_suffix(1);  // a stray closing quote
        value.assign(field);
    }
    return value.empty() ? std::string(".") : value;
}

bool isObservationKey(const std::string& key) {
    return upperCase(key) == "OBSERVATION";
}

}  // namespace

bool splitsOnBlanks(std::string_view text) {
    for (char c : text)
        if (isSeparator(c)) return false;
    return true;
}

std::vector<std::string> splitWorkspaceLine(std::string_view line, bool onBlanks) {
    // A tab that separates fields is not a blank to trim: "\t5\t6" starts with an empty field.
    if (onBlanks) {
        line = trimmed(line);
    } else {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\r')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    }
    std::vector<std::string> values;
    if (line.empty()) return values;
    std::size_t pos = 0;
    while (true) {
        values.push_back(readField(line, pos, onBlanks));
        if (pos >= line.size()) break;
        if (onBlanks) {
            while (pos < line.size() && isBlank(line[pos])) ++pos;
            if (pos >= line.size()) break;
        } else {
            ++pos;  // the separator; one that ends the line leaves an empty last field
            if (pos == line.size()) {
                values.emplace_back(".");
                break;
            }
        }
    }
    return values;
}

std::string capitalizeWords(std::string_view text) {
    std::string result;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const icu::UnicodeString word = toUnicode(text.substr(start, end - start));
        if (!word.isEmpty()) {
            const int32_t first = word.moveIndex32(0, 1);
            icu::UnicodeString head = word.tempSubString(0, first);
            icu::UnicodeString tail = word.tempSubString(first);
            head.toUpper();
            tail.toLower();
            result += toUtf8(head + tail);
        }
        if (end == text.size()) break;
        result.push_back(' ');
        start = end + 1;
    }
    return result;
}

std::string decodeDataFile(std::string bytes) {
    const icu::UnicodeString asUtf8 = icu::UnicodeString::fromUTF8(bytes);
    if (toUtf8(asUtf8) == bytes) return bytes;
    return decodeNextStep(bytes);
}

WorkspaceCsvResult readWorkspaceCsv(std::string_view text, bool headerRow,
                                    const std::function<bool()>& acceptNumbering) {
    WorkspaceCsvResult result;
    const bool onBlanks = splitsOnBlanks(text);
    bool numbered = false;
    bool haveKeys = false;
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    long running = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (trimmed(line).empty()) continue;
        // A file of millions of lines shows how far it is and honours the stop button.
        if (++lineNumber % 65536 == 0) {
            platform::setMessage(platform::stringWithFormat(datamsg::kReadingRows, static_cast<long>(lineNumber)));
            if (platform::pollStopRequest()) throw platform::StopRequestedError();
        }
        std::vector<std::string> values = splitWorkspaceLine(line, onBlanks);
        if (!haveKeys) {
            haveKeys = true;
            std::vector<std::string> keys;
            if (headerRow) {
                bool hasObservation = false;
                for (const auto& value : values) {
                    keys.push_back(capitalizeWords(value));
                    hasObservation = hasObservation || isObservationKey(keys.back());
                }
                for (auto& key : keys)
                    if (isObservationKey(key)) key = "Observation";
                if (!hasObservation) {
                    if (!acceptNumbering()) {
                        result.outcome = WorkspaceCsvResult::Outcome::Cancelled;
                        return result;
                    }
                    keys.emplace_back("Observation");
                    numbered = true;
                }
                result.table = RowTable(std::move(keys));
                result.table.reserve(text.size() / (line.size() + 1) + 1);
                continue;
            }
            for (std::size_t i = 0; i < values.size(); ++i) keys.push_back("Var_" + std::to_string(i));
            keys.emplace_back("Observation");
            numbered = true;
            result.table = RowTable(std::move(keys));
        }
        if (numbered) values.push_back(std::to_string(++running));
        if (values.size() != result.table.columnCount()) {
            result.outcome = WorkspaceCsvResult::Outcome::BadLine;
            result.badLine = lineNumber;
            return result;
        }
        result.table.appendRow(std::move(values));
    }
    if (!haveKeys) result.outcome = WorkspaceCsvResult::Outcome::Empty;
    return result;
}

}  // namespace norvatek
