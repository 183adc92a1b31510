#include "modelwindows/InitializationData.h"

#include "modelwindows/Messages.h"
#include "platform/NumberText.h"
#include "platform/TextLines.h"

#include <fmt/format.h>

#include <cmath>

namespace norvatek {
namespace msg = modelwindowsmsg;
namespace {

constexpr bool isFieldSeparator(char c) {
    return c == ',' || c == ';' || c == '|';
}

// The values of one line; with `fault` set, the first field that holds no number, named by its place.
std::vector<double> lineValues(std::string_view line, std::size_t lineNumber, std::string& fault) {
    std::vector<double> values;
    std::size_t field = 1;
    bool separatorPending = true;  // a field separator (or the line's start) waits for its value
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && platform::isBlank(line[i])) ++i;
        if (i == line.size()) break;
        if (isFieldSeparator(line[i])) {
            if (separatorPending) {  // nothing since the last separator
                fault = fmt::format(msg::kInitializationFieldEmpty, lineNumber, field);
                return values;
            }
            separatorPending = true;
            ++field;
            ++i;
            continue;
        }
        if (!separatorPending) ++field;  // blanks alone separated this value from the one before
        std::string_view token;
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                fault = fmt::format(msg::kInitializationQuoteNotClosed, lineNumber, field);
                return values;
            }
            token = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const std::size_t start = i;
            while (i < line.size() && !platform::isBlank(line[i]) && !isFieldSeparator(line[i])) ++i;
            token = line.substr(start, i - start);
        }
        // The whole field is the number: "12x" is no 12.
        const auto value = platform::readNumber(token, platform::NumberRule::Whole);
        if (!value) {
            fault = platform::trimWhiteSpace(token).empty()
                        ? fmt::format(msg::kInitializationFieldEmpty, lineNumber, field)
                        : fmt::format(msg::kInitializationFieldNotANumber, lineNumber, field, token);
            return values;
        }
        values.push_back(*value);
        separatorPending = false;
    }
    if (separatorPending && !values.empty())  // a separator ends the line
        fault = fmt::format(msg::kInitializationFieldEmpty, lineNumber, field);
    return values;
}

}  // namespace

std::optional<InitializationData> readInitializationData(std::string_view text, InitializationRefusal* refusal) {
    const auto refuse = [refusal](std::string why, bool missingNumber) -> std::optional<InitializationData> {
        if (refusal) *refusal = {std::move(why), missingNumber};
        return std::nullopt;
    };
    InitializationData data;
    bool first = true;
    std::size_t lineNumber = 0;
    // A carriage return and line feed end one line, so that the numbers named are the editor's.
    for (std::string_view line : platform::splitLines(text, platform::CrLf::OneLineEnd)) {
        ++lineNumber;
        line = platform::trimWhiteSpace(line);
        if (line.empty()) continue;
        std::string fault;
        const auto values = lineValues(line, lineNumber, fault);
        if (!fault.empty()) return refuse(std::move(fault), true);
        if (first) {
            // One number: a second would be dropped without a word ("70,5" once read as 70).
            if (values.size() > 1) return refuse(fmt::format(msg::kInitializationFirstLineOneValue, lineNumber,
                                                             values.size()), true);
            data.sigmaSquared = values.front();
            first = false;
        } else {
            data.variances.insert(data.variances.end(), values.begin(), values.end());
        }
    }
    if (first) return refuse("", true);
    if (!std::isfinite(data.sigmaSquared) || data.sigmaSquared <= 0.0)
        return refuse(fmt::format(msg::kSigmaSquaredRefused, data.sigmaSquared), false);
    for (const double value : data.variances)
        if (!std::isfinite(value)) return refuse(msg::kVarianceOutOfRange, false);
    return data;
}

std::optional<std::string> startingVariancesRefusal(const std::vector<double>& values, long q) {
    const auto at = [&](long i, long j) { return values[static_cast<std::size_t>(i * q + j)]; };
    for (long i = 0; i < q; ++i) {
        if (!(at(i, i) > 0.0)) return fmt::format(msg::kVarianceNotPositive, i + 1, at(i, i));
        for (long j = 0; j < i; ++j)
            if (at(i, j) != at(j, i)) return fmt::format(msg::kVariancesNotSymmetric, i + 1, j + 1);
    }
    // A Cholesky factorization succeeds exactly for a positive definite matrix.
    std::vector<double> l(values.size(), 0.0);
    for (long j = 0; j < q; ++j) {
        double d = at(j, j);
        for (long k = 0; k < j; ++k) d -= l[static_cast<std::size_t>(j * q + k)] * l[static_cast<std::size_t>(j * q + k)];
        if (!(d > 0.0)) return std::string(msg::kVariancesNotPositiveDefinite);
        const double root = std::sqrt(d);
        l[static_cast<std::size_t>(j * q + j)] = root;
        for (long i = j + 1; i < q; ++i) {
            double s = at(i, j);
            for (long k = 0; k < j; ++k)
                s -= l[static_cast<std::size_t>(i * q + k)] * l[static_cast<std::size_t>(j * q + k)];
            l[static_cast<std::size_t>(i * q + j)] = s / root;
        }
    }
    return std::nullopt;
}

}  // namespace norvatek
