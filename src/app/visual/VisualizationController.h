#pragma once
// The 3-D network viewer: the sentiment network of the text module as a grey root sphere, one coloured
// sphere per class, a positive and a negative group under each class and the counted words under each
// group, on a black background. A horizontal drag turns the network about the vertical axis (one degree
// per point, going on from the last drag), the wheel narrows or widens the camera's field of view, a
// right-button drag orbits the camera, a pinch scales the network and a long press shows or hides the
// toolbar. The viewer also writes the network as XML BIF 0.3 text.
//
// The scene lives in a Qt 3D window inside the scene view; on a display without OpenGL the scene view
// shows a note instead, and the scene graph is still built (and can be inspected).

#include "graphlayout/ATKernel.h"

#include "platform/JsonValue.h"

#include <nlohmann/json_fwd.hpp>

#include <QColor>
#include <QFont>
#include <QMainWindow>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QTimer;
class QToolBar;
class QWindow;

namespace Qt3DCore {
class QEntity;
}
namespace Qt3DExtras {
class Qt3DWindow;
}
namespace Qt3DRender {
class QRenderCapture;
}

namespace norvatek {

class VisualizationController : public QMainWindow, public ATDebugRendering {
    Q_OBJECT
public:
    enum class GestureState { Began, Changed, Ended, Cancelled };

    explicit VisualizationController(QWidget* parent = nullptr);
    ~VisualizationController() override;

    // The network dictionary (class name to its node dictionary), null until the owner sets it; an empty
    // or missing one shows the root alone.
    platform::JsonValue m_networkNodesDict;
    // The owner's tag colours and fonts, kept for it.
    std::vector<QColor> ms_Colors;
    std::vector<QFont> ms_Fonts;

    // Builds the scene anew from the network dictionary; the kept angle survives.
    void sceneSetup();
    // Asks the scene view to display.
    void redraw() override;

    // A pan of `translationX` points: turns the root by currentAngle + translation degrees; an ended
    // gesture keeps the angle, a cancelled one leaves it.
    void panGesture(double translationX, GestureState state);
    // A pinch step while it changes: scales the network root by (1 + magnification).
    void handleZoomFrom(double magnification, GestureState state);
    // A wheel step: the camera's field of view shrinks by the vertical delta (in degrees).
    void scrollWheel(double deltaY);
    void swipeWithEvent(double dx, double dy);
    void magnifyWithEvent(double magnification);
    void showLongTouchMenu();

    static QFont TagFontOfIndex(long index);
    static QColor TagColorOfIndex(long index);
    static std::string getBIFHeader();
    std::string toXMLBIF03() const;
    static std::string XMLNormalize(std::string_view text);

    QLabel* geometryLabel() const { return m_geometryLabel; }
    // The note over the view while it has no network to show, saying how to get one.
    QLabel* emptyNote() const { return m_emptyNote; }
    QWidget* sceneView() const { return m_sceneView; }
    QToolBar* toolBar() const { return m_toolBar; }
    Qt3DCore::QEntity* sceneRoot() const { return m_sceneRoot; }
    Qt3DCore::QEntity* geometryNode() const { return m_geometryNode; }
    double currentAngle() const { return m_currentAngle; }
    long swipeColorValue() const { return m_swipeColorValue; }
    // The camera's field of view in degrees.
    double fieldOfView() const;
    // True when the scene is shown in a Qt 3D window (the display offers OpenGL).
    bool hasSceneWindow() const { return m_window != nullptr; }
    // The 3-D window, which then receives the pointer and the wheel in place of the scene view; none
    // without OpenGL.
    QWindow* sceneWindow() const;
    // A picture of the rendered scene (null without a scene window or when the renderer does not answer).
    QImage captureScene(int timeoutMs = 5000);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void addLight();
    bool handleSceneEvent(QEvent* event);

    QLabel* m_geometryLabel = nullptr;
    QLabel* m_emptyNote = nullptr;
    QToolBar* m_toolBar = nullptr;
    QWidget* m_sceneView = nullptr;
    Qt3DExtras::Qt3DWindow* m_window = nullptr;
    Qt3DRender::QRenderCapture* m_capture = nullptr;
    Qt3DCore::QEntity* m_sceneRoot = nullptr;
    Qt3DCore::QEntity* m_geometryNode = nullptr;
    double m_currentAngle = 0.0;
    double m_fieldOfView = 45.0;
    long m_swipeColorValue = 0;
    std::optional<QPointF> m_panStart;
    std::optional<QPointF> m_orbitLast;
    double m_panAngle = 0.0;
    QTimer* m_longPress = nullptr;
};

}  // namespace norvatek
