#include "modelwindows/InitializationData.h"

#include "platform/NumberText.h"
#include "platform/TextLines.h"

namespace norvatek {
namespace {

constexpr bool isFieldSeparator(char c) {
    return c == ',' || c == ';' || c == '|';
}

// The values of one line, or nothing when one of its fields holds no number.
std::optional<std::vector<double>> lineValues(std::string_view line) {
    std::vector<double> values;
    bool separatorPending = true;  // a field separator (or the line's start) waits for its value
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && platform::isBlank(line[i])) ++i;
        if (i == line.size()) break;
        if (isFieldSeparator(line[i])) {
            if (separatorPending) return std::nullopt;  // nothing since the last separator
            separatorPending = true;
            ++i;
            continue;
        }
        std::string_view token;
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            token = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const std::size_t start = i;
            while (i < line.size() && !platform::isBlank(line[i]) && !isFieldSeparator(line[i])) ++i;
            token = line.substr(start, i - start);
        }
        const auto value = platform::readNumber(token);
        if (!value) return std::nullopt;
        values.push_back(*value);
        separatorPending = false;
    }
    if (separatorPending && !values.empty()) return std::nullopt;  // a separator ends the line
    return values;
}

}  // namespace

std::optional<InitializationData> readInitializationData(std::string_view text) {
    InitializationData data;
    bool first = true;
    for (std::string_view line : platform::splitLines(text)) {
        line = platform::trimWhiteSpace(line);
        if (line.empty()) continue;
        const auto values = lineValues(line);
        if (!values || values->empty()) return std::nullopt;
        if (first) {
            data.sigmaSquared = values->front();
            first = false;
        } else {
            data.variances.insert(data.variances.end(), values->begin(), values->end());
        }
    }
    if (first) return std::nullopt;
    return data;
}

}  // namespace norvatek
