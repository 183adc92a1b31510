// The Bayes windows the application menu opens: an options window of its own (its controls disabled until
// a model is set up in it) and an empty network viewer.
#include "app/bayes/BayesModelsWindow.h"
#include "app/bayes/BayesOptionsWindow.h"
#include "app/bayes/BayesVisualizationWindow.h"
#include "app/shell/AuxiliaryWindows.h"

namespace norvatek {

namespace {

class MenuOptionsController : public AuxiliaryWindowController {
public:
    MenuOptionsController() : m_window(m_model) {}
    QWidget* window() override { return &m_window; }
    void showWindow(QObject* sender) override {
        m_model.visible = true;
        m_model.closed = false;
        m_window.showModel();
        AuxiliaryWindowController::showWindow(sender);
    }

private:
    BayesModelsOptionsController m_model;
    BayesOptionsWindow m_window;
};

class MenuViewerController : public AuxiliaryWindowController {
public:
    QWidget* window() override { return &m_window; }

private:
    BayesVisualizationWindow m_window;
};

}  // namespace

void registerBayesMenuWindows() {
    setAuxiliaryWindowFactory(AuxiliaryWindow::BayesOptions, [] { return std::make_unique<MenuOptionsController>(); });
    setAuxiliaryWindowFactory(AuxiliaryWindow::BayesVisualization,
                              [] { return std::make_unique<MenuViewerController>(); });
}

}  // namespace norvatek
