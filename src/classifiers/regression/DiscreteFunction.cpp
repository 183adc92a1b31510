/*
 * Builds, orders, merges and scales two parallel lists, points and their values, matched by
 * position. The constructors fill in missing values, and the mutating steps return the object
 * itself so that calls can be chained. To merge duplicates after appending another function, sort
 * has to run before unique, which compares neighbours only; normalize can then bring the values to
 * a sum of 1.
 */
#include "classifiers/regression/DiscreteFunction.h"

#include "classifiers/regression/RegressionMessages.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Text.h"

#include <algorithm>
#include <numeric>

namespace norvatek {

DiscreteFunction::DiscreteFunction(std::vector<double> points) : m_points(std::move(points)) {
    formalize();
}

DiscreteFunction::DiscreteFunction(std::vector<double> points, std::vector<double> values)
    : m_points(std::move(points)), m_values(std::move(values)) {
    formalize();
}

DiscreteFunction& DiscreteFunction::formalize() {
    if (!m_points.empty() && m_values.empty()) {
        m_values.assign(m_points.size(), 1.0 / static_cast<double>(m_points.size()));
    } else if (m_points.empty() && !m_values.empty()) {
        platform::alert(regressionmsg::kDiscretizeError, regressionmsg::kSizesDoNotMatch);
    }
    return *this;
}

DiscreteFunction& DiscreteFunction::normalize() {
    if (m_values.empty()) return *this;
    const double sum = std::accumulate(m_values.begin(), m_values.end(), 0.0);
    // The test sum == sum fails only for NaN. Values 1 and 3 have the sum 4 and become 0.25 and
    // 0.75; a sum of 0 is left alone because dividing by it would give infinities or NaN.
    if (sum != 0.0 && sum != 1.0 && sum == sum)
        for (double& value : m_values) value /= sum;
    return *this;
}

// Sorts positions instead of the points themselves, so that one order rearranges both lists. The
// sort is stable: equal points keep their earlier order.
DiscreteFunction& DiscreteFunction::sort() {
    std::vector<std::size_t> order(m_points.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return m_points[a] < m_points[b]; });
    std::vector<double> points;
    std::vector<double> values;
    for (std::size_t i : order) {
        points.push_back(m_points[i]);
        if (i < m_values.size()) values.push_back(m_values[i]);
    }
    m_points = std::move(points);
    m_values = std::move(values);
    return *this;
}

// Needs a value for every point. Points 1, 1, 2 with values 0.2, 0.3, 0.5 become 1, 2 with 0.5,
// 0.5, while points 1, 2, 1 stay as they are.
DiscreteFunction& DiscreteFunction::unique() {
    if (m_points.size() < 2) return *this;
    std::vector<double> points{m_points[0]};
    std::vector<double> values{m_values[0]};
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        if (m_points[i] == points.back()) {
            values.back() += m_values[i];
        } else {
            points.push_back(m_points[i]);
            values.push_back(m_values[i]);
        }
    }
    m_points = std::move(points);
    m_values = std::move(values);
    return *this;
}

DiscreteFunction& DiscreteFunction::plusEquals(const DiscreteFunction& other) {
    m_points.insert(m_points.end(), other.m_points.begin(), other.m_points.end());
    m_values.insert(m_values.end(), other.m_values.begin(), other.m_values.end());
    return *this;
}

DiscreteFunction DiscreteFunction::plus(const DiscreteFunction& other) const {
    DiscreteFunction result = clone();
    result.plusEquals(other);
    return result;
}

DiscreteFunction& DiscreteFunction::timesEquals(double factor) {
    for (double& value : m_values) value *= factor;
    return *this;
}

std::string DiscreteFunction::toString() const {
    std::string text = platform::stringWithFormat("\t%@", Utilities::padLeft("Points", 12));
    text += platform::stringWithFormat("\t%@", Utilities::padLeft("Values\n\n", 12));
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        // A point without a value prints as 0 instead of reading past the end of the values.
        const double value = i < m_values.size() ? m_values[i] : 0.0;
        text += platform::stringWithFormat("\t%@\t%@\n", Utilities::doubleToString(m_points[i], 12, 5),
                                           Utilities::doubleToString(value, 12, 5));
    }
    return text;
}

}  // namespace norvatek
