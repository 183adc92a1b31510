#pragma once
// The network viewer: a window with its own canvas and layout, drawing a network from its XML BIF text.
// Dragging moves the node picked within 30 units; Ctrl with the wheel zooms, Shift with the wheel turns the
// drawing.

#include "bayeswindows/BayesNetworkDrawing.h"

#include <QWidget>

#include <string_view>

namespace norvatek {

class AtlasCanvasView;

class BayesVisualizationWindow : public QWidget {
    Q_OBJECT
public:
    explicit BayesVisualizationWindow(QWidget* parent = nullptr);
    ~BayesVisualizationWindow() override;

    // Clears the canvas and draws the network.
    void loadMapData(std::string_view xmlBif);
    AtlasCanvasView* canvas() const { return m_canvas; }
    BayesNetworkDrawing& drawing() { return m_drawing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BayesNetworkDrawing m_drawing;
    AtlasCanvasView* m_canvas = nullptr;
};

// The window's own canvas set up for a network drawing (bounds, system, no debug overlay).
void bindNetworkCanvas(AtlasCanvasView& canvas, BayesNetworkDrawing& drawing);

}  // namespace norvatek
