/*
 * Fills a page with one tab per regression window, at most once per page, and gives the windows a
 * shared dataset.
 */
#include "app/model/RegressionWindows.h"

#include "app/model/DynamicRegressionAnalysisView.h"
#include "app/model/MixedEffectsModelWindow.h"
#include "app/model/RegEconTimeSeriesView.h"

#include <QLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace norvatek {

QTabWidget* addRegressionEconometricsWindows(QWidget* page, std::shared_ptr<const CurrentDataset> dataset) {
    if (!page) return nullptr;
    // The object name marks a page already filled; a second call returns those tabs and ignores
    // its dataset.
    if (auto* tabs = page->findChild<QTabWidget*>(QStringLiteral("regressionEconometricsTabs"))) return tabs;
    auto* tabs = new QTabWidget(page);
    tabs->setObjectName(QStringLiteral("regressionEconometricsTabs"));
    tabs->addTab(new RegEconTimeSeriesView(tabs, dataset), QObject::tr("Econometrics && Time Series"));
    tabs->addTab(new MixedEffectsModelWindow(tabs, dataset), QObject::tr("Mixed Effects"));
    tabs->addTab(new DynamicRegressionAnalysisView(tabs, dataset), QObject::tr("Regression Analysis"));
    // A layout built with the page as parent installs itself there.
    if (!page->layout()) new QVBoxLayout(page);
    page->layout()->addWidget(tabs);
    return tabs;
}

}  // namespace norvatek
