// The line-oriented text format of Matrix: reading (`matrixScan`) and writing (`write`).

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "matrix/Matrix.h"
#include "matrix/Messages.h"
#include "platform/NumberText.h"
#include "platform/Alert.h"
#include "platform/Text.h"

namespace norvatek {

namespace {

// Lines end at LF, CR, NEL (U+0085) and the Unicode line and paragraph separators (U+2028, U+2029).
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t terminator = 0;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r') {
            terminator = 1;
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            terminator = 2;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            terminator = 3;
        }
        if (terminator == 0) {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        i += terminator;
        start = i;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == ';' || c == ',';
}

// Tokens between runs of separators.
std::vector<std::string_view> tokenize(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSeparator(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isSeparator(line[i])) ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// A header count: the whole part of the number as a 32-bit value; negative counts are taken as 0.
long headerCount(std::string_view token) {
    const double value = platform::readNumber(token).value_or(0.0);
    if (!(value > 0.0)) return 0;
    return static_cast<long>(
        std::min(std::trunc(value), static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

void Matrix::matrixScan(std::string_view text) {
    long row = -1;  // header not yet read
    long rows = 0;
    long cols = 0;
    for (std::string_view line : splitLines(text)) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '%') continue;
        const auto tokens = tokenize(line.substr(first));
        // Only lines that do not start with a number are skipped: a data row whose first element is 0
        // is data like any other.
        if (tokens.empty() || !platform::readNumber(tokens.front())) continue;

        if (row == -1) {
            if (tokens.size() < 2) {
                platform::alert(matrixmsg::kDataInputTitle, matrixmsg::kExpectColumns);
                return;
            }
            rows = headerCount(tokens[0]);
            cols = headerCount(tokens[1]);
            // Rows left out stay 0, but no input declares more elements than it has bytes: the storage
            // stays within a few times the input's size whatever the header claims.
            const auto bytes = static_cast<long>(text.size());
            if (cols > 0 && rows > bytes / cols) {
                platform::alert(matrixmsg::kDataInputTitle,
                                platform::stringWithFormat(matrixmsg::kSizeBeyondFile, rows, cols, bytes));
                return;
            }
            matrix(rows, cols);
            row = 0;
            continue;
        }
        std::size_t t = 0;
        while (t < tokens.size()) {
            if (row >= rows) {
                platform::alert(matrixmsg::kDataInputTitle, matrixmsg::kTooManyRows);
                return;
            }
            for (long j = 0; j < cols; ++j) {
                if (t >= tokens.size()) {
                    platform::alert(matrixmsg::kDataInputTitle, matrixmsg::kTooFewElements);
                    return;
                }
                set(row, j, platform::readNumber(tokens[t++]).value_or(0.0));
            }
            ++row;
        }
    }
}

std::string Matrix::writtenForm() const {
    std::string out = "% Rows\tColumns\n";
    out += platform::stringWithFormat("%ld\t%ld\n", m_m, m_n);
    out += "% Matrix elements\n";
    for (long i = 0; i < m_m; ++i) {
        for (long j = 0; j < m_n; ++j) out += platform::stringWithFormat("%f\t", get(i, j));
        out += "\n";
    }
    return out;
}

void Matrix::write(RichTextView& view) const {
    view.setRichText(true);
    view.append(writtenForm(), RichTextStyle::TitleBoldBlue12);
}

}  // namespace norvatek
