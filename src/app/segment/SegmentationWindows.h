#pragma once
// The window side of the "segmentation" tab: the segmentation pane (variable browser, variable-list and
// model choices, set-up button, output files and output view) beside its two option sections, the
// finite-mixture preferences and the mixture-model options pane. Every action is a controller's; the
// widgets only show the controllers' state and hand the user's changes back.

#include "segmentwindows/DynamicSegmentationController.h"
#include "segmentwindows/MixLibOptionsController.h"

#include "app/shell/BrowserView.h"
#include "app/shell/ControlBinder.h"

#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QBoxLayout;
class QButtonGroup;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;

namespace norvatek {

class FiniteMixPreferencesPane;
class SegmentResultsView;

// The mixture-model options pane: its sections are the tabs of its tab view.
class MixLibOptionsPane : public BrowserView {
    Q_OBJECT
public:
    explicit MixLibOptionsPane(QWidget* parent = nullptr);
    ~MixLibOptionsPane() override;

    MixLibOptionsController& controller() { return m_controller; }
    // Whether the section is open for input (the segmentation pane's set-up decides).
    void setSectionEnabled(bool enabled);

    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* defaultButton() const { return m_default; }
    QPushButton* runMixButton() const { return m_run; }
    // The stepper of a count, by its field name ("numberClusterText", "cluster1Text", ...).
    QSpinBox* stepper(const QString& field) const;

private:
    QWidget* buildAnalysis();
    QWidget* buildStrategies();
    QWidget* buildModelsAndCriteria();
    QWidget* buildFiles();
    QWidget* buildLists();
    // Each widget is bound to the controller's control of its name.
    QPushButton* addButton(QBoxLayout* row, const char* name, const QString& title, std::function<void()> action);
    // A count: its field and its stepper beside it, in step both ways (the controller's count of that field).
    void addStepper(QWidget* parent, const char* label, const char* field);
    QComboBox* addPopUp(QWidget* parent, const char* name);
    QLineEdit* addField(QWidget* parent, const char* name);
    QLineEdit* addPath(QWidget* parent, const char* name);
    void showBrowserValues();
    // The widgets' edits into the board, the action, the board shown.
    void act(const std::function<void()>& action);
    void showState();

    MixLibOptionsController m_controller;
    ControlBinder m_binder;
    bool m_sectionEnabled = false;
    bool m_showingState = false;
    std::map<QString, QSpinBox*> m_steppers;  // by their fields' names
    QListWidget* m_browserKeys = nullptr;
    QListWidget* m_browserValues = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_default = nullptr;
    QPushButton* m_run = nullptr;
    QProgressBar* m_progress = nullptr;
};

// The segmentation pane with its option sections.
class SegmentationPane : public QWidget {
    Q_OBJECT
public:
    // The pane reads `dataset` (the application's when null).
    explicit SegmentationPane(QWidget* parent = nullptr,
                              std::shared_ptr<const CurrentDataset> dataset = nullptr);
    ~SegmentationPane() override;

    DynamicSegmentationController& controller() { return m_controller; }
    MixLibOptionsPane* mixModelPane() const { return m_mixModel; }
    SegmentResultsView* segmentResults() const { return m_segmentResults; }
    FiniteMixPreferencesPane* preferencesPane() const { return m_preferences; }
    QListWidget* variablesBrowser() const { return m_browser; }
    QButtonGroup* selectVariableMatrix() const { return m_variableChoice; }
    QButtonGroup* modelSelection() const { return m_modelChoice; }
    QPushButton* setupModelButton() const { return m_setup; }
    QTabWidget* sections() const { return m_sections; }
    QListWidget* outputTable() const { return m_outputTable; }
    QTextEdit* textResultsView() const { return m_output; }
    // The pie, the bar chart of the averages, the scattergram and the legend area.
    QChartView* chartView(int which) const { return m_chartViews[static_cast<std::size_t>(which)]; }

private:
    void act(const std::function<void()>& action);
    void showBrowser();
    void showControls();
    void showResults();
    void appendOutput(const std::string& text);
    QWidget* buildCharts();
    void drawCharts();
    void showBarTitles();

    // Created before the options pane, so that a data change reaches the segmentation pane first.
    DynamicSegmentationController m_controller;
    ControlBinder m_binder;
    QListWidget* m_browser = nullptr;
    QButtonGroup* m_variableChoice = nullptr;
    QButtonGroup* m_modelChoice = nullptr;
    QPushButton* m_setup = nullptr;
    QTabWidget* m_sections = nullptr;
    FiniteMixPreferencesPane* m_preferences = nullptr;
    MixLibOptionsPane* m_mixModel = nullptr;
    SegmentResultsView* m_segmentResults = nullptr;
    QListWidget* m_outputTable = nullptr;
    QTextEdit* m_output = nullptr;
    std::array<QComboBox*, 3> m_resultPopUps{};  // variables 1 and 2, segment
    QPushButton* m_refresh = nullptr;
    QPushButton* m_clear = nullptr;
    QProgressBar* m_progress = nullptr;
    std::array<QChartView*, 4> m_chartViews{};
    bool m_showing = false;
};

// Puts the segmentation pane into the "segmentation" tab's page, reading `dataset` (the application's when
// null), and answers it.
SegmentationPane* addSegmentationWindows(QWidget* segmentationPage,
                                         std::shared_ptr<const CurrentDataset> dataset);

}  // namespace norvatek
