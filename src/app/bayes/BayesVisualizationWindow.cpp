/*
 * Shows a network drawing on a canvas and turns mouse and wheel input over that canvas into node
 * dragging, zooming and turning. bindNetworkCanvas joins the two sides: the canvas displays the
 * drawing's system, and the drawing asks for a repaint through its redraw hook. The window filters
 * the events of its canvas, so it sees them before the canvas does and decides which ones go on to
 * it.
 */
#include "app/bayes/BayesVisualizationWindow.h"

#include "app/visual/AtlasCanvasView.h"
#include "bayeswindows/Messages.h"

#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace norvatek {

void bindNetworkCanvas(AtlasCanvasView& canvas, BayesNetworkDrawing& drawing) {
    drawing.setViewBounds(canvas.width(), canvas.height());
    // The guarded pointer becomes null when the canvas is destroyed, so a redraw requested after
    // that does nothing.
    QPointer<AtlasCanvasView> view(&canvas);
    drawing.redrawHook = [view] {
        if (view) view->update();
    };
    canvas.setSystem(drawing.system());
    canvas.setDebugDrawing(false);
    canvas.setAttribute(Qt::WA_AcceptTouchEvents);
}

BayesVisualizationWindow::BayesVisualizationWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("BayesNetworkViewer"));
    setWindowTitle(QString::fromUtf8(bayeswinmsg::kViewerTitle));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_canvas = new AtlasCanvasView(this);
    m_canvas->setObjectName(QStringLiteral("bayesNetworkView"));
    m_canvas->setMinimumSize(480, 360);
    layout->addWidget(m_canvas);
    resize(640, 480);
    bindNetworkCanvas(*m_canvas, m_drawing);
    m_canvas->installEventFilter(this);
}

// The drawing is a member and is destroyed right after this body, while the child canvas lives
// until the QWidget base deletes its children. The hook and the system are therefore dealt with
// here, while both still exist.
BayesVisualizationWindow::~BayesVisualizationWindow() {
    m_drawing.redrawHook = nullptr;
    m_drawing.system()->start(false);
}

void BayesVisualizationWindow::loadMapData(std::string_view xmlBif) {
    // The bounds are refreshed first so that the load works with the present size of the canvas.
    m_drawing.setViewBounds(m_canvas->width(), m_canvas->height());
    m_drawing.loadMapData(xmlBif);
    m_canvas->update();
}

// Returning true ends the event here; returning false lets the canvas handle it as well.
bool BayesVisualizationWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_canvas) return QWidget::eventFilter(watched, event);
    using State = BayesNetworkDrawing::GestureState;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A move event names no button of its own, so moves are tested against the buttons
            // held down, and presses and releases against the button that caused them.
            if (event->type() == QEvent::MouseMove && !(mouse->buttons() & Qt::LeftButton)) return false;
            if (event->type() != QEvent::MouseMove && mouse->button() != Qt::LeftButton) return false;
            const State state = event->type() == QEvent::MouseButtonPress  ? State::Began
                                : event->type() == QEvent::MouseMove ? State::Changed
                                                                      : State::Ended;
            m_drawing.panHandler(state, m_canvas->canvasPoint(mouse->position()));
            m_canvas->update();
            return true;
        }
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // One notch of a common wheel reports 120, which gives 1 step. Two notches back give
            // -2, a zoom of -0.2 or a turn of -30. Ctrl is tested first and wins when Shift is
            // held too.
            const double steps = wheel->angleDelta().y() / 120.0;
            if (wheel->modifiers() & Qt::ControlModifier) {
                m_canvas->magnifyWithEvent(0.1 * steps);
                return true;
            }
            if (wheel->modifiers() & Qt::ShiftModifier) {
                m_canvas->rotateWithEvent(15.0 * steps);
                return true;
            }
            return false;
        }
        case QEvent::Resize:
            // Qt has already updated the widget's size when it sends the resize event, so width
            // and height are the new ones.
            m_drawing.setViewBounds(m_canvas->width(), m_canvas->height());
            return false;
        default:
            return false;
    }
}

}  // namespace norvatek
