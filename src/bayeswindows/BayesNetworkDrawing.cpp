/*
 * Turns the XML BIF text of a learned network into nodes and parent-to-child arcs and hands them
 * to a force-directed layout. loadMapData empties the layout, parses the text, adds the nodes
 * before the edges and starts the layout; drags then pin, move and free one node through
 * panHandler. The drawing is the layout's delegate for as long as it lives, so its destructor has
 * to withdraw it.
 */
#include "bayeswindows/BayesNetworkDrawing.h"

#include "bayeswindows/Messages.h"
#include "graphlayout/ATNode.h"
#include "graphlayout/ATSystemState.h"
#include "platform/Alert.h"

#include <pugixml.hpp>

#include <algorithm>

namespace norvatek {

namespace {

// Line breaks are deleted, not replaced by a blank, so "petal\nwidth" becomes "petalwidth". NAME,
// FOR and GIVEN all pass through here, so the ends of an arc are spelled as its nodes are.
std::string nameText(const pugi::xml_node& element) {
    std::string text = element.text().get();
    std::erase(text, '\n');
    return text;
}

}  // namespace

std::optional<BifGraph> readBifGraph(std::string_view xmlBif) {
    pugi::xml_document document;
    const auto parsed = document.load_buffer(xmlBif.data(), xmlBif.size());
    if (!parsed || !document.document_element()) {
        platform::alert(bayeswinmsg::kBifErrorTitle, bayeswinmsg::kBifUnableToLoad);
        return std::nullopt;
    }
    BifGraph graph;
    const pugi::xml_node network = document.child("BIF").child("NETWORK");
    for (const auto& variable : network.children("VARIABLE")) {
        const pugi::xml_node name = variable.child("NAME");
        if (name) graph.nodes.push_back(nameText(name));
    }
    // A DEFINITION for C with GIVEN A and B yields the arcs (A, C) and (B, C); one without GIVEN
    // yields none, and its variable stays a node without parents.
    for (const auto& definition : network.children("DEFINITION")) {
        const pugi::xml_node child = definition.child("FOR");
        if (!child) continue;
        const std::string childName = nameText(child);
        for (const auto& given : definition.children("GIVEN")) graph.edges.emplace_back(nameText(given), childName);
    }
    return graph;
}

BayesNetworkDrawing::BayesNetworkDrawing() : m_system(std::make_shared<ATSystem>()) {
    auto params = m_system->parameters();
    params->repulsion = 1000;
    params->stiffness = 600;
    params->friction = 0.5;
    params->precision = 0.4;
    m_system->setParameters(params);
    m_system->setViewTweenStep(0.2);
    m_system->setDelegate(this);
}

BayesNetworkDrawing::~BayesNetworkDrawing() {
    // The layout is shared and may outlive this object, so the delegate goes first; otherwise the
    // layout could call redraw() on a destroyed drawing.
    m_system->setDelegate(nullptr);
    m_system->start(false);
    // The picked node is shared by every drawing, so it is dropped just when it belongs to this
    // layout; a drag in another drawing goes on.
    if (draggedNode() && m_system->state()) {
        for (const auto& node : m_system->state()->nodes())
            if (node == draggedNode()) draggedNode() = nullptr;
    }
}

void BayesNetworkDrawing::setViewBounds(double width, double height) {
    m_system->setViewBounds(makeRect(0, 0, width, height));
}

void BayesNetworkDrawing::clear() {
    for (const auto& node : m_system->state()->nodes()) m_system->removeNode(node->name());
}

bool BayesNetworkDrawing::loadMapData(std::string_view xmlBif) {
    // A new network replaces the one shown: nothing of the old drawing stays.
    clear();
    redraw();
    const auto graph = readBifGraph(xmlBif);
    if (!graph) return false;
    for (const auto& name : graph->nodes) m_system->addNode(name);
    for (const auto& [parent, child] : graph->edges)
        if (!parent.empty() && !child.empty()) m_system->addEdgeFromNode(parent, child);
    redraw();
    m_system->start(true);
    return true;
}

std::shared_ptr<ATParticle>& BayesNetworkDrawing::draggedNode() {
    static std::shared_ptr<ATParticle> node;
    return node;
}

void BayesNetworkDrawing::panHandler(GestureState state, ATPoint location) {
    auto& dragged = draggedNode();
    switch (state) {
        case GestureState::Began:
            dragged = m_system->nearestNodeToPoint(location, kPickRadius);
            if (dragged) m_system->setParticleFixed(dragged, true);
            break;
        case GestureState::Changed:
            // The drag point is in canvas coordinates and is converted to the layout's own before
            // the node is moved there.
            if (dragged) m_system->moveParticle(dragged, m_system->fromViewPoint(location), true);
            break;
        case GestureState::Ended:
            if (dragged) m_system->setParticleFixed(dragged, false);
            dragged = nullptr;
            break;
    }
    m_system->start(true);
}

void BayesNetworkDrawing::redraw() {
    if (redrawHook) redrawHook();
}

}  // namespace norvatek
