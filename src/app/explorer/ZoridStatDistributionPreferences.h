#pragma once
// The distribution explorer: the analyst picks one of the 21 distributions of the distribution object,
// sets its parameters, the plotted range of x and an interval [low, high], and sees the probability of
// the interval, the density (or mass) and cumulative charts with the interval shaded, and the handbook
// page of the distribution.
//
// Two property lists drive it: "Distributions" (group -> key -> display name, handbook page, parameter
// defaults) and "FormList" (key -> default range and the form row of every parameter). All numbers come
// from the pane's own ZoridStatDistributions.
//
// The charts answer as data source from the distribution object's point lists and the interval fields:
// numberOfRecordsForPlot / numberForPlot (ZoridStatDistributionPlots.cpp).

#include "distributions/ZoridStatDistributions.h"
#include "explorerwindows/ExplorerPlots.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/JsonValue.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAreaSeries;
class QChart;
class QChartView;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace norvatek {

class DistributionBrowser;
class PDFViewerController;

class ZoridStatDistributionPreferences : public QWidget {
    Q_OBJECT
public:
    // Builds the pane's controls, then sets it up (awakeFromNib).
    explicit ZoridStatDistributionPreferences(QWidget* parent = nullptr);
    ~ZoridStatDistributionPreferences() override;

    // ---- Forms and inputs --------------------------------------------------------------------------
    void awakeFromNib();
    void initialDistribution();
    // Browser delegate: column 0 lists the group's distributions, column 1 the chosen one's parameters.
    void browserCreateRowsForColumn(DistributionBrowser* browser, int column);
    void populateFormDistributions();
    void setInputValue();
    // The compute action: the interval's probability and the charts from the form as it stands.
    void takeInputValue();
    void calculateDistributions();

    // ---- Charts --------------------------------------------------------------------------------------
    void plotDensityFunction();
    void plotMassFunction();
    void setMinMaxPlot();
    // Data source of the eight plots, by identifier ("ProbabilityDensity", "MassDensityUnderCurve", ...).
    int numberOfRecordsForPlot(const QString& identifier) const;
    // Field 0 is x, any other field y (0 outside [low, high] for the "...UnderCurve" plots). An unknown
    // identifier or a record beyond the lists answers the previous value.
    double numberForPlot(const QString& identifier, int field, int recordIndex);

    // ---- State -----------------------------------------------------------------------------------------
    const QString& distribution() const { return m_distribution; }
    const QString& distributionType() const { return m_distributionType; }
    bool defaultPDFInit() const { return m_defaultPDFInit; }
    bool defaultPDFChartInit() const { return m_defaultPDFChartInit; }
    bool defaultPMFChartInit() const { return m_defaultPMFChartInit; }
    double minXPlot() const { return m_minXPlot; }
    double maxXPlot() const { return m_maxXPlot; }
    double minYPlot() const { return m_minYPlot; }
    double maxYPlot() const { return m_maxYPlot; }
    std::optional<double> coordinatePoint() const { return m_coordinatePoint; }
    const QStringList& parametersArray() const { return m_parametersArray; }
    const ZoridStatDistributions::DistributionParameters& parametersDistributions() const {
        return m_parametersDistributions;
    }
    ZoridStatDistributions& zoridStatDistributions() { return *m_zoridStatDistributions; }

    // ---- Controls ----------------------------------------------------------------------------------
    DistributionBrowser* discreteDistributionBrowser() const { return m_discreteDistributionBrowser; }
    DistributionBrowser* continuousDistributionBrowser() const { return m_continuousDistributionBrowser; }
    // Form row `index` (0 = "x"), or nullptr.
    QLineEdit* inputMatrixRow(int index) const;
    int inputMatrixRowCount() const { return static_cast<int>(m_inputMatrixText.size()); }
    QLineEdit* variableLowerText() const { return m_variableLowerText; }
    QLineEdit* variableUpperText() const { return m_variableUpperText; }
    QLineEdit* probabilityOutput() const { return m_probabilityOutput; }
    QLabel* inputTextFormText() const { return m_inputTextFormText; }
    QLineEdit* inputLowerRangeText() const { return m_inputLowerRangeText; }
    QLineEdit* inputUpperRangeText() const { return m_inputUpperRangeText; }
    QLabel* distributionLabel() const { return m_distributionLabel; }
    PDFViewerController* distributionNotesView() const { return m_distributionNotesView; }
    QTabWidget* plotTabView() const { return m_plotTabView; }
    QPushButton* plotButton() const { return m_plotButton; }
    QChart* pdfGraph() const { return m_pdfGraph; }
    QChart* cdfGraph() const { return m_cdfGraph; }
    QChart* pmfGraph() const { return m_pmfGraph; }
    QChart* cmfGraph() const { return m_cmfGraph; }
    // The plot with that identifier, once its graph is built.
    QAreaSeries* plot(const QString& identifier) const;
    // The whole-number labels of a graph's x axis.
    static QStringList xAxisLabels(const QChart* graph);
    // The whole numbers labelled on an x axis over [low, high] (explorerwindows/ExplorerPlots.h).
    static std::vector<double> axisWholeNumbers(double low, double high) {
        return explorer::axisWholeNumbers(low, high);
    }
    // The points a plot draws for its records (in order of x): bars 0.5 wide, or a line through them.
    // Beyond `groups` records (the plot's width in pixels, at most kMostDrawnGroups), neighbours are drawn
    // together: one bar over each group as high as its highest record, or the line through each group's
    // lowest and highest value.
    static constexpr std::size_t kMostDrawnGroups = 2000;
    static QList<QPointF> drawnPoints(const std::vector<QPointF>& records, bool bars, std::size_t groups);

    // The content size that shows one handbook page whole on a screen of `screen` (the visible frame):
    // the page's row size scaled by min((H - 70) / h, W / w), rounded down.
    static QSize handbookWindowSize(QSizeF screen, QSizeF pageRowSize, double scrollerWidth);

private:
    void buildControls();
    QWidget* buildForm();
    QWidget* buildCharts();
    void selectPlotTab(const QString& group);
    void setDistributionLabel(const QString& text, const QColor& background, const QColor& foreground);
    void showProbabilityLine(double lower, double upper, double probability);
    void sizeWindowToHandbookPage();
    QStringList parameterKeys() const;
    nlohmann::ordered_json distributionEntry() const;
    nlohmann::ordered_json formEntry() const;
    double formValue(const nlohmann::ordered_json& rowIndex) const;
    // The number of the form row at that index (0 for a row the layout lacks); nothing, after the alert
    // naming the row, when it holds other text.
    std::optional<double> typedFormValue(const nlohmann::ordered_json& rowIndex) const;

    struct ChartFamily;
    void buildGraphs(ChartFamily& family);
    void drawFamily(ChartFamily& family);
    // `bars`: the values are drawn as bars, which reach half a bar beyond the first and last value.
    void setAxes(QChart* graph, bool cumulative, bool bars);
    void reloadGraph(QChart* graph);

    platform::JsonValue m_distributions;
    platform::JsonValue m_formDistributions;
    QStringList m_parametersArray;
    ZoridStatDistributions::DistributionParameters m_parametersDistributions;
    DistributionBrowser* m_discreteDistributionBrowser = nullptr;
    DistributionBrowser* m_continuousDistributionBrowser = nullptr;
    QPushButton* m_setupAnalysisOptionsButton = nullptr;
    QPushButton* m_plotButton = nullptr;
    std::vector<QLineEdit*> m_inputMatrixText;
    QWidget* m_inputMatrix = nullptr;
    QLineEdit* m_variableLowerText = nullptr;
    QLineEdit* m_variableUpperText = nullptr;
    QLineEdit* m_probabilityOutput = nullptr;
    // The compute and plot buttons with the answer, under the column of inputs.
    QWidget* m_computeRow = nullptr;
    QLabel* m_inputTextFormText = nullptr;
    QLineEdit* m_inputLowerRangeText = nullptr;
    QLineEdit* m_inputUpperRangeText = nullptr;
    QLabel* m_distributionLabel = nullptr;
    PDFViewerController* m_distributionNotesView = nullptr;
    QTabWidget* m_plotTabView = nullptr;
    std::unique_ptr<ZoridStatDistributions> m_zoridStatDistributions;
    QString m_distributionType;
    QString m_distribution;
    bool m_defaultPDFInit = true;
    bool m_defaultPDFChartInit = true;
    bool m_defaultPMFChartInit = true;
    double m_minXPlot = 0.0;
    double m_maxXPlot = 0.0;
    double m_minYPlot = 0.0;
    double m_maxYPlot = 1.0;
    std::optional<double> m_coordinatePoint;

    // Charts: the host views and graphs of one family (continuous or discrete).
    struct ChartFamily {
        QChartView* densityHost = nullptr;
        QChartView* cumulativeHost = nullptr;
        QChart* densityGraph = nullptr;
        QChart* cumulativeGraph = nullptr;
        bool bars = false;
    };
    ChartFamily m_continuous;
    ChartFamily m_discrete;
    QChart*& m_pdfGraph = m_continuous.densityGraph;
    QChart*& m_cdfGraph = m_continuous.cumulativeGraph;
    QChart*& m_pmfGraph = m_discrete.densityGraph;
    QChart*& m_cmfGraph = m_discrete.cumulativeGraph;
    std::map<QString, QAreaSeries*> m_plots;
};

// Puts the explorer into a module page, as the "Distributions" tab of the page's own tab view.
ZoridStatDistributionPreferences* addDistributionExplorer(QWidget* page);

}  // namespace norvatek
