#pragma once
// Centroids of the t-digest (`Group`) and the height-balanced tree that keeps them in order (`GroupTree`).
// Groups sit in the leaves; every inner node keeps the head count and head sum of its subtree, so the
// ordered-set questions the digest asks (floor, ceiling, how many groups and how much weight lie before a
// probe, an ascending walk from a probe) take time in proportion to the tree's height. Nodes live in one
// pooled vector and are reused after removals.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class Group {
public:
    Group() = default;
    // A group with identity `identity` holding x with weight 1; `record` keeps the raw values.
    Group(double x, std::int64_t identity, bool record = false);

    // A new identity from the process-wide counter (which starts at 1).
    static std::int64_t nextIdentity();
    // A group with identity `identity` holding x with weight w (and `data`, or x, when recording).
    static Group weighted(double x, std::int64_t w, std::int64_t identity, bool record,
                          const std::vector<double>* data);
    static std::int64_t uniqueCount();
    static void setUniqueCount(std::int64_t value);

    void start(double x, std::int64_t identity);
    void add(double x, std::int64_t w);
    // Adds x with weight w; a recording group keeps `data` (or x when there is none).
    void add(double x, std::int64_t w, const std::vector<double>* data);

    double mean() const { return m_centroid; }
    std::int64_t count() const { return m_count; }
    std::int64_t identity() const { return m_identity; }
    bool recordsData() const { return m_record; }
    const std::vector<double>& data() const { return m_data; }
    std::int64_t hashCode() const { return m_identity; }
    // By mean, then by identity: negative, zero or positive.
    int compareTo(const Group& other) const;
    bool operator<(const Group& other) const { return compareTo(other) < 0; }
    std::string toString() const;

private:
    double m_centroid = 0;
    std::int64_t m_count = 0;
    std::int64_t m_identity = 0;
    bool m_record = false;
    std::vector<double> m_data;
};

class GroupTree {
public:
    GroupTree();

    void add(const Group& group);
    // Removes the group equal in order to `group`; false (after an alert) when it is not there.
    bool remove(const Group& group);

    std::int64_t size() const;
    std::int64_t depth() const;
    std::int64_t sum() const;  // the summed count of all groups
    bool empty() const { return size() == 0; }

    std::optional<Group> first() const;
    std::optional<Group> last() const;
    std::optional<Group> floor(const Group& probe) const;
    std::optional<Group> ceiling(const Group& probe) const;
    std::int64_t headCount(const Group& probe) const;
    std::int64_t headSum(const Group& probe) const;

    // An ascending walk over the groups not below `start` (all groups without one).
    class Iterator {
    public:
        bool hasNext();
        const Group& next();

    private:
        friend class GroupTree;
        Iterator(const GroupTree& tree, std::optional<Group> start);
        void push(std::int32_t node);
        const GroupTree* m_tree;
        std::optional<Group> m_start;
        std::vector<std::int32_t> m_stack;
        std::int32_t m_ready = -1;
    };
    Iterator iterator() const { return Iterator(*this, std::nullopt); }
    Iterator tailSet(const Group& start) const { return Iterator(*this, start); }
    // All groups in ascending order.
    std::vector<Group> groups() const;

    // Checks depths, sizes, counts and split keys of every inner node; false after the first alert.
    bool checkBalance() const;
    std::string print() const;

private:
    struct Node {
        std::int64_t count = 0;
        std::int64_t size = 0;
        std::int64_t depth = 0;
        Group leaf;  // the group of a one-group node; the split key of an inner node
        std::int32_t left = -1;
        std::int32_t right = -1;
    };
    Node& at(std::int32_t i) { return m_nodes[static_cast<std::size_t>(i)]; }
    const Node& at(std::int32_t i) const { return m_nodes[static_cast<std::size_t>(i)]; }
    std::int32_t allocate();
    void release(std::int32_t i);
    void setLeaf(std::int32_t i, const Group& group);
    void addAt(std::int32_t i, const Group& group);
    bool removeAt(std::int32_t i, const Group& group);
    void takeOver(std::int32_t i, std::int32_t child);
    void makeInner(std::int32_t i, std::int32_t left, std::int32_t right);
    void rebalance(std::int32_t i);
    void rotate(std::int32_t i, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                std::int32_t freeA, std::int32_t freeB);
    const Group& firstAt(std::int32_t i) const;
    const Group& lastAt(std::int32_t i) const;
    std::optional<Group> floorAt(std::int32_t i, const Group& probe) const;
    std::optional<Group> ceilingAt(std::int32_t i, const Group& probe) const;
    bool checkAt(std::int32_t i) const;
    void printAt(std::int32_t i, int level, std::string& out) const;
    bool isLeafNode(std::int32_t i) const { return at(i).left < 0; }

    std::vector<Node> m_nodes;  // m_nodes[0] is the root
    std::vector<std::int32_t> m_free;
};

}  // namespace norvatek
