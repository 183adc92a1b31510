#pragma once
// The volume bar chart: the traded volume by trade date as dark bars with a dashed green line over them,
// from the quote records handed to VolumeChartData (demonstration data until there are some). And the
// text object: a rectangle holding a text that draws itself and tells whether a point lies inside it.

#include "workspace/VolumeChartData.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

class QChart;
class QChartView;
class QPainter;

namespace norvatek {

class VolumeBarChartView : public QWidget {
    Q_OBJECT
public:
    explicit VolumeBarChartView(QWidget* parent = nullptr);
    VolumeChartData& data() { return m_data; }
    QChart* chart() const;

    // Builds the chart from the demonstration data (and the quote records, once updated).
    void timerFired();
    // The quote records in date order, then the chart drawn again.
    void updateCharts();

private:
    void draw();

    VolumeChartData m_data;
    QChartView* m_chartView = nullptr;
};

class TextObject {
public:
    explicit TextObject(QRectF rect);
    const QString& getText() const { return m_text; }
    // The rectangle takes the size the text needs; its origin stays.
    void setText(const QString& text);
    const QRectF& getTextRect() const { return m_textRect; }
    void renderIntoCurrentContext(QPainter& painter) const;
    bool pointInObject(QPointF point) const { return m_textRect.contains(point); }

private:
    QRectF m_textRect;
    QString m_text;
    QFont m_font;
};

}  // namespace norvatek
