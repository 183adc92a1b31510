/*
 * Stores the named graph in four ordered maps that share the same node and edge objects. Each
 * setter and remover touches one map only, so the caller keeps them in step: removing a node by
 * number leaves its name, its edges and its adjacency entry in place. Archiving flattens the maps
 * to object lists, and unarchiving rebuilds the keys from the numbers and names the objects carry.
 */
#include "graphlayout/ATSystemState.h"

#include "platform/KeyedArchive.h"
#include "platform/Precondition.h"

namespace norvatek {
namespace {

// Returns a snapshot in map order, so a caller may remove entries while walking the list. For
// edges_ the std::greater comparator puts the highest number first.
template <typename Map>
auto valuesOf(const Map& map) {
    std::vector<typename Map::mapped_type> out;
    out.reserve(map.size());
    for (const auto& [key, value] : map) out.push_back(value);
    return out;
}

// Uses find because operator[] would insert an empty entry on a miss. The transparent comparator
// of names_ lets a string_view be looked up without building a string.
template <typename Map, typename Key>
typename Map::mapped_type lookUp(const Map& map, const Key& key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

}  // namespace

std::vector<ATSystemState::NodeRef> ATSystemState::nodes() const {
    return valuesOf(nodes_);
}
std::vector<ATSystemState::EdgeRef> ATSystemState::edges() const {
    return valuesOf(edges_);
}
std::vector<ATSystemState::AdjacencyRef> ATSystemState::adjacency() const {
    return valuesOf(adjacency_);
}
std::vector<ATSystemState::NodeRef> ATSystemState::names() const {
    return valuesOf(names_);
}

// The key is not compared with the node's own index. Unarchiving files nodes by index, so a node
// stored under another number would change its key there.
void ATSystemState::setNodesObject(NodeRef node, std::int64_t key) {
    if (platform::require(node != nullptr, "NodesObject != nil")) nodes_[key] = std::move(node);
}
void ATSystemState::removeNodesObject(std::int64_t key) {
    nodes_.erase(key);
}
ATSystemState::NodeRef ATSystemState::getNodesObject(std::int64_t key) const {
    return lookUp(nodes_, key);
}

void ATSystemState::setEdgesObject(EdgeRef edge, std::int64_t key) {
    if (platform::require(edge != nullptr, "EdgesObject != nil")) edges_[key] = std::move(edge);
}
void ATSystemState::removeEdgesObject(std::int64_t key) {
    edges_.erase(key);
}
ATSystemState::EdgeRef ATSystemState::getEdgesObject(std::int64_t key) const {
    return lookUp(edges_, key);
}

void ATSystemState::setAdjacencyObject(AdjacencyRef adjacency, std::int64_t key) {
    if (platform::require(adjacency != nullptr, "AdjacencyObject != nil"))
        adjacency_[key] = std::move(adjacency);
}
void ATSystemState::removeAdjacencyObject(std::int64_t key) {
    adjacency_.erase(key);
}
// Hands out the stored dictionary itself, so edits made through the result change the graph
// directly.
ATSystemState::AdjacencyRef ATSystemState::getAdjacencyObject(std::int64_t key) const {
    return lookUp(adjacency_, key);
}

void ATSystemState::setNamesObject(NodeRef node, std::optional<std::string_view> key) {
    if (!platform::require(key.has_value(), "Key != nil")) return;
    if (platform::require(node != nullptr, "NamesObject != nil")) names_[std::string(*key)] = std::move(node);
}
void ATSystemState::removeNamesObject(std::optional<std::string_view> key) {
    if (!platform::require(key.has_value(), "Key != nil")) return;
    // Erases through the iterator because find accepts a string_view, whereas erasing by key may
    // need a std::string.
    if (auto it = names_.find(*key); it != names_.end()) names_.erase(it);
}
ATSystemState::NodeRef ATSystemState::getNamesObject(std::optional<std::string_view> key) const {
    if (!platform::require(key.has_value(), "Key != nil")) return nullptr;
    return lookUp(names_, *key);
}

void ATSystemState::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObjects(nodes(), "nodes");
    coder.encodeObjects(edges(), "edges");
    // Source numbers are not written, as each edge knows its ends. A source whose dictionary is
    // empty thus leaves no trace in the archive.
    std::vector<EdgeRef> adjacent;
    for (const auto& [source, targets] : adjacency_)
        for (const auto& [target, edge] : *targets) adjacent.push_back(edge);
    coder.encodeObjects(adjacent, "adjacency");
    coder.encodeObjects(names(), "names");
}

void ATSystemState::initWithCoder(platform::KeyedUnarchiver& coder) {
    nodes_.clear();
    edges_.clear();
    adjacency_.clear();
    names_.clear();
    for (auto& node : coder.decodeObjects<ATNode>("nodes"))
        if (node) nodes_[node->index()] = node;
    for (auto& edge : coder.decodeObjects<ATEdge>("edges"))
        if (edge) edges_[edge->index()] = edge;
    for (auto& edge : coder.decodeObjects<ATEdge>("adjacency")) {
        // Both end numbers serve as keys, so an edge lacking either end cannot be filed. An edge
        // from node 3 to node 7 lands in the dictionary of 3 under key 7; a later edge with the
        // same ends replaces it.
        if (!edge || !edge->source() || !edge->target()) continue;
        auto& targets = adjacency_[edge->source()->index()];
        // The lookup above inserts a null pointer for a source seen for the first time, so its
        // dictionary is created here before use.
        if (!targets) targets = std::make_shared<Adjacency>();
        (*targets)[edge->target()->index()] = edge;
    }
    for (auto& node : coder.decodeObjects<ATNode>("names"))
        if (node) names_[node->name()] = node;
}

}  // namespace norvatek
