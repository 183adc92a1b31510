#pragma once
// The main window: the module tabs inside the tabbed container, the welcome page, the menus and the
// status line (status field, progress indicator, stop button). It creates its controller,
// ZoridStatPreferences, and connects the menus and the status line to the application delegate.
//
// Module panes go into their tab's page: modulePage("segmentation")->layout()->addWidget(pane).
//
// The application's window builds the statistics workspace itself, before the windows that read a dataset
// (the model, Bayes, text and segmentation windows), and hands each of them that workspace's current
// dataset, so that every window of this window reads this workspace's data whatever other workspace
// exists. A window built without it (as tests build one around a workspace of their own) leaves those
// windows reading the application's dataset.

#include <QHash>
#include <QMainWindow>
#include <QString>

class QAction;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

namespace norvatek {

class BrowserView;
class DynamicStatisticsPane;
class TabView;
class VozazovStatAppDelegate;
class ZoridStatPreferences;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    enum class Workspace { None, Own };
    explicit MainWindow(QWidget* parent = nullptr, Workspace workspace = Workspace::None);
    ~MainWindow() override;

    // Connects the status line, the stop button and the menus to the delegate, and makes this its window.
    void connectDelegate(VozazovStatAppDelegate& delegate);

    BrowserView* mainView() const { return m_mainView; }
    TabView* tabView() const { return m_mainTabView; }
    ZoridStatPreferences* preferences() const { return m_preferences; }
    // The workspace the window built, or nullptr.
    DynamicStatisticsPane* statisticsWorkspace() const { return m_workspace; }
    // The page of a module tab by identifier ("welcome", "segmentation", ...), or nullptr.
    QWidget* modulePage(const QString& identifier) const;
    QLineEdit* msgTxtFieldObj() const { return m_msgTxtFieldObj; }
    QProgressBar* progressInd() const { return m_progressInd; }
    QPushButton* executionModelStopButton() const { return m_executionModelStopButton; }
    // A main-menu item by its title ("Open...", "Close", "Read Me", ...), or nullptr.
    QAction* menuItem(const QString& title) const;
    // Shows the PDF document at `path` in the handbook tab; false when it cannot be read.
    bool showDocument(const QString& path);

protected:
    // The size and place the user left the window at are kept for the next start.
    void closeEvent(QCloseEvent* event) override;
    // Once shown (its frame known), the window is fitted into its screen's free area.
    void showEvent(QShowEvent* event) override;

private:
    void buildTabs();
    QWidget* buildWelcomePage();
    QWidget* buildHandbookPage();
    void buildStatusLine();
    void buildMenus();
    // The pane in view: the page of the module tab's own tab view, or the module tab's page.
    QWidget* paneInView() const;
    // Shows on the status line what it last said in the pane now in view ("Ready" when it said nothing
    // there), unless work is going on: "Segmentation Failed" stood over the Distributions tab.
    void showStatusOfPaneInView();

    BrowserView* m_mainView = nullptr;
    TabView* m_mainTabView = nullptr;
    ZoridStatPreferences* m_preferences = nullptr;
    DynamicStatisticsPane* m_workspace = nullptr;
    QLineEdit* m_msgTxtFieldObj = nullptr;
    QProgressBar* m_progressInd = nullptr;
    QPushButton* m_executionModelStopButton = nullptr;
    // What the status line last said in each pane, once it had ended (an idle text).
    QHash<const QWidget*, QString> m_paneStatus;
    bool m_showingPaneStatus = false;
    bool m_fittedToScreen = false;
    // Menu items whose actions belong to the delegate, connected by connectDelegate.
    struct DelegateItems {
        QAction* open = nullptr;
        QAction* close = nullptr;
        QAction* quit = nullptr;
        QAction* save = nullptr;
        QMenu* edit = nullptr;
        QAction* undo = nullptr;
        QAction* redo = nullptr;
        QAction* dataView = nullptr;
        QAction* bayesOptions = nullptr;
        QAction* textOptions = nullptr;
        QAction* visualization = nullptr;
        QAction* bayesVisualization = nullptr;
        QAction* readMe = nullptr;
        QAction* manual = nullptr;
        QAction* welcome = nullptr;
        QAction* handbook = nullptr;
        QAction* webPage = nullptr;
    } m_items;
};

// An item of a window's main menu by its title, or nullptr.
QAction* mainMenuItem(const QMainWindow* window, const QString& title);

}  // namespace norvatek
