#pragma once
// A column of controls that scrolls instead of setting the window's least height: on a small screen the
// window still fits, with the status line and Stop in view. Its width follows what the column needs, also
// when that grows (a field that widens to show a longer value).

#include <QEvent>
#include <QFrame>
#include <QScrollArea>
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
        const int width = column->minimumSizeHint().width();
        if (width != m_area->minimumWidth()) m_area->setMinimumWidth(width);
    }
    QScrollArea* m_area;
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

}  // namespace norvatek
