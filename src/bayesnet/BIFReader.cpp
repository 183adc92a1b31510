/*
 * Turns XML BIF text into a Bayes network and measures how another network differs from it.
 * Loading parses the text, then runs two passes: the first makes the nodes and their positions
 * from the variables, the second adds parents and tables from the definitions and looks nodes up
 * by name, so it needs the first to be finished. Each pass hands a fault back as text, which the
 * loading methods turn into an alert and a network without nodes. The comparison methods start
 * with Sync, because they share the node mapping in m_order that it fills. Archiving stores the
 * finished network, so a reload doesn't depend on the file.
 */
#include "bayesnet/BIFReader.h"

#include "bayesnet/BIFText.h"
#include "bayesnet/Messages.h"
#include "bayesnet/NetworkChecks.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/Files.h"
#include "platform/KeyedArchive.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace norvatek {

namespace {

// These options keep comments, the document type and whitespace-only text as nodes of their own.
// Code that walks an element's children therefore has to select them by name or type.
constexpr unsigned kParseOptions = pugi::parse_full | pugi::parse_ws_pcdata;

std::string textOf(const pugi::xml_node& element) {
    return elementText(element);
}

std::string trimmed(const std::string& text) {
    return trimmedText(text);
}

// The leading integer of the text (0 without digits); a position beyond any screen is held at the edge of
// the range of integers instead of being converted out of it.
long leadingInteger(const std::string& text) {
    const auto value = platform::readNumber(text);
    // NaN passes through std::clamp unchanged and its conversion to long is undefined, so values
    // that are not finite end here as 0.
    if (!value || !std::isfinite(*value)) return 0;
    constexpr double kEdge = 1e15;
    return static_cast<long>(std::clamp(*value, -kEdge, kEdge));
}

// The chain needs no check between its steps: in pugixml a child of a null node is a null node,
// and a loop over its children does nothing.
pugi::xml_node networkOf(const pugi::xml_document& document) {
    return document.child("BIF").child("NETWORK");
}

}  // namespace

bool BIFReader::processFile(const std::string& path) {
    // Set before anything can fail, so getFileName names the last file tried even when it was
    // refused.
    m_sFile = path;
    std::string reason;
    const auto text = platform::readTextFile(path, &reason);
    if (!text) return refuse(path, platform::stringWithFormat(bayesmsg::kFileUnreadable, path, reason));
    pugi::xml_document document;
    const auto result = document.load_buffer(text->data(), text->size(), kParseOptions);
    if (!result) {
        const auto end = text->begin() + std::clamp<std::ptrdiff_t>(result.offset, 0, std::ssize(*text));
        const long line = 1 + std::count(text->begin(), end, '\n');
        return refuse(
            path, platform::stringWithFormat(bayesmsg::kFileUnparsable, path, line, result.description()));
    }
    // The size in bytes goes along because buildStructure uses it as a cap on the size of each
    // table.
    if (const auto fault = read(document, path, static_cast<long>(text->size())))
        return refuse(path, platform::stringWithFormat(bayesmsg::kFileRefused, path, *fault));
    return true;
}

bool BIFReader::processString(const std::string& text) {
    pugi::xml_document document;
    // The encoding is fixed as UTF-8 here, whereas processFile leaves it to the parser to detect
    // from the bytes.
    const auto result = document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    if (!result) {
        platform::alert(bayesmsg::kReaderError, result.description());
        return false;
    }
    if (const auto fault = read(document, "from-string", static_cast<long>(text.size())))
        return refuse("from-string", *fault);
    return true;
}

// A fault can come halfway through either pass, with positions, tables or a data set already in
// place, so all of them are replaced here. m_order may stay as it is, since each comparison
// rebuilds it through Sync.
bool BIFReader::refuse(const std::string& name, const std::string& why) {
    platform::alert(bayesmsg::kReaderError, why);
    note(why);
    m_nPositionX.clear();
    m_nPositionY.clear();
    m_Distributions.clear();
    setInstances(InstancesDataset::create(name, {}, 0));
    return false;
}

std::optional<std::string> BIFReader::read(const pugi::xml_document& document, const std::string& name,
                                           long inputBytes) {
    // The notes describe one reading, so they are emptied before the first pass can add to them.
    // The line for a refusal is appended later by refuse().
    outputResults.clear();
    const auto network = networkOf(document);
    if (auto fault = buildInstances(network, name)) return fault;
    return buildStructure(network, inputBytes);
}

// Collects the attributes first and installs the data set only at the end, so a fault on the way
// leaves the previous one for refuse() to replace. Positions are pushed only for variables that
// become attributes, which keeps index i the same node in all three lists.
std::optional<std::string> BIFReader::buildInstances(const pugi::xml_node& network, const std::string& name) {
    const auto nameElement = network.child("NAME");
    const std::string relation = nameElement ? textOf(nameElement) : name;
    AttributeList attributes;
    m_nPositionX.clear();
    m_nPositionY.clear();
    for (const auto& variable : network.children("VARIABLE")) {
        std::vector<std::string> labels;
        long position = 0;
        for (const auto& outcome : variable.children("OUTCOME")) {
            ++position;
            std::string label = textOf(outcome);
            if (label.empty()) label = platform::stringWithFormat("Value %ld", position);
            labels.push_back(std::move(label));
        }
        const auto nameChild = variable.child("NAME");
        if (!nameChild) {
            platform::alert(bayesmsg::kReaderError, bayesmsg::kNoVariableName);
            note("A variable without a name is left out.");
            continue;
        }
        // A node without states, or with one state named twice, has no table the network could use.
        if (labels.empty()) return platform::stringWithFormat(bayesmsg::kNoStates, textOf(nameChild));
        // A sorted copy puts equal labels side by side. The list itself must keep the file's
        // order, because the columns of the TABLE follow it.
        std::vector<std::string> sorted = labels;
        std::sort(sorted.begin(), sorted.end());
        if (const auto twice = std::adjacent_find(sorted.begin(), sorted.end()); twice != sorted.end())
            return platform::stringWithFormat(bayesmsg::kStateTwice, textOf(nameChild), *twice);
        // Nodes, parents and definitions are found by name: two nodes of one name would be one node to
        // every later lookup.
        if (std::any_of(attributes.begin(), attributes.end(),
                        [&](const auto& known) { return known->name() == textOf(nameChild); }))
            return platform::stringWithFormat(bayesmsg::kVariableTwice, textOf(nameChild));
        attributes.push_back(AttributeProperties::nominal(textOf(nameChild), std::move(labels)));
        // A variable without a position property is placed at (0,0). When there are several, the
        // last one counts.
        long x = 0;
        long y = 0;
        for (const auto& property : variable.children("PROPERTY")) {
            const std::string text = textOf(property);
            // Searching backwards from index 0 can match only at the very start, so this is a test
            // for the prefix.
            if (text.rfind("position", 0) != 0) continue;
            // "position = (73,165)" gives 73 and 165. A malformed text gives 0 for both, even if
            // one of the numbers could have been cut out.
            const auto position = splitPosition(text);
            x = position.wellFormed ? leadingInteger(trimmed(position.x)) : 0;
            y = position.wellFormed ? leadingInteger(trimmed(position.y)) : 0;
        }
        m_nPositionX.push_back(x);
        m_nPositionY.push_back(y);
    }
    // Taken before the list is moved into the data set on the next line, after which its size can
    // no longer be relied on.
    const long count = static_cast<long>(attributes.size());
    auto data = InstancesDataset::create(relation, std::move(attributes), 100);
    if (count > 0) data->setClassIndex(count - 1);
    setUseADTree(false);
    setInstances(std::move(data));
    return std::nullopt;
}

// Handles one node at a time: find its definition, add its parents, then fill a table of q rows
// with r numbers each, where q is the number of parent configurations and r the node's own number
// of states.
std::optional<std::string> BIFReader::buildStructure(const pugi::xml_node& network, long inputBytes) {
    m_Distributions.clear();
    const long n = getNrOfNodes();
    // Gives every node an empty list up front, so the loop can index by node and append rows.
    m_Distributions.resize(static_cast<std::size_t>(n));
    // A definition for a node the file does not declare would describe a network other than the one read.
    for (const auto& definition : network.children("DEFINITION"))
        if (nodeNamed(textOf(definition.child("FOR"))) < 0)
            return platform::stringWithFormat(bayesmsg::kUnknownDefinition, textOf(definition.child("FOR")));
    for (long i = 0; i < n; ++i) {
        const std::string name = getNodeName(i);
        const long r = getCardinality(i);
        // Stays a null node when nothing matches; the GIVEN loop below then adds no parents. The
        // first definition for a node counts and later ones for it are passed over.
        pugi::xml_node definition;
        for (const auto& candidate : network.children("DEFINITION"))
            if (textOf(candidate.child("FOR")) == name) {
                definition = candidate;
                break;
            }
        if (!definition)
            note(platform::stringWithFormat("No definition for %@: no parents, uniform table.", name));
        // The table has one row per configuration of the parents: it is refused before it is made when it
        // would hold more numbers than the file has bytes or than the stated limit.
        const long limit = std::min(inputBytes, kMaxTableEntries);
        long entries = r;
        for (const auto& given : definition.children("GIVEN")) {
            const std::string parent = textOf(given);
            const long p = nodeNamed(parent);
            if (p < 0) return platform::stringWithFormat(bayesmsg::kUnknownParent, name, parent);
            if (p == i) return platform::stringWithFormat(bayesmsg::kOwnParent, name);
            const long values = getCardinality(p);
            // Dividing the limit instead of multiplying the entries keeps the product from
            // overflowing. With a limit of 1000, 400 entries and a parent of 3 values, 400 exceeds
            // 333 and the table is refused, as it would hold 1200 numbers. The first test guards
            // against division by zero.
            if (values > 0 && entries > limit / values)
                return platform::stringWithFormat(bayesmsg::kTableTooLarge, name, limit);
            entries *= values;
            // Parents are added in the order of the GIVEN elements. That order matters later:
            // divergence numbers the table rows with the first parent varying slowest.
            getParentSet(i).addParent(p, *m_Instances);
        }
        const long q = getParentSet(i).getCardinalityOfParents();
        auto& list = m_Distributions[static_cast<std::size_t>(i)];
        // The prior of 0 leaves the file's weights as the only content of a row.
        for (long j = 0; j < q; ++j) list.push_back(std::make_shared<DiscreteEstimatorBayes>(r, 0.0));
        if (!definition) {
            // Without parents there is a single row, so list[0] exists. Equal weights make it
            // uniform: 4 states get 0.25 each.
            for (long k = 0; k < r; ++k) list[0]->addValue(static_cast<double>(k), 1.0);
            continue;
        }
        const auto numbers = tableNumbers(definition.child("TABLE"));
        // Has to come before the loop below, which indexes the numbers up to q * r - 1 and relies
        // on a short table having been refused.
        if (auto fault = tableFault(name, numbers, q, r)) return fault;
        // The numbers run row by row with the node's own state fastest. With r = 3, number c = 7
        // goes to row 2, state 1.
        for (long c = 0; c < q * r; ++c)
            list[static_cast<std::size_t>(c / r)]->addValue(static_cast<double>(c % r),
                                                             numbers[static_cast<std::size_t>(c)]);
    }
    // A cycle through several nodes shows only once all parent sets are filled, so the check can't
    // be made inside the loop above.
    std::vector<std::vector<long>> parents;
    for (long i = 0; i < n; ++i) parents.push_back(getParentSet(i).getParents());
    if (const long node = nodeOnCycle(parents); node >= 0)
        return platform::stringWithFormat(bayesmsg::kOnCycle, getNodeName(node));
    return std::nullopt;
}

// buildInstances refuses two variables of one name, so in a network read from text the first match
// is the only one.
long BIFReader::nodeNamed(const std::string& name) const {
    for (long i = 0; i < getNrOfNodes(); ++i)
        if (getNodeName(i) == name) return i;
    return -1;
}

long BIFReader::getNode(const std::string& name) const {
    const long node = nodeNamed(name);
    if (node < 0) platform::alert(bayesmsg::kReaderError, platform::stringWithFormat(bayesmsg::kNodeNotFound, name));
    return node;
}

// ---- Comparison
// --------------------------------------------------------------------------------------------------

void BIFReader::Sync(const BayesNet& other) {
    const long n = getNrOfNodes();
    // Differing node counts are reported but don't end the matching; nodes whose names occur in
    // both networks are still paired.
    if (n != other.getNrOfNodes()) platform::alert(bayesmsg::kReaderError, bayesmsg::kCannotSync);
    // Indexed by this network's node, holding the other's. With nodes A, B, C here and C, A there,
    // the result is 1, -1, 0.
    m_order.assign(static_cast<std::size_t>(n), -1);
    for (long b = 0; b < other.getNrOfNodes(); ++b) {
        const long a = getNode(other.getNodeName(b));
        if (a >= 0) m_order[static_cast<std::size_t>(a)] = b;
    }
}

namespace {

// Runs a comparison; an exception is shown and counts as 0.
template <typename F>
auto guarded(F&& compare) -> decltype(compare()) {
    try {
        return compare();
    } catch (const std::exception& error) {
        platform::alert(bayesmsg::kReaderError, error.what());
        // The declared return type is that of the comparison, so this 0 becomes a long or a double
        // as needed.
        return 0;
    }
}

}  // namespace

long BIFReader::referenceArcs(const BayesNet& other, bool reversed) {
    return guarded([&]() -> long {
        Sync(other);
        long count = 0;
        for (long a = 0; a < getNrOfNodes(); ++a)
            for (long p : getParentSet(a).getParents()) {
                const long a2 = m_order[static_cast<std::size_t>(a)];
                const long p2 = m_order[static_cast<std::size_t>(p)];
                // An arc with an end the other network lacks is counted neither as missing nor as
                // reversed.
                if (a2 < 0 || p2 < 0) continue;
                // The first test drops arcs that both networks have in the same direction. The
                // second sorts the rest: if the other network holds the arc from a to p, it counts
                // as reversed, otherwise as missing.
                if (!other.getParentSet(a2).contains(p2) && other.getParentSet(p2).contains(a2) == reversed)
                    ++count;
            }
        return count;
    });
}

long BIFReader::extraArcs(const BayesNet& other) {
    return guarded([&]() -> long {
        Sync(other);
        // The other network lists parents by its own node numbers, so the mapping is turned round
        // to find them here.
        std::vector<long> inverse(static_cast<std::size_t>(other.getNrOfNodes()), -1);
        for (std::size_t a = 0; a < m_order.size(); ++a)
            if (m_order[a] >= 0) inverse[static_cast<std::size_t>(m_order[a])] = static_cast<long>(a);
        long count = 0;
        for (long a = 0; a < getNrOfNodes(); ++a) {
            const long a2 = m_order[static_cast<std::size_t>(a)];
            if (a2 < 0) continue;
            for (long q2 : other.getParentSet(a2).getParents()) {
                const long q = inverse[static_cast<std::size_t>(q2)];
                if (q < 0) continue;
                // An arc found here in either direction is not extra; the turned ones are already
                // counted by reversedArcs.
                if (!getParentSet(a).contains(q) && !getParentSet(q).contains(a)) ++count;
            }
        }
        return count;
    });
}

double BIFReader::divergence(const BayesNet& other) {
    return guarded([&]() -> double {
        Sync(other);
        const long n = getNrOfNodes();
        if (n == 0 || other.distributions().empty()) return 0.0;
        for (long order : m_order)
            if (order < 0) return 0.0;  // a node the other network lacks: nothing to compare
        std::vector<long> inverse(static_cast<std::size_t>(other.getNrOfNodes()), -1);
        // The loop above has ruled out -1, so each entry of m_order can serve as an index.
        for (long a = 0; a < n; ++a)
            inverse[static_cast<std::size_t>(m_order[static_cast<std::size_t>(a)])] = a;
        // A scope is opened only when no computation is running yet. The optional keeps it alive
        // until the sum is finished.
        std::optional<platform::StopScope> scope;
        if (!platform::computationRunning()) scope.emplace();
        std::vector<long> x(static_cast<std::size_t>(n), 0);
        double sum = 0.0;
        // Visits each joint configuration once, with x holding the current state of every node.
        // The number of passes is the product of all cardinalities: 20 nodes of two states already
        // need 1,048,576, hence the regular poll for a stop.
        for (std::uint64_t visited = 1;; ++visited) {
            double pA = 1.0;
            double pB = 1.0;
            for (long a = 0; a < n; ++a) {
                // The row number is built from the parents' states like digits with mixed bases:
                // parents of 2 and 3 values in states 1 and 2 give 1 * 3 + 2 = 5.
                long j = 0;
                for (long p : getParentSet(a).getParents())
                    j = j * getCardinality(p) + x[static_cast<std::size_t>(p)];
                pA *= getProbability(a, j, x[static_cast<std::size_t>(a)]);
                const long a2 = m_order[static_cast<std::size_t>(a)];
                // The other network may list the same parents in another order, so its row number
                // is built separately. State numbers are used for both networks as they are, so
                // nodes of one name need the same states in the same order.
                long j2 = 0;
                for (long q2 : other.getParentSet(a2).getParents()) {
                    const long q = inverse[static_cast<std::size_t>(q2)];
                    j2 = j2 * getCardinality(q) + x[static_cast<std::size_t>(q)];
                }
                pB *= other.getProbability(a2, j2, x[static_cast<std::size_t>(a)]);
            }
            // Configurations with a zero on either side are skipped, as they would lead to a
            // logarithm of 0 or a division by 0. For pA = 0.5 and pB = 0.25 the term is 0.5 * ln
            // 0.5, about -0.347.
            if (pA > 0 && pB > 0) sum += pA * std::log(pB / pA);
            // The next configuration, node 0 fastest.
            long a = 0;
            // Works like an odometer: a node that reaches its cardinality returns to 0 and passes
            // the step on to the next. Two nodes of two states run through 00, 10, 01, 11; when
            // the last one wraps, a equals n and the sum is complete.
            while (a < n && ++x[static_cast<std::size_t>(a)] == getCardinality(a))
                x[static_cast<std::size_t>(a++)] = 0;
            if (a == n) break;
            if (visited % 256 == 0 && platform::pollStopRequest()) {
                platform::logWarning("{}", bayesmsg::kStopped);
                break;
            }
        }
        return sum;
    });
}

void BIFReader::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // The network itself (read from the file, or learnt when the reader was trained as a learner): a copy or
    // a reload answers as the original, whatever has become of the file since.
    BayesNet::encodeWithCoder(coder);
    coder.encodeString(m_sFile, "File");
    coder.encodeJson(platform::Json(m_nPositionX), "PositionX");
    coder.encodeJson(platform::Json(m_nPositionY), "PositionY");
}

void BIFReader::initWithCoder(platform::KeyedUnarchiver& coder) {
    const std::string file = coder.decodeString("File");
    // An archive of the file name alone reads the file again.
    if (!coder.containsValueForKey("ParentSets")) {
        // processFile sets the file name and positions itself. With an empty name nothing is read.
        if (!file.empty()) processFile(file);
        return;
    }
    BayesNet::initWithCoder(coder);
    m_sFile = file;
    // An entry that is not an array gives an empty list, which the size check below then rejects
    // unless the network has no nodes.
    const auto longs = [&coder](const char* key) {
        const auto json = coder.decodeJson(key);
        return json.is_array() ? json.get<std::vector<long>>() : std::vector<long>{};
    };
    const auto x = longs("PositionX"), y = longs("PositionY");
    // Positions are taken over only when both lists have one entry per node, so that an index into
    // them always means the node of that number.
    if (static_cast<long>(x.size()) == getNrOfNodes() && x.size() == y.size()) {
        m_nPositionX = x;
        m_nPositionY = y;
    }
}

}  // namespace norvatek
