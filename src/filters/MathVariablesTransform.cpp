#include "filters/MathVariablesTransform.h"

#include "data/core/Utilities.h"
#include "data/expressions/MathematicalExpression.h"
#include "filters/Messages.h"
#include "filters/RangeArchive.h"
#include "platform/KeyedArchive.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>

namespace norvatek {

namespace {
const std::array<std::string, 8> kSymbols{"X", "MAX", "MIN", "MEAN", "SD", "COUNT", "SUM", "SUMSQUARED"};
}

MathVariablesTransform::MathVariablesTransform() = default;
MathVariablesTransform::~MathVariablesTransform() = default;

const char* MathVariablesTransform::inputTitle() const { return filtermsg::kTransformInputTitle; }
const char* MathVariablesTransform::inputText() const { return filtermsg::kNoInputInstanceFormat; }
const char* MathVariablesTransform::batchTitle() const { return filtermsg::kTransformBatchTitle; }

bool MathVariablesTransform::setInputFormat(const InstancesDataset& instanceInfo) {
    m_SelectCols.setUpper(instanceInfo.numAttributes() - 1);
    return FirstBatchStatisticsFilter::setInputFormat(instanceInfo);
}

void MathVariablesTransform::computeStatistics(const InstancesDataset& rows) {
    MathematicalExpression parser;
    m_expTree = parser.parse(getExpression());
    // A symbol the expression cannot know has been alerted; the data then stay as they are rather than
    // every value becoming missing.
    if (m_expTree && !m_expTree->bindSymbols(kSymbols)) m_expTree.reset();
    const long n = rows.numAttributes();
    std::vector<std::vector<double>> table(static_cast<std::size_t>(n));
    for (long j = 0; j < n; ++j) {
        if (!processed(j)) continue;
        const auto stats = rows.attributeStats(j).numericStats();
        if (!stats) continue;
        // The spread in two passes and in units of the values' magnitude: the running sum of squares loses
        // digits to a large mean, and lies beyond the range of numbers for values near 1e300 (or below it
        // near 1e-300), where the spread itself is a number.
        const double spread = stats->count > 1 ? rows.stdDevIndex(j) : stats->stdDev;
        table[static_cast<std::size_t>(j)] = {0.0,    stats->max,   stats->min, stats->mean,
                                              spread, stats->count, stats->sum, stats->sumSq};
    }
    m_attStats = std::move(table);
}

void MathVariablesTransform::convertValues(std::span<double> values) {
    if (!m_expTree) return;  // nothing parsed: the values stay as they are
    const long n = std::min<long>(static_cast<long>(values.size()), m_InputFormat->numAttributes());
    for (long j = 0; j < n; ++j) {
        double& x = values[static_cast<std::size_t>(j)];
        auto& symbols = (*m_attStats)[static_cast<std::size_t>(j)];
        if (std::isnan(x) || symbols.empty() || !m_SelectCols.isInRange(j)) continue;
        symbols[0] = x;
        const double result = m_expTree->evalBound(symbols);
        x = std::isfinite(result) ? result : Instance::missingValue();
    }
}

std::vector<Option> MathVariablesTransform::listOptions() const {
    return {Option("\tSpecify the expression to apply. Eg. pow(X,6)/(MEAN+MAX) \n\tSupported operators are +, -, *, "
                   "/, pow, log,\n\tabs, cos, exp, sqrt, tan, sin, ceil, floor, rint, (, ), \n\tMEAN, MAX, MIN, SD, "
                   "COUNT, SUM, SUMSQUARED, ifelse",
                   "E", 1, "-E <expression>"),
            Option("\tSpecify list of columns to ignore. First and last are valid\n \tindexes. (default none)", "R", 1,
                   "-R <index1,index2-index4,...>"),
            Option("\tInvert matching sense (i.e. only modify specified columns)", "V", 0, "-V")};
}

void MathVariablesTransform::setOptions(std::vector<std::string>& options) {
    Filter::setOptions(options);
    const auto expression = Utilities::getOption("E", options);
    setExpression(expression && !expression->empty() ? *expression : m_defaultExpression);
    if (const auto range = Utilities::getOption("R", options); range && !range->empty()) setIgnoreRange(*range);
    setInvertSelection(Utilities::getFlag("V", options));
    // A range given after the input format learns its bounds from it, and the statistics start anew.
    reapplyInputFormat();
}

std::vector<std::string> MathVariablesTransform::getOptions() const {
    auto options = Filter::getOptions();
    options.push_back("-E " + getExpression());
    if (getInvertSelection()) options.push_back("-V");
    if (const auto range = getIgnoreRange(); !range.empty()) options.push_back("-R " + range);
    return options;
}

void MathVariablesTransform::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeString(m_expression, "Expression");
    coder.encodeObject(&m_SelectCols, "SelectCols");
    Filter::encodeWithCoder(coder);
    // What the first batch taught: the statistics, and whether the expression could be used with them.
    if (m_attStats) {
        platform::Json stats = platform::Json::array();
        for (const auto& row : *m_attStats) stats.push_back(row);
        coder.encodeJson(stats, "AttStats");
        coder.encodeBool(m_expTree != nullptr, "ExpressionUsable");
    }
}

void MathVariablesTransform::initWithCoder(platform::KeyedUnarchiver& coder) {
    if (coder.containsValueForKey("Expression")) m_expression = coder.decodeString("Expression");
    restoreRange(coder, "SelectCols", m_SelectCols);
    Filter::initWithCoder(coder);
    m_attStats.reset();
    m_expTree.reset();
    const platform::Json stats = coder.decodeJson("AttStats");
    if (!stats.is_array()) return;
    std::vector<std::vector<double>> table;
    for (const auto& row : stats) {
        if (!row.is_array()) throw platform::ArchiveError("Damaged statistics in the MathVariablesTransform archive");
        table.emplace_back();
        for (const auto& x : row) {
            if (!x.is_number()) throw platform::ArchiveError("Damaged statistics in the MathVariablesTransform archive");
            table.back().push_back(x.get<double>());
        }
    }
    m_attStats = std::move(table);
    // The expression parsed and bound when it was archived, so it does so again without a word.
    if (coder.decodeBool("ExpressionUsable")) {
        m_expTree = MathematicalExpression().parse(getExpression());
        if (m_expTree && !m_expTree->bindSymbols(kSymbols)) m_expTree.reset();
    }
}

}  // namespace norvatek
