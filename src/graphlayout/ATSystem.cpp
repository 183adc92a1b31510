/*
 * Edits a graph whose nodes are addressed by name and converts points between simulation and view
 * coordinates. An added node or edge is entered in the state's tables first and then handed to the
 * physics as a particle or spring; removal follows the same order. The viewport settings are
 * guarded by viewMutex_, and the mappings work on a copy of them. updateViewport eases the current
 * rectangle toward the simulation bounds, and until it has set a first one the conversions return
 * their input unchanged.
 */
#include "graphlayout/ATSystem.h"

#include "graphlayout/Messages.h"
#include "platform/Log.h"
#include "platform/Precondition.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace norvatek {
namespace {

// The rectangle the mappings divide by. A layout of one node, or of nodes on one line, spans no width or
// no height; that dimension is given the viewport's minimum extent so the nodes land in the middle.
ATRect translationFrame(ATRect t) {
    if (t.width() != 0.0 && t.height() != 0.0) return t;
    const double cx = t.x() + t.width() / 2.0;
    const double cy = t.y() + t.height() / 2.0;
    // Widening around the centre keeps the nodes in the middle: nodes on the vertical line x = 3
    // get a frame from 1 to 5, so they map to the fraction (3 - 1) / 4 = 0.5.
    const double w = t.width() != 0.0 ? t.width() : 4.0;
    const double h = t.height() != 0.0 ? t.height() : 4.0;
    return makeRect(cx - w / 2.0, cy - h / 2.0, w, h);
}

}  // namespace

ATSystem::ATSystem() = default;

ATSystem::ATSystem(std::shared_ptr<ATSystemState> state, std::shared_ptr<ATSystemParams> parameters)
    : state_(std::move(state)), parameters_(std::move(parameters)) {
    // A state handed in may already hold nodes; updateViewport relies on this count to tell an
    // empty graph from a filled one.
    if (state_) nodeCount_ = state_->nodeCount();
}

ATSystem::~ATSystem() {
    shutDown();
}

void ATSystem::setParameters(const std::shared_ptr<ATSystemParams>& parameters) {
    // Another object is copied, so later changes to the caller's one do not reach this system.
    // Passing the system's own object applies it again without a copy, and null leaves parameters_
    // in place while updateSimulation receives null.
    if (parameters && parameters != parameters_) parameters_ = parameters->copy();
    updateSimulation(parameters ? parameters_ : nullptr);
}

// ---- The graph by name ----

std::shared_ptr<ATParticle> ATSystem::placeNode(std::string_view name, ATUserData data,
                                                std::optional<ATPoint> near) {
    auto node = std::make_shared<ATParticle>(std::string(name), std::move(data));
    node->setPosition(layoutRandomSpread());
    // A node made for an edge lies near the other end; its place is set before the physics sees it.
    if (near) node->setPosition(*near + layoutRandomSpread());
    state_->setNamesObject(node, name);
    state_->setNodesObject(node, node->index());
    // The cached count follows each change to the node table, because updateViewport reads it
    // instead of the state.
    nodeCount_ = state_->nodeCount();
    addParticle(node);
    return node;
}

std::shared_ptr<ATParticle> ATSystem::addNode(std::optional<std::string_view> name, ATUserData data) {
    if (!platform::require(name.has_value(), "name != nil")) return nullptr;
    // A known name keeps its particle, and with it the position, number and edges; just the user
    // data is replaced, also when the new data is null.
    if (auto existing = std::dynamic_pointer_cast<ATParticle>(state_->getNamesObject(name))) {
        platform::logInfo("{}", graphlayoutmsg::kOverwroteNode);
        existing->setUserData(std::move(data));
        return existing;
    }
    return placeNode(*name, std::move(data), std::nullopt);
}

std::shared_ptr<ATParticle> ATSystem::getNode(std::optional<std::string_view> nodeName) const {
    if (!platform::require(nodeName.has_value(), "nodeName != nil")) return nullptr;
    return std::dynamic_pointer_cast<ATParticle>(state_->getNamesObject(nodeName));
}

void ATSystem::removeNode(std::optional<std::string_view> nodeName) {
    if (!platform::require(nodeName.has_value(), "nodeName != nil")) return;
    // This reference keeps the node alive after the tables drop it, for the edge comparison and
    // the physics removal below.
    auto node = state_->getNamesObject(nodeName);
    if (!node) return;
    state_->removeNodesObject(node->index());
    state_->removeNamesObject(nodeName);
    nodeCount_ = state_->nodeCount();
    // Edges in both directions go before the particle does: the physics holds the ends of a spring
    // as raw pointers and writes their connection counts when the spring is removed.
    for (const auto& edge : state_->edges())
        if (edge->source() == node || edge->target() == node) removeEdge(edge);
    if (auto particle = std::dynamic_pointer_cast<ATParticle>(node)) removeParticle(particle);
}

std::shared_ptr<ATSpring> ATSystem::addEdgeFromNode(std::optional<std::string_view> source,
                                                    std::optional<std::string_view> target, ATUserData data) {
    if (!platform::require(source.has_value(), "source != nil")) return nullptr;
    if (!platform::require(target.has_value(), "target != nil")) return nullptr;
    auto from = std::dynamic_pointer_cast<ATParticle>(state_->getNamesObject(source));
    auto to = std::dynamic_pointer_cast<ATParticle>(state_->getNamesObject(target));
    // A missing source is placed beside the target if that exists, otherwise near the origin. By
    // the next line the source exists in either case, so a missing target can use its position.
    if (!from) from = placeNode(*source, nullptr, to ? std::optional(to->position()) : std::nullopt);
    if (!to) to = placeNode(*target, nullptr, from->position());

    // Adjacency is keyed by source number and then by target number, so an ordered pair has at
    // most one edge, while A to B and B to A are separate entries.
    auto targets = state_->getAdjacencyObject(from->index());
    if (!targets) {
        targets = std::make_shared<ATSystemState::Adjacency>();
        state_->setAdjacencyObject(targets, from->index());
    }
    // Adding the same pair again swaps the user data and returns the existing spring; the physics
    // is not told, so connection counts do not grow.
    if (auto it = targets->find(to->index()); it != targets->end()) {
        platform::logInfo("{}", graphlayoutmsg::kOverwroteEdge);
        it->second->setUserData(std::move(data));
        return std::dynamic_pointer_cast<ATSpring>(it->second);
    }
    auto spring = std::make_shared<ATSpring>(from, to, std::move(data));
    state_->setEdgesObject(spring, spring->index());
    (*targets)[to->index()] = spring;
    addSpring(spring);
    return spring;
}

void ATSystem::removeEdge(const std::shared_ptr<ATEdge>& edge) {
    if (!platform::require(edge != nullptr, "edge != nil")) return;
    state_->removeEdgesObject(edge->index());
    // The adjacency entry can be found just through the numbers of both ends, so it is skipped
    // when either is gone.
    if (edge->source())
        if (auto targets = state_->getAdjacencyObject(edge->source()->index()); targets && edge->target())
            targets->erase(edge->target()->index());
    if (auto spring = std::dynamic_pointer_cast<ATSpring>(edge)) removeSpring(spring);
}

std::vector<std::shared_ptr<ATEdge>> ATSystem::getEdgesFromNode(
    std::optional<std::string_view> source, std::optional<std::string_view> target) const {
    if (!platform::require(source.has_value(), "source != nil")) return {};
    if (!platform::require(target.has_value(), "target != nil")) return {};
    auto from = state_->getNamesObject(source);
    auto to = state_->getNamesObject(target);
    if (!from || !to) return {};
    auto targets = state_->getAdjacencyObject(from->index());
    if (!targets) return {};
    auto it = targets->find(to->index());
    if (it == targets->end()) return {};
    return {it->second};
}

std::vector<std::shared_ptr<ATEdge>> ATSystem::getEdgesFromNode(std::optional<std::string_view> node) const {
    if (!platform::require(node.has_value(), "node != nil")) return {};
    auto from = state_->getNamesObject(node);
    if (!from) return {};
    std::vector<std::shared_ptr<ATEdge>> out;
    // The source's adjacency entry lists its outgoing edges directly; a node that never had one
    // yields an empty result.
    if (auto targets = state_->getAdjacencyObject(from->index()))
        for (const auto& [index, edge] : *targets) out.push_back(edge);
    return out;
}

std::vector<std::shared_ptr<ATEdge>> ATSystem::getEdgesToNode(std::optional<std::string_view> node) const {
    if (!platform::require(node.has_value(), "node != nil")) return {};
    auto to = state_->getNamesObject(node);
    std::vector<std::shared_ptr<ATEdge>> out;
    if (!to) return out;
    // Adjacency is indexed by source, so incoming edges take a scan over the whole edge table.
    for (const auto& edge : state_->edges())
        if (edge->target() == to) out.push_back(edge);
    return out;
}

// ---- Viewport ----

ATSystem::View ATSystem::view() const {
    // Returning a copy gives a caller one consistent set of settings without holding the lock
    // during its calculation.
    std::lock_guard lock(viewMutex_);
    return view_;
}

void ATSystem::setViewBounds(ATRect bounds) {
    {
        std::lock_guard lock(viewMutex_);
        view_.bounds = bounds;
    }
    // The block above must end first, because updateViewport locks viewMutex_ itself.
    updateViewport();
}

ATRect ATSystem::viewBounds() const {
    return view().bounds;
}
ATEdgeInsets ATSystem::viewPadding() const {
    return view().padding;
}
int ATSystem::viewMode() const {
    return view().mode;
}
double ATSystem::viewTweenStep() const {
    return view().tweenStep;
}
ATRect ATSystem::tweenBoundsTarget() const {
    return view().target;
}
ATRect ATSystem::tweenBoundsCurrent() const {
    return view().current;
}

void ATSystem::setViewPadding(ATEdgeInsets padding) {
    std::lock_guard lock(viewMutex_);
    view_.padding = padding;
}

// Mode 1 scales both axes by the same factor and centres the result; other values stretch each
// axis to the available space.
void ATSystem::setViewMode(int mode) {
    std::lock_guard lock(viewMutex_);
    view_.mode = mode;
}

// Zero or less stops the easing once a first rectangle is set. Above 1, tweenRect refuses the step
// and returns the current rectangle, so nothing moves either.
void ATSystem::setViewTweenStep(double step) {
    std::lock_guard lock(viewMutex_);
    view_.tweenStep = step;
}

// Returns true just when the current rectangle has changed.
bool ATSystem::updateViewport() {
    const ATRect simulation = simulationBounds();
    std::lock_guard lock(viewMutex_);
    if (view_.bounds.isEmpty()) return false;
    view_.target = ensureRect(simulation, 4.0);
    // The first rectangle is taken over at once, without easing, but not before there is a node to
    // show.
    if (view_.current.isEmpty()) {
        if (nodeCount_ == 0) return false;
        view_.current = view_.target;
        return true;
    }
    if (view_.tweenStep <= 0.0) return false;
    const ATRect next = tweenRect(view_.current, view_.target, view_.tweenStep);
    const double originShift = singleLength(next.origin - view_.current.origin);
    const double sizeShift =
        singleLength(next.width() - view_.current.width(), next.height() - view_.current.height());
    // Steps too small to matter in the view are dropped, which ends the easing slightly short of
    // the target. With a width of 500, a step of 0.1 and an unchanged size, the origin moves while
    // its gap exceeds 0.02, since 500 * 0.1 * 0.02 = 1.
    if (view_.bounds.width() * originShift > 1.0 || view_.bounds.height() * sizeShift > 1.0) {
        view_.current = next;
        return true;
    }
    return false;
}

ATRect ATSystem::ensureRect(ATRect r, double minimumDimentions) {
    if (!platform::require(minimumDimentions > 0.0, "minimum > 0.0")) return r;
    if (minimumDimentions > r.width()) {
        // The origin has to move before the width is overwritten, as the shift needs the old
        // width: x = 1 with width 0 and minimum 4 becomes x = -1 with width 4, still centred on 1.
        r.origin.x -= (minimumDimentions - r.width()) / 2.0;
        r.size.width = minimumDimentions;
    }
    if (minimumDimentions > r.height()) {
        r.origin.y -= (minimumDimentions - r.height()) / 2.0;
        r.size.height = minimumDimentions;
    }
    return r;
}

// A delta of 0 gives a and 1 gives b, with sizes taken as absolute values; a delta outside that
// range returns a untouched.
ATRect ATSystem::tweenRect(ATRect a, ATRect b, double delta) {
    if (!platform::require(delta <= 1.0, "delta <= 1.0")) return a;
    if (!platform::require(delta >= 0.0, "delta >= 0.0")) return a;
    const double aw = std::abs(a.width());
    const double ah = std::abs(a.height());
    return {a.origin + (b.origin - a.origin) * delta,
            {aw + (std::abs(b.width()) - aw) * delta, ah + (std::abs(b.height()) - ah) * delta}};
}

// The point becomes a fraction of t, which is then scaled to the space inside the padding. Both
// sides of t must be non-zero, which callers ensure through translationFrame.
ATPoint ATSystem::mapToView(const View& v, ATRect t, ATPoint p) {
    const double availW = v.bounds.width() - (v.padding.left + v.padding.right);
    const double availH = v.bounds.height() - (v.padding.top + v.padding.bottom);
    const double u = (p.x - t.x()) / t.width();
    const double w = (p.y - t.y()) / t.height();
    if (v.mode == 1) {
        // Whatever the proportions of t, it fills a centred square of side s. In an unpadded 200
        // by 100 view s is 100, so the fraction 0.5 lands at 0.5 * 100 + 50 = 100 across.
        const double s = std::min(availW, availH);
        return {v.padding.right + u * s + (availW - s) / 2.0, v.padding.top + w * s + (availH - s) / 2.0};
    }
    return {v.padding.right + u * availW, v.padding.top + w * availH};
}

// Inverts mapToView step by step, so a change to one formula needs the matching change here. In
// the same 200 by 100 view, 100 across gives (100 - 50) / 100 = 0.5.
ATPoint ATSystem::mapFromView(const View& v, ATRect t, ATPoint q) {
    const double availW = v.bounds.width() - (v.padding.left + v.padding.right);
    const double availH = v.bounds.height() - (v.padding.top + v.padding.bottom);
    double u;
    double w;
    if (v.mode == 1) {
        const double s = std::min(availW, availH);
        u = (q.x - (availW - s) / 2.0 - v.padding.right) / s;
        w = (q.y - (availH - s) / 2.0 - v.padding.top) / s;
    } else {
        u = (q.x - v.padding.right) / availW;
        w = (q.y - v.padding.top) / availH;
    }
    return {t.x() + u * t.width(), t.y() + w * t.height()};
}

ATPoint ATSystem::toViewPoint(ATPoint p) const {
    const View v = view();
    if (v.bounds.isEmpty() || v.current.isEmpty()) return p;
    return mapToView(v, translationFrame(translationBounds()), p);
}

ATPoint ATSystem::fromViewPoint(ATPoint q) const {
    const View v = view();
    if (v.bounds.isEmpty() || v.current.isEmpty()) return q;
    return mapFromView(v, translationFrame(translationBounds()), q);
}

ATSize ATSystem::toViewSize(ATSize size) const {
    const View v = view();
    if (v.bounds.isEmpty() || v.current.isEmpty()) return size;
    const ATRect t = translationFrame(translationBounds());
    const double availW = v.bounds.width() - (v.padding.left + v.padding.right);
    const double availH = v.bounds.height() - (v.padding.top + v.padding.bottom);
    // A size takes the scale but no padding or centring offset. The factors must match those of
    // mapToView, or the sizes in toViewRect would not fit its mapped origins.
    const double sx = v.mode == 1 ? std::min(availW, availH) : availW;
    const double sy = v.mode == 1 ? std::min(availW, availH) : availH;
    return {size.width / t.width() * sx, size.height / t.height() * sy};
}

ATRect ATSystem::toViewRect(ATRect r) const {
    return {toViewPoint(r.origin), toViewSize(r.size)};
}

std::shared_ptr<ATParticle> ATSystem::nearestNodeToPoint(ATPoint q) const {
    // With view bounds set, the point comes in view coordinates and the search runs in simulation
    // coordinates.
    if (!viewBounds().isEmpty()) q = fromViewPoint(q);
    std::shared_ptr<ATNode> best;
    double bestDistance = std::numeric_limits<float>::max();
    for (const auto& node : state_->nodes()) {
        const double distance = singleLength(node->position() - q);
        // The strict comparison lets the first of several equally near nodes win; an empty graph
        // leaves best null.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = node;
        }
    }
    return std::dynamic_pointer_cast<ATParticle>(best);
}

std::shared_ptr<ATParticle> ATSystem::nearestNodeToPoint(ATPoint q, double viewRadius) const {
    if (!platform::require(viewRadius > 0.0, "viewRadius > 0.0")) return nullptr;
    auto nearest = nearestNodeToPoint(q);
    if (!nearest) return nullptr;
    ATPoint position = nearest->position();
    // The other overload converted its own copy of q, so q is still a view point here. Mapping the
    // node to the view makes the radius a view distance, and a node exactly on it counts as a hit.
    if (!viewBounds().isEmpty()) position = toViewPoint(position);
    return singleLength(position - q) <= viewRadius ? nearest : nullptr;
}

}  // namespace norvatek
