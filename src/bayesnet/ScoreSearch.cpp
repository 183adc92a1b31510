/*
 * Scores the parent sets of a Bayes network for a structure search, in two ways. The local scores
 * count how often a node's values occur under each parent configuration: calcNodeScore picks one
 * of three counting methods, and all three end in configurationScore and complexityPenalty, so
 * they measure the same thing. The cross-validated scores estimate the network's tables through
 * estimateFor and then classify its rows. Both work on the network held in m_BayesNet, which must
 * be set before a node is scored or a change tried. The trial methods edit that network's own
 * parent sets, score, and undo the edit in reverse order.
 */
#include "bayesnet/ScoreSearch.h"

#include "bayesnet/ADNode.h"
#include "bayesnet/BayesNet.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "numerics/Statistics.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace norvatek {

namespace {

// Shared by the option lists of both score families, which offer the same -mbc flag.
const char* kMbcDescription =
    "\tApplies a Markov Blanket correction to the network structure, \n\tafter a network structure is "
    "learned. "
    "This ensures that all \n\tnodes in the network are part of the Markov blanket of the \n\tclassifier "
    "node.";

// The position of the value among the names, or -1 (case matters).
int nameIndex(const std::vector<std::string>& names, const std::string& value) {
    const auto at = std::find(names.begin(), names.end(), value);
    return at == names.end() ? -1 : static_cast<int>(at - names.begin());
}

}  // namespace

// ---- Local scores
// ------------------------------------------------------------------------------------------

const std::vector<std::string>& LocalScoreSearchAlgorithm::scoreTypeNames() {
    // The position of a name is the score type's number, so the order must stay that of the
    // Scoreable constants, BAYES = 0 to AIC = 4. setOptions and getOptions convert through this
    // position.
    static const std::vector<std::string> names{"BAYES", "BDeu", "MDL", "ENTROPY", "AIC"};
    return names;
}

std::string LocalScoreSearchAlgorithm::globalInfo() {
    return "The ScoreBasedSearchAlgorithm class supports Bayes net structure search algorithms that are "
           "based on "
           "maximizing scores (as opposed to for example conditional independence based search algorithms).";
}

std::string LocalScoreSearchAlgorithm::scoreTypeTipText() {
    return "The score type determines the measure used to judge the quality of a network structure. It can "
           "be "
           "one of Bayes, BDeu, Minimum Description Length (MDL), Akaike Information Criterion (AIC), and "
           "Entropy.";
}

void LocalScoreSearchAlgorithm::localScoreSearchAlgorithm(BayesNet& network,
                                                          const InstancesDataset& /*data*/) {
    m_BayesNet = &network;
    m_columns.clear();
}

// The network and the emptied column cache are in place before the base class takes over, because
// the node scores read m_BayesNet without a check. Clearing matters even for the same dataset:
// columns() compares only its address and row count and would not notice a value changed in place.
void LocalScoreSearchAlgorithm::buildStructure(BayesNet& network, const InstancesDataset& data) {
    m_BayesNet = &network;
    m_columns.clear();
    SearchAlgorithm::buildStructure(network, data);
}

// A negative type stands for the score type this search is set to. Without a network the answer is
// 0.
double LocalScoreSearchAlgorithm::logScore(int type) const {
    if (!m_BayesNet) return 0.0;
    return m_BayesNet->logScore(type < 0 ? m_nScoreType : type);
}

// The sparse test has to come first. Past it the table has at most 4 * rows + 4096 cells, so the
// products of cardinality and value count below, and the table the plain count allocates, stay
// small; the stored cardinality itself may be held at the largest long.
double LocalScoreSearchAlgorithm::calcNodeScore(long node) const {
    // Many parents: count the configurations the rows have instead of a table of all of them.
    if (countsSparsely(parentConfigurations(node),
                       m_BayesNet->getInstances()->attributeIndex(node)->numValues(),
                       *m_BayesNet->getInstances()))
        return calcNodeScoreSparse(node);
    // The AD-tree pays for small tables; a table larger than the data is counted faster from the rows.
    if (m_BayesNet->getUseADTree() && m_BayesNet->getADTree() &&
        m_BayesNet->getParentSet(node).getCardinalityOfParents() *
                m_BayesNet->getInstances()->attributeIndex(node)->numValues() <=
            m_BayesNet->getInstances()->numInstances())
        return calcNodeScoreADTree(node);
    return calcNodeScorePlain(node);
}

// The value indices of the dataset turned from rows into one array per attribute, so that counting
// runs along a few arrays instead of through every row object. The cache is filled on first use
// from const methods and is rebuilt when the dataset's address or row count differs. The reference
// returned is valid until the next rebuild or clear.
const std::vector<std::vector<std::int32_t>>& LocalScoreSearchAlgorithm::columns() const {
    const InstancesDataset& data = *m_BayesNet->getInstances();
    if (m_columns.empty() || m_columnsOf != &data || m_columnRows != data.numInstances()) {
        m_columns.assign(static_cast<std::size_t>(data.numAttributes()), {});
        for (auto& column : m_columns) column.reserve(static_cast<std::size_t>(data.numInstances()));
        for (const auto& row : data.enumerateInstances())
            for (long a = 0; a < data.numAttributes(); ++a)
                m_columns[static_cast<std::size_t>(a)].push_back(
                    static_cast<std::int32_t>(row->valueIndex(a)));
        m_columnsOf = &data;
        m_columnRows = data.numInstances();
    }
    return m_columns;
}

// Counts into a full table of q * r cells, where cell j * r + k holds the rows with parent
// configuration j and node value k. A row counts as 1 whatever its weight. The value indices must
// lie within their attribute's value count, as they address the table directly.
double LocalScoreSearchAlgorithm::calcNodeScorePlain(long node) const {
    const InstancesDataset& data = *m_BayesNet->getInstances();
    const ParentSet& parents = m_BayesNet->getParentSet(node);
    const long q = parents.getCardinalityOfParents();
    const long r = data.attributeIndex(node)->numValues();
    std::vector<long> radixes;
    for (long p : parents.getParents()) radixes.push_back(data.attributeIndex(p)->numValues());
    std::vector<double> counts(static_cast<std::size_t>(q * r), 0.0);
    const auto& cells = configurationIndices(parents, radixes, r, node);
    for (long index : cells) counts[static_cast<std::size_t>(index)] += 1.0;
    return calcScoreOfCounts(counts, q, r, data);
}

// Fills the same q * r table as calcNodeScorePlain, but from the network's AD-tree instead of the
// rows.
double LocalScoreSearchAlgorithm::calcNodeScoreADTree(long node) const {
    const InstancesDataset& data = *m_BayesNet->getInstances();
    const ParentSet& parents = m_BayesNet->getParentSet(node);
    const long r = data.attributeIndex(node)->numValues();
    const long q = std::max(parents.getCardinalityOfParents(), 1L);
    // Offsets that make the sum of offset * value the flat index j * r + k, the last parent fastest.
    std::vector<std::pair<long, long>> nodes;
    // The node's own value moves the index by 1. With parents A (2 values) and B (3 values) and a
    // node of 2 values, B gets offset 2 and A gets 6, so A = 1, B = 2, node = 1 falls in cell 6 +
    // 4 + 1 = 11, the cell configurationIndices gives too.
    nodes.emplace_back(node, 1);
    long offset = r;
    // Runs from the last parent to the first because each offset is the product of the value
    // counts of everything that varies faster.
    for (long i = parents.getNrOfParents() - 1; i >= 0; --i) {
        const long p = parents.getParent(i);
        nodes.emplace_back(p, offset);
        offset *= data.attributeIndex(p)->numValues();
    }
    // The tree is handed the nodes in ascending order of their index. Each offset travels with its
    // node in the pair, so sorting does not change the cell a combination lands in; the offsets
    // must therefore be worked out before this step.
    std::sort(nodes.begin(), nodes.end());
    std::vector<long> sorted, offsets;
    for (const auto& [n, o] : nodes) {
        sorted.push_back(n);
        offsets.push_back(o);
    }
    std::vector<double> counts(static_cast<std::size_t>(q * r), 0.0);
    m_BayesNet->getADTree()->getCounts(counts, sorted, offsets, 0, 0, false);
    return calcScoreOfCounts(counts, q, r, data);
}

// The contribution of one parent configuration, from its r value counts starting at n. It leaves
// out the penalty for the size of the network, which complexityPenalty takes off once per node. An
// unknown score type contributes 0. q is a double because it may be larger than a long holds.
double LocalScoreSearchAlgorithm::configurationScore(const double* n, long r, double q) const {
    const Statistics statistics;
    const double alpha = m_fAlpha;
    const double rr = static_cast<double>(r);
    const double qq = q;
    double score = 0.0;
    switch (m_nScoreType) {
        // The log marginal likelihood under a Dirichlet prior with alpha for each value. For alpha
        // 0.5 and counts 3 and 1 it is lnGamma(3.5) + lnGamma(1.5) - lnGamma(5) + lnGamma(1) - 2 *
        // lnGamma(0.5), about -3.24. With a positive alpha, a configuration without rows scores 0,
        // as the prior terms cancel.
        case Scoreable::BAYES: {
            double sum = 0.0;
            for (long k = 0; k < r; ++k)
                if (alpha + n[k] != 0.0) {
                    score += statistics.lnGamma(alpha + n[k]);
                    sum += alpha + n[k];
                }
            if (sum != 0.0) score -= statistics.lnGamma(sum);
            // With alpha 0 the prior terms are left out, since the gamma function has a pole at 0.
            if (alpha != 0.0) score += statistics.lnGamma(rr * alpha) - rr * statistics.lnGamma(alpha);
            break;
        }
        case Scoreable::BDeu: {
            // One unit of prior weight is spread evenly over all q * r cells: with r = 2 and q = 4
            // each cell gets 0.125, and a configuration gets 0.25, the 1 / q in the last term.
            const double beta = 1.0 / (rr * qq);
            double sum = 0.0;
            for (long k = 0; k < r; ++k)
                if (alpha + n[k] != 0.0) {
                    score += statistics.lnGamma(beta + n[k]);
                    sum += beta + n[k];
                }
            score -= statistics.lnGamma(sum);
            score -= rr * statistics.lnGamma(beta);
            score += statistics.lnGamma(1.0 / qq);
            break;
        }
        // The three share the log likelihood of the counts and differ only in complexityPenalty,
        // which is 0 for ENTROPY.
        case Scoreable::MDL:
        case Scoreable::ENTROPY:
        case Scoreable::AIC: {
            double total = 0.0;
            for (long k = 0; k < r; ++k) total += n[k];
            // Counts 3 and 1 give 3 * ln(3/4) + 1 * ln(1/4), about -2.25. Zero counts are skipped,
            // which keeps log(0) out and, for a configuration without rows, the division by a
            // total of 0.
            for (long k = 0; k < r; ++k)
                if (n[k] > 0) score += n[k] * std::log(n[k] / total);
            break;
        }
        default:
            break;
    }
    return score;
}

// q * (r - 1) is the number of free probabilities in the node's table, as the last one of each
// configuration follows from the others. With q = 6, r = 3 and 100 rows, AIC takes off 12 and MDL
// 0.5 * 12 * ln(100), about 27.6.
double LocalScoreSearchAlgorithm::complexityPenalty(double q, long r, const InstancesDataset& data) const {
    const double qq = q;
    const double rr = static_cast<double>(r);
    if (m_nScoreType == Scoreable::MDL)
        return 0.5 * qq * (rr - 1) * std::log(static_cast<double>(data.numInstances()));
    if (m_nScoreType == Scoreable::AIC) return qq * (rr - 1);
    return 0.0;
}

double LocalScoreSearchAlgorithm::calcScoreOfCounts(const std::vector<double>& counts, long q, long r,
                                                    const InstancesDataset& data) const {
    double score = 0.0;
    for (long j = 0; j < q; ++j) score += configurationScore(counts.data() + j * r, r, q);
    return score - complexityPenalty(q, r, data);
}

// Answers one table cell per row, in row order. The index is built up one parent at a time over
// all rows, with the node's value last: parents of 2 and 3 values holding 1 and 2, and a node of 2
// values holding 1, go 0, 1, 1 * 3 + 2 = 5, 5 * 2 + 1 = 11. The radixes must be in parent-list
// order.
std::vector<long> LocalScoreSearchAlgorithm::configurationIndices(const ParentSet& parents,
                                                                  const std::vector<long>& radixes, long r,
                                                                  long node) const {
    const auto& cols = columns();
    const auto& list = parents.getParents();
    const auto& own = cols[static_cast<std::size_t>(node)];
    std::vector<long> cells(own.size(), 0);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& column = cols[static_cast<std::size_t>(list[i])];
        const long radix = radixes[i];
        for (std::size_t row = 0; row < cells.size(); ++row) cells[row] = cells[row] * radix + column[row];
    }
    for (std::size_t row = 0; row < cells.size(); ++row) cells[row] = cells[row] * r + own[row];
    return cells;
}

double LocalScoreSearchAlgorithm::parentConfigurations(long node) const {
    // Counted in floating point: twenty parents of ten values already have more configurations than a long
    // holds, and a wrapped count made the cell indices negative.
    const InstancesDataset& data = *m_BayesNet->getInstances();
    double q = 1.0;
    for (long p : m_BayesNet->getParentSet(node).getParents())
        q *= static_cast<double>(data.attributeIndex(p)->numValues());
    return q;
}

// The fixed 4096 keeps small datasets on the full table. With 1000 rows the limit is 8096 cells: a
// node of 2 values is counted in a table up to 4048 configurations and sparsely from 4049 on.
bool LocalScoreSearchAlgorithm::countsSparsely(double q, long r, const InstancesDataset& data) {
    return q * static_cast<double>(r) > 4.0 * static_cast<double>(data.numInstances()) + 4096.0;
}

// Gives the score of the full table while holding only one configuration's counts at a time.
// Sorting the rows brings equal configurations together, each run is scored when it ends, and the
// configurations no row has are added as one product. Memory follows the rows and r, not q.
double LocalScoreSearchAlgorithm::calcNodeScoreSparse(long node) const {
    const InstancesDataset& data = *m_BayesNet->getInstances();
    const auto& list = m_BayesNet->getParentSet(node).getParents();
    const double q = parentConfigurations(node);
    const long r = data.attributeIndex(node)->numValues();
    const auto& cols = columns();
    const auto& own = cols[static_cast<std::size_t>(node)];
    // The rows sorted by their parents' values, so that the rows of one configuration are adjacent. The
    // configurations are compared value by value: their flat index j * r + k outgrows a long with many
    // parents.
    std::vector<std::size_t> rows(own.size());
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    // True for any two rows when the node has no parents, so all rows then form a single run.
    const auto sameParents = [&](std::size_t a, std::size_t b) {
        return std::ranges::all_of(list, [&](long p) {
            const auto& column = cols[static_cast<std::size_t>(p)];
            return column[a] == column[b];
        });
    };
    std::sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
        for (long p : list) {
            const auto& column = cols[static_cast<std::size_t>(p)];
            if (column[a] != column[b]) return column[a] < column[b];
        }
        return a < b;
    });
    std::vector<double> n(static_cast<std::size_t>(r), 0.0);
    double score = 0.0;
    double seen = 0.0;
    for (std::size_t i = 0; i < rows.size();) {
        std::fill(n.begin(), n.end(), 0.0);
        // Every row of a run is compared with its first row. That row always matches itself, so i
        // advances at least once and the outer loop ends.
        const std::size_t first = rows[i];
        for (; i < rows.size() && sameParents(rows[i], first); ++i)
            n[static_cast<std::size_t>(own[rows[i]])] += 1.0;
        score += configurationScore(n.data(), r, q);
        seen += 1.0;
    }
    // Every configuration no row has scores alike.
    std::fill(n.begin(), n.end(), 0.0);
    // With q = 1,000,000 and 900 configurations seen, the empty one is scored once and taken
    // 999,100 times.
    score += (q - seen) * configurationScore(n.data(), r, q);
    return score - complexityPenalty(q, r, data);
}

// Answers kNotApplicable for a node that is a parent already. The check also protects the undo:
// addParent would ignore the duplicate, and deleteLastParent would then remove a different parent.
// A return added between the two calls would leave the candidate in the network.
double LocalScoreSearchAlgorithm::calcScoreWithExtraParent(long node, long candidate) const {
    ParentSet& parents = m_BayesNet->getParentSet(node);
    if (parents.contains(candidate)) return kNotApplicable;
    const InstancesDataset& data = *m_BayesNet->getInstances();
    parents.addParent(candidate, data);
    const double score = calcNodeScore(node);
    parents.deleteLastParent(data);
    return score;
}

// The parent goes back to the position it was taken from, not to the end, because the order of the
// parents decides the numbering of the configurations and so the layout of the node's table.
double LocalScoreSearchAlgorithm::calcScoreWithMissingParent(long node, long candidate) const {
    ParentSet& parents = m_BayesNet->getParentSet(node);
    if (!parents.contains(candidate)) return kNotApplicable;
    const InstancesDataset& data = *m_BayesNet->getInstances();
    const long position = parents.deleteParent(candidate, data);
    const double score = calcNodeScore(node);
    parents.addParentAt(candidate, position, data);
    return score;
}

std::vector<Option> LocalScoreSearchAlgorithm::listOptions() const {
    return {Option(kMbcDescription, "mbc", 0, "-mbc"),
            Option("\tScore type (BAYES, BDeu, MDL, ENTROPY and AIC)", "S", 1,
                   "-S [BAYES|MDL|ENTROPY|AIC|CROSS_CLASSIC|CROSS_BAYES]")};
}

// A score name that is not in the list reaches setScoreType as -1. Matching is case sensitive, so
// "BDeu" is found and "bdeu" is not.
void LocalScoreSearchAlgorithm::setOptions(std::vector<std::string>& options) {
    setMarkovBlanketClassifier(Utilities::getFlag("mbc", options));
    if (const auto type = Utilities::getOption("S", options))
        setScoreType(nameIndex(scoreTypeNames(), *type));
    SearchAlgorithm::setOptions(options);
}

std::vector<std::string> LocalScoreSearchAlgorithm::getOptions() const {
    std::vector<std::string> options;
    if (getMarkovBlanketClassifier()) options.emplace_back("-mbc");
    // The range check guards the lookup by position; a type without a name is left out of the
    // options.
    if (m_nScoreType >= 0 && m_nScoreType <= 4)
        options.push_back("-S " + scoreTypeNames()[static_cast<std::size_t>(m_nScoreType)]);
    for (auto& o : SearchAlgorithm::getOptions()) options.push_back(std::move(o));
    return options;
}

void LocalScoreSearchAlgorithm::encodeWithCoder(platform::KeyedArchiver& coder) const {
    SearchAlgorithm::encodeWithCoder(coder);
    coder.encodeInt(m_nScoreType, "ScoreType");
    coder.encodeDouble(m_fAlpha, "Alpha");
}

void LocalScoreSearchAlgorithm::initWithCoder(platform::KeyedUnarchiver& coder) {
    SearchAlgorithm::initWithCoder(coder);
    m_nScoreType = static_cast<int>(coder.decodeInt("ScoreType"));
    // An archive without the key gets an alpha of 0.5.
    m_fAlpha = coder.containsValueForKey("Alpha") ? coder.decodeDouble("Alpha") : 0.5;
}

// ---- Cross-validated scores
// ----------------------------------------------------------------------------------

const std::vector<std::string>& GlobalScoreSearchAlgorithm::CVTypeNames() {
    // The positions are the numbers calcScore switches on and the archive stores, so a new
    // strategy belongs at the end.
    static const std::vector<std::string> names{"LOO-CV", "k-Fold-CV", "Cumulative-CV"};
    return names;
}

std::string GlobalScoreSearchAlgorithm::globalInfo() {
    return "This Bayes Network learning algorithm uses cross validation to estimate classification accuracy.";
}

std::string GlobalScoreSearchAlgorithm::CVTypeTipText() {
    return "Select cross validation strategy to be used in searching for networks. LOO-CV = Leave one out "
           "cross "
           "validation\n k-Fold-CV = k fold cross validation\n Cumulative-CV = cumulative cross validation.";
}

std::string GlobalScoreSearchAlgorithm::useProbTipText() {
    return "If set to true, the probability of the class if returned in the estimate of the accuracy. If set "
           "to "
           "false, the accuracy estimate is only increased if the classifier returns exactly the correct "
           "class.";
}

// The share of the row weight that was classified correctly, or kNotApplicable when the network's
// tables cannot be estimated. Unlike the local scores it judges the whole network, so every
// candidate costs a new estimate and a pass over the rows.
double GlobalScoreSearchAlgorithm::calcScore(BayesNet& network) {
    switch (m_nCVType) {
        case 0:
            return leaveOneOutCV(network);
        case 1:
            return kFoldCV(network, m_nNrOfFolds);
        case 2:
            return cumulativeCV(network);
        default:
            platform::alert("Estimator Error",
                            platform::stringWithFormat("Unrecognized cross validation type encountered:  %ld",
                                                       static_cast<long>(m_nCVType)));
            return 0.0;
    }
}

// What one row adds to the accuracy: its weight times the probability given to its actual class,
// or, without m_bUseProb, its full weight if the most probable class is the actual one. A row with
// no distribution adds 0, yet the callers still count its weight in the divisor. The sign of the
// row's weight carries over into the result.
double GlobalScoreSearchAlgorithm::accuracyIncrease(const Instance& row) {
    const auto distribution = m_BayesNet->distributionForInstance(row);
    if (!distribution) return 0.0;
    const auto actual = static_cast<std::size_t>(row.classValue());
    if (m_bUseProb) return (*distribution)[actual] * row.weight();
    const auto predicted = static_cast<std::size_t>(Utilities::maxIndex(*distribution));
    return predicted == actual ? row.weight() : 0.0;
}

// Prepares the network for classification and tells whether it can be scored. It also sets
// m_BayesNet, which accuracyIncrease reads, so each strategy calls it before touching a row. The
// cheap refusals come before the estimate they are meant to avoid.
bool GlobalScoreSearchAlgorithm::estimateFor(BayesNet& network) {
    m_BayesNet = &network;
    // A structure the estimator cannot take (model averaging over a node with two parents) is no candidate
    // the search may choose; asking the estimator first keeps its refusal, meant for the network learnt,
    // from being shown for each candidate, and the rows from being classified with tables of another one.
    const auto& estimator = network.getEstimator();
    if (estimator && !estimator->canEstimate(network)) return false;
    // Nor is one whose tables would not fit: its estimate would take the machine's memory.
    if (network.tableTooLarge()) return false;
    network.estimateCPTs();
    return network.tablesFitStructure();
}

double GlobalScoreSearchAlgorithm::leaveOneOutCV(BayesNet& network) {
    if (!estimateFor(network)) return kNotApplicable;
    double accuracy = 0.0;
    double weight = 0.0;
    for (const auto& row : network.getInstances()->enumerateInstances()) {
        // The update with a negated weight takes the row out of the tables, and the second update
        // puts it back. In between the weight is negative, so both sums are too and the signs
        // cancel: two rows of weight 1 with probabilities 0.8 and 0.6 give -1.4 / -2 = 0.7.
        row->setWeight(-row->weight());
        network.updateClassifier(*row);
        accuracy += accuracyIncrease(*row);
        weight += row->weight();
        row->setWeight(-row->weight());
        network.updateClassifier(*row);
    }
    return accuracy / weight;
}

// The end of each fold, exclusive, with the last one at n. Multiplying before dividing spreads the
// remainder: 10 rows in 3 folds end at 3, 6 and 10. With more folds than rows some are empty, as 2
// rows in 4 folds end at 0, 1, 1 and 2. A k of 0 or less gives no folds.
std::vector<long> GlobalScoreSearchAlgorithm::foldEnds(long n, long k) {
    std::vector<long> ends;
    for (long f = 1; k > 0; ++f) {
        ends.push_back(f * n / k);
        if (ends.back() >= n) break;
    }
    return ends;
}

// The folds are consecutive stretches of the rows in their present order. Each fold is taken out
// whole before its first row is classified, and put back whole afterwards, so no row is judged by
// tables that still hold others of its fold.
double GlobalScoreSearchAlgorithm::kFoldCV(BayesNet& network, long folds) {
    if (!estimateFor(network)) return kNotApplicable;
    const auto& rows = network.getInstances()->enumerateInstances();
    double accuracy = 0.0;
    double weight = 0.0;
    long start = 0;
    for (long end : foldEnds(static_cast<long>(rows.size()), folds)) {
        for (long i = start; i < end; ++i) {
            rows[static_cast<std::size_t>(i)]->setWeight(-rows[static_cast<std::size_t>(i)]->weight());
            network.updateClassifier(*rows[static_cast<std::size_t>(i)]);
        }
        for (long i = start; i < end; ++i) {
            Instance& row = *rows[static_cast<std::size_t>(i)];
            // The weight is negative since the removal above. It is turned positive for scoring
            // and back again for the loop that follows, which expects it negative: a weight of 2
            // goes -2, 2, -2, 2.
            row.setWeight(-row.weight());
            accuracy += accuracyIncrease(row);
            weight += row.weight();
            row.setWeight(-row.weight());
        }
        for (long i = start; i < end; ++i) {
            rows[static_cast<std::size_t>(i)]->setWeight(-rows[static_cast<std::size_t>(i)]->weight());
            network.updateClassifier(*rows[static_cast<std::size_t>(i)]);
        }
        start = end;
    }
    return accuracy / weight;
}

double GlobalScoreSearchAlgorithm::cumulativeCV(BayesNet& network) {
    if (!estimateFor(network)) return kNotApplicable;
    double accuracy = 0.0;
    double weight = 0.0;
    for (const auto& row : network.getInstances()->enumerateInstances()) {
        accuracy += accuracyIncrease(*row);
        network.updateClassifier(*row);
        weight += row->weight();
    }
    return accuracy / weight;
}

// Works like the local method of this name, but scores the whole network. The undo restores the
// parent set and not the probability tables, which estimateFor takes afresh for each structure it
// scores.
double GlobalScoreSearchAlgorithm::calcScoreWithExtraParent(long node, long candidate) {
    ParentSet& parents = m_BayesNet->getParentSet(node);
    if (parents.contains(candidate)) return kNotApplicable;
    const InstancesDataset& data = *m_BayesNet->getInstances();
    parents.addParent(candidate, data);
    const double score = calcScore(*m_BayesNet);
    parents.deleteLastParent(data);
    return score;
}

double GlobalScoreSearchAlgorithm::calcScoreWithMissingParent(long node, long candidate) {
    ParentSet& parents = m_BayesNet->getParentSet(node);
    if (!parents.contains(candidate)) return kNotApplicable;
    const InstancesDataset& data = *m_BayesNet->getInstances();
    const long position = parents.deleteParent(candidate, data);
    const double score = calcScore(*m_BayesNet);
    parents.addParentAt(candidate, position, data);
    return score;
}

// Scores the network with the arc from candidate to node turned round. The node must not be a
// parent of the candidate yet, which holds in a network without cycles; otherwise addParent would
// add nothing and deleteLastParent would remove another parent. The two parent sets are restored
// in the reverse order of the changes.
double GlobalScoreSearchAlgorithm::calcScoreWithReversedParent(long node, long candidate) {
    ParentSet& parents = m_BayesNet->getParentSet(node);
    if (!parents.contains(candidate)) return kNotApplicable;
    ParentSet& tail = m_BayesNet->getParentSet(candidate);
    const InstancesDataset& data = *m_BayesNet->getInstances();
    const long position = parents.deleteParent(candidate, data);
    tail.addParent(node, data);
    const double score = calcScore(*m_BayesNet);
    tail.deleteLastParent(data);
    parents.addParentAt(candidate, position, data);
    return score;
}

std::vector<Option> GlobalScoreSearchAlgorithm::listOptions() const {
    return {Option(kMbcDescription, "mbc", 0, "-mbc"),
            Option("\tScore type (LOO-CV,k-Fold-CV,Cumulative-CV)", "S", 1,
                   "-S [LOO-CV|k-Fold-CV|Cumulative-CV]"),
            Option("\tUse probabilistic or 0/1 scoring.\n\t(default probabilistic scoring)", "Q", 0, "-Q")};
}

void GlobalScoreSearchAlgorithm::setOptions(std::vector<std::string>& options) {
    setMarkovBlanketClassifier(Utilities::getFlag("mbc", options));
    if (const auto type = Utilities::getOption("S", options)) setCVType(nameIndex(CVTypeNames(), *type));
    // The flag switches probabilities off, so leaving it out sets m_bUseProb to true even if it
    // was false before.
    m_bUseProb = !Utilities::getFlag("Q", options);
    SearchAlgorithm::setOptions(options);
}

std::vector<std::string> GlobalScoreSearchAlgorithm::getOptions() const {
    std::vector<std::string> options;
    if (getMarkovBlanketClassifier()) options.emplace_back("-mbc");
    if (m_nCVType >= 0 && m_nCVType <= 2)
        options.push_back("-S " + CVTypeNames()[static_cast<std::size_t>(m_nCVType)]);
    if (!m_bUseProb) options.emplace_back("-Q");
    for (auto& o : SearchAlgorithm::getOptions()) options.push_back(std::move(o));
    return options;
}

// The number of folds is saved here, while none of the options this class adds in getOptions
// carries it.
void GlobalScoreSearchAlgorithm::encodeWithCoder(platform::KeyedArchiver& coder) const {
    SearchAlgorithm::encodeWithCoder(coder);
    coder.encodeInt(m_bUseProb ? 1 : 0, "UseProb");
    coder.encodeInt(m_nNrOfFolds, "NrOfFolds");
    coder.encodeInt(m_nCVType, "CVType");
}

void GlobalScoreSearchAlgorithm::initWithCoder(platform::KeyedUnarchiver& coder) {
    SearchAlgorithm::initWithCoder(coder);
    // Archives without these keys get probabilistic scoring and 10 folds.
    m_bUseProb = !coder.containsValueForKey("UseProb") || coder.decodeInt("UseProb") != 0;
    m_nNrOfFolds =
        coder.containsValueForKey("NrOfFolds") ? static_cast<long>(coder.decodeInt("NrOfFolds")) : 10;
    m_nCVType = static_cast<int>(coder.decodeInt("CVType"));
}

}  // namespace norvatek
