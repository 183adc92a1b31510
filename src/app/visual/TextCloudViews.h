#pragma once
// The text panel's pictures: the word cloud canvas (circular or rectangular word clouds, the helix tag
// cloud), the sentiment table canvas, the word-frequency bar chart, the choices of shape, site and measure,
// and the cloud window and the 3-D view of the sentiment network they open. What is drawn and when is the
// panel controller's (TextProcessController); this draws it.

#include "graphlayout/ATKernel.h"
#include "graphlayout/ATSystem.h"
#include "graphlayout/QtTextRasterizer.h"
#include "graphlayout/ZoridTagCloudView.h"
#include "textwindows/TextProcessController.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QBarSet;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;

namespace norvatek {

class AtlasCanvasView;
class CloudVisualizationController;
class VisualizationController;
class WordCloud;

class TextCloudViews : public QWidget, public ATDebugRendering {
    Q_OBJECT
public:
    // `act` runs a user action the way the panel runs its own (controls in, state out).
    using Act = std::function<void(std::function<void()>)>;
    TextCloudViews(TextProcessController& controller, Act act, QWidget* parent = nullptr);
    ~TextCloudViews() override;

    // The choices and the check box, by control name, for the panel to keep in step with its controller.
    std::map<std::string, QWidget*> controlWidgets() const;
    // Fills the controller's drawing hooks with this view's drawings.
    void addHooks(TextPanelViewHooks& hooks);
    // The buttons of the panel that open these pictures: the 3-D view and the word cloud.
    void connectButtons(QPushButton* netTreeButton, QPushButton* wordsCloudButton);

    AtlasCanvasView* tagsViewer() const { return m_tagsViewer; }
    AtlasCanvasView* positivityViewer() const { return m_positivityViewer; }
    QChartView* tagsFrequencyViewer() const { return m_tagsFrequencyViewer; }
    QChart* frequencyGraph() const { return m_frequencyGraph; }
    QBarSet* positiveBars() const { return m_positiveBars; }
    QBarSet* negativeBars() const { return m_negativeBars; }
    CloudVisualizationController* cloudVisualizationController() const { return m_cloudWindow; }
    VisualizationController* visualizationController() const { return m_visualization; }
    // The words of the last word cloud drawn in the panel, with their places, and whether it was stopped.
    const WordCloud* lastWordCloud() const { return m_lastCloud.get(); }
    const std::shared_ptr<ATSystem>& system() const { return m_system; }

    void redraw() override;
    // The 3-D view of the last sentiment run's network.
    void showBayesNetPanel();

private:
    void drawCloud(const std::string& shape);
    void wordCloud(const std::string& shape);
    void tagCreator();
    void showCloudVisualizationPanel(const std::string& shape, long wordsToKeep);
    void frequencyGraphSettings(bool newGraph);
    void buildGraph();
    // Labels the words under the bars so that no two labels lie over each other, for the plot's width.
    void fitWordLabels();
    void sentimentCreator(const nlohmann::ordered_json& sites);
    SentimentWordLists wordLists() const;
    std::map<std::string, long> wordCounts() const;

    TextProcessController& m_controller;
    Act m_act;
    QComboBox* m_textCloudViewModel = nullptr;
    QComboBox* m_textCloudViewSite = nullptr;
    QComboBox* m_textCloudViewSentiment = nullptr;
    QCheckBox* m_showCloudInWindow = nullptr;
    QProgressBar* m_loadDataProgress = nullptr;
    AtlasCanvasView* m_tagsViewer = nullptr;
    int m_cloudSide = 0;  // the side of the largest word cloud
    AtlasCanvasView* m_positivityViewer = nullptr;
    QChartView* m_tagsFrequencyViewer = nullptr;
    QChart* m_frequencyGraph = nullptr;
    QBarSet* m_positiveBars = nullptr;
    QBarSet* m_negativeBars = nullptr;
    QStringList m_frequencyWords;  // the words of the bars, in their order
    int m_wordLabelsEvery = 1;
    bool m_wordLabelsShown = false;
    std::shared_ptr<ATSystem> m_system;
    QtTextRasterizer m_rasterizer;
    std::shared_ptr<ZoridTagCloudView> m_TagGenerator = std::make_shared<ZoridTagCloudView>();
    std::unique_ptr<WordCloud> m_lastCloud;
    CloudVisualizationController* m_cloudWindow = nullptr;
    VisualizationController* m_visualization = nullptr;
};

}  // namespace norvatek
