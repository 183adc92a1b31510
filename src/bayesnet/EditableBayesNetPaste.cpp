// The editable network's XML BIF text (with node positions) and the paste of a BIF file into it.

#include "bayesnet/BIFText.h"
#include "bayesnet/EditableBayesNet.h"
#include "bayesnet/Messages.h"
#include "bayesnet/NetworkChecks.h"
#include "data/core/InstancesDataset.h"
#include "platform/Text.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>

namespace norvatek {

// The name is escaped for XML, so characters such as an ampersand or an angle bracket cannot break
// the element.
std::string EditableBayesNet::bifNameLine() const {
    return "<NAME>" + XMLNormalize(getName()) + "</NAME>\n";
}

// The text starts with "position" because paste recognises the property by that prefix and hands
// the rest to splitPosition.
std::string EditableBayesNet::bifVariableProperties(long node) const {
    return platform::stringWithFormat("<PROPERTY>position =(%ld,%ld)</PROPERTY>\n", getPositionX(node),
                                      getPositionY(node));
}

namespace {

// One VARIABLE of the pasted file.
struct PastedVariable {
    // Kept apart from name because a copy may be renamed, while DEFINITION and GIVEN elements go
    // on using the file's own name.
    std::string fileName;  // what the file calls it (and its GIVEN elements name it by)
    std::string name;      // its name in the network
    std::vector<std::string> values;
    long x = 0;
    long y = 0;
};

}  // namespace

// Runs the same code twice: mode 0 checks the whole file, and mode 1 reads it again and commits
// only if the check succeeded. A refused file therefore adds no nodes.
void EditableBayesNet::paste(const std::string& path) {
    if (paste(path, 0)) paste(path, 1);
}

bool EditableBayesNet::paste(const std::string& path, int mode) {
    pugi::xml_document document;
    // A failed load gives an empty node, and pugixml answers child() on an empty node with another
    // empty one, so an unreadable file and one without variables meet in the single test below.
    // parse_ws_pcdata keeps text made only of white space, so such an OUTCOME still counts as
    // having content.
    const auto network = document.load_file(path.c_str(), pugi::parse_full | pugi::parse_ws_pcdata)
                             ? document.child("BIF").child("NETWORK")
                             : pugi::xml_node();
    if (!network.child("VARIABLE")) {
        note(platform::stringWithFormat(bayesmsg::kPasteUnreadable, path));
        return false;
    }
    // The first new node gets this number, and variable i of the file becomes node base + i
    // throughout.
    const long base = getNrOfNodes();
    // Variables, their names and positions. Names given earlier in this paste count as taken too, so that
    // two variables of one name in the file become two nodes.
    std::vector<PastedVariable> variables;
    const auto taken = [&](const std::string& name) {
        return getNode2(name) >= 0 || std::any_of(variables.begin(), variables.end(),
                                                  [&name](const auto& v) { return v.name == name; });
    };
    for (const auto& element : network.children("VARIABLE")) {
        PastedVariable variable;
        long j = 0;
        for (const auto& outcome : element.children("OUTCOME")) {
            // Counted from 1 and advanced for named outcomes too, so an empty second OUTCOME
            // becomes Value2.
            ++j;
            variable.values.push_back(outcome.first_child() ? firstChildText(outcome)
                                                            : platform::stringWithFormat("Value%ld", j));
        }
        if (!element.child("NAME")) {
            note(bayesmsg::kPasteNoName);
            // Just this variable is left out and the paste goes on; most other problems refuse the
            // whole file.
            continue;
        }
        variable.fileName = firstChildText(element.child("NAME"));
        variable.name = variable.fileName;
        // q sets how far the copy is shifted from the position in the file. A free name and "Copy
        // of" both keep 2, an offset of 20; "Copy (2) of" gives 3, an offset of 30, so repeated
        // pastes do not land on top of each other.
        long q = 2;
        if (taken(variable.name)) {
            variable.name = platform::stringWithFormat("Copy of %@", variable.fileName);
            for (long copy = 2; taken(variable.name); ++copy) {
                variable.name = platform::stringWithFormat("Copy (%ld) of %@", copy, variable.fileName);
                q = copy + 1;
            }
        }
        const long offset = 10 * q;
        // Used as it stands when the variable has no position property.
        variable.x = variable.y = offset;
        for (const auto& property : element.children("PROPERTY")) {
            const std::string text = firstChildText(property);
            if (text.rfind("position", 0) != 0) continue;
            const auto position = splitPosition(text);
            if (!position.wellFormed) {
                note(platform::stringWithFormat(bayesmsg::kPasteBadPosition, position.x, position.y));
                return false;
            }
            // The offset is added to the file's coordinates: 100 with an offset of 20 becomes 120.
            // If there are several position properties, the last one wins.
            variable.x = offset + std::strtol(position.x.c_str(), nullptr, 10);
            variable.y = offset + std::strtol(position.y.c_str(), nullptr, 10);
        }
        if (variable.values.empty()) {
            note(platform::stringWithFormat(bayesmsg::kEditNoValues, variable.name, 0L));
            return false;
        }
        variables.push_back(std::move(variable));
    }
    // Reached with an empty list when none of the VARIABLE elements had a NAME.
    if (variables.empty()) return false;

    // The header with the new attributes, then each new node's parents and table.
    auto header = m_Instances ? InstancesDataset::createFrom(*m_Instances, 0)
                              : InstancesDataset::create("Bayes Network", {}, 0);
    // The attributes are appended in file order, which is what makes attribute index and node
    // number agree. They must all be in place before the parent sets are built, since a variable
    // may name one further down the file as its parent.
    for (const auto& variable : variables)
        header->insertAttributeAt(*AttributeProperties::nominal(variable.name, variable.values),
                                  header->numAttributes());
    std::vector<std::shared_ptr<ParentSet>> parentSets;
    Tables tables;
    for (std::size_t i = 0; i < variables.size(); ++i) {
        const auto& variable = variables[i];
        const long node = base + static_cast<long>(i);
        pugi::xml_node definition;
        for (const auto& candidate : network.children("DEFINITION"))
            if (elementText(candidate.child("FOR")) == variable.fileName) {
                definition = candidate;
                break;
            }
        // Not a refusal: the node is still added, without parents and with a uniform table.
        if (!definition) note(platform::stringWithFormat(bayesmsg::kEditNoDefinition, variable.fileName));
        auto parents = std::make_shared<ParentSet>(header->numAttributes());
        for (const auto& given : definition.children("GIVEN")) {
            const std::string name = firstChildText(given);
            long parent = -1;
            // The file's own variables are searched before the network's. When a linked pair is
            // pasted into the network it came from, the copy thus depends on the copied parent,
            // not on the one already there.
            for (std::size_t k = 0; k < variables.size(); ++k)
                if (variables[k].fileName == name) parent = base + static_cast<long>(k);
            if (parent < 0) parent = getNode(name);
            // Caught here so that the message can say the variable is its own parent, before the
            // arc is added.
            if (parent == node) {
                note(platform::stringWithFormat(
                    bayesmsg::kPasteRefused, path,
                    platform::stringWithFormat(bayesmsg::kOwnParent, variable.name)));
                return false;
            }
            // A name known neither to the file nor to the network adds no parent.
            if (parent >= 0) parents->addParent(parent, *header);
        }
        // The table has q rows, one for each combination of parent values, and r columns, one for
        // each value of the variable. Parents with 3 and 2 values give 6 rows.
        const long q = parents->getCardinalityOfParents();
        const long r = static_cast<long>(variable.values.size());
        Table table;
        for (long c = 0; c < q; ++c) table.push_back(std::make_shared<DiscreteEstimatorBayes>(r, 0.0));
        // Without a definition the node gets a uniform table.
        const auto numbers =
            definition ? tableNumbers(definition.child("TABLE"))
                       : std::vector<double>(static_cast<std::size_t>(q * r), 1.0 / static_cast<double>(r));
        // Has to come before the filling loop, which reads q * r numbers without checking the
        // length.
        if (const auto fault = tableFault(variable.name, numbers, q, r)) {
            note(platform::stringWithFormat(bayesmsg::kPasteRefused, path, *fault));
            return false;
        }
        // The numbers run row by row: with r = 3, number 7 goes to row 2 (7 / 3) as value 1 (7 %
        // 3).
        for (long c = 0; c < q * r; ++c)
            table[static_cast<std::size_t>(c / r)]->addValue(static_cast<double>(c % r), numbers[static_cast<std::size_t>(c)]);
        parentSets.push_back(std::move(parents));
        tables.push_back(std::move(table));
    }
    // Pasted variables may name each other as parents; the network must stay acyclic.
    std::vector<std::vector<long>> allParents;
    // Existing nodes come first and pasted ones after, so that the position in the list is the
    // node number that parents refer to.
    for (long i = 0; i < base; ++i) allParents.push_back(getParentSet(i).getParents());
    for (const auto& parents : parentSets) allParents.push_back(parents->getParents());
    if (const long node = nodeOnCycle(allParents); node >= 0) {
        note(platform::stringWithFormat(
            bayesmsg::kPasteRefused, path,
            platform::stringWithFormat(bayesmsg::kOnCycle, header->attributeIndex(node)->name())));
        return false;
    }
    // The checking pass ends here; everything below changes the network.
    if (mode == 0) return true;

    // Must stay ahead of the next line, which fills m_Instances and would make the test fail.
    if (!m_Instances) editableBayesNetInitialize(true);
    m_Instances = std::move(header);
    // These lists run parallel and are indexed by node, so each must grow by one entry per
    // variable, in the same order as the attributes.
    for (std::size_t i = 0; i < variables.size(); ++i) {
        m_ParentSets.push_back(parentSets[i]);
        m_Distributions.push_back(tables[i]);
        m_nPositionX.push_back(variables[i].x);
        m_nPositionY.push_back(variables[i].y);
        m_nEvidence.push_back(-1);
        m_fMarginP.emplace_back(static_cast<double>(variables[i].values.size()));
    }
    // Made after the nodes exist, and only in the committing pass. It is given the file's path and
    // the earlier node count, which marks where the pasted nodes begin.
    record<bayesnet::PasteAction>(path, base);
    return true;
}

}  // namespace norvatek
