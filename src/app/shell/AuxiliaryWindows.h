#pragma once
// The windows opened from the application menu rather than from a module pane. The application delegate
// creates each controller on first use, through the factory registered for its window, and keeps it.
//
// The modules that own these windows register their controllers' factories at start-up
// (setAuxiliaryWindowFactory); a window whose module has registered none opens as an empty window with
// its title, so the menu always works.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace norvatek {

enum class AuxiliaryWindow { DataView, BayesOptions, TextOptions, Visualization, BayesVisualization };

// A window controller: owns its window, which it creates and fills when it is created.
class AuxiliaryWindowController {
public:
    virtual ~AuxiliaryWindowController() = default;
    virtual QWidget* window() = 0;
    // Brings the window to the front; `sender` is the object that asked.
    virtual void showWindow(QObject* sender);
};

using AuxiliaryWindowFactory = std::function<std::unique_ptr<AuxiliaryWindowController>()>;

// Registers the factory of one window; an empty factory restores the empty window.
void setAuxiliaryWindowFactory(AuxiliaryWindow which, AuxiliaryWindowFactory factory);

// A controller made by the registered factory, or one of an empty window.
std::unique_ptr<AuxiliaryWindowController> makeAuxiliaryWindowController(AuxiliaryWindow which);

// The title an empty window of that kind carries until its module provides the real one.
QString auxiliaryWindowTitle(AuxiliaryWindow which);

}  // namespace norvatek
