#pragma once
// A layout of named nodes and directed edges, as the windows use it: the kernel (physics, queue, timer)
// plus the named graph, the caller-facing parameters and a viewport. The viewport maps layout points to
// the canvas and back, follows the simulation bounds in small steps (which keeps the timer running while
// it moves) and finds the node under the pointer.
//
// The graph, the mappings and the hit tests belong to the interface thread; the particles and springs
// reach the physics through the kernel's queue. The viewport fields are shared with the physics queue,
// which moves the view rectangle on every tick, and are guarded.

#include "graphlayout/ATKernel.h"
#include "graphlayout/ATSystemState.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace norvatek {

class ATSystem : public ATKernel {
public:
    ATSystem();
    // initWithState:parameters: keeps both objects as they are; neither is handed to the physics.
    ATSystem(std::shared_ptr<ATSystemState> state, std::shared_ptr<ATSystemParams> parameters);
    ~ATSystem() override;

    const std::shared_ptr<ATSystemState>& state() const { return state_; }
    void setState(std::shared_ptr<ATSystemState> state) { state_ = std::move(state); }
    // The stored object itself: callers edit it in place and hand it over with setParameters.
    const std::shared_ptr<ATSystemParams>& parameters() const { return parameters_; }
    // Stores a copy of `parameters` unless it is the stored object, then hands the stored one to the physics.
    void setParameters(const std::shared_ptr<ATSystemParams>& parameters);

    // The graph by name. A node placed anew lies uniformly in [-1, 1) on both axes; adding a name or an
    // edge twice replaces the user data of the one there (and logs that it did).
    std::shared_ptr<ATParticle> addNode(std::optional<std::string_view> name, ATUserData data = nullptr);
    std::shared_ptr<ATParticle> getNode(std::optional<std::string_view> nodeName) const;
    // Removes the node and every edge into or out of it.
    void removeNode(std::optional<std::string_view> nodeName);
    // Creates missing end nodes within 1 of the other end on each axis.
    std::shared_ptr<ATSpring> addEdgeFromNode(std::optional<std::string_view> source,
                                              std::optional<std::string_view> target,
                                              ATUserData data = nullptr);
    void removeEdge(const std::shared_ptr<ATEdge>& edge);
    std::vector<std::shared_ptr<ATEdge>> getEdgesFromNode(std::optional<std::string_view> source,
                                                          std::optional<std::string_view> target) const;
    std::vector<std::shared_ptr<ATEdge>> getEdgesFromNode(std::optional<std::string_view> node) const;
    std::vector<std::shared_ptr<ATEdge>> getEdgesToNode(std::optional<std::string_view> node) const;

    // Viewport.
    void setViewBounds(ATRect bounds);
    ATRect viewBounds() const;
    ATEdgeInsets viewPadding() const;
    void setViewPadding(ATEdgeInsets padding);
    int viewMode() const;
    void setViewMode(int mode);
    double viewTweenStep() const;
    void setViewTweenStep(double step);
    ATRect tweenBoundsTarget() const;
    ATRect tweenBoundsCurrent() const;
    // The physics bounds of the last step handed to the interface thread; the mappings use it.
    ATRect translationBounds() const { return simulationBounds(); }
    bool updateViewport() override;

    // `r` grown about its centre to at least `minimum` in both directions.
    static ATRect ensureRect(ATRect r, double minimumDimentions);
    // The rectangle a fraction `delta` of the way from a to b.
    static ATRect tweenRect(ATRect a, ATRect b, double delta);

    // Layout to canvas and back; every mapping passes its argument through while the view bounds or the
    // current view rectangle are empty.
    ATPoint toViewPoint(ATPoint p) const;
    ATPoint fromViewPoint(ATPoint q) const;
    ATSize toViewSize(ATSize s) const;
    ATRect toViewRect(ATRect r) const;

    // The node nearest a canvas point (the first of equals in node order), or null without nodes.
    std::shared_ptr<ATParticle> nearestNodeToPoint(ATPoint q) const;
    // The nearest node when its canvas position lies within `viewRadius` of q, else null.
    std::shared_ptr<ATParticle> nearestNodeToPoint(ATPoint q, double viewRadius) const;

private:
    struct View {
        ATRect bounds;
        ATEdgeInsets padding{0.0, 10.0, 10.0, 10.0};
        int mode = 1;
        double tweenStep = 0.04;
        ATRect target;
        ATRect current;
    };
    std::shared_ptr<ATParticle> placeNode(std::string_view name, ATUserData data,
                                          std::optional<ATPoint> near);
    View view() const;
    static ATPoint mapToView(const View& v, ATRect t, ATPoint p);
    static ATPoint mapFromView(const View& v, ATRect t, ATPoint q);

    std::shared_ptr<ATSystemState> state_ = std::make_shared<ATSystemState>();
    std::shared_ptr<ATSystemParams> parameters_ = std::make_shared<ATSystemParams>();
    mutable std::mutex viewMutex_;
    View view_;
    std::atomic<std::size_t> nodeCount_{0};
};

}  // namespace norvatek
