/*
 * Shows a network in a Qt 3D scene inside a main window and turns mouse, wheel and trackpad input
 * into changes of that scene. The window, camera and scene root are built once; sceneSetup then
 * empties the root and refills it from the network dictionary, and can be run again for a new one.
 * Input arrives through an event filter, which passes it to the gesture methods; these work on the
 * current geometry node, the camera or the toolbar. Where no OpenGL context can be made there is
 * no 3-D window, and a plain widget with a note takes its place and its events.
 */
#include "app/visual/VisualizationController.h"

#include "app/visual/NetworkSceneNodes.h"
#include "graphlayout/SentimentNetworkBIF.h"
#include "visualwindows/Messages.h"
#include "visualwindows/VisualSizes.h"

#include <nlohmann/json.hpp>

#include <Qt3DCore/QEntity>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QForwardRenderer>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DRender/QCamera>
#include <Qt3DRender/QPointLight>
#include <Qt3DRender/QRenderCapture>

#include <QEventLoop>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QOpenGLContext>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <numbers>

namespace norvatek {
namespace {

// How long the left button must stay down, almost still, before the toolbar is shown or hidden.
constexpr int kLongPressMs = 700;

}  // namespace

// buildWindow must come first because it creates m_sceneRoot. The empty entity gives the gestures
// a node to turn or scale before the first sceneSetup.
VisualizationController::VisualizationController(QWidget* parent) : QMainWindow(parent) {
    buildWindow();
    m_geometryNode = new Qt3DCore::QEntity(m_sceneRoot);
}

VisualizationController::~VisualizationController() {
    // The scene graph belongs to the 3-D window once it is shown there; otherwise to this viewer.
    if (!m_window) delete m_sceneRoot;
}

void VisualizationController::buildWindow() {
    resize(800, 600);
    m_toolBar = addToolBar(QStringLiteral("Network"));
    m_geometryLabel = new QLabel(QString::fromUtf8(visualmsg::kNetworkLabel));
    m_geometryLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_toolBar->addWidget(m_geometryLabel);

    m_sceneView = new QWidget;
    m_sceneView->setObjectName(QStringLiteral("sceneView"));
    auto* layout = new QVBoxLayout(m_sceneView);
    layout->setContentsMargins(0, 0, 0, 0);
    // Until a network is handed over the scene is black and empty: the note says how to get one.
    m_emptyNote = new QLabel(QString::fromUtf8(visualmsg::kNoNetworkYet));
    m_emptyNote->setObjectName(QStringLiteral("emptyNetworkNote"));
    m_emptyNote->setWordWrap(true);
    m_emptyNote->setAlignment(Qt::AlignCenter);
    m_emptyNote->setMargin(12);
    m_emptyNote->setStyleSheet(QStringLiteral("background: black; color: white;"));
    layout->addWidget(m_emptyNote);
    m_sceneRoot = new Qt3DCore::QEntity;
    QOpenGLContext probe;
    // The probe context only tells whether OpenGL works here. If it fails, m_window and m_capture
    // are not set, which is why the other methods test them before use.
    if (probe.create()) {
        // Frames are read back (captureScene) only by the OpenGL renderer: the default renderer of this
        // Qt version hands back empty frames. The choice is read when the first 3-D window is made.
        if (!qEnvironmentVariableIsSet("QT3D_RENDERER")) qputenv("QT3D_RENDERER", "opengl");
        m_window = new Qt3DExtras::Qt3DWindow;
        m_window->defaultFrameGraph()->setClearColor(Qt::black);
        m_window->camera()->lens()->setPerspectiveProjection(float(m_fieldOfView), 4.0f / 3.0f, 0.1f,
                                                             1000.0f);
        m_window->camera()->setPosition(QVector3D(0, 0, 80));
        m_window->camera()->setViewCenter(QVector3D(0, 0, 0));
        // The camera carries a light, as a scene viewer's default lighting does.
        auto* headLight = new Qt3DRender::QPointLight(m_window->camera());
        headLight->setIntensity(0.9f);
        m_window->camera()->addComponent(headLight);
        m_capture = new Qt3DRender::QRenderCapture;
        // The capture node becomes the root of the frame graph with the present graph as its
        // child. The order matters: after setActiveFrameGraph, activeFrameGraph() would return the
        // capture node itself.
        m_window->activeFrameGraph()->setParent(m_capture);
        m_window->setActiveFrameGraph(m_capture);
        m_window->setRootEntity(m_sceneRoot);
        // The 3-D window is a native window of its own, so its input does not pass through
        // m_sceneView; the filter has to sit on the window.
        m_window->installEventFilter(this);
        layout->addWidget(QWidget::createWindowContainer(m_window, m_sceneView));
    } else {
        auto* note = new QLabel(QString::fromUtf8(visualmsg::kNoOpenGL));
        note->setAlignment(Qt::AlignCenter);
        note->setStyleSheet(QStringLiteral("background: black; color: white;"));
        // Lets mouse events fall through the note to m_sceneView, which carries the event filter
        // in this branch.
        note->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(note);
        m_sceneView->installEventFilter(this);
    }
    m_sceneView->setStyleSheet(QStringLiteral("background: black;"));
    setCentralWidget(m_sceneView);

    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    connect(m_longPress, &QTimer::timeout, this, &VisualizationController::showLongTouchMenu);
}

// The light hangs under the scene root, so sceneSetup deletes it with the rest and has to call
// this again. Despite its variable name it is a point light, faint and placed above and in front
// of the origin.
void VisualizationController::addLight() {
    auto* light = new Qt3DCore::QEntity(m_sceneRoot);
    auto* ambient = new Qt3DRender::QPointLight;
    ambient->setColor(Qt::white);
    ambient->setIntensity(0.1f);
    light->addComponent(ambient);
    auto* place = new Qt3DCore::QTransform;
    place->setTranslation(QVector3D(0, 50, 50));
    light->addComponent(place);
}

void VisualizationController::sceneSetup() {
    // A new scene: everything under the scene root goes, the kept angle stays.
    for (auto* child : m_sceneRoot->childNodes()) delete child;
    // The keys of the dictionary become the names in the tree; a null dictionary gives no turns of
    // the loop.
    NetworkTree tree;
    for (const auto& [name, node] : m_networkNodesDict->items())
        tree.getTreeArray().append(QString::fromStdString(name));
    // The old m_geometryNode may have been deleted with the root's children above, so nothing may
    // use it before this assignment.
    m_geometryNode = tree.createNetworkTree(m_sceneRoot);

    NetworkBranch branch;
    branch.m_NetDict = m_networkNodesDict;
    std::vector<NetworkNodeEntry> entries;
    // The spheres are made in steps: dictionary to entries, entries to sphere geometries, and
    // those to nodes under the new geometry node.
    NetworkBranch::createGeneralSitesSpheresGeometry(m_networkNodesDict, entries, 2);
    std::vector<NetworkGeometry> spheres;
    NetworkBranch::createSpheresGeometry(entries, spheres);
    branch.createNetworkNodesSphere(spheres, m_geometryNode);
    addLight();
    m_emptyNote->setVisible(m_networkNodesDict->empty());  // null or no class
    redraw();
}

void VisualizationController::redraw() {
    if (m_window) m_window->requestUpdate();
    m_sceneView->update();
}

// ---- Gestures ----

void VisualizationController::panGesture(double translationX, GestureState state) {
    if (state == GestureState::Cancelled) return;
    // translationX is the whole distance since the press, not the last step, and one pixel turns
    // the node by one degree. From a kept angle of 0, moves reported as 30 and then 90 show 30 and
    // then 90 degrees, not 120. Only Ended stores the sum, so the next drag goes on from there.
    const double angle = m_currentAngle + translationX * std::numbers::pi / 180.0;
    auto* transform = nodeTransform(m_geometryNode);
    transform->setScale(1.0f);
    transform->setTranslation({});
    transform->setRotation(
        QQuaternion::fromAxisAndAngle(QVector3D(0, 1, 0), float(angle * 180.0 / std::numbers::pi)));
    if (state == GestureState::Ended) m_currentAngle = angle;
}

void VisualizationController::handleZoomFrom(double magnification, GestureState state) {
    if (state != GestureState::Changed) return;
    auto* transform = nodeTransform(m_geometryNode);
    // Each magnification is a step on top of the present scale: two steps of 0.1 take 1 to 1.1 and
    // then 1.21. The lower bound keeps the scale above zero, from which no multiplication could
    // bring it back.
    const float scale = std::clamp(transform->scale() * float(1.0 + magnification), 0.05f, 50.0f);
    transform->setScale(scale);
}

// One wheel notch is 120 units of angle delta and arrives here as 1, so it changes the field of
// view by one degree; a positive delta narrows it and enlarges the picture.
void VisualizationController::scrollWheel(double deltaY) {
    // The field of view stays within what a perspective camera can show.
    m_fieldOfView = std::clamp(m_fieldOfView - deltaY, 1.0, 179.0);
    if (m_window) m_window->camera()->setFieldOfView(float(m_fieldOfView));
}

QWindow* VisualizationController::sceneWindow() const {
    return m_window;
}

double VisualizationController::fieldOfView() const {
    return m_fieldOfView;
}

// The vertical direction wins when both are present: dx = 5 with dy = -2 sets 0 first and then 3.
// A swipe with neither leaves the value as it was.
void VisualizationController::swipeWithEvent(double dx, double dy) {
    if (dx != 0) m_swipeColorValue = dx > 0 ? 0 : 1;
    if (dy != 0) m_swipeColorValue = dy > 0 ? 2 : 3;
    redraw();
}

// Grows or shrinks the widget itself, not the scene: 400 by 300 with 0.5 becomes 600 by 450,
// fractions cut off.
void VisualizationController::magnifyWithEvent(double magnification) {
    m_sceneView->resize(int(m_sceneView->width() * (1 + magnification)),
                        int(m_sceneView->height() * (1 + magnification)));
}

void VisualizationController::showLongTouchMenu() {
    m_toolBar->setVisible(!m_toolBar->isVisible());
}

// Returning true ends the event here, so the watched object never sees what handleSceneEvent has
// dealt with.
bool VisualizationController::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_window || watched == m_sceneView) && handleSceneEvent(event)) return true;
    return QMainWindow::eventFilter(watched, event);
}

bool VisualizationController::handleSceneEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_panStart = mouse->position();
                // A left press starts a drag and a long press together; the first real movement or
                // the release settles which it was.
                m_longPress->start();
                panGesture(0.0, GestureState::Began);
            } else if (mouse->button() == Qt::RightButton) {
                m_orbitLast = mouse->position();
            }
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (m_panStart) {
                const QPointF moved = mouse->position() - *m_panStart;
                // Horizontal and vertical distance are added, so 2 and 1 pixels still count as
                // holding still, while 2 and 2 stop the timer.
                if (std::abs(moved.x()) + std::abs(moved.y()) > 3) m_longPress->stop();
                panGesture(moved.x(), GestureState::Changed);
            } else if (m_orbitLast && m_window) {
                const QPointF moved = mouse->position() - *m_orbitLast;
                // Unlike the left drag, the orbit works with steps between events, so the last
                // position must move along each time. Ten pixels turn the camera by five degrees.
                m_orbitLast = mouse->position();
                m_window->camera()->panAboutViewCenter(float(-moved.x() * 0.5));
                m_window->camera()->tiltAboutViewCenter(float(moved.y() * 0.5));
            }
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (m_panStart && mouse->button() == Qt::LeftButton) {
                m_longPress->stop();
                // The final distance is taken from m_panStart, so it must be read before the reset
                // that ends the drag.
                panGesture(mouse->position().x() - m_panStart->x(), GestureState::Ended);
                m_panStart.reset();
            }
            if (mouse->button() == Qt::RightButton) m_orbitLast.reset();
            return true;
        }
        case QEvent::Wheel:
            scrollWheel(static_cast<QWheelEvent*>(event)->angleDelta().y() / 120.0);
            return true;
        case QEvent::NativeGesture: {
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            if (gesture->gestureType() == Qt::ZoomNativeGesture)
                handleZoomFrom(gesture->value(), GestureState::Changed);
            // The sign of y is turned, so a positive vertical delta reaches swipeWithEvent as a
            // negative dy.
            if (gesture->gestureType() == Qt::SwipeNativeGesture)
                swipeWithEvent(gesture->delta().x(), -gesture->delta().y());
            return true;
        }
        default:
            return false;
    }
}

// ---- Tags and XML ----

QFont VisualizationController::TagFontOfIndex(long index) {
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSize(visual::tagPointSize(index));
    return font;
}

QColor VisualizationController::TagColorOfIndex(long index) {
    const QColor colors[] = {
        Qt::green, Qt::yellow, QColor::fromRgbF(0.5f, 0, 0.5f), Qt::white, QColor::fromRgbF(1, 0.5f, 0),
        Qt::red,   Qt::blue};
    // In C++ the remainder of a negative number is negative or zero; adding 7 and reducing again
    // keeps the index in 0 to 6. Index 9 gives entry 2, and -1 gives entry 6, blue.
    return colors[((index % 7) + 7) % 7];
}

std::string VisualizationController::getBIFHeader() {
    // The namespace must be named here: unqualified, the call would find this member and recurse
    // without end.
    return norvatek::getBIFHeader();
}
std::string VisualizationController::toXMLBIF03() const {
    return norvatek::toXMLBIF03(&m_networkNodesDict.get());
}
std::string VisualizationController::XMLNormalize(std::string_view text) {
    return norvatek::XMLNormalize(text);
}

// Waits for the frame in a nested event loop, so other events are handled before it returns. The
// image is null when there is no 3-D window or when the timeout passes first.
QImage VisualizationController::captureScene(int timeoutMs) {
    if (!m_capture) return {};
    QImage image;
    QEventLoop loop;
    auto* reply = m_capture->requestCapture();
    // With the loop as context object, the connection ends when the loop is destroyed, so a reply
    // completed after the timeout cannot write to the local image.
    connect(reply, &Qt3DRender::QRenderCaptureReply::completed, &loop, [&] {
        // The renderer reads its frame back bottom row first.
        image = reply->image();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return image;
}

}  // namespace norvatek
