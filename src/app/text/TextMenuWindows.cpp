// The text module's windows the application menu opens: a word-selection options window of its own (the
// text panel keeps another, which it sets up before each run) and the 3-D network viewer, which shows an
// empty scene until a module builds one in a viewer of its own.
#include "app/shell/AuxiliaryWindows.h"
#include "app/text/TextOptionsWindow.h"
#include "app/text/TextProcessPane.h"
#include "app/visual/VisualizationController.h"

namespace norvatek {

namespace {

class MenuTextOptionsController : public AuxiliaryWindowController {
public:
    QWidget* window() override { return &m_window; }

private:
    TextOptionsWindow m_window;
};

class MenuVisualizationController : public AuxiliaryWindowController {
public:
    QWidget* window() override { return &m_window; }

private:
    VisualizationController m_window;
};

}  // namespace

void registerTextMenuWindows() {
    setAuxiliaryWindowFactory(AuxiliaryWindow::TextOptions,
                              [] { return std::make_unique<MenuTextOptionsController>(); });
    setAuxiliaryWindowFactory(AuxiliaryWindow::Visualization,
                              [] { return std::make_unique<MenuVisualizationController>(); });
}

}  // namespace norvatek
