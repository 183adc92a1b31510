/*
 * Estimates one quantile from a stream using five markers, each with a height, a position and a
 * desired position. add stores the first five values as they come, and the fifth makes initialize
 * sort them into starting heights. From the sixth on, add shifts positions and lets
 * adjustMarkerHeights move the inner markers, the middle of which getQuantile returns.
 */
#include "bigdata/IncrementalQuantileEstimator.h"

#include "bigdata/Messages.h"
#include "platform/Alert.h"

#include <algorithm>

namespace norvatek {

IncrementalQuantileEstimator::IncrementalQuantileEstimator() {
    initialize();
}

IncrementalQuantileEstimator::IncrementalQuantileEstimator(double p) : m_p(p) {
    initialize();
}

void IncrementalQuantileEstimator::initialize() {
    m_nPrime = {1, 1 + 2 * m_p, 1 + 4 * m_p, 3 + 2 * m_p, 5};
    m_nPrimeIncrement = {0, m_p / 2, m_p, (1 + m_p) / 2, 1};
    std::sort(m_q.begin(), m_q.begin() + std::min<std::int64_t>(m_count, 5));
}

void IncrementalQuantileEstimator::add(double x) {
    if (m_count < 5) {
        m_q[static_cast<std::size_t>(m_count++)] = x;
        // The second call sorts the heights and picks up a p set after construction: for p = 0.9
        // the desired positions become 1, 2.8, 4.6, 4.8 and 5.
        if (m_count == 5) initialize();
        return;
    }
    int k = 4;
    if (x < m_q[0]) {
        m_q[0] = x;
        k = 1;
    } else {
        bool found = false;
        for (int i = 1; i <= 4; ++i)
            if (m_q[i - 1] <= x && x < m_q[i]) {
                k = i;
                found = true;
                break;
            }
        if (!found && x > m_q[4]) m_q[4] = x;
    }
    for (int i = k; i < 5; ++i) m_n[i] += 1;
    for (int i = 0; i < 5; ++i) m_nPrime[i] += m_nPrimeIncrement[i];
    adjustMarkerHeights();
}

double IncrementalQuantileEstimator::calculatePSquared(double qp1, double q, double qm1, double d, double np1,
                                                       double n, double nm1) {
    return q + d / (np1 - nm1) * ((n - nm1 + d) * (qp1 - q) / (np1 - n) + (np1 - n - d) * (q - qm1) / (n - nm1));
}

void IncrementalQuantileEstimator::adjustMarkerHeights() {
    for (int i = 1; i <= 3; ++i) {
        double d = m_nPrime[i] - m_n[i];
        // A marker moves one position at a time, and only across a gap wider than 1, so positions
        // stay distinct and no divisor becomes zero. With p = 0.5 and the values 1 to 7 in order,
        // the fourth marker stands at 4, wants 5.5 and moves to 5, its height rising from 4 to 5.
        if ((d >= 1 && m_n[i + 1] - m_n[i] > 1) || (d <= -1 && m_n[i - 1] - m_n[i] < -1)) {
            d = d >= 0 ? 1 : -1;
            const double h =
                calculatePSquared(m_q[i + 1], m_q[i], m_q[i - 1], d, m_n[i + 1], m_n[i], m_n[i - 1]);
            // Heights must stay in ascending order because add finds a value's cell by them; a
            // parabola that leaves the neighbours' range gives way to a straight line.
            if (m_q[i - 1] < h && h < m_q[i + 1]) {
                m_q[i] = h;
            } else {
                const int j = i + static_cast<int>(d);
                m_q[i] = m_q[i] + d * (m_q[j] - m_q[i]) / (m_n[j] - m_n[i]);
            }
            m_n[i] += d;
        }
    }
}

std::optional<double> IncrementalQuantileEstimator::getQuantile() const {
    if (m_count < 5) {
        platform::alert(bigdatamsg::kQuantileCalculationError, bigdatamsg::kFewerThanFive, {"Ok"});
        return std::nullopt;
    }
    // Small estimates are returned as they are, never rounded to 0.
    return m_q[2];
}

std::string IncrementalQuantileEstimator::globalInfo() {
    return bigdatamsg::kIncrementalQuantileInfo;
}

}  // namespace norvatek
