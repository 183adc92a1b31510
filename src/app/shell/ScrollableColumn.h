#pragma once
// A column of controls that scrolls instead of setting the window's least height: on a small screen the
// window still fits, with the status line and Stop in view. Its width follows what the column needs, also
// when that grows (a field that widens to show a longer value). The wheel over it scrolls it.

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QScrollArea>
#include <QStyle>
#include <QWheelEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace norvatek {

// Keeps the area as wide as its column's least width whenever the column's layout changes.
class ColumnWidthFollower : public QObject {
public:
    ColumnWidthFollower(QScrollArea* area, QWidget* column) : QObject(area), m_area(area) {
        column->installEventFilter(this);
        follow(column);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) follow(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void follow(const QWidget* column) {
        // The scroll bar that a short screen brings takes no width from the column.
        const int width = column->minimumSizeHint().width() +
                          m_area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_area);
        if (width != m_area->minimumWidth()) m_area->setMinimumWidth(width);
    }
    QScrollArea* m_area;
};

// In a column that scrolls, the wheel turns a pop-up or a stepper only while it has the keyboard focus
// (a click gives it): over one without it, the wheel scrolls the column. Scrolling down a column of options
// changed every pop-up that passed under the pointer.
class WheelScrollsColumn : public QObject {
public:
    // Guards every pop-up and stepper the area's column holds now.
    explicit WheelScrollsColumn(QAbstractScrollArea* area) : QObject(area), m_area(area) {
        for (QWidget* control : area->findChildren<QWidget*>())
            if (qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control)) {
                control->setFocusPolicy(Qt::StrongFocus);  // not focused by the wheel itself
                control->installEventFilter(this);
            }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus()) return false;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QWidget* viewport = m_area->viewport();
        QWheelEvent scroll(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                           wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                           wheel->phase(), wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(viewport, &scroll);
        event->accept();  // scrolled once: not passed on to the widgets around the control as well
        return true;
    }

private:
    QAbstractScrollArea* m_area;
};

inline QScrollArea* scrollableColumn(QWidget* column, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(column);
    // As wide as the column needs: only the height gives way.
    new ColumnWidthFollower(area, column);
    return area;
}

// A scrolling column with a row of controls under it (the buttons that act on the column), which stays in
// view however far the column scrolls.
inline QWidget* scrollableColumnAbove(QWidget* column, QWidget* footer, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(scrollableColumn(column, holder), 1);
    stack->addWidget(footer);
    return holder;
}

}  // namespace norvatek
