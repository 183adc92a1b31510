/*
 * Holds a square table of costs, with the actual class as row and the predicted class as column,
 * and uses it to cost predictions and to reweight a dataset. The costs start as 0 on the diagonal
 * and 1 elsewhere. They can then come from one of two text forms: a full matrix that states its
 * own size, or triples that change single cells of a matrix whose size is already set. Both
 * readers store cells as they go, so a false answer can leave the matrix partly filled.
 */
#include "classifiers/framework/CostMatrix.h"

#include "classifiers/framework/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "matrix/RichTextView.h"
#include "platform/Alert.h"
#include "platform/Text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace norvatek {

namespace {

using namespace classifiermsg;

// The whole token as a number ("-2", "0.5", "1e3"), or nothing.
std::optional<double> numberToken(std::string_view token) {
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is dropped first.
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ec != std::errc() || result.ptr != token.data() + token.size()) return std::nullopt;
    return value;
}

bool isSeparator(char c) {
    return c == ';' || c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Runs of separators count as one, so "1,,2" gives two fields. The views point into the text of
// the line, which must outlive them.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSeparator(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isSeparator(line[i])) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            if (start < text.size()) out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Tokens of the triple form: numbers, other words and line ends; "%" comments run to the line end.
struct Token {
    enum Kind { Number, Word, EndOfLine, EndOfFile } kind;
    double value = 0.0;
};

// A comment stops before its '\n', so the EndOfLine token still follows it. A '%' also ends a
// number or word that stands directly before it.
std::vector<Token> tripleTokens(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            tokens.push_back({Token::EndOfLine});
            ++i;
        } else if (c == '%') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else {
            const std::size_t start = i;
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '%')
                ++i;
            const auto number = numberToken(text.substr(start, i - start));
            tokens.push_back(number ? Token{Token::Number, *number} : Token{Token::Word});
        }
    }
    // This end mark lets readOldFormat look at tokens[t] without a bounds check, since it returns
    // once it meets the mark.
    tokens.push_back({Token::EndOfFile});
    return tokens;
}

bool isWhole(double value) {
    return value == std::floor(value);
}

}  // namespace

void CostMatrix::costMatrix(long size) {
    m_size = std::max(size, 0L);
    initialize();
}

void CostMatrix::costMatrixCopy(const CostMatrix& other) {
    m_size = other.m_size;
    m_matrix = other.m_matrix;
}

void CostMatrix::initialize() {
    m_matrix = Matrix(m_size, m_size, 1.0);
    for (long i = 0; i < m_size; ++i) m_matrix.set(i, i, 0.0);
}

// Subtracts each column's diagonal cell from the whole column, reading it first because the loop
// overwrites it. A column 2, 5 for class 0 becomes 0, 3. A cell smaller than its column's diagonal
// turns negative, which applyCostMatrix refuses.
void CostMatrix::normalize() {
    for (long j = 0; j < m_size; ++j) {
        const double diagonal = m_matrix.get(j, j);
        for (long i = 0; i < m_size; ++i) m_matrix.set(i, j, m_matrix.get(i, j) - diagonal);
    }
}

std::optional<std::vector<double>> CostMatrix::expectedCosts(std::span<const double> classProbs) const {
    if (static_cast<long>(classProbs.size()) != m_size) {
        platform::alert(kCostDataInputTitle, kProbabilityLength);
        return std::nullopt;
    }
    std::vector<double> costs(static_cast<std::size_t>(m_size), 0.0);
    for (long j = 0; j < m_size; ++j)
        for (long i = 0; i < m_size; ++i)
            costs[static_cast<std::size_t>(j)] +=
                classProbs[static_cast<std::size_t>(i)] * m_matrix.get(i, j);
    return costs;
}

double CostMatrix::getMaxCost(long classIndex) const {
    double max = -std::numeric_limits<double>::infinity();
    for (long j = 0; j < m_size; ++j) max = std::max(max, m_matrix.get(classIndex, j));
    return max;
}

// Scales row weights by the summed costs of their class while the total weight of the rows with a
// class stays the same. With class weights 60 and 20 and cost sums 1 and 5, the divisor is 60 +
// 100 = 160, the factors are 80 / 160 = 0.5 and 400 / 160 = 2.5, and the new class weights are 30
// and 50, again 80 together.
std::shared_ptr<InstancesDataset> CostMatrix::applyCostMatrix(const InstancesDataset& data) const {
    if (replaceStrings()) {
        platform::alert(kCostDataInputTitle, kNonFixedCosts);
        return nullptr;
    }
    if (data.classIndex() < 0) {
        platform::alert(kCostDataInputTitle, kClassIndexNotSet);
        return nullptr;
    }
    if (m_size != data.numClasses()) {
        platform::alert(kCostDataInputTitle, kWrongCostFormat);
        return nullptr;
    }
    std::vector<double> classWeights(static_cast<std::size_t>(m_size), 0.0);
    for (const auto& row : data.enumerateInstances()) {
        const double cls = row->classValue();
        if (!std::isnan(cls)) classWeights[static_cast<std::size_t>(cls)] += row->weight();
    }
    const double total = Utilities::sum(classWeights);
    for (long i = 0; i < m_size; ++i) {
        // The method is const, so a copy is normalized. Its finite diagonal cells are then 0,
        // which lets the second call pass this test.
        if (!Utilities::eq(m_matrix.get(i, i), 0.0)) {
            CostMatrix normalized;
            normalized.costMatrixCopy(*this);
            normalized.normalize();
            return normalized.applyCostMatrix(data);
        }
    }
    std::vector<double> factors(static_cast<std::size_t>(m_size), 0.0);
    double sumOfWeightFactors = 0.0;
    for (long c = 0; c < m_size; ++c) {
        double rowSum = 0.0;
        for (long j = 0; j < m_size; ++j) {
            if (m_matrix.get(c, j) < 0.0) {
                platform::alert(kCostDataInputTitle, kNegativeCostWeights);
                return nullptr;
            }
            rowSum += m_matrix.get(c, j);
        }
        factors[static_cast<std::size_t>(c)] = total * rowSum;
        sumOfWeightFactors += rowSum * classWeights[static_cast<std::size_t>(c)];
    }
    for (double& factor : factors) factor /= sumOfWeightFactors;
    std::vector<double> weights;
    weights.reserve(static_cast<std::size_t>(data.numInstances()));
    for (const auto& row : data.enumerateInstances()) {
        const double cls = row->classValue();
        // A row without a class has no factor and keeps its weight, so the list still holds one
        // entry per row, in data order.
        weights.push_back(std::isnan(cls) ? row->weight()
                                          : row->weight() * factors[static_cast<std::size_t>(cls)]);
    }
    return data.resampleWithWeights(weights);
}

// The first line that starts with a number gives the size, and later numbers fill the rows. Lines
// that start with '%' or a word are skipped, so text in the layout of write can be read back, to
// its six decimals.
bool CostMatrix::costMatrixString(std::string_view text) {
    bool haveSize = false;
    long row = 0;
    std::vector<double> pending;
    for (std::string_view line : lines(text)) {
        const auto tokens = fields(line);
        if (tokens.empty() || tokens.front().front() == '%') continue;
        const auto first = numberToken(tokens.front());
        if (!first) continue;
        if (!haveSize) {
            if (tokens.size() < 2 || !numberToken(tokens[1])) {
                platform::alert(kMatrixDataInputTitle, kExpectColumns);
                return false;
            }
            costMatrix(static_cast<long>(*first));
            haveSize = true;
            continue;
        }
        for (std::string_view token : tokens) {
            const auto value = numberToken(token);
            if (!value) break;
            pending.push_back(*value);
        }
        // Rows need not match lines: for size 3, the lines "0 1" and "2 1 0 3" collect six values
        // and fill two rows.
        while (!pending.empty() && static_cast<long>(pending.size()) >= std::max(m_size, 1L)) {
            if (row >= m_size) {
                platform::alert(kCostDataInputTitle, kTooManyRows);
                return false;
            }
            for (long c = 0; c < m_size; ++c) m_matrix.set(row, c, pending[static_cast<std::size_t>(c)]);
            pending.erase(pending.begin(), pending.begin() + m_size);
            ++row;
        }
    }
    if (!haveSize) {
        platform::alert(kCostDataInputTitle, kExpectRows);
        return false;
    }
    // Values too few for a whole row are refused here, even when they follow the last full row.
    if (row < m_size || !pending.empty()) {
        platform::alert(kCostDataInputTitle, kTooFewElements);
        return false;
    }
    return true;
}

// The size must be set beforehand, as initialize keeps it. The triple "0 1 5" puts 5 in row 0,
// column 1. Cells that no triple names keep their default, and a repeated pair takes its last
// cost.
bool CostMatrix::readOldFormat(std::string_view text) {
    initialize();
    const auto tokens = tripleTokens(text);
    std::size_t t = 0;
    auto fail = [](const char* message) {
        platform::alert(kCostMatrixTitle, message);
        return false;
    };
    // Line ends are skipped just between triples. Inside a triple they are an error, though
    // several triples may share a line.
    while (true) {
        while (tokens[t].kind == Token::EndOfLine) ++t;
        if (tokens[t].kind == Token::EndOfFile) return true;
        if (tokens[t].kind != Token::Number) return fail(kOnlyNumbersFirst);
        const double first = tokens[t++].value;
        if (!isWhole(first)) return fail(kFirstNumberIndex);
        if (first < 0 || first >= static_cast<double>(m_size)) return fail(kClassIndexRangeFirst);
        if (tokens[t].kind == Token::EndOfFile) return fail(kPrematureEndOfFile);
        if (tokens[t].kind == Token::EndOfLine) return fail(kPrematureEndOfLine);
        if (tokens[t].kind != Token::Number) return fail(kOnlyNumbersSecond);
        const double second = tokens[t++].value;
        if (!isWhole(second)) return fail(kSecondNumberIndex);
        if (second < 0 || second >= static_cast<double>(m_size)) return fail(kClassIndexRangeSecond);
        if (first == second) return fail(kDiagonalNonZero);
        if (tokens[t].kind == Token::EndOfFile) return fail(kPrematureEndOfFine);
        if (tokens[t].kind == Token::EndOfLine) return fail(kPrematureEndOfLine);
        if (tokens[t].kind != Token::Number) return fail(kOnlyNumbersThird);
        const double cost = tokens[t++].value;
        // The negated test refuses NaN as well as 0 and negative costs.
        if (!(cost > 0)) return fail(kOnlyPositiveWeights);
        m_matrix.set(static_cast<long>(first), static_cast<long>(second), cost);
    }
}

void CostMatrix::write(RichTextView& view) const {
    std::string text = "% Rows\tColumns\n";
    text += platform::stringWithFormat("%ld\t%ld\n", m_size, m_size);
    // This heading must not start with a number, or costMatrixString would read it as cells.
    text += " Matrix elements\n";
    for (long i = 0; i < m_size; ++i) {
        for (long j = 0; j < m_size; ++j) text += platform::stringWithFormat("%lf\t", m_matrix.get(i, j));
        text += "\n";
    }
    view.setRichText(true);
    view.append(text, RichTextStyle::TitleBoldBlue12);
}

std::string CostMatrix::toString() const {
    double max = 0.0;
    bool fractional = false;
    for (long i = 0; i < m_size; ++i) {
        for (long j = 0; j < m_size; ++j) {
            const double v = m_matrix.get(i, j);
            // The factor leaves room for the minus sign: -5 counts as 55 and gets two characters.
            const double u = v < 0 ? -11.0 * v : v;
            max = std::max(max, u);
            // A whole number gives log10(0), which is minus infinity and fails the test; -2 means
            // a distance of 0.01.
            if (!fractional && std::log10(std::fabs(u - std::round(u))) >= -2) fractional = true;
        }
    }
    long width = 0;
    // 150 gives 2.17 + 1, cut to 3 characters; 150.25 gives 2.17 + 4, cut to 6, which covers the
    // point and two decimals.
    if (max > 0) width = static_cast<long>(std::log10(max) + (fractional ? 4 : 1));
    width = std::max(width, 0L);
    std::string text;
    for (long i = 0; i < m_size; ++i) {
        for (long j = 0; j < m_size; ++j)
            text += " " + Utilities::doubleToString(m_matrix.get(i, j), width, fractional ? 2 : 0);
        text += "\n";
    }
    return text;
}

}  // namespace norvatek
