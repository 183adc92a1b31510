/*
 * Keeps the counts of a node's values under one parent configuration, scores and prints them, and
 * fills and queries a whole network's tables of such counts. The tables live in the network, not
 * in the estimator, whose only state here is alpha, so one estimator object can serve several
 * networks. Data flows from the network's dataset, row by row, through updateClassifier into the
 * tables, and distributionForInstance reads them back as probabilities. The tables must be set up
 * by initCPTs before a row is counted or classified, because both index them directly by node and
 * configuration.
 */
#include "bayesnet/BayesNetEstimator.h"

#include "bayesnet/BayesNet.h"
#include "bayesnet/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "numerics/Statistics.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/NumberText.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

// ---- DiscreteEstimatorBayes ------------------------------------------------------------------------------

void DiscreteEstimatorBayes::discreteEstimatorBayes(long numSymbols, double fPrior) {
    // A negative number of symbols is treated as zero; logScore later uses this value as its loop
    // bound and as k in the prior terms.
    m_nSymbols = std::max(numSymbols, 0L);
    m_fPrior = fPrior;
    discreteEstimatorPrior(m_nSymbols, fPrior);
}

// Works on the counts as they stand, with the prior counts included, so N is the number of rows
// only when the prior is zero and the rows have unit weight.
double DiscreteEstimatorBayes::logScore(int type, long cardinality) const {
    const Statistics statistics;
    const long k = m_nSymbols;
    const double N = m_SumOfCounts;
    switch (type) {
        case Scoreable::MDL:
        case Scoreable::ENTROPY:
        case Scoreable::AIC: {
            double score = 0.0;
            for (long i = 0; i < k; ++i) {
                const double p = getProbability(static_cast<double>(i));
                // A count of zero adds nothing. Without this test a probability of zero would give
                // 0 times minus infinity, which is NaN and would spoil the whole sum.
                if (m_Counts[static_cast<std::size_t>(i)] > 0)
                    score += m_Counts[static_cast<std::size_t>(i)] * std::log(p);
            }
            return score;
        }
        case Scoreable::BDeu: {
            double score = 0.0;
            for (double n : m_Counts) score += statistics.lnGamma(n);
            score -= statistics.lnGamma(N);
            // The prior terms here come from the table's shape, not from m_fPrior: with k = 2
            // values and 4 parent configurations, lnGamma(1/8) is subtracted twice and
            // lnGamma(1/4) is added once.
            const double c = static_cast<double>(cardinality);
            score -= static_cast<double>(k) * statistics.lnGamma(1.0 / (static_cast<double>(k) * c));
            score += statistics.lnGamma(1.0 / c);
            return score;
        }
        case Scoreable::BAYES: {
            double score = 0.0;
            for (double n : m_Counts) score += statistics.lnGamma(n);
            score -= statistics.lnGamma(N);
            // The gamma function has a pole at 0, so a zero prior leaves out both prior terms.
            // Example with k = 2, prior 1 and counts 3 and 1: ln 2 + 0 - ln 6, and both prior
            // terms are 0, giving ln(1/3). That is the chance of seeing the first value twice, 1/2
            // times 2/3.
            if (m_fPrior != 0.0) {
                score -= static_cast<double>(k) * statistics.lnGamma(m_fPrior);
                score += statistics.lnGamma(static_cast<double>(k) * m_fPrior);
            }
            return score;
        }
        default:
            return 0.0;
    }
}

std::string DiscreteEstimatorBayes::toString() const {
    std::string text = "Discrete Estimator. Counts = ";
    // Small totals get six decimals, since a count such as 0.004 would vanish at two.
    if (m_SumOfCounts > 1.0) {
        for (double count : m_Counts) text += "  " + Utilities::doubleToString(count, 2);
        text += "   (Total =  " + Utilities::doubleToString(m_SumOfCounts, 2) + ")\n";
    } else {
        for (double count : m_Counts) text += "  " + Utilities::doubleToString(count, 6);
        text += platform::stringWithFormat("   (Total =  %lf)\n", m_SumOfCounts);
    }
    return text;
}

void DiscreteEstimatorBayes::encodeWithCoder(platform::KeyedArchiver& coder) const {
    DiscreteEstimator::encodeWithCoder(coder);
    coder.encodeInt(m_nSymbols, "NSymbols");
    coder.encodeDouble(m_fPrior, "FPrior");
}

void DiscreteEstimatorBayes::initWithCoder(platform::KeyedUnarchiver& coder) {
    DiscreteEstimator::initWithCoder(coder);
    m_nSymbols = static_cast<long>(coder.decodeInt("NSymbols"));
    m_fPrior = coder.decodeDouble("FPrior");
}

// ---- BayesNetEstimator -----------------------------------------------------------------------------------

void BayesNetEstimator::estimateCPTs(BayesNet& /*network*/) {
    platform::alert(bayesmsg::kBayesNetError, bayesmsg::kBaseEstimator);
}

std::string BayesNetEstimator::globalInfo() {
    return "BayesNetEstimator is the base class for estimating the conditional probability tables of a Bayes "
           "network once the structure has been learned.";
}

std::string BayesNetEstimator::alphaTipText() {
    return "Alpha is used for estimating the probability tables and can be interpreted as the initial count "
           "on each value.";
}

std::vector<Option> BayesNetEstimator::listOptions() const {
    return {Option("\tInitial count (alpha)\n", "A", 1, "-A <alpha>")};
}

void BayesNetEstimator::setOptions(std::vector<std::string>& options) {
    // Without -A alpha goes back to 0.5, even if setAlpha had given it another value before.
    m_fAlpha = getNumberOption("A", options, 0.0, kAnyNumber.second).value_or(0.5);
    Utilities::checkForRemainingOptions(options);
}

std::vector<std::string> BayesNetEstimator::getOptions() const {
    return {platform::stringWithFormat("-A %lf", m_fAlpha)};
}

std::shared_ptr<BayesNetEstimator> BayesNetEstimator::clone() const {
    // Only what encodeWithCoder writes reaches the copy, so a subclass with settings of its own
    // must archive them too.
    return platform::copyByArchiving<BayesNetEstimator>(*this);
}

void BayesNetEstimator::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeDouble(m_fAlpha, "Alpha");
}

void BayesNetEstimator::initWithCoder(platform::KeyedUnarchiver& coder) {
    // An archive without the key gets the same 0.5 as a new estimator.
    m_fAlpha = coder.containsValueForKey("Alpha") ? coder.decodeDouble("Alpha") : 0.5;
}

// ---- SimpleEstimator -------------------------------------------------------------------------------------

std::string SimpleEstimator::globalInfo() {
    return "SimpleEstimator is used for estimating the conditional probability tables of a Bayes network "
           "once "
           "the structure has been learned. Estimates probabilities directly from data.";
}

void SimpleEstimator::initCPTs(BayesNet& network) {
    // Each node gets the entries of its own parent configurations, no more (sizing every node by the
    // largest parent cardinality of the network filled memory with entries never consulted), and all
    // of them answer with one shared entry holding the prior: a configuration gets an entry of its own
    // when a row first updates it. A node with tens of millions of parent configurations, most of which
    // no row reaches, then holds about as many entries as the data has rows.
    const InstancesDataset& data = *network.getInstances();
    const long nodes = network.getNrOfNodes();
    auto& tables = network.distributions();
    // Replaces the old tables, so that estimating again starts from the priors instead of adding
    // the rows to earlier counts.
    tables.assign(static_cast<std::size_t>(nodes), {});
    for (long i = 0; i < nodes; ++i) {
        const long qi = network.getParentSet(i).getCardinalityOfParents();
        const long ri = data.attributeIndex(i)->numValues();
        auto& list = tables[static_cast<std::size_t>(i)];
        // Such a node gets one default entry with no symbols. A negative cardinality must not
        // reach the cast below, where it would turn into an enormous size.
        if (qi < 1) {
            list.push_back(std::make_shared<DiscreteEstimatorBayes>());
            continue;
        }
        list = NodeTable::shared(static_cast<std::size_t>(qi),
                                 std::make_shared<DiscreteEstimatorBayes>(ri, m_fAlpha));
    }
}

void SimpleEstimator::estimateCPTs(BayesNet& network) {
    // Has to come first: updateClassifier neither creates nor resizes tables.
    initCPTs(network);
    for (const auto& row : network.getInstances()->enumerateInstances()) updateClassifier(network, *row);
}

void SimpleEstimator::updateClassifier(BayesNet& network, const Instance& row) {
    const long nodes = network.getNrOfNodes();
    auto& tables = network.distributions();
    for (long i = 0; i < nodes; ++i) {
        // With -1 a parent that is the class takes the row's own class value, as counting needs,
        // whereas classification passes each candidate value.
        const long j = network.configurationOf(i, row, -1);
        // An entry that other configurations (or other holders) share is copied before it changes, so
        // that the row counts under its own configuration only.
        tables[static_cast<std::size_t>(i)]
            .own(static_cast<std::size_t>(j))
            .addValue(row.valueIndex(i), row.weight());
    }
}

// Tries each class value in turn as if the row had it and compares the joint probabilities.
// Logarithms are summed because a product over many nodes could underflow to zero.
std::optional<std::vector<double>> SimpleEstimator::distributionForInstance(const BayesNet& network,
                                                                            const Instance& row) {
    const InstancesDataset& data = *network.getInstances();
    const long classIndex = data.classIndex();
    const long classes = data.numClasses();
    const long nodes = network.getNrOfNodes();
    std::vector<double> logs(static_cast<std::size_t>(std::max(classes, 0L)), 0.0);
    const auto& tables = network.distributions();
    for (long c = 0; c < classes; ++c) {
        for (long k = 0; k < nodes; ++k) {
            const long j = network.configurationOf(k, row, c);
            // The class node is looked up at the candidate value c, so the class stored in the row
            // has no influence on the result.
            const double v = k == classIndex ? static_cast<double>(c) : row.valueIndex(k);
            logs[static_cast<std::size_t>(c)] +=
                std::log(tables[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)]->getProbability(v));
        }
    }
    // Without class values there is no largest element to index below, so the empty list is
    // returned.
    if (logs.empty()) return logs;
    const double max = logs[static_cast<std::size_t>(Utilities::maxIndex(logs))];
    // Every class value ruled out (a zero prior and unseen values): nothing to prefer.
    if (!std::isfinite(max)) return std::vector<double>(logs.size(), 1.0 / static_cast<double>(logs.size()));
    // Subtracting the largest makes the best class exp(0) = 1. Logs of -1000 and -1001 become 1
    // and about 0.368, normalized to about 0.73 and 0.27; exponentiated unshifted, both would be
    // 0.
    for (double& l : logs) l = std::exp(l - max);
    Utilities::normalize(logs);
    return logs;
}

}  // namespace norvatek
