/*
 * Turns weighted symbol counts into probabilities by dividing a count by a running total. Adding,
 * reading a probability and reading a count all pass through symbolIndex, so they agree on which
 * values belong to a symbol. The total is stored rather than summed on demand, so whatever changes
 * a count must change it too.
 */
#include "classifiers/framework/DiscreteEstimator.h"

#include "classifiers/framework/Messages.h"
#include "classifiers/framework/PlainNumber.h"
#include "data/DataErrors.h"
#include "data/core/Utilities.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

void DiscreteEstimator::discreteEstimator(long numSymbols, bool laplace) {
    discreteEstimatorPrior(numSymbols, laplace ? 1.0 : 0.0);
}

void DiscreteEstimator::discreteEstimatorPrior(long numSymbols, double fPrior) {
    // A negative size becomes an empty estimator; the limit is tested before any member changes,
    // so a refusal leaves the old counts intact.
    const long n = std::max(numSymbols, 0L);
    if (n > kMaxSymbols)
        throw NamedDataError(classifiermsg::kEstimatorError,
                             platform::stringWithFormat(classifiermsg::kTooManySymbols, n, kMaxSymbols));
    m_Counts.assign(static_cast<std::size_t>(n), fPrior);
    m_SumOfCounts = fPrior * static_cast<double>(n);
}

long DiscreteEstimator::symbolIndex(double data) const {
    // The tests are negated so that NaN, for which both comparisons are false, also yields -1.
    // With 3 symbols, 2.9 gives 2 and 3.0 gives -1.
    if (!(data > -1.0) || !(data < static_cast<double>(m_Counts.size()))) return -1;
    // A symbol is truncated to its whole index: one in (-1, 0) is symbol 0, which an estimator without counts
    // does not have.
    const auto symbol = static_cast<long>(data);
    return symbol < static_cast<long>(m_Counts.size()) ? symbol : -1;
}

void DiscreteEstimator::addValue(double data, double weight) {
    const long symbol = symbolIndex(data);
    if (symbol < 0) return;
    m_Counts[static_cast<std::size_t>(symbol)] += weight;
    m_SumOfCounts += weight;
}

double DiscreteEstimator::getProbability(double data) const {
    // Without this guard, an estimator started without a prior would divide 0 by 0 before its
    // first value.
    if (m_SumOfCounts == 0.0) return 0.0;
    const long symbol = symbolIndex(data);
    return symbol < 0 ? 0.0 : m_Counts[static_cast<std::size_t>(symbol)] / m_SumOfCounts;
}

double DiscreteEstimator::getCount(double data) const {
    if (m_SumOfCounts == 0.0) return 0.0;
    const long symbol = symbolIndex(data);
    return symbol < 0 ? 0.0 : m_Counts[static_cast<std::size_t>(symbol)];
}

std::string DiscreteEstimator::toString() const {
    std::string text = "Discrete Estimator. Counts = ";
    // A total of exactly 1 takes the second form, as do smaller ones.
    if (m_SumOfCounts > 1.0) {
        for (double count : m_Counts) text += "  " + Utilities::doubleToString(count, 2);
        text += "  (Total = " + Utilities::doubleToString(m_SumOfCounts, 2) + ")\n";
    } else {
        for (double count : m_Counts) text += "  " + plainNumber(count);
        text += platform::stringWithFormat(" (Total = %f)\n", m_SumOfCounts);
    }
    return text;
}

void DiscreteEstimator::encodeWithCoder(platform::KeyedArchiver& coder) const {
    Estimator::encodeWithCoder(coder);
    coder.encodeDoubles(m_Counts, "Counts");
    coder.encodeDouble(m_SumOfCounts, "SumOfCounts");
}

void DiscreteEstimator::initWithCoder(platform::KeyedUnarchiver& coder) {
    Estimator::initWithCoder(coder);
    m_Counts = coder.decodeCounts("Counts");
    m_SumOfCounts = coder.decodeCount("SumOfCounts");
    // The total is what every probability is divided by: it must be the counts' own.
    double sum = 0.0;
    for (double count : m_Counts) sum += count;
    // The tolerance absorbs rounding from repeated additions: it is 1e-9 for sums up to 1 and
    // grows with the sum, so 1000 allows 1e-6.
    coder.require(std::fabs(m_SumOfCounts - sum) <= 1e-9 * std::max(1.0, sum), "SumOfCounts",
                  "is not the sum of the counts");
}

}  // namespace norvatek
