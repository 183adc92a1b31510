/*
 * Paints a force-directed layout and an optional word cloud on one widget, and turns mouse, touch
 * and trackpad input into changes to the layout or the drawing. A paint takes one snapshot from
 * the shared ATSystem, maps its points through the system to canvas coordinates, then flips y for
 * the widget. Mouse input runs the other way: flipped to a canvas point, matched to a node,
 * applied to the system, and followed by a layout restart. Cloud images and labels are stored in
 * the view itself, so they are painted even when no system is set.
 */
#include "app/visual/AtlasCanvasView.h"

#include "app/visual/InterfaceDispatcher.h"
#include "graphlayout/QtTextRasterizer.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace norvatek {
namespace {

const QColor kQuadrantColor = QColor::fromRgbF(1, 1, 0, 0.8f);
const QColor kTargetColor = QColor::fromRgbF(0, 1, 0, 0.8f);
const QColor kCurrentColor = QColor::fromRgbF(1, 0, 0, 0.8f);
const QColor kSpringColor = QColor::fromRgbF(1, 1, 0, 0.8f);
const QColor kDiscColor = QColor::fromRgbF(1, 0, 0, 1);
const QColor kLabelBoxColor = QColor::fromRgbF(1, 1, 0, 1);
constexpr double kDiscRadius = 30.0;
// Half the side is 20, so the corners lie about 28.3 from the centre and the square stays inside
// the disc of radius 30.
constexpr double kLabelBoxSide = 40.0;
// Equal to kDiscRadius, so the reach of a press matches the disc that is drawn; change the two
// together.
constexpr double kPickRadius = 30.0;

}  // namespace

AtlasCanvasView::AtlasCanvasView(QWidget* parent) : QWidget(parent) {
    // May run for every canvas, as the dispatcher is installed only once per process.
    installInterfaceDispatcher();
    // Qt delivers touch events to a widget only when this attribute is set; without it the touch
    // cases in event() would not be reached.
    setAttribute(Qt::WA_AcceptTouchEvents);
    setIsEnabled(true);
}

AtlasCanvasView::~AtlasCanvasView() = default;

void AtlasCanvasView::setSystem(std::shared_ptr<ATSystem> system) {
    m_system = std::move(system);
    // Both nodes belong to the previous system and must not be moved or pinned through the new
    // one. The view bounds are not passed on here: they reach the new system with the next resize
    // or a call to layoutSubviews.
    m_pickedNode.reset();
    m_draggedNode.reset();
    update();
}

void AtlasCanvasView::setDebugDrawing(bool on) {
    m_debugDrawing = on;
    update();
}

// Hides QWidget::font within this class. The font is built on first use and then kept, so the
// returned reference stays valid as long as the view does.
const QFont& AtlasCanvasView::font() {
    if (!m_font) {
        m_font = std::make_unique<QFont>(QStringLiteral("Arial"));
        m_font->setPixelSize(11);
    }
    return *m_font;
}

void AtlasCanvasView::layoutSubviews() {
    if (m_system) m_system->setViewBounds(makeRect(0, 0, width(), height()));
}

void AtlasCanvasView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutSubviews();
}

ATPoint AtlasCanvasView::pointToScreen(ATPoint p) const {
    return m_system ? m_system->toViewPoint(p) : p;
}
ATSize AtlasCanvasView::sizeToScreen(ATSize s) const {
    return m_system ? m_system->toViewSize(s) : s;
}
ATRect AtlasCanvasView::scaleRect(ATRect r) const {
    return m_system ? m_system->toViewRect(r) : ATRect{};
}

// The flip uses the current height: in a view 400 high, widget y 30 becomes canvas y 370, and
// widgetPoint turns 370 back into 30. A stored canvas point therefore names another widget
// position after a resize.
ATPoint AtlasCanvasView::canvasPoint(QPointF widgetPosition) const {
    return {widgetPosition.x(), height() - widgetPosition.y()};
}

QPointF AtlasCanvasView::widgetPoint(ATPoint canvasPoint) const {
    return {canvasPoint.x, height() - canvasPoint.y};
}

// ---- Drawing ----

void AtlasCanvasView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Comes before the rotation and the system check, so the cloud lies beneath springs and nodes,
    // never turns with them, and shows without a system.
    paintCloud(painter);
    if (!m_system) return;
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_frameCenterRotation != 0.0) {
        // The painter applies these to a point in reverse order: the centre is moved to the
        // origin, the point is turned, then the centre is moved back. Without the two translations
        // the drawing would turn about the top left corner.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(-m_frameCenterRotation);  // counter-clockwise, as on a y-up canvas
        painter.translate(-width() / 2.0, -height() / 2.0);
    }
    // Springs, cells and nodes all come from this one snapshot, so line ends and discs agree
    // within a paint.
    const auto snapshot = m_system->snapshot();
    // Must precede the mapping calls below, since it may change the padding of the system that
    // does the mapping.
    keepNodesInside(*snapshot);
    // A canvas rectangle starts at its lower edge and a QRectF at its upper one, so the height is
    // subtracted too: in a view 400 high, y 50 with height 100 gives a top of 250.
    auto widgetRect = [this](ATRect r) {
        return QRectF(r.x(), height() - (r.y() + r.height()), r.width(), r.height());
    };
    painter.setBrush(Qt::NoBrush);
    if (m_debugDrawing) {
        painter.setPen(QPen(kQuadrantColor, 1));
        for (const ATRect& cell : snapshot->cells) painter.drawRect(widgetRect(scaleRect(cell)));
        painter.setPen(QPen(kTargetColor, 1));
        painter.drawRect(widgetRect(scaleRect(m_system->tweenBoundsTarget())));
        painter.setPen(QPen(kCurrentColor, 1));
        painter.drawRect(widgetRect(scaleRect(m_system->tweenBoundsCurrent())));
    }
    // Drawn before the nodes, so the discs cover the ends of the lines.
    painter.setPen(QPen(kSpringColor, 1));
    for (const auto& spring : snapshot->springs)
        painter.drawLine(widgetPoint(pointToScreen(spring.from)), widgetPoint(pointToScreen(spring.to)));

    painter.setPen(Qt::NoPen);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    for (const auto& particle : snapshot->particles) {
        const QPointF centre = widgetPoint(pointToScreen(particle.position));
        // Needed for every node, because drawing the previous name left a text pen that would
        // outline this disc and box.
        painter.setPen(Qt::NoPen);
        painter.setBrush(kDiscColor);
        painter.drawEllipse(centre, kDiscRadius, kDiscRadius);
        painter.setBrush(kLabelBoxColor);
        painter.drawRect(QRectF(centre.x() - kLabelBoxSide / 2, centre.y() - kLabelBoxSide / 2, kLabelBoxSide,
                                kLabelBoxSide));
        // One line centred on the node with its baseline through the node's centre.
        const QString name = QString::fromStdString(particle.particle->name());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QPointF(centre.x() - metrics.horizontalAdvance(name) / 2, centre.y()), name);
    }
}

// The layout puts its outermost nodes on the edges of the view less its padding: a padding smaller than a
// node's disc and half its name cut those nodes in half. The padding grows to hold them, never shrinks
// below what the view's owner set.
void AtlasCanvasView::keepNodesInside(const ATLayoutSnapshot& snapshot) {
    const QFontMetricsF metrics(font());
    // The name's baseline runs through the centre, so the text rises by its full ascent above it;
    // that is why the ascent is compared with the radius, not half the text height.
    double halfWidth = kDiscRadius, halfHeight = std::max(kDiscRadius, metrics.ascent());
    for (const auto& particle : snapshot.particles)
        halfWidth =
            std::max(halfWidth, metrics.horizontalAdvance(QString::fromStdString(particle.particle->name())) / 2);
    constexpr double kMargin = 4.0;
    ATEdgeInsets padding = m_system->viewPadding();
    // The order is top, left, bottom, right. A widest name of 80 gives a half width of 40 and 44
    // at the sides; a widest name of 20 leaves the disc's 30 in charge and gives 34.
    const ATEdgeInsets needed{halfHeight + kMargin, halfWidth + kMargin, halfHeight + kMargin, halfWidth + kMargin};
    // Runs on every paint, so the system is left alone once the padding suffices. Padding that
    // grew for a long name stays when that name is gone.
    if (padding.top >= needed.top && padding.left >= needed.left && padding.bottom >= needed.bottom &&
        padding.right >= needed.right)
        return;
    padding = {std::max(padding.top, needed.top), std::max(padding.left, needed.left),
               std::max(padding.bottom, needed.bottom), std::max(padding.right, needed.right)};
    m_system->setViewPadding(padding);
}

// ---- Cloud pictures ----

namespace {

QColor toQColor(CloudColor c) {
    return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha);
}

QFont toQFont(const CloudFont& f) {
    QFont font(QString::fromStdString(f.family));
    // QFont accepts only pixel sizes above zero, hence the floor of 1: a size of 0.4 rounds to 0
    // and becomes 1, while 12.5 becomes 13.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(f.size))));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

}  // namespace

// Only stores the picture; it appears with the next paint, which display() forces at once. The
// same holds for addTagLabel.
void AtlasCanvasView::addImageView(const CloudImage& image, ATRect frame) {
    // Word images stand at their cloud raster places: origin at the top left.
    m_imageViews.push_back(
        {QtTextRasterizer::toQImage(image), QRectF(frame.x(), frame.y(), frame.width(), frame.height())});
}

void AtlasCanvasView::addTagLabel(const TagLabel& label) {
    m_tagLabels.push_back(label);
}

void AtlasCanvasView::clearAllSubviews() {
    m_imageViews.clear();
    m_tagLabels.clear();
    // The background goes with the pictures, so a new colour has to be set after clearing, not
    // before.
    m_cloudBackground.reset();
    // Paints at once instead of queueing, so a visible canvas is emptied before the caller goes on
    // to build the next cloud.
    repaint();
}

void AtlasCanvasView::setCloudBackgroundColor(CloudColor color) {
    m_cloudBackground = toQColor(color);
}

void AtlasCanvasView::paintCloud(QPainter& painter) {
    if (m_cloudBackground) painter.fillRect(rect(), *m_cloudBackground);
    // The frame's size selects the part of the image to draw, without scaling: an image larger
    // than its frame is cut at the right and bottom.
    for (const auto& view : m_imageViews)
        painter.drawImage(view.frame.topLeft(), view.image,
                          QRectF(0, 0, view.frame.width(), view.frame.height()));
    for (const auto& label : m_tagLabels) {
        // Label frames are canvas frames, y up.
        const QRectF frame(label.frame.x(), height() - (label.frame.y() + label.frame.height()),
                           label.frame.width(), label.frame.height());
        // Fill, border and text go in this order, as each is drawn over the one before.
        painter.fillRect(frame, toQColor(label.background));
        painter.setPen(QPen(toQColor(label.border), label.borderWidth));
        painter.drawRect(frame);
        painter.setFont(toQFont(label.font));
        painter.setPen(toQColor(label.foreground));
        painter.drawText(frame, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(label.text));
    }
}

// ---- Picking and dragging ----

void AtlasCanvasView::restartLayout() {
    if (!m_system) return;
    m_system->stop();
    m_system->start(true);
    update();
}

// The location is in canvas points, y up. Picking works in those points, while moving needs
// fromViewPoint to reach layout coordinates.
void AtlasCanvasView::handleEvent(EventKind kind, ATPoint location) {
    if (!m_system) return;
    switch (kind) {
        case EventKind::LeftMouseDragged:
            if (m_pickedNode) m_system->moveParticle(m_pickedNode, m_system->fromViewPoint(location), true);
            break;
        case EventKind::LeftMouseDown:
            // Replaces the earlier pick without freeing it, so that node stays pinned. If no node
            // is found the pick is empty, and later events only restart the layout.
            m_pickedNode = m_system->nearestNodeToPoint(location, kPickRadius);
            if (m_pickedNode) m_system->setParticleFixed(m_pickedNode, true);
            break;
        case EventKind::Other:
            if (m_pickedNode) m_system->setParticleFixed(m_pickedNode, false);
            break;
    }
    restartLayout();
}

void AtlasCanvasView::mouseDragged(ATPoint location) {
    if (!m_system) return;
    m_draggedNode = m_system->nearestNodeToPoint(location, kPickRadius);
    if (m_draggedNode) m_system->moveParticle(m_draggedNode, m_system->fromViewPoint(location), true);
    restartLayout();
}

void AtlasCanvasView::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to QWidget, which ignores the press so that it can reach the parent.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Setting both points makes delta() zero at the start of a press.
    m_initialPoint = m_currentPoint = canvasPoint(event->position());
    handleEvent(EventKind::LeftMouseDown, m_initialPoint);
}

void AtlasCanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    mouseDragged(canvasPoint(event->position()));
}

// ---- Gestures and touches ----

void AtlasCanvasView::magnifyWithEvent(double magnification) {
    // The fraction is cut off: a width of 800 with magnification 0.25 becomes 1000. The resize
    // leads to resizeEvent, which passes the new bounds to the layout.
    resize(static_cast<int>(width() * (1 + magnification)), static_cast<int>(height() * (1 + magnification)));
}

void AtlasCanvasView::rotateWithEvent(double degrees) {
    // Angles add up and are not wrapped: 350 followed by 20 is stored as 370, which draws like 10.
    m_frameCenterRotation += degrees;
    update();
}

void AtlasCanvasView::swipeWithEvent(double dx, double dy) {
    if (dx != 0) m_swipeColorValue = dx > 0 ? 0 : 1;
    // Runs second, so the vertical part wins in a diagonal swipe: (5, -3) sets 0, then 3. A zero
    // swipe keeps the last value.
    if (dy != 0) m_swipeColorValue = dy > 0 ? 2 : 3;
    update();
}

void AtlasCanvasView::setIsEnabled(bool enabled) {
    if (!enabled && m_enabled) cancelTracking();
    m_enabled = enabled;
}

void AtlasCanvasView::releaseTouches() {
    for (auto& t : m_initialTouches) t.reset();
    for (auto& t : m_currentTouches) t.reset();
}

// Takes the largest current coordinate less the smallest initial one on each axis, so it measures
// spread, not movement: unmoved touches at x 100 and 200 already give 100. If any of the four
// touches is absent the result is zero.
ATPoint AtlasCanvasView::deltaOrigin() const {
    if (!m_initialTouches[0] || !m_initialTouches[1] || !m_currentTouches[0] || !m_currentTouches[1])
        return {};
    // Touch positions are kept in canvas points, the normalized position times the device size.
    const double x = std::max(m_currentTouches[0]->position.x(), m_currentTouches[1]->position.x()) -
                     std::min(m_initialTouches[0]->position.x(), m_initialTouches[1]->position.x());
    const double y = std::max(m_currentTouches[0]->position.y(), m_currentTouches[1]->position.y()) -
                     std::min(m_initialTouches[0]->position.y(), m_initialTouches[1]->position.y());
    return {x, y};
}

namespace {

std::vector<QEventPoint> touching(QTouchEvent* event) {
    std::vector<QEventPoint> out;
    for (const auto& point : event->points())
        if (point.state() != QEventPoint::Released) out.push_back(point);
    return out;
}

}  // namespace

void AtlasCanvasView::touchesBegan(QTouchEvent* event) {
    const auto points = touching(event);
    if (points.size() == 2) {
        m_initialPoint = canvasPoint(points[0].position());
        for (int i = 0; i < 2; ++i) {
            const Touch touch{points[static_cast<std::size_t>(i)].id(),
                              points[static_cast<std::size_t>(i)].position()};
            // Initial and current start out equal; touchesMoved then replaces only the current
            // ones. The id kept in slot 0 decides which slot a later point belongs to.
            m_initialTouches[i] = touch;
            m_currentTouches[i] = touch;
        }
    } else if (points.size() > 2) {
        if (m_tracking)
            cancelTracking();
        else
            releaseTouches();
    }
}

void AtlasCanvasView::touchesMoved(QTouchEvent* event) {
    m_modifiers = event->modifiers();
    const auto points = touching(event);
    // Without a recorded pair there is no id to match and no start to measure from.
    if (points.size() != 2 || !m_initialTouches[0]) return;
    for (const auto& point : points) {
        const Touch touch{point.id(), point.position()};
        m_currentTouches[point.id() == m_initialTouches[0]->id ? 0 : 1] = touch;
    }
    const Action* action = nullptr;
    if (m_tracking) {
        // The move that crosses the threshold sends only the begin action; updates start with the
        // next one.
        action = &m_updateTrackingAction;
    } else {
        const ATPoint origin = deltaOrigin();
        if (std::abs(origin.x) > m_threshold || std::abs(origin.y) > m_threshold) {
            m_tracking = true;
            action = &m_beginTrackingAction;
        }
    }
    // An unset std::function throws when called, so it is tested first.
    if (action && *action) (*action)(*this);
}

void AtlasCanvasView::nativeGesture(QNativeGestureEvent* event) {
    switch (event->gestureType()) {
        case Qt::ZoomNativeGesture:
            magnifyWithEvent(event->value());
            break;
        case Qt::RotateNativeGesture:
            rotateWithEvent(event->value());
            break;
        case Qt::SwipeNativeGesture:
            // The event's y grows downwards, so it is negated to make a positive dy mean up.
            swipeWithEvent(event->delta().x(), -event->delta().y());
            break;
        default:
            break;
    }
}

bool AtlasCanvasView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: {
            auto* touch = static_cast<QTouchEvent*>(event);
            if (event->type() == QEvent::TouchCancel) {
                cancelTracking();
            } else if (m_enabled) {
                bool began = false;
                bool moved = false;
                for (const auto& point : touch->points()) {
                    began = began || point.state() == QEventPoint::Pressed;
                    moved = moved || point.state() == QEventPoint::Updated;
                }
                // Presses come first, so that the initial pair is recorded before a move in the
                // same event is measured against it.
                if (began) touchesBegan(touch);
                if (moved) touchesMoved(touch);
                if (event->type() == QEvent::TouchEnd) {
                    m_modifiers = touch->modifiers();
                    cancelTracking();
                }
            }
            // Accepted even while touches are disabled, so they do not pass on to the parent
            // widget.
            event->accept();
            return true;
        }
        case QEvent::NativeGesture:
            nativeGesture(static_cast<QNativeGestureEvent*>(event));
            return true;
        default:
            return QWidget::event(event);
    }
}

}  // namespace norvatek
