#pragma once
// Structure searches that go past the first local optimum of plain hill climbing: look-ahead climbing
// over short sequences of good operations, hill climbing restarted from random structures, tabu walks,
// simulated annealing over random single-arc proposals, and a genetic search over adjacency bit strings.
// Every search but the look-ahead climber exists with the local score and with the cross-validated one;
// each twin is the same template over its score base. All of them keep the best structure they meet
// (the starting one included), poll the stop request between steps, and keep the starting structure
// when the data have fewer than two attributes.

#include "bayesnet/HillClimber.h"
#include "bayesnet/ParentSet.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace norvatek {

namespace bayesnet {

// The parent sets of every node, to keep the best structure met and to put it back.
std::vector<ParentSet> copyParentSets(const BayesNet& network);
void restoreParentSets(BayesNet& network, const std::vector<ParentSet>& parents);
// One uniform 32-bit draw from the platform generator; callers reduce it modulo their range.
std::uint32_t draw32();

}  // namespace bayesnet

// ---- Look-ahead hill climbing
// ------------------------------------------------------------------------------------------

class LAGDHillClimber : public HillClimber {
public:
    // A sequence of operations; an empty slot stands for no operation.
    using Sequence = std::vector<std::optional<bayesnet::Operation>>;

    std::string className() const override { return "LAGDHillClimber"; }
    static std::string globalInfo();
    static std::string nrOfLookAheadStepsTipText();
    static std::string nrOfGoodOperationsTipText();

    void search(BayesNet& network, const InstancesDataset& data) override;
    void lookAheadInGoodDirectionsSearch(BayesNet& network, const InstancesDataset& data, long ahead,
                                         long good);
    // The best sequence of that depth from the current structure; arcs and cached changes are as before.
    Sequence getOptimalOperations(BayesNet& network, const InstancesDataset& data, long depth, long good);
    // Up to `good` best single operations, best first, then one empty slot when fewer exist.
    Sequence getGoodOperations(BayesNet& network, const InstancesDataset& data, long good);
    static bayesnet::Operation getAntiOperation(const bayesnet::Operation& operation);
    // Whether no slot is empty, and the sum of the changes of the filled slots.
    static bool isUsable(const Sequence& sequence);
    static double total(const Sequence& sequence);

    void setNrOfLookAheadSteps(long steps) { m_nNrOfLookAheadSteps = steps; }
    long getNrOfLookAheadSteps() const { return m_nNrOfLookAheadSteps; }
    void setNrOfGoodOperations(long count) { m_nNrOfGoodOperations = count; }
    long getNrOfGoodOperations() const { return m_nNrOfGoodOperations; }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    long m_nNrOfLookAheadSteps = 2;
    long m_nNrOfGoodOperations = 5;
};

// ---- Repeated hill climbing
// --------------------------------------------------------------------------------------------

// Restarts the base climber from random structures and keeps the best structure met.
template <typename Base>
class RepeatedClimbing : public Base {
public:
    static std::string globalInfo();
    static std::string runsTipText();
    static std::string seedTipText();

    void search(BayesNet& network, const InstancesDataset& data) override;
    // Replaces the arcs by a random acyclic structure (the class arcs first under the naive start).
    void generateRandomNet(BayesNet& network, const InstancesDataset& data);

    void setRuns(long runs) { m_nRuns = runs; }
    long getRuns() const { return m_nRuns; }
    void setSeed(long seed) { m_nSeed = seed; }
    long getSeed() const { return m_nSeed; }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    long m_nRuns = 10;
    long m_nSeed = 1;
};

class RepeatedHillClimber : public RepeatedClimbing<HillClimber> {
public:
    std::string className() const override { return "RepeatedHillClimber"; }
};

class RepeatedHillClimberGlobal : public RepeatedClimbing<HillClimberGlobal> {
public:
    std::string className() const override { return "RepeatedHillClimberGlobal"; }
};

// ---- Tabu search
// -------------------------------------------------------------------------------------------------------

// Takes the best operation that is not tabu at every step, better or worse, for a fixed number of steps;
// the last L operations applied are tabu. Returns the best structure visited.
template <typename Base>
class TabuWalk : public Base {
public:
    static std::string globalInfo();
    static std::string runsTipText();
    static std::string tabuListTipText();

    void search(BayesNet& network, const InstancesDataset& data) override;
    bool isNotTabu(const bayesnet::Operation& operation) const override;
    // " +(t->h)" or " -(t->h)" per stored operation, then a line break, into the search log.
    void printTabuList();

    void setRuns(long runs) { m_nRuns = runs; }
    long getRuns() const { return m_nRuns; }
    void setTabuList(long length) { m_nTabuList = length; }
    long getTabuList() const { return m_nTabuList; }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    long m_nRuns = 10;
    long m_nTabuList = 5;
    std::vector<std::optional<bayesnet::Operation>> m_oTabuList;
};

class TabuSearch : public TabuWalk<HillClimber> {
public:
    std::string className() const override { return "TabuSearch"; }
};

class TabuSearchGlobal : public TabuWalk<HillClimberGlobal> {
public:
    std::string className() const override { return "TabuSearchGlobal"; }
};

// ---- Simulated annealing
// ----------------------------------------------------------------------------------------------

template <typename Base>
class Annealing : public Base {
public:
    static std::string globalInfo();
    static std::string TStartTipText();
    static std::string runsTipText();
    static std::string deltaTipText();
    static std::string seedTipText();

    void search(BayesNet& network, const InstancesDataset& data) override;
    // A change is accepted when it exceeds ln(r) * T / 10000 + 1e-100 for the draw r in 0 .. 9999.
    static double acceptanceThreshold(long r, double temperature);

    void setTStart(double temperature) { m_fTStart = temperature; }
    double getTStart() const { return m_fTStart; }
    void setDelta(double factor) { m_fDelta = factor; }
    double getDelta() const { return m_fDelta; }
    void setRuns(long runs) { m_nRuns = runs; }
    long getRuns() const { return m_nRuns; }
    void setSeed(long seed) { m_nSeed = seed; }
    long getSeed() const { return m_nSeed; }
    // The temperature the last search ended with.
    double getLastTemperature() const { return m_fLastTemperature; }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    double m_fTStart = 10.0;
    double m_fDelta = 0.999;
    long m_nRuns = 10000;
    long m_nSeed = 1;
    double m_fLastTemperature = 0.0;
};

class SimulatedAnnealing : public Annealing<LocalScoreSearchAlgorithm> {
public:
    std::string className() const override { return "SimulatedAnnealing"; }
};

class SimulatedAnnealingGlobal : public Annealing<GlobalScoreSearchAlgorithm> {
public:
    std::string className() const override { return "SimulatedAnnealingGlobal"; }
};

// ---- Genetic search
// ---------------------------------------------------------------------------------------------------

// One individual: n * n bits, bit k + j * n set when node k is a parent of node j; never a diagonal bit,
// never a cycle. It scores itself by writing its arcs into the network and calling the search's scorer.
class BayesNetRepresentation {
public:
    using Scorer = std::function<double(BayesNet&)>;

    BayesNetRepresentation(long nodes, BayesNet* network, Scorer scorer);

    void randomInit();
    void calcScore();
    double getScore() const { return m_fScore; }
    bool hasCycles() const;
    bool isSquare(long position) const { return m_nNodes > 0 && position % (m_nNodes + 1) == 0; }
    void mutate();
    void crossOver(const BayesNetRepresentation& other);
    // Takes the other's bits from the cut on; false (bits as before) when that closes a cycle.
    bool crossOverAt(const BayesNetRepresentation& other, long cut);
    const std::vector<char>& bits() const { return m_bits; }
    void setBits(std::vector<char> bits) { m_bits = std::move(bits); }

private:
    long drawOffDiagonal() const;

    long m_nNodes;
    std::vector<char> m_bits;
    double m_fScore = 0.0;
    BayesNet* m_BayesNet;
    Scorer m_scorer;
};

template <typename Base>
class GeneticEvolution : public Base {
public:
    static std::string globalInfo();
    static std::string runsTipText();
    static std::string seedTipText();
    static std::string populationSizeTipText();
    static std::string descendantPopulationSizeTipText();
    static std::string useMutationTipText();
    static std::string useCrossOverTipText();
    static std::string useTournamentSelectionTipText();

    void search(BayesNet& network, const InstancesDataset& data) override;
    // The indices of the `count` highest scores, ties to the lower index.
    static std::vector<long> selectByRank(const std::vector<double>& scores, long count);

    void setRuns(long runs) { m_nRuns = runs; }
    long getRuns() const { return m_nRuns; }
    void setPopulationSize(long size) { m_nPopulationSize = size; }
    long getPopulationSize() const { return m_nPopulationSize; }
    void setDescendantPopulationSize(long size) { m_nDescendantPopulationSize = size; }
    long getDescendantPopulationSize() const { return m_nDescendantPopulationSize; }
    void setSeed(long seed) { m_nSeed = seed; }
    long getSeed() const { return m_nSeed; }
    void setUseMutation(bool on) { m_bUseMutation = on; }
    bool getUseMutation() const { return m_bUseMutation; }
    void setUseCrossOver(bool on) { m_bUseCrossOver = on; }
    bool getUseCrossOver() const { return m_bUseCrossOver; }
    void setUseTournamentSelection(bool on) { m_bUseTournamentSelection = on; }
    bool getUseTournamentSelection() const { return m_bUseTournamentSelection; }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    double networkScore(BayesNet& network);

    long m_nRuns = 10;
    long m_nPopulationSize = 10;
    long m_nDescendantPopulationSize = 100;
    bool m_bUseCrossOver = true;
    bool m_bUseMutation = true;
    bool m_bUseTournamentSelection = false;
    long m_nSeed = 1;
};

class GeneticSearch : public GeneticEvolution<LocalScoreSearchAlgorithm> {
public:
    std::string className() const override { return "GeneticSearch"; }
};

class GeneticSearchGlobal : public GeneticEvolution<GlobalScoreSearchAlgorithm> {
public:
    std::string className() const override { return "GeneticSearchGlobal"; }
};

}  // namespace norvatek
