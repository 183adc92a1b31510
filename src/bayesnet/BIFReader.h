#pragma once
// A Bayes network read from an XML BIF 0.3 document: one nominal node per VARIABLE (the last is the class),
// parents from the GIVEN elements, tables from the TABLE weights (each row scaled to probabilities), node
// positions from "position =(x,y)" properties. It serves as the reference network of the comparison
// measures, whose operations it carries: nodes of the two networks are matched by name.

#include "bayesnet/BayesNet.h"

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

    // Reads the file; an unreadable or unparsable file leaves a network without nodes named by the path.
    BIFReader& processFile(const std::string& path);
    // Reads the text; text that does not parse alerts and answers false, the reader unchanged.
    bool processString(const std::string& text);
    const std::string& getFileName() const { return m_sFile; }
    // The node of that name; an alert and -1 when there is none.
    long getNode(const std::string& name) const;
    const std::vector<long>& positionX() const { return m_nPositionX; }
    const std::vector<long>& positionY() const { return m_nPositionY; }
    // What the reader passed over (unknown parents, short tables, nameless variables), one line each.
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

    // The reader keeps its file name, so a copy reads the file again.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    void read(const pugi::xml_document& document, const std::string& name);
    void buildInstances(const pugi::xml_node& network, const std::string& name);
    void buildStructure(const pugi::xml_node& network);
    long referenceArcs(const BayesNet& other, bool reversed);
    void note(const std::string& line) { outputResults += line + "\n"; }

    std::vector<long> m_nPositionX;
    std::vector<long> m_nPositionY;
    std::vector<long> m_order;
    std::string m_sFile;
    std::string outputResults;
};

}  // namespace norvatek
