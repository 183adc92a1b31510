/*
 * Edits a list of observation groups and keeps the cached error sums in step with it. Edits by
 * index go through checkedIndex before they touch the list, so a bad index throws with groups and
 * sums unchanged, while a completed edit drops both sums. The mean is derived on demand from the
 * virtual sum.
 */
#include "distributions/MultipleComparisonTest.h"

#include "data/core/PresentValues.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace norvatek {
namespace {

std::size_t checkedIndex(long index, std::size_t size) {
    if (index < 0 || static_cast<std::size_t>(index) >= size)
        throw std::out_of_range("group index out of range");
    return static_cast<std::size_t>(index);
}

}  // namespace

const std::vector<MultipleComparisonTest::Group>& MultipleComparisonTest::set(long index, Group element) {
    m_groups[checkedIndex(index, m_groups.size())] = std::move(element);
    clearSums();
    return m_groups;
}

void MultipleComparisonTest::add(long index, Group element) {
    // One past the end is valid here: with 3 groups, index 3 appends and 4 throws.
    const std::size_t at = checkedIndex(index, m_groups.size() + 1);
    m_groups.insert(m_groups.begin() + static_cast<std::ptrdiff_t>(at), std::move(element));
    clearSums();
}

const std::vector<MultipleComparisonTest::Group>& MultipleComparisonTest::remove(long index) {
    m_groups.erase(m_groups.begin() + static_cast<std::ptrdiff_t>(checkedIndex(index, m_groups.size())));
    clearSums();
    return m_groups;
}

void MultipleComparisonTest::setGroups(std::vector<Group> groups) {
    m_groups = std::move(groups);
    clearSums();
}

long MultipleComparisonTest::getTotalCount() const {
    long count = 0;
    for (const Group& group : m_groups)
        count += static_cast<long>(presentCount(group));
    return count;
}

double MultipleComparisonTest::getSumSquaredError() {
    return m_sse.value_or(std::numeric_limits<double>::quiet_NaN());
}

double MultipleComparisonTest::getMeanSquaredError() {
    // The virtual call lets a derived class supply the sum; the quotient is then kept until the
    // groups change or setMse replaces it.
    if (!m_mse) m_mse = getSumSquaredError() / static_cast<double>(size());
    return *m_mse;
}

double MultipleComparisonTest::compute(long, long) {
    return 0.0;
}

double MultipleComparisonTest::getCriticalValue() {
    return 0.0;
}

}  // namespace norvatek
