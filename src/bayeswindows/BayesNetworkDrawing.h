#pragma once
// A learned Bayes network drawn as a force-directed graph: one node per variable and an edge from each
// parent to its child, read from the network's XML BIF text. The window's canvas draws the layout system
// held here and forwards its drags; redraw() is called after each layout step.

#include "graphlayout/ATKernel.h"
#include "graphlayout/ATSystem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvatek {

// The variables and the parent -> child arcs of an XML BIF text, names without line breaks.
struct BifGraph {
    std::vector<std::string> nodes;
    std::vector<std::pair<std::string, std::string>> edges;  // parent, child
};

// The graph of the text; nothing (after the alert "BIF Data moderl error ") when it is not readable XML.
std::optional<BifGraph> readBifGraph(std::string_view xmlBif);

class BayesNetworkDrawing : public ATDebugRendering {
public:
    enum class GestureState { Began, Changed, Ended };
    // The radius, in canvas units, within which a drag picks a node.
    static constexpr double kPickRadius = 30.0;

    BayesNetworkDrawing();
    ~BayesNetworkDrawing() override;
    BayesNetworkDrawing(const BayesNetworkDrawing&) = delete;
    BayesNetworkDrawing& operator=(const BayesNetworkDrawing&) = delete;

    const std::shared_ptr<ATSystem>& system() const { return m_system; }
    void setViewBounds(double width, double height);

    // Clears the layout, then draws the network of the text and starts the layout. False (drawing
    // nothing) when the text is unreadable.
    bool loadMapData(std::string_view xmlBif);
    // Removes every node and edge.
    void clear();

    // A drag on the canvas at a canvas point: the start picks the nearest node within kPickRadius and pins
    // it, a move places it there, the end frees it. Every state restarts the layout.
    void panHandler(GestureState state, ATPoint location);
    // The node picked by the last drag start, shared by every drawing (none when it picked nothing).
    static std::shared_ptr<ATParticle>& draggedNode();

    void redraw() override;
    std::function<void()> redrawHook;

private:
    std::shared_ptr<ATSystem> m_system;
};

}  // namespace norvatek
