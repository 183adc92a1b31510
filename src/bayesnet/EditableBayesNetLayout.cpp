// Node positions of the editable network: moves (consecutive moves of one node or group merge into one
// record), a whole new layout, and aligning, centring and spacing a selection.

#include "bayesnet/EditableBayesNet.h"

#include "bayesnet/Messages.h"
#include "platform/Text.h"

#include <algorithm>

namespace norvatek {

namespace {

// The last record, when it is also the current one: a move after an undo must not merge into a record
// that lies above the current position, or it could never be undone.
template <typename Record>
Record* mergeable(const std::vector<std::unique_ptr<bayesnet::UndoAction>>& stack, long current) {
    // Testing for an empty stack comes first: size() - 1 is then -1, which a current of -1 would
    // match, and back() on an empty vector is undefined. With three records and current at 1 after
    // an undo, 1 differs from 2 and the result is null. A top record of another type also gives
    // null, through the dynamic_cast.
    if (stack.empty() || current != static_cast<long>(stack.size()) - 1) return nullptr;
    return dynamic_cast<Record*>(stack.back().get());
}

}  // namespace

// Stops at the first node that checkNode refuses, so callers can reject a whole selection before
// they change a single position. An empty list passes.
bool EditableBayesNet::checkSelection(const std::vector<long>& nodes) {
    return std::all_of(nodes.begin(), nodes.end(), [this](long node) { return checkNode(node); });
}

void EditableBayesNet::setPosition(long node, long x, long y) {
    if (!checkNode(node)) return;
    if (m_bNeedsUndoAction) {
        auto* last = mergeable<bayesnet::SetPositionAction>(m_undoStack, m_nCurrentEditAction);
        // When the top record already belongs to this node it is handed the new target instead of
        // a second record being added: moving node 3 to (10,10) and then to (20,15) leaves one
        // record, last given (20,15).
        if (last && last->targetNode() == node)
            last->setUndoPosition(x, y);
        else
            addUndoAction(std::make_unique<bayesnet::SetPositionAction>(*this, node, x, y));
    }
    // Must follow the recording above: a new SetPositionAction is built from the network while it
    // still holds the old position.
    m_nPositionX[static_cast<std::size_t>(node)] = x;
    m_nPositionY[static_cast<std::size_t>(node)] = y;
}

void EditableBayesNet::setPosition(long node, long x, long y, const std::vector<long>& nodes) {
    if (!checkNode(node) || !checkSelection(nodes)) return;
    // The offset is taken once, before any node moves, since node may itself be in the list. If it
    // stands at (10,10) and is sent to (25,5), each listed node shifts by (15,-5). The node is
    // just the reference point and moves only if it is listed.
    const long dX = x - getPositionX(node);
    const long dY = y - getPositionY(node);
    if (m_bNeedsUndoAction) {
        auto* last = mergeable<bayesnet::SetGroupPositionAction>(m_undoStack, m_nCurrentEditAction);
        if (last && nodes.size() >= last->nodes().size() &&
            std::equal(last->nodes().begin(), last->nodes().end(), nodes.begin()))
            last->setUndoPosition(dX, dY);
        else
            addUndoAction(std::make_unique<bayesnet::SetGroupPositionAction>(nodes, dX, dY));
    }
    for (long v : nodes) {
        m_nPositionX[static_cast<std::size_t>(v)] += dX;
        m_nPositionY[static_cast<std::size_t>(v)] += dY;
    }
}

// Replaces both coordinate vectors at once. Their lengths must equal the number of nodes, because
// positions are indexed by node; otherwise a note is left and nothing changes.
void EditableBayesNet::layoutGraph(const std::vector<long>& posX, const std::vector<long>& posY) {
    const long n = getNrOfNodes();
    if (static_cast<long>(posX.size()) != n || static_cast<long>(posY.size()) != n) {
        note(platform::stringWithFormat(bayesmsg::kEditLayoutShape, n, n, static_cast<long>(posX.size()),
                                        static_cast<long>(posY.size())));
        return;
    }
    // Recorded before the assignments, so that the action is built while the network still has its
    // former layout.
    record<bayesnet::LayoutGraphAction>(*this, posX, posY);
    m_nPositionX = posX;
    m_nPositionY = posY;
}

void EditableBayesNet::alignLeft(const std::vector<long>& nodes) {
    align(bayesnet::Alignment::Left, nodes);
}
void EditableBayesNet::alignRight(const std::vector<long>& nodes) {
    align(bayesnet::Alignment::Right, nodes);
}
void EditableBayesNet::alignTop(const std::vector<long>& nodes) {
    align(bayesnet::Alignment::Top, nodes);
}
void EditableBayesNet::alignBottom(const std::vector<long>& nodes) {
    align(bayesnet::Alignment::Bottom, nodes);
}
void EditableBayesNet::centerHorizontal(const std::vector<long>& nodes) {
    align(bayesnet::Alignment::CenterHorizontal, nodes);
}
void EditableBayesNet::centerVertical(const std::vector<long>& nodes) {
    align(bayesnet::Alignment::CenterVertical, nodes);
}
void EditableBayesNet::spaceHorizontal(const std::vector<long>& nodes) {
    align(bayesnet::Alignment::SpaceHorizontal, nodes);
}
void EditableBayesNet::spaceVertical(const std::vector<long>& nodes) {
    align(bayesnet::Alignment::SpaceVertical, nodes);
}

// Shared body of the eight public commands. It picks one axis, finds the smallest and largest
// coordinate of the selection on it, and rewrites that coordinate for each listed node; the other
// axis is untouched.
void EditableBayesNet::align(bayesnet::Alignment kind, const std::vector<long>& nodes) {
    using bayesnet::Alignment;
    if (!checkSelection(nodes)) return;
    record<bayesnet::AlignAction>(*this, kind, nodes);
    if (nodes.empty()) return;
    // CenterVertical works on x, like Left and Right, and CenterHorizontal on y: the nodes end up
    // on a common vertical or horizontal line.
    const bool horizontal = kind == Alignment::Left || kind == Alignment::Right ||
                            kind == Alignment::CenterVertical || kind == Alignment::SpaceHorizontal;
    auto& coordinate = horizontal ? m_nPositionX : m_nPositionY;
    const auto at = [&coordinate](long node) -> long& { return coordinate[static_cast<std::size_t>(node)]; };
    // front() needs a non-empty list, which the return above ensures. Both limits are copies, so
    // writing through the references in the second loop does not shift them.
    long lo = at(nodes.front());
    long hi = lo;
    for (long v : nodes) {
        lo = std::min(lo, at(v));
        hi = std::max(hi, at(v));
    }
    const long m = static_cast<long>(nodes.size());
    for (long k = 0; k < m; ++k) {
        long& value = at(nodes[static_cast<std::size_t>(k)]);
        switch (kind) {
            case Alignment::Left:
            case Alignment::Top:
                value = lo;
                break;
            case Alignment::Right:
            case Alignment::Bottom:
                value = hi;
                break;
            case Alignment::CenterHorizontal:
            case Alignment::CenterVertical:
                // Integer division drops the fraction toward zero: limits 10 and 25 give 17.
                value = (lo + hi) / 2;
                break;
            // Slots are handed out in list order, not by current position. Three nodes at 10, 50
            // and 20 have limits 10 and 50 and become 10, 30 and 50, so the second and third swap
            // sides. Fractions are cut off.
            case Alignment::SpaceHorizontal:
            case Alignment::SpaceVertical:
                // One node has nothing to be spaced from: it keeps its place.
                if (m > 1)
                    value = static_cast<long>(static_cast<double>(k * (hi - lo)) / static_cast<double>(m - 1) +
                                              static_cast<double>(lo));
                break;
        }
    }
}

}  // namespace norvatek
