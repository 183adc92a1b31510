#include "classifiers/regression/OptimizationLogistic.h"

#include "data/core/Utilities.h"

#include <cmath>

namespace norvatek {

double OptimizationLogistic::scores(long i, const std::vector<double>& theta, long D, std::vector<double>& s) const {
    const double* row = m_Data.A()[i];
    double largest = 0.0;
    for (long k = 0; k + 1 < m_NumClasses; ++k) {
        const double* block = theta.data() + k * D;
        double score = 0.0;
        for (long l = 0; l < D; ++l) score += row[l] * block[l];
        s[static_cast<std::size_t>(k)] = score;
        // The first of equal maxima; a NaN score never wins.
        if (k == 0 || score > largest) largest = score;
    }
    return largest;
}

double OptimizationLogistic::objectiveFunction(const std::vector<double>& theta) {
    const long D = columns();
    const long n = static_cast<long>(m_cls.size());
    std::vector<double> s(static_cast<std::size_t>(m_NumClasses > 1 ? m_NumClasses - 1 : 0));
    double L = 0.0;
    for (long i = 0; i < n; ++i) {
        const double m = scores(i, theta, D, s);
        const long y = static_cast<long>(m_cls[static_cast<std::size_t>(i)]);
        const double v = y < m_NumClasses - 1 ? s[static_cast<std::size_t>(y)] : 0.0;
        double z = std::exp(-m);
        for (double score : s) z += std::exp(score - m);
        L -= m_weights[static_cast<std::size_t>(i)] * ((v - m) - std::log(z));
    }
    const long first = m_Intercept ? 1 : 0;
    for (long k = 0; k + 1 < m_NumClasses; ++k)
        for (long l = first; l < D; ++l) L += m_Ridge * theta[static_cast<std::size_t>(k * D + l)] * theta[static_cast<std::size_t>(k * D + l)];
    return L;
}

std::vector<double> OptimizationLogistic::evaluateGradient(const std::vector<double>& theta) {
    const long D = columns();
    const long n = static_cast<long>(m_cls.size());
    std::vector<double> g(theta.size(), 0.0);
    std::vector<double> s(static_cast<std::size_t>(m_NumClasses > 1 ? m_NumClasses - 1 : 0));
    for (long i = 0; i < n; ++i) {
        const double m = scores(i, theta, D, s);
        double z = std::exp(-m);
        for (double& score : s) z += score = std::exp(score - m);
        Utilities::normalize(s, z);
        const double w = m_weights[static_cast<std::size_t>(i)];
        const double* row = m_Data.A()[i];
        for (long k = 0; k + 1 < m_NumClasses; ++k) {
            const double f = w * s[static_cast<std::size_t>(k)];
            double* block = g.data() + k * D;
            for (long l = 0; l < D; ++l) block[l] += f * row[l];
        }
        const long y = static_cast<long>(m_cls[static_cast<std::size_t>(i)]);
        if (y < m_NumClasses - 1) {
            double* block = g.data() + y * D;
            for (long l = 0; l < D; ++l) block[l] -= w * row[l];
        }
    }
    const long first = m_Intercept ? 1 : 0;
    for (long k = 0; k + 1 < m_NumClasses; ++k)
        for (long l = first; l < D; ++l) g[static_cast<std::size_t>(k * D + l)] += 2.0 * m_Ridge * theta[static_cast<std::size_t>(k * D + l)];
    return g;
}

}  // namespace norvatek
