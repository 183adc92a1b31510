#include "classifiers/framework/EntropySums.h"

#include "classifiers/framework/KernelEstimator.h"
#include "platform/StatusLine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>

namespace norvatek {
namespace {

// Rows scored between two polls of the stop request.
constexpr std::size_t kRowsPerPoll = 1000;

}  // namespace

EntropySums::EntropySums(const EntropySums& other) {
    other.settle();
    m_prior = other.m_prior;
    m_scheme = other.m_scheme;
}

EntropySums& EntropySums::operator=(const EntropySums& other) {
    if (this == &other) return *this;
    settle();
    other.settle();
    m_prior = other.m_prior;
    m_scheme = other.m_scheme;
    return *this;
}

void EntropySums::add(double p, double q, double weight) {
    settle();
    m_scheme -= std::log2(p) * weight;
    m_prior -= std::log2(q) * weight;
}

void EntropySums::addNumeric(const std::shared_ptr<KernelEstimator>& prior,
                             const std::shared_ptr<KernelEstimator>& error, double errorValue, double actual,
                             double weight, double floor) {
    if (m_pending.empty() || m_pending.back().prior != prior || m_pending.back().error != error)
        m_pending.push_back({prior, error, {}});
    m_pending.back().rows.push_back({errorValue, actual, weight, floor});
}

void EntropySums::settle() const {
    // Tens of seconds on 2 x 10^5 rows: the stop request is polled, and the window keeps answering. A
    // stop leaves the rows not yet scored pending, each scored row counted once.
    std::size_t scored = 0;
    while (!m_pending.empty()) {
        Batch& batch = m_pending.front();
        // The prior estimate does not change while its rows are scored: each class value is looked up once.
        std::unordered_map<double, double> priorAt;
        std::size_t done = 0;
        for (; done < batch.rows.size(); ++done) {
            if (++scored % kRowsPerPoll == 0 && platform::pollStopRequest()) {
                batch.rows.erase(batch.rows.begin(), batch.rows.begin() + static_cast<std::ptrdiff_t>(done));
                throw platform::StopRequestedError();
            }
            const Row& row = batch.rows[done];
            const double p = std::max(batch.error->getProbability(row.error), row.floor);
            const auto [entry, added] = priorAt.try_emplace(row.actual, 0.0);
            if (added) entry->second = batch.prior->getProbability(row.actual);
            const double q = std::max(entry->second, row.floor);
            m_scheme -= std::log2(p) * row.weight;
            m_prior -= std::log2(q) * row.weight;
            batch.error->addValue(row.error, row.weight);
        }
        m_pending.erase(m_pending.begin());
    }
}

double EntropySums::prior() const {
    settle();
    return m_prior;
}

double EntropySums::scheme() const {
    settle();
    return m_scheme;
}

void EntropySums::setPrior(double value) {
    settle();
    m_prior = value;
}

void EntropySums::setScheme(double value) {
    settle();
    m_scheme = value;
}

}  // namespace norvatek
