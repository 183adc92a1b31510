#pragma once
// The model windows in the "Regression & Econometrics" page: one tab each.

#include <memory>

class QTabWidget;
class QWidget;

namespace norvatek {

class CurrentDataset;

// Adds the tabs to the page (once), their windows reading `dataset` (the application's when null); returns
// them.
QTabWidget* addRegressionEconometricsWindows(QWidget* regressionEconometricsPage,
                                             std::shared_ptr<const CurrentDataset> dataset);

}  // namespace norvatek
