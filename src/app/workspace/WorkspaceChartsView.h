#pragma once
// The scattergram and the histogram of the workspace, drawn from WorkspaceChartData: the X and Y
// variables are chosen in the view's two pop-ups, the histogram variable is the pane's. Redrawn when a
// variable changes (the pane's histogram variable as soon as its statistics are shown, whether chosen in
// the list or in the variables table), when the dataset changes and when the view is shown; each
// drawing puts new charts in place of the ones shown.

#include "workspace/WorkspaceChartData.h"

#include <QWidget>

#include <array>
#include <optional>
#include <string>

class QChart;
class QChartView;
class QComboBox;

namespace norvatek {

class DynamicStatisticsPane;

class WorkspaceChartsView : public QWidget {
    Q_OBJECT
public:
    WorkspaceChartsView(DynamicStatisticsPane& pane, QWidget* parent = nullptr);
    ~WorkspaceChartsView() override;

    const WorkspaceChartData& data() const { return m_data; }
    QChartView* scattergramView() const { return m_scatterView; }
    QChartView* histogramView() const { return m_histogramView; }
    QComboBox* variablesPopup1() const { return m_x; }
    QComboBox* variablesPopup2() const { return m_y; }
    // Refills the pop-ups from the workspace and redraws both charts.
    void refreshGraphs();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Redraws once the events of the current action are through, unless the charts show the variables
    // chosen by then (a load redraws at its data change).
    void refreshWhenVariablesChanged();
    void fillPopups();
    void drawCharts();
    void clearCharts();
    void drawScattergram(const QString& x, const QString& y);
    void drawHistogram(const QString& h);

    DynamicStatisticsPane& m_pane;
    WorkspaceChartData m_data;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QChartView* m_scatterView = nullptr;
    QChartView* m_histogramView = nullptr;
    bool m_filling = false;
    bool m_refreshPending = false;
    bool m_refreshing = false, m_refreshAgain = false;
    std::optional<std::array<std::string, 3>> m_drawn;  // X, Y and histogram variable drawn
};

}  // namespace norvatek
