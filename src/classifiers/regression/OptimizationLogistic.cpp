#include "classifiers/regression/OptimizationLogistic.h"

#include "data/core/Utilities.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

bool OptimizationLogistic::cachedAt(const std::vector<double>& theta) const {
    return !m_cachedTheta.empty() && m_cachedTheta == theta &&
           m_cachedProbabilities.size() == m_cls.size() * static_cast<std::size_t>(m_NumClasses > 1 ? m_NumClasses - 1 : 0);
}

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
    const auto K1 = static_cast<std::size_t>(m_NumClasses > 1 ? m_NumClasses - 1 : 0);
    std::vector<double> s(K1);
    // The row probabilities fall out of the same exponentials; they are kept for the gradient, which the
    // minimiser asks for at the point it evaluated last.
    m_cachedTheta.clear();
    m_cachedProbabilities.resize(static_cast<std::size_t>(n) * K1);
    bool cacheable = true;
    double L = 0.0;
    for (long i = 0; i < n; ++i) {
        const double m = scores(i, theta, D, s);
        const long y = static_cast<long>(m_cls[static_cast<std::size_t>(i)]);
        const double v = y < m_NumClasses - 1 ? s[static_cast<std::size_t>(y)] : 0.0;
        double z = std::exp(-m);
        double* p = m_cachedProbabilities.data() + static_cast<std::size_t>(i) * K1;
        for (std::size_t k = 0; k < K1; ++k) z += p[k] = std::exp(s[k] - m);
        L -= m_weights[static_cast<std::size_t>(i)] * ((v - m) - std::log(z));
        if (std::isnan(z) || z == 0.0)
            cacheable = false;
        else
            for (std::size_t k = 0; k < K1; ++k) p[k] /= z;
    }
    if (cacheable) m_cachedTheta = theta;
    const long first = m_Intercept ? 1 : 0;
    for (long k = 0; k + 1 < m_NumClasses; ++k)
        for (long l = first; l < D; ++l) L += m_Ridge * theta[static_cast<std::size_t>(k * D + l)] * theta[static_cast<std::size_t>(k * D + l)];
    return L;
}

std::vector<double> OptimizationLogistic::evaluateGradient(const std::vector<double>& theta) {
    const long D = columns();
    const long n = static_cast<long>(m_cls.size());
    std::vector<double> g(theta.size(), 0.0);
    const auto K1 = static_cast<std::size_t>(m_NumClasses > 1 ? m_NumClasses - 1 : 0);
    std::vector<double> s(K1);
    const bool cached = cachedAt(theta);
    for (long i = 0; i < n; ++i) {
        if (cached) {
            const double* p = m_cachedProbabilities.data() + static_cast<std::size_t>(i) * K1;
            std::copy(p, p + K1, s.begin());
        } else {
            probabilities(i, theta, D, s);
        }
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

std::vector<double> OptimizationLogistic::rowProbabilities(const std::vector<double>& theta) const {
    const long D = columns();
    const long n = static_cast<long>(m_cls.size());
    const auto K1 = static_cast<std::size_t>(m_NumClasses > 1 ? m_NumClasses - 1 : 0);
    if (cachedAt(theta)) return m_cachedProbabilities;
    std::vector<double> P(static_cast<std::size_t>(n) * K1), s(K1);
    for (long i = 0; i < n; ++i) {
        probabilities(i, theta, D, s);
        std::copy(s.begin(), s.end(), P.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(i) * K1));
    }
    return P;
}

// H v with H = sum_i w_i (diag(p_i) - p_i p_i') (x) x_i x_i' plus the ridge: for each row, u_k = x_i'v_k and
// (H v)_k += w_i p_ik (u_k - sum_j p_ij u_j) x_i.
std::vector<double> OptimizationLogistic::hessianTimes(const std::vector<double>& probabilities,
                                                       const std::vector<double>& v) const {
    const long D = columns();
    const long n = static_cast<long>(m_cls.size());
    const long K1 = m_NumClasses > 1 ? m_NumClasses - 1 : 0;
    std::vector<double> out(v.size(), 0.0), u(static_cast<std::size_t>(K1));
    for (long i = 0; i < n; ++i) {
        const double* row = m_Data.A()[i];
        const double* p = probabilities.data() + i * K1;
        double mean = 0.0;
        for (long k = 0; k < K1; ++k) {
            double x = 0.0;
            for (long l = 0; l < D; ++l) x += row[l] * v[static_cast<std::size_t>(k * D + l)];
            u[static_cast<std::size_t>(k)] = x;
            mean += p[k] * x;
        }
        const double w = m_weights[static_cast<std::size_t>(i)];
        for (long k = 0; k < K1; ++k) {
            const double c = w * p[k] * (u[static_cast<std::size_t>(k)] - mean);
            for (long l = 0; l < D; ++l) out[static_cast<std::size_t>(k * D + l)] += c * row[l];
        }
    }
    const long first = m_Intercept ? 1 : 0;
    for (long k = 0; k < K1; ++k)
        for (long l = first; l < D; ++l) out[static_cast<std::size_t>(k * D + l)] += 2.0 * m_Ridge * v[static_cast<std::size_t>(k * D + l)];
    return out;
}

}  // namespace norvatek
