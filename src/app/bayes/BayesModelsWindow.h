#pragma once
// The Bayes models window, a section of the "bayesian_bigdata_text" page: model, estimator and search
// pop-ups, the search family, dependent and predictor lists, validation and report choices, the set-up and
// run buttons, the output view with its report table, and the network canvas. Every action goes to the
// window's model (BayesNetworkModelsController); the controls then show its state. The options window and
// the network viewer are created on first use.

#include "app/shell/ControlBinder.h"
#include "bayeswindows/BayesNetworkDrawing.h"
#include "bayeswindows/BayesNetworkModelsController.h"

#include <QWidget>

#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace norvatek {

class AtlasCanvasView;
class BayesOptionsWindow;
class BayesVisualizationWindow;

class BayesModelsWindow : public QWidget {
    Q_OBJECT
public:
    explicit BayesModelsWindow(QWidget* parent = nullptr,
                               BayesDataSource source = BayesDataSource::workspace());
    ~BayesModelsWindow() override;

    BayesNetworkModelsController& model() { return *m_model; }
    BayesOptionsWindow* optionsWindow() const { return m_optionsWindow.get(); }
    BayesVisualizationWindow* viewer() const { return m_viewer.get(); }
    AtlasCanvasView* canvas() const { return m_canvas; }
    BayesNetworkDrawing& drawing() { return m_drawing; }
    QTextEdit* testResultsView() const { return m_output; }
    QListWidget* outputTable() const { return m_outputTable; }
    QListWidget* variablesBrowser() const { return m_browser; }
    QComboBox* bayesModels() const { return m_models; }
    QComboBox* bayesNetEstimator() const { return m_estimator; }
    QComboBox* bayesNetAlgorithm() const { return m_algorithm; }
    QComboBox* dependentVariable() const { return m_dependent; }
    QComboBox* runsCombobox() const { return m_runs; }
    QButtonGroup* searchAlgorithMatrix() const { return m_family; }
    QButtonGroup* validationMatrix() const { return m_validation; }
    QLineEdit* seedField() const { return m_seed; }
    QPushButton* setupModelButton() const { return m_setup; }
    QPushButton* runModelButton() const { return m_run; }
    // How the supplied-validation file is chosen (an open panel unless a test replaces it).
    std::function<ValidationFileChoice()>& validationFileChooser() { return m_chooseFile; }

    // Shows `xmlBif` in the viewer, created on first use.
    void showBayesNetPanel(const std::string& xmlBif);

private:
    void build();
    // The widget named as its control on the model's board, bound to it.
    template <class Widget>
    Widget* bound(Widget* widget, const char* name, ControlBinder::Kind kind);
    // The widgets follow the model's board.
    void showModel();
    // The widgets' states into the board, the action, and the board back into the widgets.
    template <typename Action>
    void act(Action action);
    void drawNetwork(const std::string& xmlBif);
    void showOptionsWindow();

    std::unique_ptr<BayesNetworkModelsController> m_model;
    BayesNetworkDrawing m_drawing;
    std::unique_ptr<BayesOptionsWindow> m_optionsWindow;
    std::unique_ptr<BayesVisualizationWindow> m_viewer;
    std::function<ValidationFileChoice()> m_chooseFile;
    bool m_showing = false;

    ControlBinder m_binder;
    QComboBox* m_models = nullptr;
    QComboBox* m_estimator = nullptr;
    QComboBox* m_algorithm = nullptr;
    QComboBox* m_dependent = nullptr;
    QComboBox* m_runs = nullptr;
    QButtonGroup* m_family = nullptr;
    QButtonGroup* m_validation = nullptr;
    QListWidget* m_browser = nullptr;
    QLineEdit* m_seed = nullptr;
    QPushButton* m_setup = nullptr;
    QPushButton* m_run = nullptr;
    QTextEdit* m_output = nullptr;
    QListWidget* m_outputTable = nullptr;
    AtlasCanvasView* m_canvas = nullptr;
};

// Adds the Bayes models window to the page as a tab of its module tabs, reading `dataset` (the application's
// when null), and registers the Bayes windows of the application menu; answers the window.
BayesModelsWindow* addBayesModelsWindow(QWidget* page, std::shared_ptr<const CurrentDataset> dataset);
// The application menu's own Bayes options window and empty network viewer.
void registerBayesMenuWindows();

}  // namespace norvatek
