/*
 * Keeps weighted centroids in an ordered, height-balanced binary tree whose nodes are addressed by
 * index in one vector. Groups are stored in the leaves, and an inner node holds a copy of the
 * smallest group of its right subtree as split key: smaller probes go left, equal or larger ones
 * go right. Insertion and removal recurse down from node 0 and repair counts, keys and balance on
 * the way back, overwriting nodes in place so that the root keeps its index. Queries use the
 * subtree totals to skip whole branches. Iterators hold node indices, so the tree must not change
 * during a walk.
 */
#include "bigdata/GroupTree.h"

#include "bigdata/Messages.h"
#include "platform/Alert.h"

#include <fmt/printf.h>

#include <algorithm>
#include <atomic>

namespace norvatek {

namespace {
std::atomic<std::int64_t> g_uniqueCount{1};
}

// ---- Group ---------------------------------------------------------------------------------------

Group::Group(double x, std::int64_t identity, bool record) : m_record(record) {
    start(x, identity);
}

std::int64_t Group::nextIdentity() {
    // `fetch_add` returns the value before the increment, so the first identity is 1 and
    // concurrent callers get different ones.
    return g_uniqueCount.fetch_add(1);
}

Group Group::weighted(double x, std::int64_t w, std::int64_t identity, bool record,
                      const std::vector<double>* data) {
    Group g;
    g.m_identity = identity;
    // The recording flag has to be set before `add`, which consults it to decide whether raw
    // values are kept.
    g.m_record = record;
    g.add(x, w, data);
    return g;
}

std::int64_t Group::uniqueCount() {
    return g_uniqueCount.load();
}

void Group::setUniqueCount(std::int64_t value) {
    // Setting the counter back makes identities repeat; two groups with the same mean and identity
    // then compare as equal.
    g_uniqueCount.store(value);
}

void Group::start(double x, std::int64_t identity) {
    m_identity = identity;
    add(x, 1);
}

void Group::add(double x, std::int64_t w) {
    add(x, w, nullptr);
}

// Updates the mean incrementally. The count is raised first because the step is divided by the new
// total, which must not be zero: centroid 2 with count 3, plus x = 6 with weight 1, gives count 4
// and centroid 2 + 4 * 1 / 4 = 3. The tree holds copies, so to change a stored group, remove it,
// change it and add it again; its new mean may belong elsewhere.
void Group::add(double x, std::int64_t w, const std::vector<double>* data) {
    if (m_record) {
        if (data) m_data.insert(m_data.end(), data->begin(), data->end());
        else m_data.push_back(x);
    }
    m_count += w;
    m_centroid += (x - m_centroid) * static_cast<double>(w) / static_cast<double>(m_count);
}

// The identity breaks ties, so groups with the same mean can coexist and be found and removed one
// by one.
int Group::compareTo(const Group& other) const {
    if (m_centroid < other.m_centroid) return -1;
    if (m_centroid > other.m_centroid) return 1;
    if (m_identity < other.m_identity) return -1;
    if (m_identity > other.m_identity) return 1;
    return 0;
}

std::string Group::toString() const {
    return fmt::sprintf("Group{ centroid=%f, count=%ld}", m_centroid, static_cast<long>(m_count));
}

// ---- GroupTree: nodes -----------------------------------------------------------------------------

GroupTree::GroupTree() {
    // Node 0 exists from the start and is never released; a size of 0 there is what marks the tree
    // as empty.
    m_nodes.emplace_back();
}

// May grow the vector, which invalidates every Node reference taken earlier; callers must fetch
// theirs again with `at` afterwards. A reused node is reset here, since `release` leaves its old
// contents in place.
std::int32_t GroupTree::allocate() {
    if (!m_free.empty()) {
        const std::int32_t i = m_free.back();
        m_free.pop_back();
        at(i) = Node();
        return i;
    }
    m_nodes.emplace_back();
    return static_cast<std::int32_t>(m_nodes.size() - 1);
}

void GroupTree::release(std::int32_t i) {
    m_free.push_back(i);
}

void GroupTree::setLeaf(std::int32_t i, const Group& group) {
    Node& n = at(i);
    n.leaf = group;
    // `count` is the weight and `size` the number of groups: two groups with counts 3 and 5 give
    // their parent size 2 and count 8.
    n.count = group.count();
    n.size = 1;
    n.depth = 1;
    n.left = n.right = -1;
}

std::int64_t GroupTree::size() const {
    return at(0).size;
}

std::int64_t GroupTree::depth() const {
    return at(0).depth;
}

std::int64_t GroupTree::sum() const {
    return at(0).count;
}

// ---- insertion and removal ------------------------------------------------------------------------

void GroupTree::add(const Group& group) {
    addAt(0, group);
}

void GroupTree::addAt(std::int32_t i, const Group& g) {
    if (at(i).size == 0) {
        setLeaf(i, g);
        return;
    }
    if (isLeafNode(i)) {
        // A leaf becomes an inner node with the old and the new group as its children. The old
        // group is copied first because the allocations below may move the node it lives in.
        const Group h = at(i).leaf;
        const std::int32_t l = allocate(), r = allocate();
        if (g.compareTo(h) < 0) {
            setLeaf(l, g);
            setLeaf(r, h);
        } else {
            setLeaf(l, h);
            setLeaf(r, g);
        }
        Node& n = at(i);
        n.left = l;
        n.right = r;
        n.leaf = at(r).leaf;
    } else if (g.compareTo(at(i).leaf) < 0) {
        addAt(at(i).left, g);
    } else {
        addAt(at(i).right, g);
    }
    // The reference is taken only now because the recursion may have moved the nodes. The split
    // key needs no repair: a group goes right only if it is not below the key, so the smallest
    // group on the right stays the same.
    Node& n = at(i);
    n.count += g.count();
    n.size += 1;
    n.depth = 1 + std::max(at(n.left).depth, at(n.right).depth);
    rebalance(i);
}

bool GroupTree::remove(const Group& group) {
    if (at(0).size == 0) {
        platform::alert(bigdatamsg::kCannotRemoveFromEmpty, bigdatamsg::kGroupTreeError);
        return false;
    }
    // The match is by mean and identity only, yet the weight taken off along the path is
    // `group.count()`. The argument must therefore carry the same count as the stored group, or
    // `sum()` drifts.
    return removeAt(0, group);
}

// The node takes over a child's contents; the child and its sibling leave the pool.
void GroupTree::takeOver(std::int32_t i, std::int32_t child) {
    // Node i keeps its index, so the link from its parent, or its role as root, stays valid.
    // `release` does not clear a node, but the child is still copied before its index is given
    // back.
    const std::int32_t sibling = at(i).left == child ? at(i).right : at(i).left;
    release(sibling);
    at(i) = at(child);
    release(child);
}

bool GroupTree::removeAt(std::int32_t i, const Group& g) {
    if (isLeafNode(i)) {
        // Reached for a root that is a leaf and for a mismatch passed on from the parent. Totals
        // are changed only after a successful removal, so a failed one leaves the tree as it was.
        if (at(i).size == 0 || g.compareTo(at(i).leaf) != 0) {
            platform::alert(bigdatamsg::kGroupTreeError,
                            fmt::sprintf(bigdatamsg::kElementNotFound, g.toString()));
            return false;
        }
        at(i) = Node();
        return true;
    }
    if (g.compareTo(at(i).leaf) < 0) {
        const std::int32_t left = at(i).left;
        // A child with several groups is searched further. If it is a single leaf that matches,
        // its parent is replaced by the other child, so no inner node is left with one child.
        if (at(left).size > 1) {
            if (!removeAt(left, g)) return false;
            at(i).count -= g.count();
            at(i).size -= 1;
            rebalance(i);
        } else {
            if (g.compareTo(at(left).leaf) != 0) return removeAt(left, g);
            takeOver(i, at(i).right);
        }
    } else {
        const std::int32_t right = at(i).right;
        if (at(right).size > 1) {
            if (!removeAt(right, g)) return false;
            // The removed group may have been the smallest on the right, so the split key is read
            // anew. Removal on the left cannot affect it.
            at(i).leaf = firstAt(right);
            at(i).count -= g.count();
            at(i).size -= 1;
            rebalance(i);
        } else {
            if (g.compareTo(at(right).leaf) != 0) return removeAt(right, g);
            takeOver(i, at(i).left);
        }
    }
    return true;
}

// Sets links and totals from two finished subtrees. The split key comes last because balancing may
// change which node is the right child.
void GroupTree::makeInner(std::int32_t i, std::int32_t left, std::int32_t right) {
    Node& n = at(i);
    n.left = left;
    n.right = right;
    n.count = at(left).count + at(right).count;
    n.size = at(left).size + at(right).size;
    n.depth = 1 + std::max(at(left).depth, at(right).depth);
    rebalance(i);
    at(i).leaf = firstAt(at(i).right);
}

// Expects both subtrees to be balanced already and compares their depths: 3 against 1 triggers a
// rotation, 2 against 1 only refreshes the depth. Nothing is allocated here, so the references
// stay valid.
void GroupTree::rebalance(std::int32_t i) {
    const std::int32_t left = at(i).left, right = at(i).right;
    if (left < 0) return;
    const std::int64_t l = at(left).depth, r = at(right).depth;
    if (l > r + 1) {
        const Node& L = at(left);
        // The shallower side is at least 1 deep, so this child is at least 3 deep and the
        // grandchild that gets split always has children. After a removal both grandchildren can
        // be equally deep; the second form then applies, and `makeInner` balances the resulting
        // pieces.
        if (at(L.left).depth > at(L.right).depth)
            rotate(i, at(L.left).left, at(L.left).right, L.right, right, left, L.left);
        else
            rotate(i, L.left, at(L.right).left, at(L.right).right, right, left, L.right);
    } else if (r > l + 1) {
        const Node& R = at(right);
        if (at(R.left).depth > at(R.right).depth)
            rotate(i, left, at(R.left).left, at(R.left).right, R.right, right, R.left);
        else
            rotate(i, left, R.left, at(R.right).left, at(R.right).right, right, R.right);
    } else {
        at(i).depth = 1 + std::max(l, r);
    }
}

// The two nodes that no longer have a place (freeA, freeB) become the new children.
void GroupTree::rotate(std::int32_t i, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                       std::int32_t freeA, std::int32_t freeB) {
    // The subtrees a, b, c, d come in ascending order and are paired as (a, b) and (c, d), which
    // preserves the order of the groups. Both freed nodes are overwritten, so the caller must have
    // read their links before the call, as it does by passing indices by value.
    makeInner(freeA, a, b);
    makeInner(freeB, c, d);
    Node& n = at(i);
    n.left = freeA;
    n.right = freeB;
    n.count = at(freeA).count + at(freeB).count;
    n.size = at(freeA).size + at(freeB).size;
    n.depth = 1 + std::max(at(freeA).depth, at(freeB).depth);
    n.leaf = firstAt(freeB);
}

// ---- queries --------------------------------------------------------------------------------------

const Group& GroupTree::firstAt(std::int32_t i) const {
    while (!isLeafNode(i)) i = at(i).left;
    return at(i).leaf;
}

const Group& GroupTree::lastAt(std::int32_t i) const {
    while (!isLeafNode(i)) i = at(i).right;
    return at(i).leaf;
}

std::optional<Group> GroupTree::first() const {
    if (empty()) {
        platform::alert(bigdatamsg::kNoFirstElement, bigdatamsg::kGroupTreeError);
        return std::nullopt;
    }
    return firstAt(0);
}

std::optional<Group> GroupTree::last() const {
    if (empty()) {
        platform::alert(bigdatamsg::kNoLastElement, bigdatamsg::kGroupTreeError);
        return std::nullopt;
    }
    return lastAt(0);
}

std::optional<Group> GroupTree::floorAt(std::int32_t i, const Group& p) const {
    if (at(i).size == 0) return std::nullopt;
    if (isLeafNode(i)) return p.compareTo(at(i).leaf) >= 0 ? std::optional<Group>(at(i).leaf) : std::nullopt;
    // The key is the smallest group on the right, so a probe below it can only have its floor on
    // the left.
    if (p.compareTo(at(i).leaf) < 0) return floorAt(at(i).left, p);
    if (auto found = floorAt(at(i).right, p)) return found;
    return lastAt(at(i).left);
}

std::optional<Group> GroupTree::ceilingAt(std::int32_t i, const Group& p) const {
    if (at(i).size == 0) return std::nullopt;
    if (isLeafNode(i)) return p.compareTo(at(i).leaf) <= 0 ? std::optional<Group>(at(i).leaf) : std::nullopt;
    if (p.compareTo(at(i).leaf) < 0) {
        // The left side may hold only groups below the probe. With means 1 and 3 and a probe of 2,
        // the left leaf 1 yields nothing and the answer is 3, the first on the right.
        if (auto found = ceilingAt(at(i).left, p)) return found;
        return firstAt(at(i).right);
    }
    return ceilingAt(at(i).right, p);
}

std::optional<Group> GroupTree::floor(const Group& probe) const {
    return floorAt(0, probe);
}

std::optional<Group> GroupTree::ceiling(const Group& probe) const {
    return ceilingAt(0, probe);
}

// Counts the groups strictly before the probe. Whenever the descent goes right, the whole left
// subtree lies before the probe and is added at once, without visiting it.
std::int64_t GroupTree::headCount(const Group& p) const {
    std::int64_t total = 0;
    std::int32_t i = 0;
    if (at(0).size == 0) return 0;
    while (!isLeafNode(i)) {
        if (p.compareTo(at(i).leaf) < 0) {
            i = at(i).left;
        } else {
            total += at(at(i).left).size;
            i = at(i).right;
        }
    }
    return total + (at(i).leaf.compareTo(p) < 0 ? 1 : 0);
}

std::int64_t GroupTree::headSum(const Group& p) const {
    std::int64_t total = 0;
    std::int32_t i = 0;
    if (at(0).size == 0) return 0;
    while (!isLeafNode(i)) {
        // An equal key sends the probe left here but right in `headCount`; both still exclude the
        // probe itself. With means 1, 3, 5, counts 2, 4, 1 and the group of mean 5 as probe, this
        // gives 2 + 4 = 6 and `headCount` gives 2.
        if (p.compareTo(at(i).leaf) <= 0) {
            i = at(i).left;
        } else {
            total += at(at(i).left).count;
            i = at(i).right;
        }
    }
    return total + (at(i).leaf.compareTo(p) < 0 ? at(i).count : 0);
}

std::vector<Group> GroupTree::groups() const {
    std::vector<Group> out;
    out.reserve(static_cast<std::size_t>(size()));
    for (auto it = iterator(); it.hasNext();) out.push_back(it.next());
    return out;
}

// ---- walks ----------------------------------------------------------------------------------------

GroupTree::Iterator::Iterator(const GroupTree& tree, std::optional<Group> start)
    : m_tree(&tree), m_start(std::move(start)) {
    if (tree.size() > 0) push(0);
}

// Descends to the first leaf not below the start and stacks the right subtrees passed on the way,
// so the next smallest is on top. When the start is not below the key, the left subtree is
// skipped, as everything in it comes before the start.
void GroupTree::Iterator::push(std::int32_t z) {
    while (!m_tree->isLeafNode(z)) {
        if (!m_start || m_start->compareTo(m_tree->at(z).leaf) < 0) {
            m_stack.push_back(m_tree->at(z).right);
            z = m_tree->at(z).left;
        } else {
            z = m_tree->at(z).right;
        }
    }
    if (!m_start || m_tree->at(z).leaf.compareTo(*m_start) >= 0) m_stack.push_back(z);
}

bool GroupTree::Iterator::hasNext() {
    // The leaf found is kept in `m_ready` until `next` takes it, so repeated calls do not advance
    // the walk. Stacked subtrees are opened only when their turn comes.
    while (m_ready < 0 && !m_stack.empty()) {
        const std::int32_t z = m_stack.back();
        m_stack.pop_back();
        if (m_tree->isLeafNode(z)) m_ready = z;
        else push(z);
    }
    return m_ready >= 0;
}

const Group& GroupTree::Iterator::next() {
    static const Group kNone;
    if (!hasNext()) {
        platform::alert(bigdatamsg::kIteratorError, bigdatamsg::kCannotFindNext);
        // After the last group the caller gets a shared empty group with count 0, so the result
        // should be used only if `hasNext` was true.
        return kNone;
    }
    const std::int32_t z = m_ready;
    m_ready = -1;
    // The reference points into the tree's node vector and holds only until the tree is next
    // changed.
    return m_tree->at(z).leaf;
}

// ---- diagnostics ----------------------------------------------------------------------------------

bool GroupTree::checkBalance() const {
    return at(0).size == 0 || checkAt(0);
}

// Checks a node before its children and stops at the first failure, so one call raises at most one
// alert.
bool GroupTree::checkAt(std::int32_t i) const {
    if (isLeafNode(i)) return true;
    const Node& n = at(i);
    const Node &l = at(n.left), &r = at(n.right);
    const auto fail = [](const std::string& title, const std::string& text) {
        platform::alert(title, text);
        return false;
    };
    if (std::abs(l.depth - r.depth) > 1) return fail(bigdatamsg::kImbalanced, bigdatamsg::kGroupTreeError);
    if (n.depth != 1 + std::max(l.depth, r.depth)) return fail(bigdatamsg::kDepthMismatch, bigdatamsg::kGroupTreeError);
    if (n.size != l.size + r.size) return fail(bigdatamsg::kSizeMismatch, bigdatamsg::kGroupTreeError);
    if (n.count != l.count + r.count) return fail(bigdatamsg::kCountMismatch, bigdatamsg::kGroupTreeError);
    const Group& first = firstAt(n.right);
    if (n.leaf.compareTo(first) != 0)
        return fail(bigdatamsg::kGroupTreeError,
                    fmt::sprintf(bigdatamsg::kSplitWrong, n.leaf.mean(), first.mean(),
                                 static_cast<long>(n.leaf.identity()), static_cast<long>(first.identity())));
    return checkAt(n.left) && checkAt(n.right);
}

std::string GroupTree::print() const {
    std::string out;
    printAt(0, 0, out);
    return out;
}

// Writes a node before its children, indented by level, with size, weight and depth after the
// group: a leaf with mean 1 and count 2 ends in "1, 2, 1". For an inner node the group shown is
// the split key; "* " marks unequal depths beyond 1 and "+ " a key that differs from the first
// group on the right.
void GroupTree::printAt(std::int32_t i, int level, std::string& out) const {
    const Node& n = at(i);
    for (int k = 0; k < level; ++k) out += "| ";
    if (!isLeafNode(i)) {
        if (std::abs(at(n.left).depth - at(n.right).depth) > 1) out += "* ";
        if (n.leaf.compareTo(firstAt(n.right)) != 0) out += "+ ";
    }
    out += fmt::sprintf("%s, %ld, %ld, %ld\n", n.leaf.toString(), static_cast<long>(n.size),
                        static_cast<long>(n.count), static_cast<long>(n.depth));
    if (!isLeafNode(i)) {
        printAt(n.left, level + 1, out);
        printAt(n.right, level + 1, out);
    }
}

}  // namespace norvatek
