#pragma once
// The view that shows a force-directed layout: every spring as a yellow line and every node as a badge (a
// red disc of radius 30 under a yellow 40-square with the name in Arial 11), optionally over a debug
// overlay of the Barnes-Hut cells (yellow) and the viewport's target (green) and current (red)
// rectangles. A press within 30 points of a node pins it; dragging moves the node under the pointer and
// restarts the layout, and the node stays pinned where it is dropped.
//
// Canvas coordinates have their origin at the lower left with y growing upwards, as the layout's view
// mappings use them; painting and mouse positions flip y. The canvas draws the layout's last snapshot and
// repaints only when asked (`redraw`, which the owning window calls from the kernel's hand-off) or on
// input, never by itself. Picked and dragged nodes belong to each canvas.

#include "graphlayout/ATSystem.h"
#include "graphlayout/CloudCanvas.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTouchEvent;
class QNativeGestureEvent;

namespace norvatek {

class AtlasCanvasView : public QWidget, public CloudCanvas {
    Q_OBJECT
public:
    using Action = std::function<void(AtlasCanvasView&)>;
    enum class EventKind { LeftMouseDown, LeftMouseDragged, Other };

    explicit AtlasCanvasView(QWidget* parent = nullptr);
    ~AtlasCanvasView() override;

    const std::shared_ptr<ATSystem>& system() const { return m_system; }
    void setSystem(std::shared_ptr<ATSystem> system);
    bool isDebugDrawing() const { return m_debugDrawing; }
    void setDebugDrawing(bool on);
    // The label font, "Arial" at 11.
    const QFont& font();

    // Passes the canvas bounds to the layout's view bounds (also done on every resize).
    void layoutSubviews();

    // Layout to canvas coordinates through the system's mappings (zero rectangle without a system).
    ATPoint pointToScreen(ATPoint p) const;
    ATSize sizeToScreen(ATSize s) const;
    ATRect scaleRect(ATRect r) const;
    // Canvas coordinates (y up) of a widget position, and back.
    ATPoint canvasPoint(QPointF widgetPosition) const;
    QPointF widgetPoint(ATPoint canvasPoint) const;

    // Node picking and moving: a press picks and pins the node within 30 points, a drag moves the picked
    // node, anything else frees it; the layout is stopped and started again in every case.
    void handleEvent(EventKind kind, ATPoint location);
    // A drag picks the node within 30 points afresh, pins it, moves it to the pointer and restarts the
    // layout.
    void mouseDragged(ATPoint location);
    std::shared_ptr<ATParticle> pickedNode() const { return m_pickedNode; }
    std::shared_ptr<ATParticle> draggedNode() const { return m_draggedNode; }

    // Trackpad gestures: magnification grows the canvas by (1 + m), rotation turns its drawing about its
    // centre, a swipe records its direction (0 left, 1 right, 2 up, 3 down).
    void magnifyWithEvent(double magnification);
    void rotateWithEvent(double degrees);
    void swipeWithEvent(double dx, double dy);
    long swipeColorValue() const { return m_swipeColorValue; }
    double frameCenterRotation() const { return m_frameCenterRotation; }

    // Two-finger tracking: it begins once the spread of the two touches exceeds the threshold, then sends
    // the update action on every move. Actions not set are not sent.
    bool isEnabled() const { return m_enabled; }
    void setIsEnabled(bool enabled);
    bool isTracking() const { return m_tracking; }
    double threshold() const { return m_threshold; }
    void setThreshold(double threshold) { m_threshold = threshold; }
    void setBeginTrackingAction(Action action) { m_beginTrackingAction = std::move(action); }
    void setUpdateTrackingAction(Action action) { m_updateTrackingAction = std::move(action); }
    void setEndTrackingAction(Action action) { m_endTrackingAction = std::move(action); }
    ATPoint initialPoint() const { return m_initialPoint; }
    ATPoint currentPoint() const { return m_currentPoint; }
    ATPoint delta() const { return m_currentPoint - m_initialPoint; }
    ATPoint deltaOrigin() const;
    ATSize deltaSize() const { return {}; }
    Qt::KeyboardModifiers modifiers() const { return m_modifiers; }
    void releaseTouches();
    void cancelTracking() {}
    std::any& userInfo() { return m_userInfo; }

    // Cloud pictures shown over the layout: placed word images and tag labels (CloudCanvas).
    double canvasWidth() const override { return width(); }
    void addImageView(const CloudImage& image, ATRect frame) override;
    void addTagLabel(const TagLabel& label) override;
    void clearAllSubviews() override;
    void setCloudBackgroundColor(CloudColor color) override;
    void display() override { repaint(); }
    std::size_t imageViewCount() const { return m_imageViews.size(); }
    const std::vector<TagLabel>& tagLabels() const { return m_tagLabels; }

public slots:
    // Asks for one repaint; the owner calls it when the layout has taken a step.
    void redraw() { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Touch {
        int id = -1;
        QPointF position;
    };
    void restartLayout();
    void paintCloud(QPainter& painter);
    void keepNodesInside(const ATLayoutSnapshot& snapshot);
    void touchesBegan(QTouchEvent* event);
    void touchesMoved(QTouchEvent* event);
    void nativeGesture(QNativeGestureEvent* event);

    std::shared_ptr<ATSystem> m_system;
    bool m_debugDrawing = false;
    std::unique_ptr<QFont> m_font;
    std::shared_ptr<ATParticle> m_pickedNode;
    std::shared_ptr<ATParticle> m_draggedNode;
    long m_swipeColorValue = 0;
    double m_frameCenterRotation = 0.0;

    bool m_enabled = true;
    bool m_tracking = false;
    double m_threshold = 0.0;
    Action m_beginTrackingAction, m_updateTrackingAction, m_endTrackingAction;
    ATPoint m_initialPoint, m_currentPoint;
    Qt::KeyboardModifiers m_modifiers;
    std::optional<Touch> m_initialTouches[2];
    std::optional<Touch> m_currentTouches[2];
    std::any m_userInfo;

    struct ImageView {
        QImage image;
        QRectF frame;
    };
    std::vector<ImageView> m_imageViews;
    std::vector<TagLabel> m_tagLabels;
    std::optional<QColor> m_cloudBackground;
};

}  // namespace norvatek
