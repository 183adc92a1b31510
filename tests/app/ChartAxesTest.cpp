// Category labels that show whole: every n-th of many number labels is kept so that the kept ones have the
// room the chart gives each of them, and a new set of labels for an axis replaces the earlier one for good.

#include "Readability.h"
#include "app/shell/ChartAxes.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsTextItem>
#include <QTextDocument>
#include <QValueAxis>
#include <QtTest/QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace norvatek;
using ::testing::IsEmpty;

namespace {

struct CategoryChart {
    QWidget window;
    QChartView& view = *new QChartView(&window);
    QCategoryAxis* axis = new QCategoryAxis;

    explicit CategoryChart(int width) {
        auto* series = new QBarSeries;
        auto* set = new QBarSet(QStringLiteral("bars"));
        for (int i = 0; i < 40; ++i) *set << 1 + i % 5;
        series->append(set);
        view.chart()->addSeries(series);
        view.chart()->legend()->hide();
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setLabelsAngle(-45);
        QFont font = axis->labelsFont();
        font.setPointSize(12);
        axis->setLabelsFont(font);
        view.chart()->addAxis(axis, Qt::AlignBottom);
        auto* values = new QValueAxis;
        view.chart()->addAxis(values, Qt::AlignLeft);
        series->attachAxis(axis);
        series->attachAxis(values);
        resize(width);
        window.show();
    }
    void resize(int width) {
        window.resize(width, 300);
        view.resize(width, 300);
    }
    void label(double low, double high, double from, double step, int count) {
        std::vector<double> positions;
        QStringList labels;
        for (int i = 0; i < count; ++i) {
            positions.push_back(static_cast<double>(i));
            labels << QString::number(from + step * i, 'f', 1);
        }
        axis->setRange(low, high);
        labelSomeCategories(view.chart(), axis, positions, labels, low, high);
    }
};

}  // namespace

// Forty bars labelled with their upper edges ("224.5"), turned as the workspace's histogram turns them, in
// a chart as narrow as it is on a small laptop screen: the labels kept show whole (the chart cut them to
// "22..." when more were kept than it gives room to) and none lies over another.
TEST(ChartAxesTest, ManyCategoryLabelsKeepEveryNthThatShowsWhole) {
    for (const int width : {230, 600}) {
        SCOPED_TRACE(width);
        CategoryChart chart(width);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart.window));
        chart.label(-0.5, 39.5, 200.0, 6.7, 40);
        QTest::qWait(50);
        EXPECT_GE(chart.axis->categoriesLabels().size(), width > 300 ? 4 : 1);
        EXPECT_THAT(norvatek::testing::elidedTexts(chart.window), IsEmpty());
        EXPECT_THAT(norvatek::testing::overlappingLabels(chart.window), IsEmpty());
    }
}

// The axis labelled for one range, then for another: when the chart changes size the labels are those of
// the second range (the first labelling came back, and drew its labels at the new range's start).
TEST(ChartAxesTest, ANewLabellingReplacesTheEarlierOneForGood) {
    CategoryChart chart(1200);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart.window));
    chart.label(-0.5, 20.5, 0.0, 1.0, 21);
    QTest::qWait(50);
    chart.label(-0.5, 39.5, 1000.0, 5000.0, 4);
    QTest::qWait(50);
    for (const int width : {300, 900}) {
        chart.resize(width);
        QTest::qWait(50);
        const QStringList labels = chart.axis->categoriesLabels();
        ASSERT_FALSE(labels.isEmpty());
        for (const QString& label : labels) EXPECT_GE(label.toDouble(), 1000.0) << label.toStdString();
        EXPECT_THAT(norvatek::testing::overlappingLabels(chart.window), IsEmpty());
    }
}

// The rule that keeps labels clear of each other judges the boxes the chart draws them in, in whatever font
// the machine gives: the box it reckons with is the drawn one, for labels flat, turned and upright, large and
// small.
TEST(ChartAxesTest, ALabelsBoxIsTheOneTheChartDraws) {
    CategoryChart chart(900);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart.window));
    chart.label(-0.5, 39.5, 200.0, 6.7, 40);
    for (const int angle : {0, -45, -90})
        for (const double points : {12.0, 7.0}) {
            SCOPED_TRACE(std::to_string(angle) + " degrees, " + std::to_string(points) + " points");
            QFont font = chart.axis->labelsFont();
            font.setPointSizeF(points);
            chart.axis->setLabelsFont(font);
            chart.axis->setLabelsAngle(angle);
            // The chart lays its labels out again once it has handled the change (a wait of 50 ms was not
            // always enough under load): the change is handled and the chart laid out now.
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::sendPostedEvents();
                chart.view.chart()->layout()->activate();
            }
            int compared = 0;
            for (const auto& [text, item] : norvatek::testing::detail::chartTexts(chart.view)) {
                if (!chart.axis->categoriesLabels().contains(text)) continue;
                const auto* label = dynamic_cast<const QGraphicsTextItem*>(item);
                ASSERT_NE(label, nullptr);
                const QSizeF box = categoryLabelBox(font, text);
                EXPECT_NEAR(label->boundingRect().width(), box.width(), 0.5) << text.toStdString();
                EXPECT_NEAR(label->boundingRect().height(), box.height(), 0.5) << text.toStdString();
                ++compared;
            }
            EXPECT_GT(compared, 0);
        }
}
