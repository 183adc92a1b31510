/*
 * Builds a Bayes network over nominal nodes and samples rows from it. generateRandomNetwork either
 * copies the network held in m_otherBayesNet or draws one: InitNodes lays out the nodes,
 * generateRandomNetworkStructure adds arcs on top of the tree from generateTree, and
 * generateRandomDistributions fills the tables, whose size depends on the finished parent sets.
 * generateInstances comes afterwards: it takes a parents-first order from getOrder and appends
 * rows to the same m_Instances that describes the nodes. The draws share one generator, so their
 * sequence decides both the network and the rows. toString then gives the network or the dataset,
 * depending on m_bGenerateNet.
 */
#include "bayesnet/BayesNetGenerator.h"

#include "bayesnet/BIFReader.h"
#include "bayesnet/Messages.h"
#include "bayesnet/StructureWalks.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/NumberText.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <algorithm>

namespace norvatek {

namespace {

// The largest networks and samples the options may ask for.
constexpr long kMaxNodes = 10000;
constexpr long kMaxInstances = 100000000;
constexpr long kMaxCardinality = 1000;

// Gives a number from 0 to bound - 1 by taking the remainder of a 32-bit draw: with bound 10, a
// draw of 23 gives 3. The bound must be positive and fit in 32 bits, since zero would divide by
// zero. Each call uses up one draw, so adding or reordering calls changes the results for a given
// seed.
long drawBelow(long bound) {
    return static_cast<long>(bayesnet::draw32() % static_cast<std::uint32_t>(bound));
}

void generationAlert(const std::string& text) {
    platform::alert(bayesmsg::kGeneratorError, text);
}

}  // namespace

double BayesNetGenerator::alpha() const {
    // Without an estimator the tables take the estimators' default prior.
    return getEstimator() ? getEstimator()->getAlpha() : 0.5;
}

// ---- The network
// --------------------------------------------------------------------------------------------------

void BayesNetGenerator::generateRandomNetwork() {
    // The seed option seeds the one generator that the network and then its rows draw from, so that the
    // same options give the same network and the same rows on every run.
    platform::random::seed(static_cast<std::uint64_t>(m_nSeed));
    if (m_otherBayesNet) {
        const BayesNet& other = *m_otherBayesNet;
        // The copied network decides the node count, so the requested count is overwritten here
        // and getOptions reports the new one. The arc count and cardinality settings play no part
        // in this branch.
        m_nNrOfNodes = other.getNrOfNodes();
        AttributeList attributes;
        for (long i = 0; i < m_nNrOfNodes; ++i) {
            std::vector<std::string> values;
            for (long k = 0; k < other.getCardinality(i); ++k) values.push_back(other.getNodeValue(i, k));
            attributes.push_back(AttributeProperties::nominal(other.getNodeName(i), std::move(values)));
        }
        // The new dataset holds the node names and values but no rows; generateInstances appends
        // the rows later. The last node becomes the class.
        auto data = InstancesDataset::create(other.getName(), std::move(attributes), 100);
        data->setClassIndex(m_nNrOfNodes - 1);
        m_Instances = std::move(data);
        m_ParentSets = other.getParentSets();
        m_Distributions = other.distributions();
        resetNodeLists();
        const auto& x = m_otherBayesNet->positionX();
        const auto& y = m_otherBayesNet->positionY();
        // Positions are taken over when there is one for each node. Otherwise the current ones
        // stay.
        if (static_cast<long>(x.size()) == m_nNrOfNodes) {
            m_nPositionX = x;
            m_nPositionY = y;
        }
        return;
    }
    // A node needs at least one value. Returning here leaves whatever network the object already
    // held in place, as nothing but the random generator has been touched so far.
    if (m_nCardinality < 1) {
        generationAlert(platform::stringWithFormat(bayesmsg::kNoCardinality, m_nCardinality));
        return;
    }
    // A negative node count is treated as zero, because the sizes below are cast to unsigned
    // types.
    const long nodes = std::max(m_nNrOfNodes, 0L);
    InitNodes(nodes, m_nCardinality);
    generateRandomNetworkStructure(nodes, m_nNrOfArcs);
    // Many arcs over many values may give a node more table than the machine holds: such a network is
    // refused before its tables are drawn, and no rows come from it.
    if (const auto tooLarge = tableTooLarge()) {
        generationAlert(*tooLarge);
        InitNodes(0, m_nCardinality);
        return;
    }
    // This has to wait until the arcs are final: the number of table rows per node is the number
    // of value combinations of its parents.
    generateRandomDistributions(nodes, m_nCardinality);
}

// Replaces the dataset with an empty one of the given shape, with nodes named from Node1 and
// labels from Value 1 while their indexes start at 0. With no nodes the class index becomes -1. It
// also serves to empty the network when the tables would be too large.
void BayesNetGenerator::InitNodes(long nodes, long values) {
    std::vector<std::string> labels;
    for (long k = 1; k <= values; ++k) labels.push_back(platform::stringWithFormat("Value %ld", k));
    AttributeList attributes;
    for (long i = 1; i <= nodes; ++i)
        attributes.push_back(AttributeProperties::nominal(platform::stringWithFormat("Node%ld", i), labels));
    auto data = InstancesDataset::create("RandomNet", std::move(attributes), 100);
    data->setClassIndex(nodes - 1);
    setUseADTree(false);
    setInstances(std::move(data));
    m_Distributions.assign(static_cast<std::size_t>(nodes), {});
    // One estimator per node stands for the single parent configuration of a node without parents.
    // generateRandomDistributions later discards these and builds the full tables.
    for (auto& table : m_Distributions) table = {std::make_shared<DiscreteEstimatorBayes>(values, alpha())};
    resetNodeLists();
}

// Makes the lower index the parent and the higher one the child, so joining 5 and 2 makes node 2 a
// parent of node 5. Since each arc climbs in index, no path can return to its start and the drawn
// network stays free of cycles. The two nodes must differ.
void BayesNetGenerator::addArcUp(long from, long to) {
    getParentSet(std::max(from, to)).addParent(std::min(from, to), *m_Instances);
}

void BayesNetGenerator::generateRandomNetworkStructure(long nodes, long arcs) {
    // The number of distinct node pairs, which is also the largest possible arc count: 5 nodes
    // allow 5 * 4 / 2 = 10.
    const long most = nodes * (nodes - 1) / 2;
    // A tree over all nodes needs nodes - 1 arcs. The alert does not end the method: with 5 nodes
    // and 2 arcs asked for, the tree below still places 4 arcs and the loop for further arcs does
    // not run.
    if (arcs < nodes - 1)
        generationAlert(platform::stringWithFormat(bayesmsg::kTooFewArcs, nodes - 1, arcs));
    if (arcs > most) generationAlert(platform::stringWithFormat(bayesmsg::kTooManyArcs, most, arcs));
    // Fewer than two nodes leave nothing to join.
    if (arcs <= 0 || nodes < 2) return;
    // The tree comes first so that all nodes hang together; the loop below then adds the
    // remainder. For 5 nodes and 7 arcs the tree places 4 and the loop 3.
    generateTree(nodes);
    // Beyond every pair joined no arc can be placed: stop at the maximum.
    for (long extra = std::min(arcs, most) - (nodes - 1); extra > 0; --extra) {
        long lo = 0;
        long hi = 0;
        // Draws pairs until one is not yet joined. Looking in the higher node's parent set is
        // enough, because arcs run from low to high. The loop can end because fewer than the
        // maximum number of arcs are in place whenever it starts, so a free pair exists, though a
        // nearly full network may need many draws.
        do {
            const long first = drawBelow(nodes);
            long second = drawBelow(nodes);
            if (first == second) second = (first + 1) % nodes;
            lo = std::min(first, second);
            hi = std::max(first, second);
        } while (getParentSet(hi).contains(lo));
        addArcUp(lo, hi);
    }
}

// Grows a random spanning tree: one starting pair, then nodes - 2 further joins, giving nodes - 1
// arcs. It needs at least two nodes; with one, the starting pair would be a node joined to itself.
void BayesNetGenerator::generateTree(long nodes) {
    std::vector<char> connected(static_cast<std::size_t>(nodes), 0);
    const auto join = [&](long a, long b) {
        addArcUp(a, b);
        connected[static_cast<std::size_t>(a)] = connected[static_cast<std::size_t>(b)] = 1;
    };
    const long first = drawBelow(nodes);
    long second = drawBelow(nodes);
    // Equal draws move the second node one place on, wrapping from the last index to 0, which
    // keeps the pair distinct without another draw.
    if (first == second) second = (first + 1) % nodes;
    join(first, second);
    // Each step joins one unconnected node to a connected one.
    const auto walk = [&](bool toConnected) {
        // Steps k + 1 times around the ring of indexes, stopping just at nodes in the wanted
        // state. With 5 nodes, 1 and 3 connected, and k = 2, a walk to a connected node visits 1,
        // 3 and then 1 again, and returns 1. The inner loop would never end if no node were in the
        // wanted state.
        const long k = drawBelow(nodes);
        long node = 0;
        for (long step = 0; step <= k; ++step) {
            node = (node + 1) % nodes;
            while (static_cast<bool>(connected[static_cast<std::size_t>(node)]) != toConnected)
                node = (node + 1) % nodes;
        }
        return node;
    };
    // Before each join i + 2 nodes are connected, which is fewer than all of them, so both walks
    // find a node. The second node has no arc yet, so the join can neither repeat an arc nor close
    // a loop.
    for (long i = 0; i < nodes - 2; ++i) {
        const long node1 = walk(true);
        const long node2 = walk(false);
        join(node1, node2);
    }
}

void BayesNetGenerator::generateRandomDistributions(long nodes, long values) {
    // Drops the estimators set by InitNodes; the loop appends to each table, so leftovers would
    // shift the parent configurations.
    m_Distributions.assign(static_cast<std::size_t>(nodes), {});
    std::vector<long> cut(static_cast<std::size_t>(values + 1));
    for (long i = 0; i < nodes; ++i) {
        auto& table = m_Distributions[static_cast<std::size_t>(i)];
        for (long j = 0; j < getParentCardinality(i); ++j) {
            // Splits 1000 at random into one weight per value. With three values and draws 700 and
            // 200, the sorted cuts are 0, 200, 700, 1000 and the weights 200, 500, 300. Equal cuts
            // give a weight of zero. With a single value nothing is drawn and it receives the full
            // 1000.
            cut.front() = 0;
            cut.back() = 1000;
            for (long p = 1; p < values; ++p) cut[static_cast<std::size_t>(p)] = drawBelow(1000);
            // Sorting leaves out the fixed ends 0 and 1000. Without it, differences between
            // neighbouring cuts could be negative.
            std::sort(cut.begin() + 1, cut.end() - 1);
            auto entry = std::make_shared<DiscreteEstimatorBayes>(values, alpha());
            for (long k = 0; k < values; ++k)
                entry->addValue(static_cast<double>(k),
                                static_cast<double>(cut[static_cast<std::size_t>(k + 1)] - cut[static_cast<std::size_t>(k)]));
            table.push_back(std::move(entry));
        }
    }
}

// ---- Rows
// ---------------------------------------------------------------------------------------------------------

std::optional<std::vector<long>> BayesNetGenerator::getOrder() {
    const long n = getNrOfNodes();
    std::vector<char> placed(static_cast<std::size_t>(n), 0);
    std::vector<long> order;
    for (long position = 0; position < n; ++position) {
        long next = -1;
        // Picks the lowest unplaced node whose parents are all placed. If node 2 is the parent of
        // node 0 among three nodes, and there are no other arcs, the order is 1, 2, 0. The scan
        // restarts for each position, because placing one node may free a lower one.
        for (long i = 0; i < n && next < 0; ++i) {
            if (placed[static_cast<std::size_t>(i)]) continue;
            const auto& parents = getParentSet(i).getParents();
            if (std::all_of(parents.begin(), parents.end(),
                            [&placed](long p) { return static_cast<bool>(placed[static_cast<std::size_t>(p)]); }))
                next = i;
        }
        // If nodes remain but none has all its parents placed, the remaining nodes contain a
        // cycle.
        if (next < 0) {
            generationAlert(bayesmsg::kGraphCycle);
            return std::nullopt;
        }
        placed[static_cast<std::size_t>(next)] = 1;
        order.push_back(next);
    }
    return order;
}

void BayesNetGenerator::generateInstances() {
    // No network (a refused file leaves one without nodes): no rows.
    if (!m_Instances || getNrOfNodes() == 0) return;
    const auto order = getOrder();
    if (!order) return;  // a cyclic network has no order to sample in
    const long n = getNrOfNodes();
    for (long row = 0; row < m_nNrOfInstances; ++row) {
        // Progress and stop requests are handled once in 4096 rows, first at row 4095. On a stop,
        // the rows already appended stay in the dataset, and row equals their number.
        if (row % 4096 == 4095) {
            platform::setMessage(platform::stringWithFormat(bayesmsg::kGeneratingRows, row, m_nNrOfInstances));
            if (platform::computationRunning() && platform::pollStopRequest()) {
                const auto stopped = platform::stringWithFormat(bayesmsg::kGenerationStopped, row, m_nNrOfInstances);
                note(stopped);
                platform::setMessage(stopped);
                return;
            }
        }
        // Node values start as missing and are filled in parents-first order, so the cast of a
        // parent's value below always meets a real value index.
        std::vector<double> values(static_cast<std::size_t>(n), Instance::missingValue());
        for (long node : *order) {
            // Reads the parents' values as digits of a mixed-radix number, the first parent being
            // the most significant. For parents with 2 and 3 values that took values 1 and 2, the
            // index is (0 * 2 + 1) * 3 + 2 = 5. The tables must use the same parent order.
            long configuration = 0;
            for (long p : getParentSet(node).getParents())
                configuration = configuration * getCardinality(p) + static_cast<long>(values[static_cast<std::size_t>(p)]);
            double r = static_cast<double>(drawBelow(1000)) / 1000.0;
            long value = 0;
            // A table summing short of r ends on the last value.
            const long last = getCardinality(node) - 1;
            // Walks through the probabilities, subtracting each one passed. With probabilities
            // 0.3, 0.5, 0.2 and r = 0.65, the first step leaves r = 0.35, which is not above 0.5,
            // so the value is 1.
            while (value < last && r > getProbability(node, configuration, value)) {
                r -= getProbability(node, configuration, value);
                ++value;
            }
            values[static_cast<std::size_t>(node)] = static_cast<double>(value);
        }
        m_Instances->addOwned(Instance::make(1.0, std::move(values)));
    }
}

std::optional<std::string> BayesNetGenerator::toString() const {
    // Without -B the text is the whole dataset, or an empty string when there is none.
    if (m_bGenerateNet) return toXMLBIF03();
    return m_Instances ? m_Instances->toString() : std::string();
}

// ---- Options
// ------------------------------------------------------------------------------------------------------

void BayesNetGenerator::printOptions(const OptionHandler& handler, const std::string& className) {
    note(platform::stringWithFormat("Options for, %s:", className));
    for (const auto& option : handler.listOptions()) {
        note(option.synopsis());
        note(option.description());
    }
}

std::vector<Option> BayesNetGenerator::listOptions() const {
    return {Option("\tGenerate network (instead of instances)\n", "B", 0, "-B"),
            Option("\tNr of nodes\n", "N", 1, "-N <integer>"),
            Option("\tNr of arcs\n", "A", 1, "-A <integer>"),
            Option("\tNr of instances (observations)\n", "M", 1, "-M <integer>"),
            Option("\tCardinality of the variables\n", "C", 1, "-C <integer>"),
            Option("\tSeed for random number generator\n", "S", 1, "-S <integer>"),
            Option("\tThe BIF file to obtain the structure from.\n", "F", 1, "-F <file>")};
}

void BayesNetGenerator::setOptions(std::vector<std::string>& options) {
    // Every value is read before any is set: a refused value leaves the generator as it was.
    const bool unchecked = takeCapabilityFlag(options);
    const bool generateNet = Utilities::getFlag("B", options);
    // Each node, row and state takes room: their counts are bounded. The generator itself refuses counts
    // that make no network (too few arcs, no states) with its own messages.
    const auto number = [&options](const char* letter, long fallback, long max) {
        // An absent option falls back to the given default rather than to the current setting.
        // Just the upper end is bounded here, so negative counts pass and are dealt with during
        // generation.
        return getIntegerOption(letter, options, kAnyInteger.first, max).value_or(fallback);
    };
    const long nodes = number("N", 10, kMaxNodes);
    const long arcs = number("A", 10, kMaxNodes * (kMaxNodes - 1) / 2);
    const long instances = number("M", 10, kMaxInstances);
    const long cardinality = number("C", 2, kMaxCardinality);
    const long seed = number("S", 1, kAnyInteger.second);
    m_bGenerateNet = generateNet;
    setNrOfNodes(nodes);
    setNrOfArcs(arcs);
    setNrOfInstances(instances);
    setCardinality(cardinality);
    setSeed(seed);
    // A single space is the mark for no file, matching the initial value of m_sBIFFile.
    if (const auto file = Utilities::getOption("F", options); file && *file != " " && !file->empty()) {
        m_sBIFFile = *file;
        setBIFFile(m_sBIFFile);
    }
    m_DoNotCheckCapabilities = unchecked;
    Utilities::checkForRemainingOptions(options);
}

std::vector<std::string> BayesNetGenerator::getOptions() const {
    std::vector<std::string> options;
    if (m_bGenerateNet) options.emplace_back("-B");
    options.push_back(platform::stringWithFormat("-N %ld", m_nNrOfNodes));
    options.push_back(platform::stringWithFormat("-A %ld", m_nNrOfArcs));
    options.push_back(platform::stringWithFormat("-M %ld", m_nNrOfInstances));
    options.push_back(platform::stringWithFormat("-C %ld", m_nCardinality));
    options.push_back(platform::stringWithFormat("-S %ld", m_nSeed));
    if (m_sBIFFile != " ") options.push_back("-F " + m_sBIFFile);
    appendCapabilityFlag(options);
    return options;
}

void BayesNetGenerator::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // The network itself (generated, read or learnt when the generator was trained as a learner): a copy or
    // a reload answers as the original.
    EditableBayesNet::encodeWithCoder(coder);
    coder.encodeInt(m_bGenerateNet ? 1 : 0, "GenerateNet");
    coder.encodeInt(m_nNrOfNodes, "NrOfNodes");
    coder.encodeInt(m_nNrOfArcs, "NrOfArcs");
    coder.encodeInt(m_nNrOfInstances, "NrOfInstances");
    coder.encodeInt(m_nCardinality, "Cardinality");
    coder.encodeString(m_sBIFFile, "BIFFile");
}

void BayesNetGenerator::initWithCoder(platform::KeyedUnarchiver& coder) {
    // The ParentSets key tells whether the archive carries a network. The base class is decoded
    // just in that case.
    const bool withNetwork = coder.containsValueForKey("ParentSets");
    if (withNetwork) EditableBayesNet::initWithCoder(coder);
    m_bGenerateNet = coder.decodeInt("GenerateNet") != 0;
    m_nNrOfNodes = static_cast<long>(coder.decodeInt("NrOfNodes"));
    m_nNrOfArcs = static_cast<long>(coder.decodeInt("NrOfArcs"));
    m_nNrOfInstances = static_cast<long>(coder.decodeInt("NrOfInstances"));
    m_nCardinality = static_cast<long>(coder.decodeInt("Cardinality"));
    m_sBIFFile = coder.containsValueForKey("BIFFile") ? coder.decodeString("BIFFile") : " ";
    // An archive without the network reads the file again.
    if (!withNetwork && m_sBIFFile != " " && !m_sBIFFile.empty()) setBIFFile(m_sBIFFile);
}

}  // namespace norvatek
