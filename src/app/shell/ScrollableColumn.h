#pragma once
// A column of controls that scrolls instead of setting the window's least height: on a small screen the
// window still fits, with the status line and Stop in view.

#include <QFrame>
#include <QScrollArea>
#include <QWidget>

namespace norvatek {

inline QScrollArea* scrollableColumn(QWidget* column, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(column);
    // As wide as the column needs: only the height gives way.
    area->setMinimumWidth(column->minimumSizeHint().width());
    return area;
}

}  // namespace norvatek
