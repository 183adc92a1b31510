#pragma once
// A row of weight 0 counts as a row removed for whatever a learner, a filter or an evaluator computes from the
// data: its rules, cut points, ranges, moments and counts. Such a row is still filtered and still answered,
// but it moves nothing. Every place that computes from rows takes them from here, so that the rule cannot
// differ between two of them (a learner, a filter applied alone, the same filter inside a learner).

#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>

namespace norvatek {

// A weight that no sum can take: not a number, infinite or below 0. Learners, evaluators and filters refuse
// a row of such a weight, naming it.
inline bool isUsableWeight(double w) { return std::isfinite(w) && w >= 0.0; }

// The position (from 0) of the first row whose weight is not usable; -1 when every one is.
inline long firstUnusableWeight(const InstancesDataset& data) {
    const auto& rows = data.enumerateInstances();
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r] && !isUsableWeight(rows[r]->weight())) return static_cast<long>(r);
    return -1;
}

// A weight as the refusals write it: "NaN", "infinity", "-infinity" or its plain decimal digits.
inline std::string weightText(double w) {
    if (std::isnan(w)) return "NaN";
    if (std::isinf(w)) return w > 0 ? "infinity" : "-infinity";
    if (w == 0.0) return "0";
    // Fixed notation of the shortest digits that read back to the weight; 400 places hold the smallest one.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), w, std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}

// Whether the row counts for what is computed from the data. A weight that is no number is kept: the checks
// of the weights refuse it by its row.
inline bool weighsSomething(const Instance& row) { return row.weight() != 0.0; }

// The rows of the data that weigh something: the data itself when every row does, otherwise a copy of the
// others (same header, relation and class) that this object holds.
class RowsThatWeigh {
public:
    explicit RowsThatWeigh(const InstancesDataset& data) : m_rows(&data) {
        for (const auto& row : data.enumerateInstances())
            if (row && !weighsSomething(*row)) {
                m_copy = data.copyOfRows(weighsSomething);
                m_rows = m_copy.get();
                break;
            }
    }
    const InstancesDataset& operator*() const { return *m_rows; }
    const InstancesDataset* operator->() const { return m_rows; }
    // True when some row weighed 0 and was left out.
    bool leftOutRows() const { return m_copy != nullptr; }
    // The copy without the rows of weight 0; nothing when no row was left out.
    const std::shared_ptr<InstancesDataset>& copy() const { return m_copy; }

private:
    const InstancesDataset* m_rows;
    std::shared_ptr<InstancesDataset> m_copy;
};

}  // namespace norvatek
