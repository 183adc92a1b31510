#pragma once
// A Bayes network read from an XML BIF 0.3 document: one nominal node per VARIABLE (the last is the class),
// parents from the GIVEN elements, tables from the TABLE weights (each row scaled to probabilities), node
// positions from "position =(x,y)" properties. It serves as the reference network of the comparison
// measures, whose operations it carries: nodes of the two networks are matched by name.

#include "bayesnet/BayesNet.h"

#include <optional>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace norvatek {

class BIFReader : public BayesNet {
public:
    std::string className() const override { return "BIFReader"; }
    // The most numbers one node's table may hold, whatever the file.
    static constexpr long kMaxTableEntries = 1L << 22;

    // Reads the file and answers whether it gave a network. A file that cannot be read or parsed alerts
    // with the path (and the line where the parser stopped); a network with a node among its own parents,
    // a directed cycle, or a table that is short, holds a negative entry or has a row that does not sum
    // to 1 alerts with the path and the node; so does a network that does not hold together (two
    // variables of one name, a parent or a definition naming no variable) or that the reader cannot hold
    // (a variable without states or with a state named twice, a table of more numbers than the file has
    // bytes or than kMaxTableEntries). Either leaves a network without nodes named by the path.
    bool processFile(const std::string& path);
    // Reads the text; text that does not parse alerts and answers false, the reader unchanged. A network
    // refused as by processFile alerts naming the node and leaves a network without nodes.
    bool processString(const std::string& text);
    const std::string& getFileName() const { return m_sFile; }
    // The node of that name; an alert and -1 when there is none.
    long getNode(const std::string& name) const;
    const std::vector<long>& positionX() const { return m_nPositionX; }
    const std::vector<long>& positionY() const { return m_nPositionY; }
    // What the reader passed over (nameless variables, nodes without a definition) or refused, one line each.
    const std::string& getOutputResults() const { return outputResults; }

    // ---- Comparison with a learned network B -------------------------------------------------------------
    // m_order[a] = the node of B named as this network's node a (-1 when B has none).
    void Sync(const BayesNet& other);
    // Arcs of this network that B has in neither direction / only the other way round.
    long missingArcs(const BayesNet& other) { return referenceArcs(other, false); }
    long reversedArcs(const BayesNet& other) { return referenceArcs(other, true); }
    long extraArcs(const BayesNet& other);
    // The sum over all joint configurations where both are positive of pA ln(pB / pA): minus the
    // Kullback-Leibler divergence of B from this network. Polls the stop request; a stopped sum is partial.
    double divergence(const BayesNet& other);
    const std::vector<long>& order() const { return m_order; }

    // The network's keys (the network itself, read or learnt), "File", "PositionX" and "PositionY": a copy
    // or a reload answers as the original. An archive of the file name alone reads the file again.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    // Builds the network; answers why it is refused, if it is.
    std::optional<std::string> read(const pugi::xml_document& document, const std::string& name, long inputBytes);
    std::optional<std::string> buildInstances(const pugi::xml_node& network, const std::string& name);
    std::optional<std::string> buildStructure(const pugi::xml_node& network, long inputBytes);
    // The node of that name, -1 when there is none (without a word: the caller says why that matters).
    long nodeNamed(const std::string& name) const;
    // Alerts, notes the reason and leaves a network without nodes named `name`; answers false.
    bool refuse(const std::string& name, const std::string& why);
    long referenceArcs(const BayesNet& other, bool reversed);
    void note(const std::string& line) { outputResults += line + "\n"; }

    std::vector<long> m_nPositionX;
    std::vector<long> m_nPositionY;
    std::vector<long> m_order;
    std::string m_sFile;
    std::string outputResults;
};

}  // namespace norvatek
