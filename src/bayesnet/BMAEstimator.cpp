/*
 * Fills the tables of a network with a weighted mix of two models trained on the same data: one
 * without arcs and one in naive Bayes form. For each attribute both models are scored by how well
 * they explain the counts, and the scores become the weights of the mix. Networks with a node of
 * several parents are refused first, then initCPTs makes the table slots, and only then can
 * mixTables replace their contents. The multinomial variant first rewrites the network's own data
 * as 0/1 indicators, and classifies rows by their counts.
 */
#include "bayesnet/BMAEstimator.h"

#include "bayesnet/BayesNet.h"
#include "bayesnet/K2.h"
#include "bayesnet/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "numerics/Statistics.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

void DiscreteEstimatorFullBayes::discreteEstimatorFullBayes(long numSymbols, double w1, double w2,
                                                            const DiscreteEstimatorBayes& emptyDist,
                                                            const DiscreteEstimatorBayes* classDist, double fPrior) {
    // The base call gives m_Counts its size, which the loop below depends on. The values it sets
    // there are overwritten, so the sum starts again from 0 to match the new ones.
    discreteEstimatorBayes(numSymbols, fPrior);
    m_SumOfCounts = 0.0;
    for (long s = 0; s < numSymbols; ++s) {
        // Without a class table, or for a symbol beyond its end, the second share is 0 and only
        // the first model contributes.
        const double fromClass =
            classDist && s < classDist->getNumSymbols() ? classDist->getProbability(static_cast<double>(s)) : 0.0;
        // With weights 0.25 and 0.75 and probabilities 0.4 and 0.8 the entry becomes 0.1 + 0.6 =
        // 0.7.
        m_Counts[static_cast<std::size_t>(s)] = w1 * emptyDist.getProbability(static_cast<double>(s)) + w2 * fromClass;
        m_SumOfCounts += m_Counts[static_cast<std::size_t>(s)];
    }
}

std::string BMAEstimator::globalInfo() {
    return "BMAEstimator estimates conditional probability tables of a Bayes network using Bayes Model Averaging "
           "(BMA).";
}

void BMAEstimator::initCPTs(BayesNet& network) {
    const InstancesDataset& data = *network.getInstances();
    const long nodes = network.getNrOfNodes();
    // The largest number of parent configurations of any node; it starts at 1 so that a network
    // without arcs still gets a row per node. Every node receives this many rows, even if it uses
    // fewer.
    long q = 1;
    for (long i = 0; i < nodes; ++i) q = std::max(q, network.getParentSet(i).getCardinalityOfParents());
    auto& tables = network.distributions();
    // Drops all earlier tables, which is why a network has to be checked before this is called.
    tables.assign(static_cast<std::size_t>(nodes), {});
    for (long i = 0; i < nodes; ++i)
        for (long j = 0; j < q; ++j)
            tables[static_cast<std::size_t>(i)].push_back(
                std::make_shared<DiscreteEstimatorBayes>(data.attributeIndex(i)->numValues(), 1.0));
}

// Turns two log scores into weights that sum to 1. Only their difference is exponentiated, because
// the scores themselves are usually so negative that exp would give 0 for both. Scores of -10 and
// -12 give e = exp(2), about 7.39, and weights of about 0.88 and 0.12; equal scores give 0.5 each.
std::pair<double, double> BMAEstimator::modelWeights(double scoreEmpty, double scoreNaiveBayes) {
    if (scoreNaiveBayes > scoreEmpty) {
        const double e = std::exp(scoreNaiveBayes - scoreEmpty);
        const double w = e / (1.0 + e);
        // A very large difference makes e infinite and the quotient of two infinities NaN. The
        // better model then takes the whole weight.
        if (std::isnan(w)) return {0.0, 1.0};
        return {1.0 / (1.0 + e), w};
    }
    const double e = std::exp(scoreEmpty - scoreNaiveBayes);
    const double w = e / (1.0 + e);
    if (std::isnan(w)) return {1.0, 0.0};
    return {w, 1.0 / (1.0 + e)};
}

bool BMAEstimator::canEstimate(const BayesNet& network) const {
    // mixTables pairs row j of a node with row j of the naive Bayes table. A node with several
    // parents has configurations that no single-parent table matches.
    for (long i = 0; i < network.getNrOfNodes(); ++i)
        if (network.getParentSet(i).getNrOfParents() > 1) return false;
    return true;
}

// An answer of true means the alert has already been shown, so the caller has only to return.
bool BMAEstimator::refuses(const BayesNet& network, const char* title) const {
    if (canEstimate(network)) return false;
    platform::alert(title, bayesmsg::kBMATooManyParents);
    return true;
}

void BMAEstimator::estimateCPTs(BayesNet& network) {
    // Checked before any table changes, so a refused network keeps the tables it had.
    if (refuses(network, bayesmsg::kBMAError)) return;
    initCPTs(network);
    mixTables(network);
}

// Needs the slots made by initCPTs, since it replaces rows and never adds any. Node i of the
// network and attribute i of the data are taken to be the same throughout.
void BMAEstimator::mixTables(BayesNet& network) const {
    const InstancesDataset& data = *network.getInstances();
    auto k2 = std::make_shared<K2>();
    k2->setInitAsNaiveBayes(false);
    // No parents allowed means no arcs, so each attribute of this model has one row that ignores
    // the class.
    k2->setMaxNrOfParents(0);
    auto estimator = std::make_shared<SimpleEstimator>();
    BayesNet empty;
    empty.setSearchAlgorithm(k2);
    empty.setEstimator(estimator);
    empty.buildClassifier(data);
    // The one search object serves both models, so its settings may change only after the first
    // network has been built.
    k2->setInitAsNaiveBayes(true);
    k2->setMaxNrOfParents(1);
    BayesNet naive;
    naive.setSearchAlgorithm(k2);
    naive.setEstimator(estimator);
    naive.buildClassifier(data);

    const Statistics statistics;
    const long classIndex = data.classIndex();
    const double rows = static_cast<double>(data.numInstances());
    auto& tables = network.distributions();
    for (long i = 0; i < data.numAttributes(); ++i) {
        // The class gets its table after the loop, from the model without arcs alone.
        if (i == classIndex) continue;
        const long n = data.attributeIndex(i)->numValues();
        const double nn = static_cast<double>(n);
        const long q = network.getParentSet(i).getCardinalityOfParents();
        const auto& emptyTable = *empty.distributions()[static_cast<std::size_t>(i)][0];
        const auto& naiveTables = naive.distributions()[static_cast<std::size_t>(i)];
        // Answers null where the naive Bayes model has no row j or one with another number of
        // values. Such a row then counts as empty in the score and adds nothing to the mix.
        auto naiveTable = [&](long j) -> const DiscreteEstimatorBayes* {
            if (j >= static_cast<long>(naiveTables.size())) return nullptr;
            const auto& table = naiveTables[static_cast<std::size_t>(j)];
            return table && table->getNumSymbols() == n ? table.get() : nullptr;
        };
        double scoreEmpty = 0.0;
        double scoreNaive = 0.0;
        if (m_bUseK2Prior) {
            // With the K2 prior each value starts with a pseudo-count of 1. For two values with
            // counts 3 and 1 in 4 rows the score is ln(1! * 3! * 1! / 5!) = ln 0.05, about -3.0.
            scoreEmpty = statistics.lnGamma(nn) - statistics.lnGamma(nn + rows);
            for (long v = 0; v < n; ++v)
                scoreEmpty += statistics.lnGamma(emptyTable.getCount(static_cast<double>(v)) + 1.0) -
                              statistics.lnGamma(1.0);
        } else {
            // Without it a total prior weight of 1 is spread evenly over the values, 1/n for each.
            scoreEmpty = statistics.lnGamma(1.0) - statistics.lnGamma(rows + 1.0);
            for (long v = 0; v < n; ++v)
                scoreEmpty += statistics.lnGamma(emptyTable.getCount(static_cast<double>(v)) + 1.0 / nn) -
                              statistics.lnGamma(1.0 / nn);
        }
        // The number of cells in the node's whole table. The other prior is divided by it: 3
        // configurations of 2 values give 1/6 per cell.
        const double qn = static_cast<double>(q) * nn;
        for (long j = 0; j < q; ++j) {
            const DiscreteEstimatorBayes* table = naiveTable(j);
            // The configuration's total is kept whole, truncated after every addition.
            double total = 0.0;
            double sum = 0.0;
            for (long v = 0; v < n; ++v) {
                const double c = table ? table->getCount(static_cast<double>(v)) : 0.0;
                // Two counts of 1.5 give a total of 2, not 3: 1 after the first step, then 2.5 cut
                // to 2.
                total = std::trunc(total + c);
                sum += m_bUseK2Prior ? statistics.lnGamma(c + 1.0) - statistics.lnGamma(1.0)
                                     : statistics.lnGamma(c + 1.0 / qn) - statistics.lnGamma(1.0 / qn);
            }
            // Logarithms add where the rows' likelihoods would multiply. A configuration without
            // counts adds 0 under either prior, so it favours neither model.
            scoreNaive += m_bUseK2Prior ? statistics.lnGamma(nn) - statistics.lnGamma(nn + total) + sum
                                        : statistics.lnGamma(1.0) - statistics.lnGamma(total + 1.0) + sum;
        }
        // One pair of weights per attribute; all its configurations are mixed with the same pair.
        const auto [wEmpty, wNaive] = modelWeights(scoreEmpty, scoreNaive);
        for (long j = 0; j < q; ++j) {
            auto mixed = std::make_shared<DiscreteEstimatorFullBayes>();
            mixed->discreteEstimatorFullBayes(n, wEmpty, wNaive, emptyTable, naiveTable(j), m_fAlpha);
            tables[static_cast<std::size_t>(i)].set(static_cast<std::size_t>(j), mixed);
        }
    }
    // Only row 0 is set, which is the one a class without parents uses. Data without a class skips
    // this step.
    if (classIndex >= 0)
        tables[static_cast<std::size_t>(classIndex)].set(
            0, empty.distributions()[static_cast<std::size_t>(classIndex)][0]);
}

std::string MultinomialBMAEstimator::globalInfo() {
    return "Multinomial BMAEstimator estimates conditional probability tables of a Bayes network using Bayes "
           "Model Averaging (BMA).";
}

void MultinomialBMAEstimator::estimateCPTs(BayesNet& network) {
    // Comes before everything else because the steps below overwrite the network's data set in
    // place.
    if (refuses(network, bayesmsg::kMultinomialBMAError)) return;
    InstancesDataset& data = *network.getInstances();
    const long classIndex = data.classIndex();
    const long attributes = data.numAttributes();
    // The new rows are collected in full before the old ones are deleted, since they are computed
    // from them.
    std::vector<std::vector<double>> indicators;
    for (const auto& row : data.enumerateInstances()) {
        std::vector<double> values(static_cast<std::size_t>(attributes));
        for (long a = 0; a < attributes; ++a) {
            const double v = row->valueIndex(a);
            // Counts are reduced to presence: 3 becomes 1, while 0 and a missing value become 0.
            // The class keeps its value.
            values[static_cast<std::size_t>(a)] = a == classIndex ? v : (!row->isMissing(a) && v > 0 ? 1.0 : 0.0);
        }
        indicators.push_back(std::move(values));
    }
    // The rows go before the attributes change, because their values belong to the old attributes.
    data.deleteAll();
    for (long a = attributes - 1; a >= 0; --a)
        if (a != classIndex)
            data.replaceAttributeAt(*AttributeProperties::nominal(data.attributeIndex(a)->name(), {"0", "1"}), a);
    for (auto& values : indicators) data.add(*Instance::make(1.0, values));
    // The parent sets still hold configuration counts from the old attributes. They are renewed
    // here, before initCPTs sizes the tables by them.
    for (long i = 0; i < network.getNrOfNodes(); ++i) network.getParentSet(i).getFreshCardinalityOfParents(data);
    // Tables sized by the largest parent-configuration count, whatever the number of classes.
    initCPTs(network);
    mixTables(network);
}

std::optional<std::vector<double>> MultinomialBMAEstimator::distributionForInstance(const BayesNet& network,
                                                                                    const Instance& row) {
    const InstancesDataset& data = *network.getInstances();
    const long classIndex = data.classIndex();
    if (classIndex < 0) return std::nullopt;
    const long classes = data.attributeIndex(classIndex)->numValues();
    const auto& tables = network.distributions();
    // The row to classify carries the original counts, not the indicators; a missing one is taken
    // as 0.
    auto count = [&](long a) { return row.isMissing(a) ? 0.0 : row.valueIndex(a); };
    std::vector<double> scores(static_cast<std::size_t>(classes), 0.0);
    for (long c = 0; c < classes; ++c) {
        double score = 0.0;
        for (long k = 0; k < network.getNrOfNodes(); ++k) {
            long configuration = 0;
            for (long p : network.getParentSet(k).getParents()) {
                // A parent attribute enters by its indicator, the value the tables were estimated on.
                const long value = p == classIndex ? c : (count(p) > 0 ? 1 : 0);
                // Numbers the configuration with the first parent varying slowest. The attributes
                // are read from the network's own data, where those other than the class have had
                // two values since the estimation.
                configuration = configuration * data.attributeIndex(p)->numValues() + value;
            }
            const auto& table = *tables[static_cast<std::size_t>(k)][static_cast<std::size_t>(configuration)];
            // The class adds the log of its own probability. Any other attribute adds its count
            // times the log probability of being present: a count of 3 at 0.2 adds 3 * ln 0.2,
            // about -4.83. Counts of 0 are left out, which also avoids 0 times minus infinity, a
            // NaN.
            if (k == classIndex)
                score += std::log(table.getProbability(static_cast<double>(c)));
            else if (count(k) != 0.0)
                score += count(k) * std::log(table.getProbability(1.0));
        }
        scores[static_cast<std::size_t>(c)] = score;
    }
    // Subtracting the best score before exp makes the largest term 1, so the total can't vanish.
    // Scores of -1000 and -1001 would both become 0 otherwise; this way they give about 0.73 and
    // 0.27.
    const double top = *std::max_element(scores.begin(), scores.end());
    double total = 0.0;
    // Replaces each log score by its exponential and adds it up in the same step; the next loop
    // scales the results to sum to 1.
    for (double& s : scores) total += (s = std::exp(s - top));
    for (double& s : scores) s /= total;
    return scores;
}

void MultinomialBMAEstimator::initWithCoder(platform::KeyedUnarchiver& coder) {
    SimpleEstimator::initWithCoder(coder);
    // An archive without this key switches the K2 prior on, unlike in BMAEstimator::initWithCoder,
    // where a missing key switches it off.
    m_bUseK2Prior = !coder.containsValueForKey("UseK2Prior") || coder.decodeBool("UseK2Prior");
}

std::vector<Option> BMAEstimator::listOptions() const {
    std::vector<Option> options{Option("\tWhether to use K2 prior.\n", "k2", 0, "-k2")};
    for (auto& o : SimpleEstimator::listOptions()) options.push_back(std::move(o));
    return options;
}

void BMAEstimator::setOptions(std::vector<std::string>& options) {
    // The base checks its values first: a refused -A leaves the prior as it was.
    const bool useK2Prior = Utilities::getFlag("k2", options);
    SimpleEstimator::setOptions(options);
    m_bUseK2Prior = useK2Prior;
}

// The flag is listed only when the prior is on. Passing the result to setOptions restores the same
// state, because a missing flag switches it off there.
std::vector<std::string> BMAEstimator::getOptions() const {
    std::vector<std::string> options;
    if (m_bUseK2Prior) options.emplace_back("-k2");
    for (auto& o : SimpleEstimator::getOptions()) options.push_back(std::move(o));
    return options;
}

void BMAEstimator::encodeWithCoder(platform::KeyedArchiver& coder) const {
    SimpleEstimator::encodeWithCoder(coder);
    coder.encodeBool(m_bUseK2Prior, "UseK2Prior");
}

void BMAEstimator::initWithCoder(platform::KeyedUnarchiver& coder) {
    SimpleEstimator::initWithCoder(coder);
    // The key is looked for before it is decoded, so an archive that lacks it reads as false.
    m_bUseK2Prior = coder.containsValueForKey("UseK2Prior") && coder.decodeBool("UseK2Prior");
}

}  // namespace norvatek
