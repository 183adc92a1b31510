#pragma once
// The controller of the main window: the module tabs, the data gate of the analytical tabs, the window
// title that follows the selected module, and the welcome page's buttons that jump to a module.
//
// It learns that a dataset exists only from "DataDidChangeNotification" together with the workspace's
// answer to "is a dataset loaded?" (CurrentDataset.h); it never calls the module panes.

#include "app/shell/BrowserView.h"
#include "app/shell/TabView.h"

#include "platform/JsonValue.h"

#include <nlohmann/json_fwd.hpp>

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <string>

class QAbstractButton;
class QMainWindow;

namespace norvatek {

class ZoridStatPreferences : public QObject, public TabViewDelegate {
    Q_OBJECT
public:
    // The main window, its tabbed container and the module tab view, whose delegate this becomes.
    ZoridStatPreferences(QMainWindow* window, BrowserView* mainView, TabView* mainTabView,
                         QObject* parent = nullptr);
    ~ZoridStatPreferences() override;

    // The welcome page's module buttons; each is connected to its welcome action.
    void setWelcomeButtons(QAbstractButton* statisticsInferenceButton, QAbstractButton* handbookManualButton,
                           QAbstractButton* regressionEconometricsButton, QAbstractButton* segmentationButton,
                           QAbstractButton* bayesianBigDataButton);

    // Start-up: observes "DataDidChangeNotification", reads the tab labels resource, makes the module tabs
    // the main view's primary tab and selects "welcome" with the start-up title (initialDistribution).
    void awakeFromNib();
    void initialDistribution();
    // "DataDidChangeNotification": opens the data gate when a dataset is loaded and, with `announce`, says
    // "Data loaded.".
    void newDataLoaded(bool announce = true);

    bool dataLoaded() const { return m_dataLoaded; }
    const nlohmann::ordered_json& dictionaryTabLabelsActions() const { return m_dictionaryTabLabelsActions; }
    const std::string& applicationSupportFolder() const { return m_applicationSupportFolder; }

    // The gate: "welcome" and "handbook_manuals" always open; the analytical tabs need data, and three of
    // them show a notice when they open.
    bool tabViewShouldSelectTabViewItem(TabView* tabView, QWidget* item) override;
    // Sets the title of the module about to be shown.
    void tabViewWillSelectTabViewItem(TabView* tabView, QWidget* item) override;
    void tabViewDidSelectTabViewItem(TabView* tabView, QWidget* item) override;

    // Forwards to the main view.
    void setPrimaryTabItemView(QWidget* view) { m_mainView->setPrimaryTabItemView(view); }
    void setTabItemViewTitle(QWidget* identifier, const QString& title) {
        m_mainView->setTabItemViewTitle(identifier, title);
    }
    std::optional<QString> tabItemViewTitle(QWidget* identifier) const {
        return m_mainView->tabItemViewTitle(identifier);
    }
    void setActiveTabToPrimaryTab() { m_mainView->setActiveTabToPrimaryTab(); }

public slots:
    // Title actions: the main window's title names the module.
    void statisticsInferenceModule(QObject* sender = nullptr);
    void handbookManualModule(QObject* sender = nullptr);
    void regressionEconometricsModule(QObject* sender = nullptr);
    void segmentationModule(QObject* sender = nullptr);
    void bayesianBigDataModule(QObject* sender = nullptr);
    // Welcome actions: ask for a module's tab, through the gate as a click would.
    void welcomeStatisticsInferenceModule(QObject* sender = nullptr);
    void welcomeHandbookManualModule(QObject* sender = nullptr);
    void welcomeRegressionEconometricsModule(QObject* sender = nullptr);
    void welcomeSegmentationModule(QObject* sender = nullptr);
    void welcomeBayesianBigDataModule(QObject* sender = nullptr);
    // In the main view's tab view: the second tab when there are several, else the first.
    void buttonPressed(QObject* sender = nullptr);
    // In the main view's tab view: the tab whose identifier (view) is the sender.
    void buttonPressedLabel(QObject* sender);
    // Opens the "Credits" document and the modules' user manual.
    void openReadMe(QObject* sender = nullptr);
    void showHelp(QObject* sender = nullptr);
    void windowWillClose(QObject* closingWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setModuleTitle(const QString& identifier);
    void selectModule(const char* identifier);
    void refuseWithoutData();

    QPointer<QMainWindow> m_window;
    QPointer<BrowserView> m_mainView;
    QPointer<TabView> m_mainTabView;
    platform::JsonValue m_dictionaryTabLabelsActions = platform::JsonValue::object();
    bool m_dataLoaded = false;
    std::string m_applicationSupportFolder;
};

}  // namespace norvatek
