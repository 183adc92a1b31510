#pragma once
// The model windows in the "Regression & Econometrics" page: one tab each.

class QTabWidget;
class QWidget;

namespace norvatek {

// Adds the tabs to the page (once); returns them.
QTabWidget* addRegressionEconometricsWindows(QWidget* regressionEconometricsPage);

}  // namespace norvatek
