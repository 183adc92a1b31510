/*
 * Learns the structure of a Bayesian network by greedy hill climbing: from the network's present
 * arcs, the best single addition, deletion or reversal is applied again and again until none
 * improves the score. Both climbers choose through bestOperation and differ in how a candidate is
 * valued. HillClimber reads score changes from a cache, which has to be filled before the first
 * choice and refreshed for a node whenever its parents change. HillClimberGlobal keeps no cache
 * and asks for the score of the whole network for each candidate, so its values are compared with
 * the current score and not with zero.
 */
#include "bayesnet/HillClimber.h"

#include "bayesnet/BayesNet.h"
#include "bayesnet/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/KeyedArchive.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

namespace norvatek {

namespace bayesnet {

// Two n by n tables, one for additions and one for deletions, each flattened so that the arc from
// tail to head sits at tail * n + head. With n = 4, the arc from 2 to 1 is entry 9.
Cache::Cache(long n)
    : m_n(n),
      m_fDeltaScoreAdd(static_cast<std::size_t>(n * n), 0.0),
      m_fDeltaScoreDel(static_cast<std::size_t>(n * n), 0.0) {}

// Takes additions and deletions only: any other kind would be written to the deletion table.
// Reversals are not stored, because get derives them.
void Cache::put(const Operation& operation, double value) {
    const auto at = static_cast<std::size_t>(operation.m_nTail * m_n + operation.m_nHead);
    (operation.m_nOperation == Operation::OPERATION_ADD ? m_fDeltaScoreAdd : m_fDeltaScoreDel)[at] = value;
}

double Cache::get(const Operation& operation) const {
    const auto forward = static_cast<std::size_t>(operation.m_nTail * m_n + operation.m_nHead);
    const auto backward = static_cast<std::size_t>(operation.m_nHead * m_n + operation.m_nTail);
    switch (operation.m_nOperation) {
        case Operation::OPERATION_ADD:
            return m_fDeltaScoreAdd[forward];
        case Operation::OPERATION_DEL:
            return m_fDeltaScoreDel[forward];
        case Operation::OPERATION_REVERSE:
            // Reversing removes tail from head's parents and adds head to tail's. Each change
            // affects the score of a different node, so the two cached differences can be summed:
            // -2.0 for the deletion and 5.0 for the opposite addition give 3.0.
            return m_fDeltaScoreDel[forward] + m_fDeltaScoreAdd[backward];
        default:
            return 0.0;
    }
}

}  // namespace bayesnet

using bayesnet::Operation;

namespace {

const char* kGlobalInfo =
    "This Bayes Network learning algorithm uses a hill climbing algorithm  adding, deleting and reversing "
    "arcs. The "
    "search is not restricted by an order on the variables (unlike K2). The difference with B and B2 is that "
    "this "
    "hill climber also considers arrows part of the naive Bayes structure for deletion.";

// Only HillClimber passes true, because HillClimberGlobal::setOptions does not read -X.
std::vector<Option> climberOptions(bool initialFile) {
    std::vector<Option> options{
        Option("\tMaximum number of parents", "P", 1, "-P <nr of parents>"),
        Option("\tUse arc reversal operation.\n\t(default false)", "R", 0, "-R"),
        Option("\tInitial structure is empty (instead of Naive Bayes)", "N", 0, "-N")};
    if (initialFile) {
        // Built apart and copied in: constructing it in place makes GCC 12 report a false out-of-bounds
        // copy inside the string library when the standard headers come precompiled.
        const Option fromFile("\tInitial structure specified in XML BIF file", "X", 1, "-X");
        options.push_back(fromFile);
    }
    return options;
}

// Without -P the limit is 100000, in practice no limit. The lowest value accepted is 0, which
// rules out every addition.
long maximumParents(std::vector<std::string>& options) {
    return getIntegerOption("P", options, 0, kAnyInteger.second).value_or(100000);
}

// The best candidate by the rules both climbers share: additions, then deletions, then reversals; lower
// heads first; a later candidate must be strictly better. `value` gives a candidate's worth.
template <typename Value, typename NotTabu>
std::optional<Operation> bestOperation(BayesNet& network, const InstancesDataset& data, long maxParents,
                                       bool reversals, Value&& value, NotTabu&& notTabu) {
    Operation best;
    const long n = data.numAttributes();
    auto consider = [&](long tail, long head, long kind) {
        Operation candidate{tail, head, kind, 0.0};
        candidate.m_fDeltaScore = value(candidate);
        // The strict comparison settles ties by order: if an addition and a later deletion are
        // both worth 3.5, the addition stays. The tabu test is asked only about candidates that
        // would win, so a tabu arc never displaces an allowed one.
        if (candidate.m_fDeltaScore > best.m_fDeltaScore && notTabu(candidate)) best = candidate;
    };
    for (long h = 0; h < n; ++h) {
        // A head that has reached the limit is skipped before its tails are valued. For
        // HillClimber this also matters for correctness, as updateCache does not refresh additions
        // for such a head.
        if (network.getParentSet(h).getNrOfParents() >= maxParents) continue;
        for (long t = 0; t < n; ++t)
            if (SearchAlgorithm::addArcMakesSense(network, data, h, t))
                consider(t, h, Operation::OPERATION_ADD);
    }
    for (long h = 0; h < n; ++h) {
        // Held as a copy, so that whatever value does to the parent sets while scoring cannot
        // disturb the loop.
        const auto parents = network.getParentSet(h).getParents();
        for (long t : parents) consider(t, h, Operation::OPERATION_DEL);
    }
    // In a reversal the tail gains a parent, so it is the tail's count that is held against the
    // limit; the head loses one.
    if (reversals)
        for (long h = 0; h < n; ++h) {
            const auto parents = network.getParentSet(h).getParents();
            for (long t : parents)
                if (SearchAlgorithm::reverseArcMakesSense(network, data, h, t) &&
                    network.getParentSet(t).getNrOfParents() < maxParents)
                    consider(t, h, Operation::OPERATION_REVERSE);
        }
    // A score still at the starting value means that no candidate was accepted, and callers end
    // their search on the empty result.
    if (best.m_fDeltaScore == -1e100) return std::nullopt;
    return best;
}

// "Add %ld -> %ld" and its siblings, head first.
std::string operationMessage(const Operation& operation) {
    // Indexed by the operation's kind, so the constants must stay 0 for add, 1 for delete and 2
    // for reverse. Adding the arc from 2 to 5 is reported as "Add 5 -> 2".
    static const char* formats[] = {"Add %ld -> %ld", "Del %ld -> %ld", "Rev %ld -> %ld"};
    return platform::stringWithFormat(formats[operation.m_nOperation], operation.m_nHead, operation.m_nTail);
}

}  // namespace

// ---- HillClimber
// --------------------------------------------------------------------------------------------------

std::string HillClimber::globalInfo() {
    return kGlobalInfo;
}

std::string HillClimber::useArcReversalTipText() {
    return "When set to true, the arc reversal operation is used in the search.";
}

void HillClimber::search(BayesNet& network, const InstancesDataset& data) {
    // Must run first, since both choosing and applying an operation go through m_Cache.
    initCache(network, data);
    auto operation = getOptimalOperation(network, data);
    // Cached values are differences, so only one above zero improves the network; a change worth
    // exactly zero ends the climb. kMaxSteps bounds the number of operations in any case.
    for (long steps = 0; operation && operation->m_fDeltaScore > 0 && steps < kMaxSteps; ++steps) {
        performOperation(network, data, *operation);
        // Asked after the operation is complete, so a stopped search leaves the arcs and the cache
        // in step, with the improvements made so far kept.
        if (SearchAlgorithm::stopRequestedInSearch()) break;
        operation = getOptimalOperation(network, data);
    }
    // The differences hold only for this data and these parent sets, so they are dropped when the
    // search ends.
    m_Cache.reset();
}

// Starts with updateCache for each node, which supplies the deletions, and then writes the
// addition entry for each pair of different nodes, including heads that updateCache passed over
// because they were at the limit.
void HillClimber::initCache(BayesNet& network, const InstancesDataset& data) {
    const long n = data.numAttributes();
    m_Cache = std::make_unique<bayesnet::Cache>(n);
    for (long h = 0; h < n; ++h) updateCache(h, n, network.getParentSet(h));
    std::vector<double> scores(static_cast<std::size_t>(n));
    // Each node's own score is computed once and reused for all its tails. A score of -120.0 that
    // rises to -115.5 with an extra parent is cached as 4.5.
    for (long h = 0; h < n; ++h) scores[static_cast<std::size_t>(h)] = calcNodeScore(h);
    for (long h = 0; h < n; ++h)
        for (long t = 0; t < n; ++t)
            if (t != h)
                m_Cache->put(Operation{t, h, Operation::OPERATION_ADD},
                             calcScoreWithExtraParent(h, t) - scores[static_cast<std::size_t>(h)]);
}

// Recomputes the entries of the arcs that end in head. That is enough after a change, since a
// node's score depends on its own parents alone; it has to be called after the parent set has
// changed.
void HillClimber::updateCache(long head, long attributes, const ParentSet& parents) {
    const double score = calcNodeScore(head);
    const long m = parents.getNrOfParents();
    for (long t = 0; t < attributes; ++t) {
        if (t == head) continue;
        // Only the entry that can be used next is refreshed: deletion for a present parent,
        // addition for another node. The opposite entry may be out of date, but it is not read
        // until the arc's state changes, and that change brings another call here.
        if (parents.contains(t))
            m_Cache->put(Operation{t, head, Operation::OPERATION_DEL},
                         calcScoreWithMissingParent(head, t) - score);
        else if (m < getMaxNrOfParents())
            m_Cache->put(Operation{t, head, Operation::OPERATION_ADD},
                         calcScoreWithExtraParent(head, t) - score);
    }
}

std::optional<Operation> HillClimber::getOptimalOperation(BayesNet& network, const InstancesDataset& data) {
    return bestOperation(
        network, data, getMaxNrOfParents(), getUseArcReversal(),
        [&](const Operation& candidate) { return m_Cache->get(candidate); },
        [&](const Operation& candidate) { return isNotTabu(candidate); });
}

void HillClimber::performOperation(BayesNet& network, const InstancesDataset& data,
                                   const Operation& operation) {
    switch (operation.m_nOperation) {
        case Operation::OPERATION_ADD:
            applyArcAddition(network, operation.m_nHead, operation.m_nTail, data);
            break;
        case Operation::OPERATION_DEL:
            applyArcDeletion(network, operation.m_nHead, operation.m_nTail, data);
            break;
        case Operation::OPERATION_REVERSE:
            // Deletion goes first, so the two nodes are never each other's parent. The second call
            // swaps the roles, as the old tail becomes the head, and between them the two calls
            // refresh the cache for both nodes.
            applyArcDeletion(network, operation.m_nHead, operation.m_nTail, data);
            applyArcAddition(network, operation.m_nTail, operation.m_nHead, data);
            break;
        default:
            return;
    }
    if (network.getDebug()) outputResults += operationMessage(operation);
}

// The order matters: updateCache scores the head with the parents it has at that moment, so the
// arc has to be in place. Note that head comes before tail in the parameters.
void HillClimber::applyArcAddition(BayesNet& network, long head, long tail, const InstancesDataset& data) {
    network.getParentSet(head).addParent(tail, data);
    updateCache(head, data.numAttributes(), network.getParentSet(head));
}

// Counterpart of applyArcAddition. Once the arc is gone, updateCache writes an addition entry for
// the former parent, so it can be offered again.
void HillClimber::applyArcDeletion(BayesNet& network, long head, long tail, const InstancesDataset& data) {
    network.getParentSet(head).deleteParent(tail, data);
    updateCache(head, data.numAttributes(), network.getParentSet(head));
}

std::vector<Option> HillClimber::listOptions() const {
    return climberOptions(true);
}

void HillClimber::setOptions(std::vector<std::string>& options) {
    // Read before the base reads its own and set after: a refused value leaves the search as it was.
    const bool arcReversal = Utilities::getFlag("R", options);
    // The flag is inverted: giving -N means starting from an empty structure.
    const bool initAsNaiveBayes = !Utilities::getFlag("N", options);
    auto initialBIFFile = Utilities::getOption("X", options);
    const long maxParents = maximumParents(options);
    LocalScoreSearchAlgorithm::setOptions(options);
    m_settings.m_bUseArcReversal = arcReversal;
    setInitAsNaiveBayes(initAsNaiveBayes);
    setInitialBIFFile(std::move(initialBIFFile));
    setMaxNrOfParents(maxParents);
}

std::vector<std::string> HillClimber::getOptions() const {
    std::vector<std::string> options;
    if (getUseArcReversal()) options.emplace_back("-R");
    if (!getInitAsNaiveBayes()) options.emplace_back("-N");
    // A file name of a single blank counts as not set and is not written out.
    if (getInitialBIFFile() && *getInitialBIFFile() != " ") options.push_back("-X " + *getInitialBIFFile());
    options.push_back(platform::stringWithFormat("-P %ld", getMaxNrOfParents()));
    for (auto& o : LocalScoreSearchAlgorithm::getOptions()) options.push_back(std::move(o));
    return options;
}

void HillClimber::encodeWithCoder(platform::KeyedArchiver& coder) const {
    LocalScoreSearchAlgorithm::encodeWithCoder(coder);
    // The base class stores its own part first; this class adds only the reversal flag. The key
    // has to match the one initWithCoder reads.
    coder.encodeBool(m_settings.m_bUseArcReversal, "UseArcReversal");
}

void HillClimber::initWithCoder(platform::KeyedUnarchiver& coder) {
    LocalScoreSearchAlgorithm::initWithCoder(coder);
    m_settings.m_bUseArcReversal = coder.decodeBool("UseArcReversal");
}

// ---- HillClimberGlobal
// --------------------------------------------------------------------------------------------

void HillClimberGlobal::search(BayesNet& network, const InstancesDataset& data) {
    m_BayesNet = &network;
    // An absolute score, not a difference. In this class m_fDeltaScore also carries the score of
    // the whole network after the change, so the two can be compared directly: from -500, a best
    // candidate of -498 is applied and becomes the new current, while one of -501 ends the search.
    double current = calcScore(network);
    // There is no step limit here. Each accepted operation strictly raises the score, so an
    // earlier structure cannot come back.
    for (auto operation = getOptimalOperation(network, data); operation && operation->m_fDeltaScore > current;
         operation = getOptimalOperation(network, data)) {
        performOperation(network, data, *operation);
        current = operation->m_fDeltaScore;
        if (SearchAlgorithm::stopRequestedInSearch()) break;
    }
}

std::optional<Operation> HillClimberGlobal::getOptimalOperation(BayesNet& network,
                                                                const InstancesDataset& data) {
    return bestOperation(
        network, data, getMaxNrOfParents(), getUseArcReversal(),
        [&](const Operation& candidate) {
            switch (candidate.m_nOperation) {
                case Operation::OPERATION_ADD:
                    return calcScoreWithExtraParent(candidate.m_nHead, candidate.m_nTail);
                case Operation::OPERATION_DEL:
                    return calcScoreWithMissingParent(candidate.m_nHead, candidate.m_nTail);
                // Stands for reversal, the one kind left, as bestOperation offers no others.
                default:
                    return calcScoreWithReversedParent(candidate.m_nHead, candidate.m_nTail);
            }
        },
        [&](const Operation& candidate) { return isNotTabu(candidate); });
}

void HillClimberGlobal::performOperation(BayesNet& network, const InstancesDataset& data,
                                         const Operation& operation) {
    // Changes the parent sets directly. Nothing has to be refreshed afterwards, because the next
    // choice scores all its candidates anew.
    ParentSet& head = network.getParentSet(operation.m_nHead);
    switch (operation.m_nOperation) {
        case Operation::OPERATION_ADD:
            head.addParent(operation.m_nTail, data);
            break;
        case Operation::OPERATION_DEL:
            head.deleteParent(operation.m_nTail, data);
            break;
        case Operation::OPERATION_REVERSE:
            // As in HillClimber, the old arc is removed before the opposite one is added, so that
            // the network never holds both.
            head.deleteParent(operation.m_nTail, data);
            network.getParentSet(operation.m_nTail).addParent(operation.m_nHead, data);
            break;
        default:
            return;
    }
    if (network.getDebug()) outputResults += operationMessage(operation);
}

std::vector<Option> HillClimberGlobal::listOptions() const {
    return climberOptions(false);
}

// Works like HillClimber::setOptions, but without an initial file, and with the options of the
// global score base.
void HillClimberGlobal::setOptions(std::vector<std::string>& options) {
    // Read before the base reads its own and set after: a refused value leaves the search as it was.
    const bool arcReversal = Utilities::getFlag("R", options);
    const bool initAsNaiveBayes = !Utilities::getFlag("N", options);
    const long maxParents = maximumParents(options);
    GlobalScoreSearchAlgorithm::setOptions(options);
    m_settings.m_bUseArcReversal = arcReversal;
    setInitAsNaiveBayes(initAsNaiveBayes);
    setMaxNrOfParents(maxParents);
}

// Writes -R and -N only when they apply, while -P is always written, so the parent limit survives
// a round trip even at its default.
std::vector<std::string> HillClimberGlobal::getOptions() const {
    std::vector<std::string> options;
    if (getUseArcReversal()) options.emplace_back("-R");
    if (!getInitAsNaiveBayes()) options.emplace_back("-N");
    options.push_back(platform::stringWithFormat("-P %ld", getMaxNrOfParents()));
    for (auto& o : GlobalScoreSearchAlgorithm::getOptions()) options.push_back(std::move(o));
    return options;
}

void HillClimberGlobal::encodeWithCoder(platform::KeyedArchiver& coder) const {
    GlobalScoreSearchAlgorithm::encodeWithCoder(coder);
    coder.encodeBool(m_settings.m_bUseArcReversal, "UseArcReversal");
}

// Reads in the order encodeWithCoder writes: the base class first, then the reversal flag under
// the same key.
void HillClimberGlobal::initWithCoder(platform::KeyedUnarchiver& coder) {
    GlobalScoreSearchAlgorithm::initWithCoder(coder);
    m_settings.m_bUseArcReversal = coder.decodeBool("UseArcReversal");
}

}  // namespace norvatek
