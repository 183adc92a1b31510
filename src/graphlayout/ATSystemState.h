#pragma once
// The named graph of one layout: nodes by number, edges by number, the adjacency (source number to a
// dictionary from target number to the edge between them, one edge per ordered pair) and nodes by name.
// The dictionaries list their values in key order: nodes in creation order, edges in creation order,
// names alphabetically. The state belongs to the interface thread.

#include "graphlayout/ATEdge.h"
#include "graphlayout/ATNode.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class ATSystemState : public platform::Codable {
public:
    using NodeRef = std::shared_ptr<ATNode>;
    using EdgeRef = std::shared_ptr<ATEdge>;
    // Target node number to the edge from the owning source to that target.
    using Adjacency = std::map<std::int64_t, EdgeRef>;
    using AdjacencyRef = std::shared_ptr<Adjacency>;

    std::vector<NodeRef> nodes() const;
    std::vector<EdgeRef> edges() const;
    std::vector<AdjacencyRef> adjacency() const;
    std::vector<NodeRef> names() const;
    std::size_t nodeCount() const { return nodes_.size(); }
    std::size_t edgeCount() const { return edges_.size(); }

    // Missing objects (and missing names) are refused with a precondition report and change nothing.
    void setNodesObject(NodeRef node, std::int64_t key);
    void removeNodesObject(std::int64_t key);
    NodeRef getNodesObject(std::int64_t key) const;
    void setEdgesObject(EdgeRef edge, std::int64_t key);
    void removeEdgesObject(std::int64_t key);
    EdgeRef getEdgesObject(std::int64_t key) const;
    void setAdjacencyObject(AdjacencyRef adjacency, std::int64_t key);
    void removeAdjacencyObject(std::int64_t key);
    AdjacencyRef getAdjacencyObject(std::int64_t key) const;
    void setNamesObject(NodeRef node, std::optional<std::string_view> key);
    void removeNamesObject(std::optional<std::string_view> key);
    NodeRef getNamesObject(std::optional<std::string_view> key) const;

    std::string className() const override { return "ATSystemState"; }
    // Keys "nodes", "edges", "adjacency" (the edges listed in it) and "names", each a list of objects.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    std::map<std::int64_t, NodeRef> nodes_;
    std::map<std::int64_t, EdgeRef, std::greater<>> edges_;
    std::map<std::int64_t, AdjacencyRef> adjacency_;
    std::map<std::string, NodeRef, std::less<>> names_;
};

}  // namespace norvatek
