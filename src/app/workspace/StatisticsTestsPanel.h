#pragma once
// The window side of the test runs: the test pop-up with its family switch, the two value fields, the
// run button, the contingency-table controls (beside the pane's variable browsers, with the
// transformations on a second page), the output view with its clear and scroll buttons, and the charts. It
// reads the pane's Sample 1, Sample 2 and Group browsers when an action starts and shows the selections
// the action left; everything else is the StatisticsTestRunner's.

#include "workspace/StatisticsTestRunner.h"

#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTextEdit;

namespace norvatek {

class DynamicStatisticsPane;
class WorkspaceChartsView;

class StatisticsTestsPanel : public QWidget {
    Q_OBJECT
public:
    // `browsers` (the pane's Sample 1, Sample 2 and Group browsers) go beside the test controls,
    // `transformations` on a page of their own.
    StatisticsTestsPanel(DynamicStatisticsPane& pane, QWidget* browsers, QWidget* transformations,
                         QWidget* parent = nullptr);

    StatisticsTestRunner& runner() { return m_runner; }
    QComboBox* statisticPopup() const { return m_popup; }
    QCheckBox* nonparametricButton() const { return m_family; }
    QLineEdit* testStatisticField() const { return m_statistic; }
    QLineEdit* variableToTestField() const { return m_toTest; }
    QPushButton* runButton() const { return m_run; }
    QTextEdit* testResultsView() const { return m_view; }
    QCheckBox* contingencyTableButton() const { return m_contingency; }
    QRadioButton* groupingTypeRow(int row) const { return m_grouping[static_cast<std::size_t>(row)]; }
    QPushButton* groupDataButton() const { return m_groupData; }
    WorkspaceChartsView* charts() const { return m_charts; }
    QSplitter* outputSplit() const { return m_split; }

private:
    // Browser selections and fields into the runner before an action, and its controls back after it.
    void readControls();
    void showControls();
    void showOutput();
    int chartsSpare() const;
    qreal tableRoom() const;
    void showTablesWhole(qreal tableWidth);
    template <typename Action>
    void act(Action action);

    // The charts keep this much of the width when a wide table takes room from them: two charts side by
    // side, each with its axes and a readable plot.
    static constexpr int kLeastChartsWidth = 300;

    DynamicStatisticsPane& m_pane;
    StatisticsTestRunner m_runner;
    QComboBox* m_popup = nullptr;
    QCheckBox* m_family = nullptr;
    QLineEdit* m_statistic = nullptr;
    QLineEdit* m_toTest = nullptr;
    QPushButton* m_run = nullptr;
    QTextEdit* m_view = nullptr;
    QCheckBox* m_contingency = nullptr;
    std::array<QRadioButton*, 3> m_grouping{};
    QButtonGroup* m_groupingGroup = nullptr;
    QPushButton* m_groupData = nullptr;
    WorkspaceChartsView* m_charts = nullptr;
    QSplitter* m_split = nullptr;
    bool m_showing = false;
};

}  // namespace norvatek
