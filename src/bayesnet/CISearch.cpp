/*
 * Learns the structure of a Bayes network from conditional independence tests, each made by
 * comparing local scores. search runs four steps in a fixed order: calcDependencyGraph thins a
 * complete graph and records the separating sets, calcVeeNodes uses those sets to place the first
 * arrows, calcArcDirections directs the remaining edges, and applyArrows writes the result into
 * the network. The steps share matrices owned by search, while m_BayesNet and m_instances are set
 * at its start for the scoring. The tests use the network's own parent sets as working space, so
 * these hold no meaningful structure until applyArrows has rebuilt them.
 */
#include "bayesnet/CISearch.h"

#include "bayesnet/BayesNet.h"
#include "bayesnet/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/KeyedArchive.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/Text.h"

namespace norvatek {

std::string CISearchAlgorithm::globalInfo() {
    return "The CISearchAlgorithm class supports Bayes net structure search algorithms that are based on "
           "conditional independence test (as opposed to for example score based of cross validation based "
           "search algorithms).";
}

// Tests whether x is independent of y given the first k members of z. It makes those members the
// parents of x, then checks whether adding y as a further parent raises the score. Scores of
// -120.5 without y and -121.0 with it mean independent, and a tie counts as independent too. The
// previous parents of x are lost and not put back, so callers must not rely on them. z needs at
// least k entries.
bool CISearchAlgorithm::isConditionalIndependent(long x, long y, const std::vector<long>& z, long k) {
    const InstancesDataset& data = *m_instances;
    ParentSet& parents = m_BayesNet->getParentSet(x);
    while (parents.getNrOfParents() > 0) parents.deleteLastParent(data);
    for (long i = 0; i < k; ++i) parents.addParent(z[static_cast<std::size_t>(i)], data);
    // The score depends on the parents x has at this moment, so the loops above must run first.
    const double without = calcNodeScore(x);
    const double with = calcScoreWithExtraParent(x, y);
    return without >= with;
}

std::string ICSSearchAlgorithm::globalInfo() {
    return "This Bayes Network learning algorithm uses conditional independence to find a skeleton, finds V-nodes "
           "and applies a set of rules to find the directions of the remaining arrows.";
}

std::string ICSSearchAlgorithm::maxCardinalityTipText() {
    return "When determining whether an edge exists a search is performed for a set Z that separates the nodes. "
           "MaxCardinality determines the maximum size of the set Z. This greatly influences the length of the "
           "search. Default value is 2.";
}

// Without a dataset the count is zero, which makes loops over the nodes do nothing.
long ICSSearchAlgorithm::maxn() const {
    return m_instances ? m_instances->numAttributes() : 0;
}

std::string ICSSearchAlgorithm::name(long node) const {
    return m_instances->attributeIndex(node)->name();
}

void ICSSearchAlgorithm::search(BayesNet& network, const InstancesDataset& data) {
    m_BayesNet = &network;
    m_instances = &data;
    const auto n = static_cast<std::size_t>(maxn());
    // edges is symmetric: an edge is entered in both directions. arrows is not: arrows[a][b] means
    // an arrow from a to b, so a becomes a parent of b.
    Matrix edges(n, std::vector<char>(n, 0));
    Matrix arrows(n, std::vector<char>(n, 0));
    std::vector<std::vector<SeparationSet>> sepsets(n, std::vector<SeparationSet>(n));
    calcDependencyGraph(edges, sepsets);
    calcVeeNodes(edges, arrows, sepsets);
    calcArcDirections(edges, arrows);
    applyArrows(network, data, arrows);
}

// Starts with all nodes joined and removes an edge as soon as some set of c other nodes separates
// its ends, trying small sets first. A removal counts at once, so later pairs in the same round
// have fewer candidates and the result can depend on node order. A negative maximum skips the
// rounds and leaves the graph complete.
void ICSSearchAlgorithm::calcDependencyGraph(Matrix& edges, std::vector<std::vector<SeparationSet>>& sepsets) {
    const long n = maxn();
    for (long a = 0; a < n; ++a)
        for (long b = 0; b < n; ++b) edges[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = a != b;
    for (long c = 0; c <= m_nMaxCardinality; ++c) {
        for (long node1 = 0; node1 < n - 1; ++node1)
            for (long node2 = node1 + 1; node2 < n; ++node2) {
                if (!edges[static_cast<std::size_t>(node1)][static_cast<std::size_t>(node2)]) continue;
                auto set = existsSepSet(node1, node2, c, edges);
                if (!set) continue;
                edges[static_cast<std::size_t>(node1)][static_cast<std::size_t>(node2)] = 0;
                edges[static_cast<std::size_t>(node2)][static_cast<std::size_t>(node1)] = 0;
                outputResults += "I( " + name(node1) + ", {";
                for (long m : set->m_set) outputResults += "}" + name(m) + " , )\n";
                outputResults += "}, " + name(node2) + ")\n";
                // Stored under both orders of the pair, so a lookup need not care which node comes
                // first. Pairs that are still joined keep an empty default set, which says nothing
                // about separation.
                sepsets[static_cast<std::size_t>(node1)][static_cast<std::size_t>(node2)] = *set;
                sepsets[static_cast<std::size_t>(node2)][static_cast<std::size_t>(node1)] = *set;
            }
        // After each set size the output gets the current graph as a matrix, with X for an edge
        // and a dot for none.
        outputResults += platform::stringWithFormat("%ld,", c);
        for (long i = 0; i < n; ++i) outputResults += name(i);
        outputResults += "\n";
        for (long i = 0; i < n; ++i) {
            for (long j = 0; j < n; ++j)
                outputResults += edges[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] ? "X " : ". ";
            outputResults += "\n" + name(i) + " \n";
        }
    }
}

// Looks for a set of exactly k nodes that makes node1 and node2 independent, drawn from the nodes
// still joined to both. It returns the first one found, or nothing when no combination works or
// there are too few candidates. With k = 0 the loop makes a single test with an empty set. Each
// test replaces the parents of node2.
std::optional<SeparationSet> ICSSearchAlgorithm::existsSepSet(long node1, long node2, long k, const Matrix& edges) {
    const long n = maxn();
    std::vector<long> candidates;
    for (long m = 0; m < n; ++m)
        if (m != node2 && m != node1 && edges[static_cast<std::size_t>(node1)][static_cast<std::size_t>(m)] &&
            edges[static_cast<std::size_t>(node2)][static_cast<std::size_t>(m)])
            candidates.push_back(m);
    const long available = static_cast<long>(candidates.size());
    if (k > available) return std::nullopt;
    // Positions into the candidate list, advanced in lexicographic order.
    std::vector<long> at(static_cast<std::size_t>(k));
    // The first combination is the lowest one: positions 0, 1, up to k - 1.
    for (long i = 0; i < k; ++i) at[static_cast<std::size_t>(i)] = i;
    for (;;) {
        std::vector<long> members;
        for (long i : at) members.push_back(candidates[static_cast<std::size_t>(i)]);
        if (isConditionalIndependent(node2, node1, members, k)) {
            SeparationSet set;
            set.m_set = members;
            return set;
        }
        // Finds the rightmost position that can still move; position i can reach at most available
        // - k + i. With 4 candidates and k = 2, positions 0, 3 have the last one at its limit 3,
        // so the first moves to 1 and the second restarts at 2, giving 1, 2. After 2, 3 no
        // position can move and the search ends.
        long i = k - 1;
        while (i >= 0 && at[static_cast<std::size_t>(i)] == available - k + i) --i;
        if (i < 0) return std::nullopt;
        ++at[static_cast<std::size_t>(i)];
        // The positions to the right restart directly after the one that moved, which keeps them
        // ascending and avoids testing the same set twice.
        for (long j = i + 1; j < k; ++j) at[static_cast<std::size_t>(j)] = at[static_cast<std::size_t>(j - 1)] + 1;
    }
}

// Finds the nodes where two arrows meet. When a and b are not joined but both are joined to c, and
// c was not needed to separate them, the arrows run a to c and b to c. If c is in the separating
// set, the edges stay undirected for calcArcDirections. It relies on calcDependencyGraph having
// stored a set for each removed edge.
void ICSSearchAlgorithm::calcVeeNodes(const Matrix& edges, Matrix& arrows,
                                      const std::vector<std::vector<SeparationSet>>& sepsets) {
    const long n = maxn();
    for (auto& row : arrows) std::fill(row.begin(), row.end(), 0);
    auto adjacent = [&](long a, long b) { return edges[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] != 0; };
    for (long a = 0; a < n; ++a)
        for (long b = a + 1; b < n; ++b) {
            if (adjacent(a, b)) continue;
            for (long c = 0; c < n; ++c)
                if (c != a && c != b && adjacent(a, c) && adjacent(b, c) &&
                    !sepsets[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)].contains(c)) {
                    arrows[static_cast<std::size_t>(a)][static_cast<std::size_t>(c)] = 1;
                    arrows[static_cast<std::size_t>(b)][static_cast<std::size_t>(c)] = 1;
                }
        }
}

// Directs the edges that calcVeeNodes left open. The rules repeat until a full pass changes
// nothing; then one remaining edge is directed by choice and the rules start again, since that
// arrow may force others. Each arrow set here uses up an undirected edge, so the process ends, and
// it returns once none is left.
void ICSSearchAlgorithm::calcArcDirections(const Matrix& edges, Matrix& arrows) {
    const long n = maxn();
    auto adj = [&](long a, long b) { return edges[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] != 0; };
    auto arrow = [&](long a, long b) -> char& { return arrows[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]; };
    // An edge is undirected when its ends are joined and neither direction has an arrow yet.
    auto undirected = [&](long a, long b) { return adj(a, b) && !arrow(a, b) && !arrow(b, a); };
    for (;;) {
        bool changed = false;
        auto set = [&](long a, long b) {
            arrow(a, b) = 1;
            changed = true;
        };
        for (bool again = true; again;) {
            again = false;
            changed = false;
            for (long i = 0; i < n; ++i)  // rule 1
                for (long j = 0; j < n; ++j) {
                    if (j == i || !arrow(i, j)) continue;
                    // With i to j directed, j and k joined, and i and k not joined, the arrow must
                    // run j to k. The other direction would make two arrows meet at j, which
                    // calcVeeNodes would already have found.
                    for (long k = 0; k < n; ++k)
                        if (k != i && k != j && adj(j, k) && !adj(i, k) && !arrow(j, k) && !arrow(k, j)) set(j, k);
                }
            for (long i = 0; i < n; ++i)  // rule 2
                for (long j = 0; j < n; ++j) {
                    if (j == i || !arrow(i, j)) continue;
                    // With i to j and j to k directed, an open edge between i and k must run i to
                    // k, because the reverse would close a cycle.
                    for (long k = 0; k < n; ++k)
                        if (k != i && k != j && adj(i, k) && arrow(j, k) && !arrow(i, k) && !arrow(k, i)) set(i, k);
                }
            for (long i = 0; i < n; ++i)  // rule 3
                for (long j = 0; j < n; ++j) {
                    if (j == i || !arrow(i, j)) continue;
                    // Here i and k both point to j and are not joined, and l has open edges to all
                    // three. The arrow runs l to j: the reverse would force i and k to point to l
                    // as well to avoid cycles, making a new meeting point there.
                    for (long k = 0; k < n; ++k) {
                        if (k == i || k == j || !arrow(k, j) || adj(k, i)) continue;
                        for (long l = 0; l < n; ++l)
                            if (l != i && l != j && l != k && undirected(l, i) && undirected(l, j) && undirected(l, k))
                                set(l, j);
                    }
                }
            for (long o = 0; o < n; ++o)  // rule 4
                for (long p = 0; p < n; ++p) {
                    if (p == o || !arrow(p, o)) continue;
                    for (long q = 0; q < n; ++q) {
                        if (q == o || q == p || !undirected(q, p) || !undirected(q, o)) continue;
                        for (long r = 0; r < n; ++r)
                            if (r != q && r != o && r != p && undirected(r, o) && undirected(r, q)) {
                                set(o, r);
                                set(q, r);
                            }
                    }
                }
            // One more pass is needed if any rule set an arrow, because an arrow from a later rule
            // can make an earlier one apply.
            again = changed;
        }
        bool found = false;
        // No rule applies any more, so the first open edge is directed from the lower to the
        // higher index. Just one is chosen at a time, so that the rules can settle what follows
        // from it before the next choice.
        for (long i = 0; i < n && !found; ++i)
            for (long j = i + 1; j < n && !found; ++j)
                if (undirected(i, j)) {
                    arrow(i, j) = 1;
                    found = true;
                }
        if (!found) return;
    }
}

void ICSSearchAlgorithm::applyArrows(BayesNet& network, const InstancesDataset& data, const Matrix& arrows) {
    const long n = static_cast<long>(arrows.size());
    // Clears the parent sets of all nodes before adding any arc. The independence tests left their
    // conditioning sets there, and these would otherwise mix with the result and affect the checks
    // below.
    for (long i = 0; i < n; ++i) {
        ParentSet& parents = network.getParentSet(i);
        while (parents.getNrOfParents() > 0) parents.deleteLastParent(data);
    }
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) {
            if (!arrows[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)]) continue;
            // Each arc is checked against the arcs already added, so the order matters: children
            // in ascending index, then parents in ascending index. An arc that is refused is left
            // out and reported, and the search goes on with the others.
            if (SearchAlgorithm::addArcMakesSense(network, data, i, j)) {
                network.getParentSet(i).addParent(j, data);
            } else {
                const std::string line =
                    platform::stringWithFormat(bayesmsg::kArcLeftOut, network.getNodeName(j), network.getNodeName(i));
                outputResults += line + "\n";
                platform::logInfo("{}", line);
            }
        }
}

std::vector<Option> ICSSearchAlgorithm::listOptions() const {
    std::vector<Option> options{Option(
        "\tWhen determining whether an edge exists a search is performed \n\tfor a set Z that separates the "
        "nodes. MaxCardinality determines \n\tthe maximum size of the set Z. This greatly influences the "
        "\n\tlength of the search. (default 2)",
        "cardinality", 1, "-cardinality <num>")};
    for (auto& o : LocalScoreSearchAlgorithm::listOptions()) options.push_back(std::move(o));
    return options;
}

// Without the option the maximum returns to 2, whatever was set before. The base class then takes
// its own options from the same list.
void ICSSearchAlgorithm::setOptions(std::vector<std::string>& options) {
    // Read before the base reads its own and set after: a refused value leaves the search as it was.
    const long maxCardinality =
        getIntegerOption("cardinality", options, kAnyInteger.first, kAnyInteger.second).value_or(2);
    LocalScoreSearchAlgorithm::setOptions(options);
    m_nMaxCardinality = maxCardinality;
}

std::vector<std::string> ICSSearchAlgorithm::getOptions() const {
    auto options = LocalScoreSearchAlgorithm::getOptions();
    options.push_back(platform::stringWithFormat("-cardinality %ld", m_nMaxCardinality));
    return options;
}

void ICSSearchAlgorithm::encodeWithCoder(platform::KeyedArchiver& coder) const {
    LocalScoreSearchAlgorithm::encodeWithCoder(coder);
    coder.encodeInt(m_nMaxCardinality, "MaxCardinality");
}

void ICSSearchAlgorithm::initWithCoder(platform::KeyedUnarchiver& coder) {
    LocalScoreSearchAlgorithm::initWithCoder(coder);
    // Archives without this key get 2, the same default that setOptions uses.
    m_nMaxCardinality = coder.containsValueForKey("MaxCardinality") ? static_cast<long>(coder.decodeInt("MaxCardinality")) : 2;
}

}  // namespace norvatek
