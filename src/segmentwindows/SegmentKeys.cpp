/*
 * Turns the segments of a run's rows into a table, that table into the text of the keys file, and
 * the same table into means and shares per segment. The table comes first: it carries the segment
 * in a last column named by kSegmentKey, and the other two functions look that column up by name.
 * No state is kept between calls; each result is built afresh from the arguments.
 */
#include "segmentwindows/SegmentKeys.h"

#include "data/text/UnicodeText.h"
#include "platform/NumberText.h"
#include "segmentwindows/WindowControls.h"

#include <cmath>
#include <limits>

namespace norvatek {

namespace {

constexpr const char* kObservationKey = "Observation";
constexpr const char* kCrLf = "\r\n";

// A sum that keeps the low-order bits each addition loses (Neumaier), so a mean over many rows is the
// correctly rounded one in all but pathological cases.
class CompensatedSum {
public:
    void add(double value) {
        const double t = m_sum + value;
        // The larger operand keeps its digits in the addition, so subtracting in this order
        // recovers what the smaller one lost. Adding 1e16, 1 and -1e16 leaves m_sum at 0 but
        // m_compensation at 1, so value() answers 1.
        m_compensation += std::abs(m_sum) >= std::abs(value) ? (m_sum - t) + value : (value - t) + m_sum;
        m_sum = t;
    }
    double value() const { return m_sum + m_compensation; }

private:
    double m_sum = 0.0;
    double m_compensation = 0.0;
};

// Text without a readable number becomes NaN, which carries through the sum and makes that
// segment's mean NaN instead of counting the cell as 0.
double cellNumber(const std::string& text) {
    return platform::readNumber(text, platform::NumberRule::Leading).value_or(std::numeric_limits<double>::quiet_NaN());
}

}  // namespace

RowTable segmentKeysTable(const RowTable& rows,
                          const std::function<std::optional<std::string>(std::size_t row)>& segmentOfRow) {
    std::vector<std::size_t> columns;
    std::vector<std::string> keys;
    for (std::size_t c = 0; c < rows.columnCount(); ++c) {
        if (rows.keys()[c] == kSegmentKey) continue;  // replaced by the run's segment
        columns.push_back(c);
        keys.push_back(rows.keys()[c]);
    }
    keys.emplace_back(kSegmentKey);
    RowTable table(std::move(keys));
    table.reserve(rows.rowCount());
    for (std::size_t r = 0; r < rows.rowCount(); ++r) {
        std::optional<std::string> segment = segmentOfRow(r);
        if (!segment) continue;
        std::vector<std::string> values;
        values.reserve(columns.size() + 1);
        for (std::size_t c : columns) values.push_back(rows.value(r, c));
        // Pushed last to match the key order, where the segment name was also added after the
        // copied columns.
        values.push_back(std::move(*segment));
        table.appendRow(std::move(values));
    }
    return table;
}

std::string segmentKeysText(const RowTable& keys, bool header) {
    const auto observation = keys.columnIndex(kObservationKey);
    const auto segment = keys.columnIndex(kSegmentKey);
    std::vector<std::size_t> columns;
    for (std::size_t c = 0; c < keys.columnCount(); ++c) {
        const std::string folded = foldCase(keys.keys()[c]);
        // Folding also keeps out a column such as "SEGMENT", so these two names stand only at the
        // ends of the header.
        if (folded != "observation" && folded != "segment") columns.push_back(c);
    }
    std::string text;
    if (header) {
        text += kObservationKey;
        for (std::size_t c : columns) text += " " + keys.keys()[c];
        text += std::string(" Segment") + kCrLf;
    }
    for (std::size_t r = 0; r < keys.rowCount(); ++r) {
        // Without an observation column the line starts with the blank, so its separators still
        // match the header's.
        if (observation) text += keys.value(r, *observation);
        for (std::size_t c : columns) {
            text.push_back(' ');
            text += keys.value(r, c);
        }
        text.push_back(' ');
        if (segment) text += keys.value(r, *segment);
        text += kCrLf;
    }
    return text;
}

AverageSegmentsTable averageSegments(const RowTable& keys, const std::vector<std::string>& variables) {
    std::vector<std::optional<std::size_t>> columns;
    for (const std::string& variable : variables) columns.push_back(keys.columnIndex(variable));
    const auto segmentColumn = keys.columnIndex(kSegmentKey);
    if (!segmentColumn) return {};

    std::vector<std::size_t> usable;
    int segments = std::numeric_limits<int>::min();
    for (std::size_t r = 0; r < keys.rowCount(); ++r) {
        bool available = true;
        // One "N/A" drops the row from the means of all variables, so they rest on the same rows.
        // A variable without a column drops nothing; its mean is NaN for each segment that has
        // rows.
        for (const auto& c : columns)
            if (c && keys.value(r, *c) == "N/A") available = false;
        if (!available) continue;
        usable.push_back(r);
        segments = std::max(segments, integerValue(keys.value(r, *segmentColumn)));
    }
    if (usable.empty() || segments < 1) return {};

    const std::size_t p = variables.size();
    const auto k = static_cast<std::size_t>(segments);
    std::vector<std::vector<CompensatedSum>> sums(k, std::vector<CompensatedSum>(p));
    std::vector<std::size_t> counts(k, 0);
    for (std::size_t r : usable) {
        const int s = integerValue(keys.value(r, *segmentColumn));
        // No upper check is needed, as k is the maximum over these same rows. A skipped row still
        // counts in n, the divisor of the shares.
        if (s < 1) continue;
        const auto index = static_cast<std::size_t>(s - 1);
        ++counts[index];
        for (std::size_t j = 0; j < p; ++j)
            sums[index][j].add(columns[j] ? cellNumber(keys.value(r, *columns[j]))
                                          : std::numeric_limits<double>::quiet_NaN());
    }
    AverageSegmentsTable table;
    table.reserve(k);
    const double n = static_cast<double>(usable.size());
    for (std::size_t s = 0; s < k; ++s) {
        std::vector<double> row;
        row.reserve(p + 2);
        // A segment number that no row carries still gets its line, with means 0 instead of 0 / 0.
        // Segments 1, 1, 3, 3 give k = 3 and the shares 0.5, 0 and 0.5.
        for (std::size_t j = 0; j < p; ++j)
            row.push_back(counts[s] == 0 ? 0.0 : sums[s][j].value() / static_cast<double>(counts[s]));
        // Every segment's share is n_k / n, a lone segment's too (its share is 1).
        row.push_back(static_cast<double>(counts[s]) / n);
        row.push_back(static_cast<double>(s + 1));
        table.push_back(std::move(row));
    }
    return table;
}

}  // namespace norvatek
