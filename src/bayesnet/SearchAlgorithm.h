#pragma once
// The base of every structure search of a Bayes network. It lays down the starting structure (the arcs of
// an initial network read from a BIF file, or the class as the parent of every other node, or nothing),
// runs the concrete search and, when asked, adds the arcs that put every node into the class's Markov
// blanket. It also holds the structural tests all searches share. An arc tail -> head is stored in the
// head's parent set.

#include "data/options/OptionHandler.h"
#include "platform/Errors.h"
#include "platform/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class BayesNet;
class InstancesDataset;

// Raised by buildStructure when the file of the initial network is refused; the reader has alerted.
class InitialNetworkRefused : public NorvatekError {
public:
    using NorvatekError::NorvatekError;
};

class SearchAlgorithm : public platform::Codable, public OptionHandler {
public:
    std::string className() const override { return "SearchAlgorithm"; }

    // Starting structure, search, Markov blanket correction. Raises InitialNetworkRefused, the parent sets
    // as they came, when the initial network's file is refused.
    virtual void buildStructure(BayesNet& network, const InstancesDataset& data);
    // The concrete search; nothing here.
    virtual void search(BayesNet& /*network*/, const InstancesDataset& /*data*/) {}

    static bool isArc(const BayesNet& network, long head, long tail);
    // Whether tail -> head may be added: not a self arc, not present, and no directed cycle after it.
    // The parent sets are left as they were.
    static bool addArcMakesSense(BayesNet& network, const InstancesDataset& data, long head, long tail);
    // Whether the arc tail -> head may be turned round without closing a directed cycle.
    static bool reverseArcMakesSense(BayesNet& network, const InstancesDataset& data, long head, long tail);
    // Adds arcs so that every node lies in the class's Markov blanket.
    void doMarkovBlanketCorrection(BayesNet& network, const InstancesDataset& data);

    void setMaxNrOfParents(long maximum) { m_nMaxNrOfParents = maximum; }
    long getMaxNrOfParents() const { return m_nMaxNrOfParents; }
    void setInitAsNaiveBayes(bool on) { m_bInitAsNaiveBayes = on; }
    bool getInitAsNaiveBayes() const { return m_bInitAsNaiveBayes; }
    void setMarkovBlanketClassifier(bool on) { m_bMarkovBlanketClassifier = on; }
    bool getMarkovBlanketClassifier() const { return m_bMarkovBlanketClassifier; }
    // The path of a BIF file whose arcs form the starting structure (none when empty).
    void setInitialBIFFile(std::optional<std::string> path) { m_sInitialBIFFile = std::move(path); }
    const std::optional<std::string>& getInitialBIFFile() const { return m_sInitialBIFFile; }
    const std::string& getOutputResults() const { return outputResults; }

    // Polled between the steps of a search: true (with a note in the log and the status line) when the
    // user asked to stop; the network keeps the structure found so far.
    static bool stopRequestedInSearch();

    static std::string maxNrOfParentsTipText();
    static std::string startAsNaiveBayesTipText();
    static std::string markovBlanketClassifierTipText();
    virtual std::string toString() const { return "SearchAlgorithm\n"; }

    // A copy of the same class and settings, through the archive (the log is not copied).
    std::shared_ptr<SearchAlgorithm> clone() const;

    // Keyed archive: "MaxNrOfParents", "InitAsNaiveBayes", "MarkovBlanketClassifier", "InitialBIFFile".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    std::string outputResults;
    long m_nMaxNrOfParents = 1;
    bool m_bInitAsNaiveBayes = true;
    bool m_bMarkovBlanketClassifier = false;
    std::optional<std::string> m_sInitialBIFFile;
};

}  // namespace norvatek
