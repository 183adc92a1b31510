#include "bayesnet/StructureWalks.h"

#include "bayesnet/BayesNet.h"
#include "bayesnet/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/KeyedArchive.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/Random.h"
#include "platform/ThreadGenerator.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <type_traits>

namespace norvatek {

namespace bayesnet {

std::vector<ParentSet> copyParentSets(const BayesNet& network) {
    std::vector<ParentSet> parents;
    for (long i = 0; i < network.getNrOfNodes(); ++i) parents.push_back(network.getParentSet(i));
    return parents;
}

void restoreParentSets(BayesNet& network, const std::vector<ParentSet>& parents) {
    for (std::size_t i = 0; i < parents.size(); ++i) network.getParentSet(static_cast<long>(i)).copy(parents[i]);
}

std::uint32_t draw32() {
    return static_cast<std::uint32_t>(platform::random::nextUInt64() >> 32);
}

}  // namespace bayesnet

using bayesnet::Operation;

namespace {

// The seed's tip text, the same for every randomized search.
constexpr const char* kSeedTipText =
    "Initialization value for random number generator. Setting the seed allows replicability of experiments.";

}  // namespace

namespace {

long randomBelow(long bound) {
    return static_cast<long>(bayesnet::draw32() % static_cast<std::uint32_t>(bound));
}

// A non-empty integer value sets the field; a missing or empty one leaves it.
// The searches read their own values, let the base read (and check) its own, and only then set theirs: a
// refused value anywhere in the list leaves every setting as it was.
std::optional<long> longOption(std::vector<std::string>& options, const char* letter) {
    return getIntegerOption(letter, options, kAnyInteger.first, kAnyInteger.second);
}

std::optional<double> doubleOption(std::vector<std::string>& options, const char* letter) {
    return getNumberOption(letter, options, kAnyNumber.first, kAnyNumber.second);
}

template <typename Value>
void setIfGiven(const std::optional<Value>& value, Value& field) {
    if (value) field = *value;
}

long decodeLong(platform::KeyedUnarchiver& coder, const char* key, long fallback) {
    return coder.containsValueForKey(key) ? static_cast<long>(coder.decodeInt(key)) : fallback;
}

template <typename Base>
constexpr bool kGlobal = std::is_base_of_v<GlobalScoreSearchAlgorithm, Base>;

// The score a search keeps the best structure by: the summed node scores, or the cross-validated score.
template <typename Base>
double networkScoreOf(Base& search, BayesNet& network) {
    if constexpr (kGlobal<Base>) {
        return search.calcScore(network);
    } else {
        double sum = 0.0;
        for (long i = 0; i < network.getNrOfNodes(); ++i) sum += search.calcNodeScore(i);
        return sum;
    }
}

template <typename Base>
void attachNetwork(Base& search, BayesNet& network) {
    if constexpr (kGlobal<Base>) search.setNetwork(&network);
}

void clearParents(BayesNet& network, const InstancesDataset& data) {
    for (long i = 0; i < network.getNrOfNodes(); ++i) {
        ParentSet& parents = network.getParentSet(i);
        while (parents.getNrOfParents() > 0) parents.deleteLastParent(data);
    }
}

void showProgress(const char* what, long done, long total) {
    platform::setMessage(platform::stringWithFormat(bayesmsg::kSearchProgress, what, done, total));
}

template <typename T>
std::vector<T> prepend(std::vector<T> first, std::vector<T> rest) {
    for (auto& r : rest) first.push_back(std::move(r));
    return first;
}

}  // namespace

// ---- Look-ahead hill climbing
// ------------------------------------------------------------------------------------------

std::string LAGDHillClimber::globalInfo() {
    return "This Bayes Network learning algorithm uses a Look Ahead Hill Climbing algorithm called LAGD Hill "
           "Climbing. Unlike Greedy Hill Climbing it doesn't calculate a best greedy operation (adding, "
           "deleting or reversing an arc) but a sequence of nrOfLookAheadSteps operations, which leads to a "
           "network structure whose score is most likely higher in comparison to the network obtained by "
           "performing a sequence of nrOfLookAheadSteps greedy operations. The search is not restricted by an "
           "order on the variables (unlike K2). The difference with B and B2 is that this hill climber also "
           "considers arrows part of the naive Bayes structure for deletion.";
}

std::string LAGDHillClimber::nrOfLookAheadStepsTipText() {
    return "Sets the Number of Look Ahead Steps. 'nrOfLookAheadSteps = 2' means that all network structures in "
           "a distance of 2 (from the current network structure) are taken into account for the decision which "
           "arcs to add, remove or reverse. 'nrOfLookAheadSteps = 1' results in Greedy Hill Climbing.";
}

std::string LAGDHillClimber::nrOfGoodOperationsTipText() {
    return "Sets the Number of Good Operations per Look Ahead Step. 'nrOfGoodOperations = 5' means that for the "
           "next Look Ahead Step only the 5 best Operations (adding, deleting or reversing an arc) are taken "
           "into account for the calculation of the best sequence consisting of nrOfLookAheadSteps operations.";
}

void LAGDHillClimber::search(BayesNet& network, const InstancesDataset& data) {
    lookAheadInGoodDirectionsSearch(network, data, m_nNrOfLookAheadSteps, m_nNrOfGoodOperations);
}

bool LAGDHillClimber::isUsable(const Sequence& sequence) {
    return !sequence.empty() &&
           std::all_of(sequence.begin(), sequence.end(), [](const auto& o) { return o.has_value(); });
}

double LAGDHillClimber::total(const Sequence& sequence) {
    double sum = 0.0;
    for (const auto& o : sequence)
        if (o) sum += o->m_fDeltaScore;
    return sum;
}

void LAGDHillClimber::lookAheadInGoodDirectionsSearch(BayesNet& network, const InstancesDataset& data,
                                                      long ahead, long good) {
    outputResults += "Initializing Cache\n";
    initCache(network, data);
    bool stopped = false;
    for (long depth = ahead; depth >= 2 && !stopped; --depth) {
        outputResults += platform::stringWithFormat("Look Ahead Depth: %ld\n", depth);
        auto sequence = getOptimalOperations(network, data, depth, good);
        for (long iteration = 0; iteration < 100 && isUsable(sequence) && total(sequence) > 0; ++iteration) {
            outputResults += "Next Iteration" + std::string(26, '.') + "\n";
            for (const auto& o : sequence) performOperation(network, data, *o);
            if ((stopped = SearchAlgorithm::stopRequestedInSearch())) break;
            sequence = getOptimalOperations(network, data, depth, good);
            double running = 0.0;
            for (const auto& o : sequence) {
                if (o) {
                    outputResults +=
                        platform::stringWithFormat("%ld %ld %ld\n", o->m_nOperation, o->m_nHead, o->m_nTail);
                    running += o->m_fDeltaScore;
                }
                outputResults += platform::stringWithFormat("DeltaScore: %f\n", running);
            }
        }
    }
    // The greedy finish runs until nothing improves the score, without the plain climber's step cap.
    for (auto o = stopped ? std::nullopt : getOptimalOperation(network, data); o && o->m_fDeltaScore > 0;
         o = getOptimalOperation(network, data)) {
        performOperation(network, data, *o);
        outputResults += "Performing last greedy steps";
        if (SearchAlgorithm::stopRequestedInSearch()) break;
    }
    m_Cache.reset();
}

LAGDHillClimber::Sequence LAGDHillClimber::getOptimalOperations(BayesNet& network, const InstancesDataset& data,
                                                                long depth, long good) {
    if (depth <= 1) return Sequence{getOptimalOperation(network, data)};
    Sequence best(static_cast<std::size_t>(depth));
    double bestTotal = 0.0;
    // Tries and undos bypass performOperation so that the debug log lists applied steps only.
    auto apply = [&](const Operation& o) {
        switch (o.m_nOperation) {
            case Operation::OPERATION_ADD:
                applyArcAddition(network, o.m_nHead, o.m_nTail, data);
                break;
            case Operation::OPERATION_DEL:
                applyArcDeletion(network, o.m_nHead, o.m_nTail, data);
                break;
            default:
                applyArcDeletion(network, o.m_nHead, o.m_nTail, data);
                applyArcAddition(network, o.m_nTail, o.m_nHead, data);
        }
    };
    for (const auto& o : getGoodOperations(network, data, good)) {
        if (!o) break;
        apply(*o);
        const Sequence rest = getOptimalOperations(network, data, depth - 1, good);
        const double sum = o->m_fDeltaScore + total(rest);
        apply(getAntiOperation(*o));
        if (sum > bestTotal) {
            best = prepend(Sequence{o}, rest);
            bestTotal = sum;
        }
    }
    return best;
}

LAGDHillClimber::Sequence LAGDHillClimber::getGoodOperations(BayesNet& network, const InstancesDataset& data,
                                                             long good) {
    Sequence operations;
    for (long i = 0; i < good; ++i) {
        const auto o = getOptimalOperation(network, data);
        operations.push_back(o);
        if (!o) break;
        m_Cache->put(*o, -1e100);  // hidden so that the next scan yields the next best
    }
    for (const auto& o : operations) {
        if (!o) break;
        if (o->m_nOperation == Operation::OPERATION_REVERSE)
            m_Cache->put(*o, o->m_fDeltaScore -
                                 m_Cache->get(Operation{o->m_nHead, o->m_nTail, Operation::OPERATION_ADD}));
        else
            m_Cache->put(*o, o->m_fDeltaScore);
    }
    return operations;
}

Operation LAGDHillClimber::getAntiOperation(const Operation& operation) {
    switch (operation.m_nOperation) {
        case Operation::OPERATION_ADD:
            return Operation{operation.m_nTail, operation.m_nHead, Operation::OPERATION_DEL};
        case Operation::OPERATION_DEL:
            return Operation{operation.m_nTail, operation.m_nHead, Operation::OPERATION_ADD};
        default:
            return Operation{operation.m_nHead, operation.m_nTail, Operation::OPERATION_REVERSE};
    }
}

std::vector<Option> LAGDHillClimber::listOptions() const {
    return prepend(std::vector<Option>{Option("\tLook Ahead Depth", "L", 2, "-L <nr of look ahead steps>"),
                                       Option("\tNr of Good Operations", "G", 5, "-G <nr of good operations>")},
                   HillClimber::listOptions());
}

void LAGDHillClimber::setOptions(std::vector<std::string>& options) {
    const long lookAheadSteps = longOption(options, "L").value_or(2);
    const long goodOperations = longOption(options, "G").value_or(5);
    HillClimber::setOptions(options);
    m_nNrOfLookAheadSteps = lookAheadSteps;
    m_nNrOfGoodOperations = goodOperations;
}

std::vector<std::string> LAGDHillClimber::getOptions() const {
    return prepend(std::vector<std::string>{platform::stringWithFormat("-L %ld", m_nNrOfLookAheadSteps),
                                            platform::stringWithFormat("-G %ld", m_nNrOfGoodOperations)},
                   HillClimber::getOptions());
}

void LAGDHillClimber::encodeWithCoder(platform::KeyedArchiver& coder) const {
    HillClimber::encodeWithCoder(coder);
    coder.encodeInt(m_nNrOfLookAheadSteps, "NrOfLookAheadSteps");
    coder.encodeInt(m_nNrOfGoodOperations, "NrOfGoodOperations");
}

void LAGDHillClimber::initWithCoder(platform::KeyedUnarchiver& coder) {
    HillClimber::initWithCoder(coder);
    m_nNrOfLookAheadSteps = decodeLong(coder, "NrOfLookAheadSteps", 2);
    m_nNrOfGoodOperations = decodeLong(coder, "NrOfGoodOperations", 5);
}

// ---- Repeated hill climbing
// --------------------------------------------------------------------------------------------

template <typename Base>
std::string RepeatedClimbing<Base>::globalInfo() {
    return "This Bayes Network learning algorithm repeatedly uses hill climbing starting with a randomly "
           "generated network structure and return the best structure of the various runs.";
}

template <typename Base>
std::string RepeatedClimbing<Base>::runsTipText() {
    return "Sets the number of times hill climbing is performed.";
}

template <typename Base>
std::string RepeatedClimbing<Base>::seedTipText() {
    return kSeedTipText;
}

template <typename Base>
void RepeatedClimbing<Base>::search(BayesNet& network, const InstancesDataset& data) {
    if (data.numAttributes() < 2) return;
    // The random structures come from the search's own seed: the same settings give the same network.
    platform::random::ThreadGenerator seeded(static_cast<std::uint64_t>(m_nSeed));
    attachNetwork(*this, network);
    double bestScore = networkScoreOf(*this, network);
    auto best = bayesnet::copyParentSets(network);
    for (long run = 0; run < m_nRuns; ++run) {
        showProgress("run", run + 1, m_nRuns);
        generateRandomNet(network, data);
        Base::search(network, data);
        const double score = networkScoreOf(*this, network);
        if (score > bestScore) {
            best = bayesnet::copyParentSets(network);
            bestScore = score;
        }
        if (SearchAlgorithm::stopRequestedInSearch()) break;
    }
    bayesnet::restoreParentSets(network, best);
    if constexpr (!kGlobal<Base>) this->m_Cache.reset();
}

template <typename Base>
void RepeatedClimbing<Base>::generateRandomNet(BayesNet& network, const InstancesDataset& data) {
    const long n = data.numAttributes();
    clearParents(network, data);
    const long classIndex = data.classIndex();
    if (this->getInitAsNaiveBayes() && classIndex >= 0)
        for (long i = 0; i < n; ++i)
            if (i != classIndex) network.getParentSet(i).addParent(classIndex, data);
    if (n == 0) return;
    const long attempts = randomBelow(n * n);
    for (long a = 0; a < attempts; ++a) {
        const long tail = randomBelow(n);
        const long head = randomBelow(n);
        if (network.getParentSet(head).getNrOfParents() < this->getMaxNrOfParents() &&
            SearchAlgorithm::addArcMakesSense(network, data, head, tail))
            network.getParentSet(head).addParent(tail, data);
    }
}

template <typename Base>
std::vector<Option> RepeatedClimbing<Base>::listOptions() const {
    return prepend(std::vector<Option>{Option("\tNumber of runs", "U", 1, "-U <integer>"),
                                       Option("\tRandom number seed", "A", 1, "-A <seed>")},
                   Base::listOptions());
}

template <typename Base>
void RepeatedClimbing<Base>::setOptions(std::vector<std::string>& options) {
    const auto runs = longOption(options, "U");
    const auto seed = longOption(options, "A");
    Base::setOptions(options);
    setIfGiven(runs, m_nRuns);
    setIfGiven(seed, m_nSeed);
}

template <typename Base>
std::vector<std::string> RepeatedClimbing<Base>::getOptions() const {
    return prepend(std::vector<std::string>{platform::stringWithFormat("-U %ld", m_nRuns),
                                            platform::stringWithFormat("-A %ld", m_nSeed)},
                   Base::getOptions());
}

template <typename Base>
void RepeatedClimbing<Base>::encodeWithCoder(platform::KeyedArchiver& coder) const {
    Base::encodeWithCoder(coder);
    coder.encodeInt(m_nRuns, "Runs");
    coder.encodeInt(m_nSeed, "Seed");
}

template <typename Base>
void RepeatedClimbing<Base>::initWithCoder(platform::KeyedUnarchiver& coder) {
    Base::initWithCoder(coder);
    m_nRuns = decodeLong(coder, "Runs", 10);
    m_nSeed = decodeLong(coder, "Seed", 1);
}

// ---- Tabu search
// -------------------------------------------------------------------------------------------------------

template <typename Base>
std::string TabuWalk<Base>::globalInfo() {
    return "This Bayes Network learning algorithm uses tabu search for finding a well scoring Bayes network "
           "structure. Tabu search is hill climbing till an optimum is reached. The following step is the least "
           "worst possible step. The last X steps are kept in a list and none of the steps in this so called "
           "tabu list is considered in taking the next step. The best network found in this traversal is "
           "returned.\n\n";
}

template <typename Base>
std::string TabuWalk<Base>::runsTipText() {
    return "Sets the number of steps to be performed.";
}

template <typename Base>
std::string TabuWalk<Base>::tabuListTipText() {
    return "Sets the length of the tabu list.";
}

template <typename Base>
void TabuWalk<Base>::search(BayesNet& network, const InstancesDataset& data) {
    // A length of 0 or less is an empty list: nothing is tabu.
    const long length = std::max(0L, m_nTabuList);
    // The cross-validated walk's list starts with blank operations, which equal no candidate.
    m_oTabuList.assign(static_cast<std::size_t>(length),
                       kGlobal<Base> ? std::optional<Operation>(Operation{0, 0, 0, -1e100}) : std::nullopt);
    attachNetwork(*this, network);
    if constexpr (!kGlobal<Base>) this->initCache(network, data);
    double current = networkScoreOf(*this, network);
    double bestScore = current;
    auto best = bayesnet::copyParentSets(network);
    long position = 0;
    for (long run = 0; run < m_nRuns; ++run) {
        const auto operation = this->getOptimalOperation(network, data);
        if (!operation) {
            // No step left: the walk ends with the best structure visited rather than failing.
            const std::string line =
                platform::stringWithFormat(bayesmsg::kTabuPanicKept,
                                           kGlobal<Base> ? bayesmsg::kGlobalTabuError : bayesmsg::kLocalTabuError,
                                           bayesmsg::kTabuPanic);
            this->outputResults += line + "\n";
            platform::logWarning("{}", line);
            break;
        }
        this->performOperation(network, data, *operation);
        if (length > 0) {
            m_oTabuList[static_cast<std::size_t>(position)] = *operation;
            position = (position + 1) % length;
        }
        if constexpr (kGlobal<Base>)
            current = operation->m_fDeltaScore;
        else
            current += operation->m_fDeltaScore;
        if (current > bestScore) {
            best = bayesnet::copyParentSets(network);
            bestScore = current;
        }
        if (network.getDebug()) printTabuList();
        if (SearchAlgorithm::stopRequestedInSearch()) break;
    }
    bayesnet::restoreParentSets(network, best);
    if constexpr (!kGlobal<Base>) this->m_Cache.reset();
}

template <typename Base>
bool TabuWalk<Base>::isNotTabu(const Operation& operation) const {
    return std::none_of(m_oTabuList.begin(), m_oTabuList.end(),
                        [&](const auto& o) { return o && o->equals(operation); });
}

template <typename Base>
void TabuWalk<Base>::printTabuList() {
    for (const auto& o : m_oTabuList)
        if (o)
            this->outputResults += (o->m_nOperation == Operation::OPERATION_ADD ? " +(" : " -(") +
                                   platform::stringWithFormat("%ld->%ld)", o->m_nTail, o->m_nHead);
    this->outputResults += "\n";
}

template <typename Base>
std::vector<Option> TabuWalk<Base>::listOptions() const {
    return prepend(std::vector<Option>{Option("\tTabu list length", "L", 1, "-L <integer>"),
                                       Option("\tNumber of runs", "U", 1, "-U <integer>"),
                                       Option("\tMaximum number of parents", "P", 1, "-P<nr of parents>"),
                                       Option("\tUse arc reversal operation.\n\t(default false)", "R", 0, "-R")},
                   Base::listOptions());
}

template <typename Base>
void TabuWalk<Base>::setOptions(std::vector<std::string>& options) {
    const auto tabuList = longOption(options, "L");
    const auto runs = longOption(options, "U");
    Base::setOptions(options);
    setIfGiven(tabuList, m_nTabuList);
    setIfGiven(runs, m_nRuns);
}

template <typename Base>
std::vector<std::string> TabuWalk<Base>::getOptions() const {
    return prepend(std::vector<std::string>{platform::stringWithFormat("-L %ld", m_nTabuList),
                                            platform::stringWithFormat("-U %ld", m_nRuns)},
                   Base::getOptions());
}

template <typename Base>
void TabuWalk<Base>::encodeWithCoder(platform::KeyedArchiver& coder) const {
    Base::encodeWithCoder(coder);
    coder.encodeInt(m_nRuns, "Runs");
    coder.encodeInt(m_nTabuList, "TabuList");
}

template <typename Base>
void TabuWalk<Base>::initWithCoder(platform::KeyedUnarchiver& coder) {
    Base::initWithCoder(coder);
    m_nRuns = decodeLong(coder, "Runs", 10);
    m_nTabuList = decodeLong(coder, "TabuList", 5);
}

// ---- Simulated annealing
// ----------------------------------------------------------------------------------------------

template <typename Base>
std::string Annealing<Base>::globalInfo() {
    return "This Bayes Network learning algorithm uses the general purpose search method of simulated annealing "
           "to find a well scoring network structure.\n\n";
}

template <typename Base>
std::string Annealing<Base>::TStartTipText() {
    return "Sets the start temperature of the simulated annealing search. The start temperature determines the "
           "probability that a step in the 'wrong' direction in the search space is accepted. The higher the "
           "temperature, the higher the probability of acceptance.";
}

template <typename Base>
std::string Annealing<Base>::runsTipText() {
    return "Sets the number of iterations to be performed by the simulated annealing search.";
}

template <typename Base>
std::string Annealing<Base>::deltaTipText() {
    return "Sets the factor with which the temperature (and thus the acceptance probability of steps in the "
           "wrong direction in the search space) is decreased in each iteration.";
}

template <typename Base>
std::string Annealing<Base>::seedTipText() {
    return kSeedTipText;
}

template <typename Base>
double Annealing<Base>::acceptanceThreshold(long r, double temperature) {
    // ln of the integer draw itself: only r = 0 lets a worse change through.
    if (r <= 0) return -std::numeric_limits<double>::infinity();
    return std::log(static_cast<double>(r)) * temperature / 10000.0 + 1e-100;
}

template <typename Base>
void Annealing<Base>::search(BayesNet& network, const InstancesDataset& data) {
    const long n = data.numAttributes();
    double temperature = m_fTStart;
    m_fLastTemperature = temperature;
    if (n < 2) return;  // no pair of distinct nodes to propose
    // The proposals and their acceptance come from the search's own seed.
    platform::random::ThreadGenerator seeded(static_cast<std::uint64_t>(m_nSeed));
    attachNetwork(*this, network);
    std::vector<double> nodeScores;
    if constexpr (!kGlobal<Base>)
        for (long i = 0; i < n; ++i) nodeScores.push_back(this->calcNodeScore(i));
    double current = networkScoreOf(*this, network);
    double bestScore = current;
    auto best = bayesnet::copyParentSets(network);
    // A change that does not apply (a structure the estimator cannot take) is never taken, even by the
    // draw that lets any worse change through.
    auto accepts = [&](double score, double delta) {
        return delta > acceptanceThreshold(randomBelow(10000), temperature) &&
               score != LocalScoreSearchAlgorithm::kNotApplicable;
    };
    for (long run = 0; run < m_nRuns; ++run) {
        long tail = 0;
        long head = 0;
        bool deletion = false;
        do {
            tail = randomBelow(n);
            do head = randomBelow(n);
            while (head == tail);
            deletion = SearchAlgorithm::isArc(network, head, tail);
        } while (!deletion && !SearchAlgorithm::addArcMakesSense(network, data, head, tail));
        ParentSet& parents = network.getParentSet(head);
        if (deletion) {
            parents.deleteParent(tail, data);
            double score = 0.0;
            if constexpr (kGlobal<Base>)
                score = this->calcScore(network);
            else
                score = this->calcNodeScore(head);
            const double delta = score - (kGlobal<Base> ? current : nodeScores[static_cast<std::size_t>(head)]);
            if (accepts(score, delta)) {
                if constexpr (!kGlobal<Base>) nodeScores[static_cast<std::size_t>(head)] = score;
                current += delta;
            } else {
                parents.addParent(tail, data);
            }
        } else {
            const double score = this->calcScoreWithExtraParent(head, tail);
            const double delta = score - (kGlobal<Base> ? current : nodeScores[static_cast<std::size_t>(head)]);
            if (accepts(score, delta)) {
                parents.addParent(tail, data);
                if constexpr (!kGlobal<Base>) nodeScores[static_cast<std::size_t>(head)] = score;
                current += delta;
            }
        }
        if (current > bestScore) {
            best = bayesnet::copyParentSets(network);
            bestScore = current;
        }
        temperature *= m_fDelta;
        if (run % 1000 == 999) showProgress("run", run + 1, m_nRuns);
        if (SearchAlgorithm::stopRequestedInSearch()) break;
    }
    m_fLastTemperature = temperature;
    bayesnet::restoreParentSets(network, best);
}

template <typename Base>
std::vector<Option> Annealing<Base>::listOptions() const {
    return prepend(std::vector<Option>{Option("\tStart temperature", "A", 1, "-A <ifloat>"),
                                       Option("\tNumber of runs", "U", 1, "-U <integer>"),
                                       Option("\tDelta temperature", "D", 1, "-D <float>"),
                                       Option("\tRandom number seed", "R", 1, "-R <seed>")},
                   Base::listOptions());
}

template <typename Base>
void Annealing<Base>::setOptions(std::vector<std::string>& options) {
    const auto startTemperature = doubleOption(options, "A");
    const auto runs = longOption(options, "U");
    const auto delta = doubleOption(options, "D");
    const auto seed = longOption(options, "R");
    Base::setOptions(options);
    setIfGiven(startTemperature, m_fTStart);
    setIfGiven(runs, m_nRuns);
    setIfGiven(delta, m_fDelta);
    setIfGiven(seed, m_nSeed);
}

template <typename Base>
std::vector<std::string> Annealing<Base>::getOptions() const {
    return prepend(std::vector<std::string>{platform::stringWithFormat("-A %f", m_fTStart),
                                            platform::stringWithFormat("-U %ld", m_nRuns),
                                            platform::stringWithFormat("-D %f", m_fDelta),
                                            platform::stringWithFormat("-R %ld", m_nSeed)},
                   Base::getOptions());
}

template <typename Base>
void Annealing<Base>::encodeWithCoder(platform::KeyedArchiver& coder) const {
    Base::encodeWithCoder(coder);
    coder.encodeDouble(m_fTStart, "TStart");
    coder.encodeDouble(m_fDelta, "Delta");
    coder.encodeInt(m_nRuns, "Runs");
    coder.encodeInt(m_nSeed, "Seed");
}

template <typename Base>
void Annealing<Base>::initWithCoder(platform::KeyedUnarchiver& coder) {
    Base::initWithCoder(coder);
    m_fTStart = coder.containsValueForKey("TStart") ? coder.decodeDouble("TStart") : 10.0;
    m_fDelta = coder.containsValueForKey("Delta") ? coder.decodeDouble("Delta") : 0.999;
    m_nRuns = decodeLong(coder, "Runs", 10000);
    m_nSeed = decodeLong(coder, "Seed", 1);
}

// ---- Genetic search
// ---------------------------------------------------------------------------------------------------

BayesNetRepresentation::BayesNetRepresentation(long nodes, BayesNet* network, Scorer scorer)
    : m_nNodes(nodes),
      m_bits(static_cast<std::size_t>(nodes * nodes), 0),
      m_BayesNet(network),
      m_scorer(std::move(scorer)) {}

long BayesNetRepresentation::drawOffDiagonal() const {
    long position = 0;
    do position = randomBelow(m_nNodes * m_nNodes);
    while (isSquare(position));
    return position;
}

void BayesNetRepresentation::randomInit() {
    if (m_nNodes >= 2) do {
            std::fill(m_bits.begin(), m_bits.end(), 0);
            for (long i = 0; i < m_nNodes; ++i) m_bits[static_cast<std::size_t>(drawOffDiagonal())] = 1;
        } while (hasCycles());
    calcScore();
}

void BayesNetRepresentation::calcScore() {
    const InstancesDataset& data = *m_BayesNet->getInstances();
    for (long j = 0; j < m_nNodes; ++j) {
        ParentSet& parents = m_BayesNet->getParentSet(j);
        while (parents.getNrOfParents() > 0) parents.deleteLastParent(data);
        for (long k = 0; k < m_nNodes; ++k)
            if (m_bits[static_cast<std::size_t>(k + j * m_nNodes)]) parents.addParent(k, data);
    }
    m_fScore = m_scorer(*m_BayesNet);
}

bool BayesNetRepresentation::hasCycles() const {
    std::vector<char> marked(static_cast<std::size_t>(m_nNodes), 0);
    for (long pass = 0; pass < m_nNodes; ++pass) {
        long found = -1;
        for (long j = 0; j < m_nNodes && found < 0; ++j) {
            if (marked[static_cast<std::size_t>(j)]) continue;
            bool parentsMarked = true;
            for (long k = 0; k < m_nNodes && parentsMarked; ++k)
                if (m_bits[static_cast<std::size_t>(k + j * m_nNodes)] && !marked[static_cast<std::size_t>(k)])
                    parentsMarked = false;
            if (parentsMarked) found = j;
        }
        if (found < 0) return true;
        marked[static_cast<std::size_t>(found)] = 1;
    }
    return false;
}

void BayesNetRepresentation::mutate() {
    // One bit changes. A flip that closes a cycle is taken back before the next draw: flipping on from a
    // cyclic graph adds arcs more often than it removes them, and on ten or more nodes such a walk all but
    // never finds its way back to an acyclic graph. At least half the flips of an acyclic graph are
    // acyclic (removing an arc always is, and of the two arcs between two nodes at most one closes a
    // cycle), so the draws end soon.
    if (m_nNodes >= 2)
        for (;;) {
            auto& bit = m_bits[static_cast<std::size_t>(drawOffDiagonal())];
            bit = bit ? 0 : 1;
            if (!hasCycles()) break;
            bit = bit ? 0 : 1;
        }
    calcScore();
}

bool BayesNetRepresentation::crossOverAt(const BayesNetRepresentation& other, long cut) {
    const auto kept = m_bits;
    std::copy(other.m_bits.begin() + cut, other.m_bits.end(), m_bits.begin() + cut);
    if (!hasCycles()) return true;
    m_bits = kept;
    return false;
}

void BayesNetRepresentation::crossOver(const BayesNetRepresentation& other) {
    // A cut at 0 copies the other, which is acyclic, so the draws end.
    if (m_nNodes >= 1)
        while (!crossOverAt(other, randomBelow(m_nNodes * m_nNodes))) {
        }
    calcScore();
}

template <typename Base>
std::string GeneticEvolution<Base>::globalInfo() {
    return "This Bayes Network learning algorithm uses genetic search for finding a well scoring Bayes network "
           "structure. Genetic search works by having a population of Bayes network structures and allow them "
           "to mutate and apply cross over to get offspring. The best network structure found during the "
           "process is returned.";
}

template <typename Base>
std::string GeneticEvolution<Base>::runsTipText() {
    return "Sets the number of generations of Bayes network structure populations.";
}

template <typename Base>
std::string GeneticEvolution<Base>::seedTipText() {
    return kSeedTipText;
}

template <typename Base>
std::string GeneticEvolution<Base>::populationSizeTipText() {
    return "Sets the size of the population of network structures that is selected each generation.";
}

template <typename Base>
std::string GeneticEvolution<Base>::descendantPopulationSizeTipText() {
    return "Sets the size of the population of descendants that is created each generation.";
}

template <typename Base>
std::string GeneticEvolution<Base>::useMutationTipText() {
    return "Determines whether mutation is allowed. Mutation flips a bit in the bit representation of the "
           "network structure. At least one of mutation or cross-over should be used.";
}

template <typename Base>
std::string GeneticEvolution<Base>::useCrossOverTipText() {
    return "Determines whether cross-over is allowed. Cross over combined the bit representations of network "
           "structure by taking a random first k bits of one and adding the remainder of the other. At least one "
           "of mutation or cross-over should be used.";
}

template <typename Base>
std::string GeneticEvolution<Base>::useTournamentSelectionTipText() {
    return "Determines the method of selecting a population. When set to true, tournament selection is used "
           "(pick two at random and the highest is allowed to continue). When set to false, the top scoring "
           "network structures are selected.";
}

template <typename Base>
std::vector<long> GeneticEvolution<Base>::selectByRank(const std::vector<double>& scores, long count) {
    std::vector<long> order(scores.size());
    std::iota(order.begin(), order.end(), 0L);
    std::stable_sort(order.begin(), order.end(), [&](long a, long b) {
        return scores[static_cast<std::size_t>(a)] > scores[static_cast<std::size_t>(b)];
    });
    order.resize(std::min(order.size(), static_cast<std::size_t>(std::max(0L, count))));
    return order;
}

template <typename Base>
double GeneticEvolution<Base>::networkScore(BayesNet& network) {
    return networkScoreOf(*this, network);
}

template <typename Base>
void GeneticEvolution<Base>::search(BayesNet& network, const InstancesDataset& data) {
    if (m_nDescendantPopulationSize < m_nPopulationSize)
        this->outputResults += kGlobal<Base> ? bayesmsg::kDescendantsGlobal : bayesmsg::kDescendantsLocal;
    if (!m_bUseMutation && !m_bUseCrossOver) this->outputResults += bayesmsg::kNoOperator;
    const long n = data.numAttributes();
    if (n < 2) return;  // no arc can be coded
    // Every random structure, pick and operator comes from the search's own seed.
    platform::random::ThreadGenerator seeded(static_cast<std::uint64_t>(m_nSeed));
    // At least one member, and at least as many descendants as members, so selection never runs dry.
    const long members = std::max(1L, m_nPopulationSize);
    const long descendants = std::max(members, m_nDescendantPopulationSize);
    attachNetwork(*this, network);
    // Individuals score with this search's own settings.
    auto scorer = [this](BayesNet& net) { return networkScore(net); };
    double bestScore = networkScore(network);
    auto best = bayesnet::copyParentSets(network);
    auto consider = [&](const BayesNetRepresentation& individual) {
        if (individual.getScore() > bestScore) {
            best = bayesnet::copyParentSets(network);  // the network holds this individual's arcs now
            bestScore = individual.getScore();
        }
    };
    std::vector<BayesNetRepresentation> population;
    for (long i = 0; i < members; ++i) {
        population.emplace_back(n, &network, scorer);
        population.back().randomInit();
        consider(population.back());
    }
    for (long generation = 0; generation < m_nRuns; ++generation) {
        showProgress("generation", generation + 1, m_nRuns);
        std::vector<BayesNetRepresentation> offspring;
        offspring.reserve(static_cast<std::size_t>(descendants));
        for (long i = 0; i < descendants; ++i) {
            offspring.push_back(population[static_cast<std::size_t>(randomBelow(members))]);
            auto& child = offspring.back();
            const bool crossOver = m_bUseMutation && m_bUseCrossOver ? (bayesnet::draw32() & 1u) != 0
                                                                     : !m_bUseMutation;
            if (crossOver)
                child.crossOver(population[static_cast<std::size_t>(randomBelow(members))]);
            else
                child.mutate();
            consider(child);
            if (SearchAlgorithm::stopRequestedInSearch()) break;
        }
        if (static_cast<long>(offspring.size()) < descendants) break;  // stopped within the generation
        std::vector<long> chosen;
        if (m_bUseTournamentSelection) {
            std::vector<char> picked(static_cast<std::size_t>(descendants), 0);
            auto drawUnpicked = [&] {
                long i = randomBelow(descendants);
                while (picked[static_cast<std::size_t>(i)]) i = (i + 1) % descendants;
                return i;
            };
            for (long j = 0; j < members; ++j) {
                const long first = drawUnpicked();
                const long second = drawUnpicked();
                const long winner = offspring[static_cast<std::size_t>(second)].getScore() >
                                            offspring[static_cast<std::size_t>(first)].getScore()
                                        ? second
                                        : first;
                picked[static_cast<std::size_t>(winner)] = 1;
                chosen.push_back(winner);
            }
        } else {
            std::vector<double> scores;
            for (const auto& child : offspring) scores.push_back(child.getScore());
            chosen = selectByRank(scores, members);
        }
        std::vector<BayesNetRepresentation> next;
        for (long i : chosen) next.push_back(std::move(offspring[static_cast<std::size_t>(i)]));
        population = std::move(next);
        if (SearchAlgorithm::stopRequestedInSearch()) break;
    }
    bayesnet::restoreParentSets(network, best);
}

template <typename Base>
std::vector<Option> GeneticEvolution<Base>::listOptions() const {
    return {Option("\tPopulation size", "L", 1, "-L <integer"),
            Option("\tDescendant population size", "A", 1, "-A <integer"),
            Option("\tNumber of runs", "U", 1, "-U <integer"),
            Option("\tUse mutation.\n\t(default true)", "M", 0, "-M"),
            Option("\tUse cross-over.\n\t(default true)", "C", 0, "-C"),
            Option("\tUse tournament selection (true) or maximum subpopulatin (false).\n\t(default false)", "O", 0,
                   "-O"),
            Option("\tRandom number seed", "R", 1, "-R <seed>")};
}

template <typename Base>
void GeneticEvolution<Base>::setOptions(std::vector<std::string>& options) {
    const auto populationSize = longOption(options, "L");
    const auto descendantPopulationSize = longOption(options, "A");
    const auto runs = longOption(options, "U");
    const auto seed = longOption(options, "R");
    const bool mutation = Utilities::getFlag("M", options);
    const bool crossOver = Utilities::getFlag("C", options);
    const bool tournamentSelection = Utilities::getFlag("O", options);
    Base::setOptions(options);
    setIfGiven(populationSize, m_nPopulationSize);
    setIfGiven(descendantPopulationSize, m_nDescendantPopulationSize);
    setIfGiven(runs, m_nRuns);
    setIfGiven(seed, m_nSeed);
    m_bUseMutation = mutation;
    m_bUseCrossOver = crossOver;
    m_bUseTournamentSelection = tournamentSelection;
}

template <typename Base>
std::vector<std::string> GeneticEvolution<Base>::getOptions() const {
    std::vector<std::string> options{platform::stringWithFormat("-L %ld", m_nPopulationSize),
                                     platform::stringWithFormat("-A %ld", m_nDescendantPopulationSize),
                                     platform::stringWithFormat("-U %ld", m_nRuns),
                                     platform::stringWithFormat("-R %ld", m_nSeed)};
    if (m_bUseMutation) options.emplace_back("-M");
    if (m_bUseCrossOver) options.emplace_back("-C");
    if (m_bUseTournamentSelection) options.emplace_back("-O");
    return prepend(std::move(options), Base::getOptions());
}

template <typename Base>
void GeneticEvolution<Base>::encodeWithCoder(platform::KeyedArchiver& coder) const {
    Base::encodeWithCoder(coder);
    coder.encodeInt(m_nRuns, "Runs");
    coder.encodeInt(m_nPopulationSize, "PopulationSize");
    coder.encodeInt(m_nDescendantPopulationSize, "DescendantPopulationSize");
    coder.encodeBool(m_bUseMutation, "UseMutation");
    coder.encodeBool(m_bUseCrossOver, "UseCrossOver");
    coder.encodeBool(m_bUseTournamentSelection, "UseTournamentSelection");
    coder.encodeInt(m_nSeed, "Seed");
}

template <typename Base>
void GeneticEvolution<Base>::initWithCoder(platform::KeyedUnarchiver& coder) {
    Base::initWithCoder(coder);
    m_nRuns = decodeLong(coder, "Runs", 10);
    m_nPopulationSize = decodeLong(coder, "PopulationSize", 10);
    m_nDescendantPopulationSize = decodeLong(coder, "DescendantPopulationSize", 100);
    m_bUseMutation = !coder.containsValueForKey("UseMutation") || coder.decodeBool("UseMutation");
    m_bUseCrossOver = !coder.containsValueForKey("UseCrossOver") || coder.decodeBool("UseCrossOver");
    m_bUseTournamentSelection =
        coder.containsValueForKey("UseTournamentSelection") && coder.decodeBool("UseTournamentSelection");
    m_nSeed = decodeLong(coder, "Seed", 1);
}

template class RepeatedClimbing<HillClimber>;
template class RepeatedClimbing<HillClimberGlobal>;
template class TabuWalk<HillClimber>;
template class TabuWalk<HillClimberGlobal>;
template class Annealing<LocalScoreSearchAlgorithm>;
template class Annealing<GlobalScoreSearchAlgorithm>;
template class GeneticEvolution<LocalScoreSearchAlgorithm>;
template class GeneticEvolution<GlobalScoreSearchAlgorithm>;

}  // namespace norvatek
