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

void OptimizationLogistic::probabilities(long i, const std::vector<double>& theta, long D, std::vector<double>& p) const {
    const double m = scores(i, theta, D, p);
    double z = std::exp(-m);
    for (double& score : p) z += score = std::exp(score - m);
    Utilities::normalize(p, z);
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
        probabilities(i, theta, D, s);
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

std::vector<double> OptimizationLogistic::hessianMatrix(const std::vector<double>& theta) const {
    const long D = columns();
    const long n = static_cast<long>(m_cls.size());
    const long K1 = m_NumClasses > 1 ? m_NumClasses - 1 : 0;
    const auto P = static_cast<std::size_t>(K1 * D);
    std::vector<double> H(P * P, 0.0);
    std::vector<double> s(static_cast<std::size_t>(K1));
    for (long i = 0; i < n; ++i) {
        probabilities(i, theta, D, s);
        const double w = m_weights[static_cast<std::size_t>(i)];
        const double* row = m_Data.A()[i];
        for (long j = 0; j < K1; ++j)
            for (long k = 0; k <= j; ++k) {
                const double pj = s[static_cast<std::size_t>(j)], pk = s[static_cast<std::size_t>(k)];
                const double c = w * pj * ((j == k ? 1.0 : 0.0) - pk);
                for (long l = 0; l < D; ++l)
                    for (long q = 0; q < D; ++q)
                        H[static_cast<std::size_t>(j * D + l) * P + static_cast<std::size_t>(k * D + q)] +=
                            c * row[l] * row[q];
            }
    }
    for (std::size_t a = 0; a < P; ++a)
        for (std::size_t b = a + 1; b < P; ++b) H[a * P + b] = H[b * P + a];
    const long first = m_Intercept ? 1 : 0;
    for (long k = 0; k < K1; ++k)
        for (long l = first; l < D; ++l) {
            const auto d = static_cast<std::size_t>(k * D + l);
            H[d * P + d] += 2.0 * m_Ridge;
        }
    return H;
}

}  // namespace norvatek
