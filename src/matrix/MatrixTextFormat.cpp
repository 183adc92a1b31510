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
#include "matrix/TextFormatSupport.h"
#include "platform/NumberText.h"
#include "platform/Alert.h"
#include "platform/Text.h"

namespace norvatek {

void Matrix::matrixScan(std::string_view text) {
    long row = -1;  // header not yet read
    long rows = 0;
    long cols = 0;
    for (const TokenLine& line : tokenLines(text)) {
        const auto& tokens = line.tokens;
        // No line with tokens is skipped: a data row whose first element is 0 is data like any other, and a
        // token that is not a number is refused wherever it stands.
        if (row == -1) {
            if (const auto refusal = headerNotNumbers(line, 2)) {
                platform::alert(matrixmsg::kDataInputTitle, *refusal);
                return;
            }
            // A header of no rows is a line to ignore, as every line whose leading number is 0 is.
            if (headerOfNoRows(tokens)) continue;
            if (tokens.size() < 2) {
                platform::alert(matrixmsg::kDataInputTitle, matrixmsg::kExpectColumns);
                return;
            }
            if (const auto negative = negativeHeaderCount(tokens, {"rows", "columns"})) {
                platform::alert(matrixmsg::kDataInputTitle, *negative);
                return;
            }
            rows = headerCount(tokens[0]);
            cols = headerCount(tokens[1]);
            // Rows left out stay 0, but no input declares more elements than it has bytes: the storage
            // stays within a few times the input's size whatever the header claims. A row of no columns
            // still takes its row's place, so it counts as one element.
            const auto bytes = static_cast<long>(text.size());
            if (rows > bytes / std::max(cols, 1L)) {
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
                std::string refusal;
                const auto value = readElement(line, t++, refusal);
                if (!value) {
                    platform::alert(matrixmsg::kDataInputTitle, refusal);
                    return;
                }
                set(row, j, *value);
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
