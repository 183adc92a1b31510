/*
 * Picks parents for each variable greedily under a variable order, once with a score per node and
 * once with a score for the whole network. Both searches take the order from K2Settings::order and
 * pass it to greedyInOrder with three callbacks: the score to beat at first, the score with one
 * more parent, and a listener for accepted scores. K2Settings also reads and writes the options
 * the two classes share, while the base class of each handles its remaining options and state.
 */
#include "bayesnet/K2.h"

#include "bayesnet/BayesNet.h"
#include "bayesnet/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/KeyedArchive.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <optional>

namespace norvatek {

// ---- Shared settings
// ----------------------------------------------------------------------------------------

std::vector<Option> K2Settings::listOptions() {
    return {Option("\tInitial structure is empty (instead of Naive Bayes)", "N", 0, "-N"),
            Option("\tMaximum number of parents", "P", 1, "-P <nr of parents>"),
            Option("\tRandom order.\n\t(default false)", "R", 0, "-R")};
}

void K2Settings::setOptions(SearchAlgorithm& search, std::vector<std::string>& options) {
    // Every value is read before any is set: a refused value leaves the search as it was.
    const bool randomOrder = Utilities::getFlag("R", options);
    // The flag is the negated setting: -N turns the naive Bayes start off and its absence turns it
    // on. getOptions negates in the same way, so both must change together.
    const bool initAsNaiveBayes = !Utilities::getFlag("N", options);
    // The lower bound is 0, which is a usable value: greedyInOrder then adds no arc, because a
    // node with 0 parents already fails the test against the maximum.
    const long maxParents = getIntegerOption("P", options, 0, kAnyInteger.second).value_or(100000);
    m_bRandomOrder = randomOrder;
    search.setInitAsNaiveBayes(initAsNaiveBayes);
    search.setMaxNrOfParents(maxParents);
}

std::vector<std::string> K2Settings::getOptions(const SearchAlgorithm& search) const {
    std::vector<std::string> options{platform::stringWithFormat("-P %ld", search.getMaxNrOfParents())};
    if (!search.getInitAsNaiveBayes()) options.emplace_back("-N");
    if (m_bRandomOrder) options.emplace_back("-R");
    return options;
}

std::vector<long> K2Settings::order(const SearchAlgorithm& search, const InstancesDataset& data) const {
    const long n = data.numAttributes();
    const long c = data.classIndex();
    std::vector<long> order;
    // A negative class index means there is no class, and the order is then plain index order.
    // With four attributes and class 2 the order is 2, 0, 1, 3.
    if (c >= 0) order.push_back(c);
    for (long a = 0; a < n; ++a)
        if (a != c) order.push_back(a);
    if (m_bRandomOrder) {
        // Under the naive Bayes start position 0 is locked, because the class is already a parent
        // of the other nodes: a node placed before it could become its parent and close a cycle.
        // -1 equals no position, so without that start the class is shuffled like the rest.
        const long fixed = search.getInitAsNaiveBayes() ? 0 : -1;
        for (long i = 0; i < n; ++i) {
            // One number is drawn for each position even when the swap is then skipped, so the
            // lock does not change how many draws are used. With no attributes the loop body never
            // runs, and the remainder by n is never taken.
            const auto draw = static_cast<std::uint32_t>(platform::random::nextUInt64() >> 32);
            const long i2 = static_cast<long>(draw % static_cast<std::uint32_t>(n));
            if (i != fixed && i2 != fixed)
                std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(i2)]);
        }
    }
    return order;
}

namespace {

// The K2 loop: the node at position i takes, one at a time, the earlier node whose score `extra` beats
// the best so far (start(i) at first) most, until none does or it has the maximum number of parents;
// `taken` hears the score of every parent taken.
template <typename Start, typename Extra, typename Taken>
void greedyInOrder(BayesNet& network, const InstancesDataset& data, const std::vector<long>& order,
                   long maxParents, Start&& start, Extra&& extra, Taken&& taken) {
    const long n = static_cast<long>(order.size());
    // The node at position 0 has no earlier node to choose from, so it keeps the parents it
    // started with.
    for (long i = 1; i < n; ++i) {
        // Checked once per node: a stop lets the current node finish and leaves the arcs added so
        // far in the network.
        if (SearchAlgorithm::stopRequestedInSearch()) return;
        const long x = order[static_cast<std::size_t>(i)];
        double best = start(i);
        while (network.getParentSet(x).getNrOfParents() < maxParents) {
            long chosen = -1;
            // Each round scores all earlier nodes again, since the parent just taken changes what
            // the others add. Nodes that are already parents are not skipped here, so `extra` must
            // not let one of them beat the best.
            for (long p = 0; p < i; ++p) {
                const double score = extra(x, order[static_cast<std::size_t>(p)]);
                // Strictly greater: on a tie the node earlier in the order wins, and a parent that
                // leaves the score unchanged is not taken. From a best of -50, candidates scoring
                // -45, -47 and -45 give the first one, and the next round has to beat -45.
                if (score > best) {
                    best = score;
                    chosen = order[static_cast<std::size_t>(p)];
                }
            }
            if (chosen < 0) break;
            network.getParentSet(x).addParent(chosen, data);
            taken(best);
        }
    }
}

}  // namespace

// ---- K2
// ---------------------------------------------------------------------------------------------------------

std::string K2::globalInfo() {
    return "This Bayes Network learning algorithm uses a hill climbing algorithm restricted by an order on "
           "the "
           "variables.\n\n Works with nominal variables and no missing values only.";
}

std::string K2::randomOrderTipText() {
    return "When set to true, the order of the nodes in the network is random. Default random order is false "
           "and "
           "the order of the nodes in the dataset is used. In any case, when the network was initialized as "
           "Naive "
           "Bayes Network, the class variable is first in the ordering though.";
}

void K2::search(BayesNet& network, const InstancesDataset& data) {
    const auto order = m_settings.order(*this, data);
    // Indexed by position in the order, not by node: for the order 2, 0, 1 base[0] belongs to node
    // 2. The scores can be taken up front because the loop changes a node's parents only in that
    // node's own turn.
    std::vector<double> base;
    for (long node : order) base.push_back(calcNodeScore(node));
    greedyInOrder(
        network, data, order, getMaxNrOfParents(), [&](long i) { return base[static_cast<std::size_t>(i)]; },
        [&](long node, long candidate) { return calcScoreWithExtraParent(node, candidate); }, [](double) {});
}

std::vector<Option> K2::listOptions() const {
    auto options = K2Settings::listOptions();
    // The qualified call reaches the base version; an unqualified one would dispatch back to this
    // method and recurse without end.
    for (auto& o : LocalScoreSearchAlgorithm::listOptions()) options.push_back(std::move(o));
    return options;
}

void K2::setOptions(std::vector<std::string>& options) {
    m_settings.setOptions(*this, options);
    LocalScoreSearchAlgorithm::setOptions(options);
}

std::vector<std::string> K2::getOptions() const {
    auto options = m_settings.getOptions(*this);
    for (auto& o : LocalScoreSearchAlgorithm::getOptions()) options.push_back(std::move(o));
    return options;
}

void K2::encodeWithCoder(platform::KeyedArchiver& coder) const {
    LocalScoreSearchAlgorithm::encodeWithCoder(coder);
    // initWithCoder reads the same key, so renaming it on one side loses the setting.
    coder.encodeBool(m_settings.m_bRandomOrder, "RandomOrder");
}

void K2::initWithCoder(platform::KeyedUnarchiver& coder) {
    LocalScoreSearchAlgorithm::initWithCoder(coder);
    m_settings.m_bRandomOrder = coder.decodeBool("RandomOrder");
}

// ---- K2Global
// -----------------------------------------------------------------------------------------------------

void K2Global::search(BayesNet& network, const InstancesDataset& data) {
    const auto order = m_settings.order(*this, data);
    // This is the score of the whole network, so it carries over from node to node. If it starts
    // at 0.80 and an arc raises it to 0.85, the next node has to beat 0.85; without the update in
    // the last callback it could take an arc scoring 0.82 and make the network worse.
    double current = calcScore(network);
    greedyInOrder(
        network, data, order, getMaxNrOfParents(), [&](long) { return current; },
        [&](long node, long candidate) { return calcScoreWithExtraParent(node, candidate); },
        [&](double score) { current = score; });
}

std::vector<Option> K2Global::listOptions() const {
    auto options = K2Settings::listOptions();
    for (auto& o : GlobalScoreSearchAlgorithm::listOptions()) options.push_back(std::move(o));
    return options;
}

void K2Global::setOptions(std::vector<std::string>& options) {
    m_settings.setOptions(*this, options);
    GlobalScoreSearchAlgorithm::setOptions(options);
}

std::vector<std::string> K2Global::getOptions() const {
    auto options = m_settings.getOptions(*this);
    for (auto& o : GlobalScoreSearchAlgorithm::getOptions()) options.push_back(std::move(o));
    return options;
}

void K2Global::encodeWithCoder(platform::KeyedArchiver& coder) const {
    GlobalScoreSearchAlgorithm::encodeWithCoder(coder);
    coder.encodeBool(m_settings.m_bRandomOrder, "RandomOrder");
}

// Base state comes first, in the order in which encodeWithCoder writes it.
void K2Global::initWithCoder(platform::KeyedUnarchiver& coder) {
    GlobalScoreSearchAlgorithm::initWithCoder(coder);
    m_settings.m_bRandomOrder = coder.decodeBool("RandomOrder");
}

}  // namespace norvatek
