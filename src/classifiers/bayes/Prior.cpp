/*
 * Computes the numbers a coordinate-descent fit of Bayesian logistic regression asks of a prior:
 * the step of one coefficient, the log-likelihood of the data and the log-prior penalty. The
 * Gaussian and Laplace updates record their arguments in the object, sum a gradient G and a
 * bounded curvature H over the coefficient's column, and turn the two into a step. The margins r
 * are read and left as they are, so the caller has to refresh them after applying a step. The
 * likelihood and penalty functions store negated sums in members, and both must have run before
 * getLogPosterior adds them.
 */
#include "classifiers/bayes/Prior.h"

#include <cmath>

#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "platform/KeyedArchive.h"

namespace norvatek {

namespace {

constexpr double kHalfLn2Pi = 0.9189385332046727;
constexpr double kLn2 = 0.6931471805599453;

}  // namespace

double log1pExp(double z) {
    // For z = 1000, exp(z) would be infinite; the first branch gives 1000 + log1p(e^-1000) = 1000
    // instead.
    return z > 0.0 ? z + std::log1p(std::exp(-z)) : std::log1p(std::exp(z));
}

double bigF(double r, double delta) {
    const double a = std::fabs(r);
    // The two cases meet without a jump: at |r| = delta the formula below also gives 1 / (2 + 1 +
    // 1) = 0.25. Beyond that it falls: r = 3 with delta = 1 gives 1 / (2 + 7.39 + 0.14), about
    // 0.105.
    if (!(a > delta)) return 0.25;
    const double e = std::exp(a - delta);
    return 1.0 / (2.0 + e + 1.0 / e);
}

void Prior::gradientAndCurvature(std::span<const double> column, std::span<const double> y,
                                 std::span<const double> r, double delta, double& G, double& H) {
    G = 0.0;
    H = 0.0;
    for (std::size_t i = 0; i < column.size(); ++i) {
        const double x = column[i];
        // An empty column or one of zeros leaves G and H at 0, a case the updates have to handle
        // before dividing by H. y and r are indexed by the column's rows, so neither may be
        // shorter.
        if (x == 0.0) continue;
        G += y[i] * x / (1.0 + std::exp(r[i]));
        H += bigF(r[i], delta * std::fabs(x)) * x * x;
    }
}

double Prior::update(std::span<const double> /*column*/, std::span<const double> /*y*/, double beta, double h,
                     std::span<const double> /*r*/, double delta) {
    remember(beta, h, delta);
    return 0.0;
}

void Prior::computelogLikelihood(std::span<const double> b, const InstancesDataset& data) {
    const long classIndex = data.classIndex();
    double sum = 0.0;
    for (const auto& row : data.enumerateInstances()) {
        const auto& values = row->toDoubleArray();
        double s = 0.0;
        for (std::size_t j = 0; j < b.size() && j < values.size(); ++j)
            if (static_cast<long>(j) != classIndex && values[j] != 0.0 && !std::isnan(values[j])) s += b[j] * values[j];
        const double y = values[static_cast<std::size_t>(classIndex)] == 0.0 ? -1.0 : 1.0;
        sum += log1pExp(-y * s);
    }
    log_likelihood = -sum;
}

void Prior::computelogLikelihood(std::span<const double> b, const std::vector<std::vector<double>>& columns,
                                 std::span<const double> y) {
    std::vector<double> s(y.size(), 0.0);
    // Scores build up one column at a time, so a column may not be longer than y.
    for (std::size_t j = 0; j < b.size() && j < columns.size(); ++j)
        for (std::size_t i = 0; i < columns[j].size(); ++i) s[i] += b[j] * columns[j][i];
    double sum = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) sum += log1pExp(-y[i] * s[i]);
    log_likelihood = -sum;
}

void Prior::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(m_Instances.get(), "Instances");
    coder.encodeDouble(Beta, "Beta");
    coder.encodeDouble(Hyperparameter, "Hyperparameter");
    coder.encodeDoubles(R, "R");
    coder.encodeDouble(Delta, "Delta");
    coder.encodeDouble(DeltaUpdate, "DeltaUpdate");
    coder.encodeDouble(log_posterior, "log_posterior");
    coder.encodeDouble(log_likelihood, "log_likelihood");
    coder.encodeDouble(penalty, "penalty");
}

void Prior::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_Instances = coder.decodeObjectOfClass<InstancesDataset>("Instances");
    Beta = coder.decodeDouble("Beta");
    Hyperparameter = coder.decodeDouble("Hyperparameter");
    R = coder.decodeDoubles("R");
    Delta = coder.decodeDouble("Delta");
    DeltaUpdate = coder.decodeDouble("DeltaUpdate");
    log_posterior = coder.decodeDouble("log_posterior");
    log_likelihood = coder.decodeDouble("log_likelihood");
    penalty = coder.decodeDouble("penalty");
}

void Prior::copyInto(Prior& copy) const {
    copy.m_Instances = m_Instances ? m_Instances->copy() : nullptr;
    copy.Beta = Beta;
    copy.R = R;
    copy.DeltaUpdate = DeltaUpdate;
    copy.log_posterior = log_posterior;
    copy.log_likelihood = log_likelihood;
    copy.penalty = penalty;
}

std::shared_ptr<Prior> Prior::copy() const {
    auto out = std::make_shared<Prior>();
    copyInto(*out);
    return out;
}

// ---- Gaussian prior ------------------------------------------------------------------------------------------

double GaussianPriorImpl::update(std::span<const double> column, std::span<const double> y, double beta, double h,
                                 std::span<const double> r, double delta) {
    remember(beta, h, delta);
    double G, H;
    gradientAndCurvature(column, y, r, delta, G, H);
    // A Newton step on loss + beta^2 / h, whose penalty has slope 2 beta / h and curvature 2 / h.
    // With G = 3, H = 1, beta = 1 and h = 2 it is (3 - 1) / (1 + 1) = 1. For a positive h the
    // divisor stays above 0 even when H is 0, and the step is then -beta.
    return (G - 2.0 * beta / h) / (H + 2.0 / h);
}

void GaussianPriorImpl::computePenalty(std::span<const double> b, std::span<const double> h) {
    double sum = 0.0;
    for (std::size_t k = 0; k < b.size(); ++k) sum += std::log(std::sqrt(h[k])) + kHalfLn2Pi + b[k] * b[k] / (2.0 * h[k]);
    penalty = -sum;
}

std::shared_ptr<Prior> GaussianPriorImpl::copy() const {
    auto out = std::make_shared<GaussianPriorImpl>();
    copyInto(*out);
    return out;
}

// ---- Laplace prior -------------------------------------------------------------------------------------------

double LaplacePriorImpl::laplaceUpdate(double sign) const {
    if (m_H == 0.0) return 0.0;
    return (m_G - sign * std::sqrt(2.0 / Hyperparameter)) / m_H;
}

double LaplacePriorImpl::update(std::span<const double> column, std::span<const double> y, double beta, double h,
                                std::span<const double> r, double delta) {
    DeltaUpdate = 0.0;
    // Must come before laplaceUpdate, which reads Hyperparameter from the object and not from h.
    remember(beta, h, delta);
    gradientAndCurvature(column, y, r, delta, m_G, m_H);
    double step;
    if (beta != 0.0) {
        const double sign = beta / std::fabs(beta);
        step = laplaceUpdate(sign);
        // A step across 0 stops the coefficient at 0.
        if ((beta + step) * sign < 0.0) step = -beta;
    } else {
        // At 0 the penalty has no single slope, so each side is tried in turn. With h = 2, G = 0.6
        // and H = 0.5 the positive side gives (0.6 - 1) / 0.5 = -0.8 and the negative side (0.6 +
        // 1) / 0.5 = 3.2; both point back to 0, so the coefficient stays there.
        step = laplaceUpdate(1.0);
        if (!(step > 0.0)) {
            step = laplaceUpdate(-1.0);
            if (!(step < 0.0)) step = 0.0;
        }
    }
    DeltaUpdate = step;
    return step;
}

void LaplacePriorImpl::computePenalty(std::span<const double> b, std::span<const double> h) {
    double sum = 0.0;
    for (std::size_t k = 0; k < b.size(); ++k) sum += kLn2 - std::log(std::sqrt(h[k])) + std::fabs(b[k]) * std::sqrt(h[k]);
    penalty = -sum;
}

// Overridden so that the copy keeps the Laplace type. G and H are not carried over; the next
// update sums them again.
std::shared_ptr<Prior> LaplacePriorImpl::copy() const {
    auto out = std::make_shared<LaplacePriorImpl>();
    copyInto(*out);
    return out;
}

}  // namespace norvatek
