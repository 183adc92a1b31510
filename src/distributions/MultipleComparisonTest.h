#pragma once
// MultipleComparisonTest: the groups of observations of a post-hoc comparison after a one-way analysis of
// variance, with the error sums that a concrete comparison computes and caches. Changing the groups
// drops the cached sums. NaN marks a missing observation.

#include <optional>
#include <vector>

namespace norvatek {

class MultipleComparisonTest {
public:
    using Group = std::vector<double>;

    MultipleComparisonTest() = default;
    virtual ~MultipleComparisonTest() = default;
    MultipleComparisonTest(const MultipleComparisonTest&) = default;
    MultipleComparisonTest& operator=(const MultipleComparisonTest&) = default;

    // Replace, insert or remove the group at index (std::out_of_range for a bad index).
    const std::vector<Group>& set(long index, Group element);
    void add(long index, Group element);
    const std::vector<Group>& remove(long index);
    long size() const { return static_cast<long>(m_groups.size()); }
    const Group& get(long index) const { return m_groups.at(static_cast<std::size_t>(index)); }
    // Number of observations (NaN entries are missing and not counted).
    long getTotalCount() const;

    // The base computes no sums: the stored value, or NaN while none is stored.
    virtual double getSumSquaredError();
    // The stored value, else getSumSquaredError() / size(), stored.
    virtual double getMeanSquaredError();
    // Hooks of a concrete comparison; the base answers 0.
    virtual double compute(long i, long j);
    virtual double getCriticalValue();

    // A plain comparison holding the same groups and cached sums.
    MultipleComparisonTest clone() const { return MultipleComparisonTest(*this); }

    const std::vector<Group>& groups() const { return m_groups; }
    void setGroups(std::vector<Group> groups);
    std::optional<double> sse() const { return m_sse; }
    void setSse(std::optional<double> v) { m_sse = v; }
    std::optional<double> mse() const { return m_mse; }
    void setMse(std::optional<double> v) { m_mse = v; }

protected:
    void clearSums() {
        m_sse.reset();
        m_mse.reset();
    }

    std::vector<Group> m_groups;
    // Absent until computed or set; a computed 0 (constant groups) stays cached.
    std::optional<double> m_sse;
    std::optional<double> m_mse;
};

}  // namespace norvatek
