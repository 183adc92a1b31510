#pragma once
// A random Bayes network over nominal nodes (a random spanning tree plus further arcs, every arc from a
// lower to a higher node index, tables from random partitions of 0..1000), or the network of an XML BIF
// file, and rows drawn from it by forward sampling. Its text is the network as XML BIF or the rows in the
// native dataset format. Draws come from the platform generator reduced modulo their range; the seed
// option is stored and reported only.

#include "bayesnet/EditableBayesNet.h"

#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class BayesNetGenerator : public EditableBayesNet {
public:
    BayesNetGenerator() = default;
    std::string className() const override { return "BayesNetGenerator"; }

    void setNrOfNodes(long n) { m_nNrOfNodes = n; }
    void setNrOfArcs(long n) { m_nNrOfArcs = n; }
    void setNrOfInstances(long n) { m_nNrOfInstances = n; }
    void setCardinality(long n) { m_nCardinality = n; }
    void setSeed(long seed) { m_nSeed = seed; }
    bool getGenerateNet() const { return m_bGenerateNet; }
    const std::string& getBIFFileName() const { return m_sBIFFile; }

    // The network of the -F file, or a random one of the set size.
    void generateRandomNetwork();
    // Appends the set number of sampled rows to the network's dataset; none when the network has a cycle.
    void generateInstances();
    // The nodes in an order that puts parents first; nothing (after an alert) for a cyclic network.
    std::optional<std::vector<long>> getOrder();
    // The network (with -B) or the generated rows.
    std::optional<std::string> toString() const override;

    void InitNodes(long nodes, long values);
    void generateRandomNetworkStructure(long nodes, long arcs);
    void generateTree(long nodes);
    void generateRandomDistributions(long nodes, long values);

    // Appends the handler's options (synopsis and description of each) to the message log.
    void printOptions(const OptionHandler& handler, const std::string& className);

    // -B, -N <nodes>, -A <arcs>, -M <rows>, -C <cardinality>, -S <seed>, -F <BIF file>.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keyed archive: the editable network's keys (the network itself), then "GenerateNet", "NrOfNodes",
    // "NrOfArcs", "NrOfInstances", "Cardinality", "BIFFile"; the seed is not kept. An archive without the
    // network reads the BIF file again.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    double alpha() const;
    void addArcUp(long from, long to);

    long m_nSeed = 0;
    bool m_bGenerateNet = false;
    long m_nNrOfNodes = 10;
    long m_nNrOfArcs = 10;
    long m_nNrOfInstances = 10;
    long m_nCardinality = 2;
    std::string m_sBIFFile = " ";
};

}  // namespace norvatek
