#include "app/shell/MainWindow.h"

#include "app/bayes/BayesModelsWindow.h"
#include "app/bigdata/BigDataPane.h"
#include "app/dataview/DataViewWindowController.h"
#include "app/explorer/ZoridStatDistributionPreferences.h"
#include "app/handbook/HandbookViewer.h"
#include "app/model/RegressionWindows.h"
#include "app/segment/SegmentationWindows.h"
#include "app/shell/BrowserView.h"
#include "app/shell/Messages.h"
#include "app/shell/OffThreadWork.h"
#include "app/shell/TabView.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "app/shell/WindowLayout.h"
#include "app/shell/ZoridStatPreferences.h"
#include "app/text/TextProcessPane.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "platform/StatusLine.h"

#include <QAction>
#include <QUndoStack>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QStatusBar>
#include <QVBoxLayout>

namespace norvatek {
namespace {

struct TabDescription {
    const char* identifier;
    const char* label;
};

constexpr TabDescription kTabs[] = {
    {"welcome", "Welcome"},
    {"handbook_manuals", "Handbook & Manuals"},
    {"statistical_inference", "Statistical Inference"},
    {"regression_econometrics", "Regression & Econometrics"},
    {"segmentation", "Segmentation"},
    {"bayesian_bigdata_text", "Bayesian, Big Data & Text"},
};

// Labels show "&" as it stands, not as the mark of a keyboard shortcut.
QString label(const char* text) {
    return QString::fromUtf8(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace

MainWindow::MainWindow(QWidget* parent, Workspace workspace) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    buildTabs();
    addDistributionExplorer(modulePage(QStringLiteral("statistical_inference")));
    // The workspace's tab goes before the explorer's; its dataset is the one the windows below read.
    std::shared_ptr<const CurrentDataset> dataset;
    if (workspace == Workspace::Own) {
        m_workspace = addStatisticsWorkspace(modulePage(QStringLiteral("statistical_inference")));
        dataset = m_workspace->controller().currentDataset();
    }
    registerDataViewWindow();
    addRegressionEconometricsWindows(modulePage(QStringLiteral("regression_econometrics")), dataset);
    addBayesModelsWindow(modulePage(QStringLiteral("bayesian_bigdata_text")), dataset);
    addBigDataPane(modulePage(QStringLiteral("bayesian_bigdata_text")));
    addTextProcessPane(modulePage(QStringLiteral("bayesian_bigdata_text")), dataset);
    addSegmentationWindows(modulePage(QStringLiteral("segmentation")), dataset);
    buildStatusLine();
    buildMenus();
    restoreWindowGeometry(this);
    m_preferences = new ZoridStatPreferences(this, m_mainView, m_mainTabView, this);
    auto* welcome = modulePage(QStringLiteral("welcome"));
    m_preferences->setWelcomeButtons(
        welcome->findChild<QAbstractButton*>(QStringLiteral("statisticsInferenceButton")),
        welcome->findChild<QAbstractButton*>(QStringLiteral("handbookManualButton")),
        welcome->findChild<QAbstractButton*>(QStringLiteral("regressionEconometricsButton")),
        welcome->findChild<QAbstractButton*>(QStringLiteral("segmentationButton")),
        welcome->findChild<QAbstractButton*>(QStringLiteral("bayesianBigDataButton")));
    m_preferences->awakeFromNib();
}

MainWindow::~MainWindow() {
    saveWindowGeometry(this);
    delete m_preferences;  // before the tab views it is the delegate of
    m_preferences = nullptr;
}

void MainWindow::buildTabs() {
    // The browser view's first tab is replaced by the module tabs when the controller starts.
    m_mainView = new BrowserView(this);
    m_mainView->setObjectName(QStringLiteral("mainView"));
    m_mainView->tabView()->addTab(new QWidget(m_mainView), QString());
    m_mainView->awakeFromNib();

    m_mainTabView = new TabView(m_mainView);
    m_mainTabView->setObjectName(QStringLiteral("tabView"));
    for (const auto& tab : kTabs) {
        QWidget* page = nullptr;
        const QString identifier = QString::fromLatin1(tab.identifier);
        if (identifier == QLatin1String("welcome"))
            page = buildWelcomePage();
        else if (identifier == QLatin1String("handbook_manuals"))
            page = buildHandbookPage();
        else
            page = new QWidget;
        if (!page->layout()) new QVBoxLayout(page);
        // A module's panes bring their own margins: a thin frame around them leaves them the room.
        if (identifier != QLatin1String("welcome")) page->layout()->setContentsMargins(2, 2, 2, 2);
        page->setObjectName(identifier);
        m_mainTabView->addTab(page, label(tab.label));
    }
    // The tabs scroll when the screen is smaller than a module needs, so that the window fits any screen
    // at any scale and tab, with the status line and Stop in view; on a screen of 1280 x 720 points or
    // more nothing scrolls.
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("mainScrollArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(m_mainView);
    setCentralWidget(area);
}

QWidget* MainWindow::buildWelcomePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(48, 36, 48, 36);
    auto* heading =
        new QLabel(tr("<h1>Norvatek</h1><p>A workbench for statistics, econometrics, data mining, "
                      "Bayesian networks and text analytics.</p>"),
                   page);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto* guide =
        new QLabel(tr("The sample dataset is loaded at launch. Load your own data in the Statistical "
                      "Inference module; the analytical modules open once a dataset is loaded. The "
                      "handbooks are in the Help menu."),
                   page);
    guide->setWordWrap(true);
    layout->addWidget(guide);
    const std::pair<const char*, const char*> buttons[] = {
        {"statisticsInferenceButton", "Statistical Inference"},
        {"handbookManualButton", "Handbook & Manuals"},
        {"regressionEconometricsButton", "Regression & Econometrics"},
        {"segmentationButton", "Segmentation"},
        {"bayesianBigDataButton", "Bayesian, Big Data & Text"},
    };
    auto* row = new QHBoxLayout;
    for (const auto& [name, text] : buttons) {
        auto* button = new QPushButton(label(text), page);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumHeight(48);
        row->addWidget(button);
    }
    layout->addSpacing(24);
    layout->addLayout(row);
    layout->addStretch(1);
    return page;
}

QWidget* MainWindow::buildHandbookPage() {
    return new HandbookViewer;
}

void MainWindow::buildStatusLine() {
    auto* line = new QWidget(this);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(4, 2, 4, 2);
    m_msgTxtFieldObj = new QLineEdit(line);
    m_msgTxtFieldObj->setObjectName(QStringLiteral("msgTxtFieldObj"));
    m_msgTxtFieldObj->setReadOnly(true);
    m_progressInd = new QProgressBar(line);
    m_progressInd->setObjectName(QStringLiteral("progressInd"));
    m_progressInd->setRange(0, 1);
    m_progressInd->setValue(0);
    m_progressInd->setTextVisible(false);
    m_progressInd->setMaximumWidth(160);
    m_executionModelStopButton = new QPushButton(QStringLiteral("Stop"), line);
    m_executionModelStopButton->setObjectName(QStringLiteral("executionModelStopButton"));
    m_executionModelStopButton->setEnabled(false);  // enabled when launching finishes
    // The one control a user can use while work runs off the interface thread.
    letInputThroughWhileWorking(m_executionModelStopButton);
    layout->addWidget(m_msgTxtFieldObj, 1);
    layout->addWidget(m_progressInd);
    layout->addWidget(m_executionModelStopButton);
    statusBar()->addPermanentWidget(line, 1);

    // The status line speaks of the pane it was set in: its last idle text there is kept, and shown again
    // when that pane comes back into view.
    connect(m_msgTxtFieldObj, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_showingPaneStatus && !platform::statusMessageBusy()) m_paneStatus[paneInView()] = text;
    });
    connect(m_mainTabView, &QTabWidget::currentChanged, this, [this] {
        // A module's own tab view (made with its panes, after this window) reports its changes too.
        if (QWidget* page = m_mainTabView->currentWidget())
            for (QTabWidget* tabs : page->findChildren<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly))
                connect(tabs, &QTabWidget::currentChanged, this, &MainWindow::showStatusOfPaneInView,
                        Qt::UniqueConnection);
        showStatusOfPaneInView();
    });
}

QWidget* MainWindow::paneInView() const {
    QWidget* page = m_mainTabView->currentWidget();
    if (!page) return nullptr;
    for (QTabWidget* tabs : page->findChildren<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (tabs->currentWidget()) return tabs->currentWidget();
    return page;
}

void MainWindow::showStatusOfPaneInView() {
    // Only while this window's line shows what the application said last (another window may hold the
    // status line), and never over work that goes on.
    if (platform::statusMessageBusy() || platform::computationRunning() ||
        m_msgTxtFieldObj->text().toStdString() != platform::currentStatusMessage())
        return;
    const QString wanted = m_paneStatus.value(paneInView(), QString::fromUtf8(shellmsg::kReady));
    if (wanted == m_msgTxtFieldObj->text()) return;
    m_showingPaneStatus = true;
    platform::clearMessage(wanted.toStdString());
    m_showingPaneStatus = false;
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("File"));
    m_items.open = file->addAction(QStringLiteral("Open..."));
    m_items.open->setEnabled(false);  // the window is open
    m_items.close = file->addAction(QStringLiteral("Close"));
    m_items.save = file->addAction(QStringLiteral("Save"));
    file->addSeparator();
    m_items.quit = file->addAction(QStringLiteral("Quit"));
    m_items.quit->setShortcut(QKeySequence::Quit);

    // Undo and redo act on the undo manager the delegate answers for this window.
    m_items.edit = menuBar()->addMenu(tr("Edit"));
    m_items.undo = m_items.edit->addAction(QStringLiteral("Undo"));
    m_items.undo->setShortcut(QKeySequence::Undo);
    m_items.redo = m_items.edit->addAction(QStringLiteral("Redo"));
    m_items.redo->setShortcut(QKeySequence::Redo);

    QMenu* windows = menuBar()->addMenu(tr("Window"));
    m_items.dataView = windows->addAction(QStringLiteral("Data View"));
    m_items.bayesOptions = windows->addAction(QStringLiteral("Bayes Models Options"));
    m_items.textOptions = windows->addAction(QStringLiteral("Text Analysis Options"));
    m_items.visualization = windows->addAction(QStringLiteral("Sentiment Analysis Visualization"));
    m_items.bayesVisualization = windows->addAction(QStringLiteral("Bayes Network Visualization"));

    QMenu* help = menuBar()->addMenu(tr("Help"));
    m_items.welcome = help->addAction(QStringLiteral("Welcome"));
    m_items.readMe = help->addAction(QStringLiteral("Read Me"));
    m_items.manual = help->addAction(QStringLiteral("Norvatek Manual"));
    m_items.handbook = help->addAction(QStringLiteral("Norvatek Handbook"));
    QAction* userManual = help->addAction(QStringLiteral("Modules User Manual"));
    connect(userManual, &QAction::triggered, this,
            [this, userManual] { m_preferences->showHelp(userManual); });
    help->addSeparator();
    QAction* credits = help->addAction(QStringLiteral("Credits"));
    connect(credits, &QAction::triggered, this, [this, credits] { m_preferences->openReadMe(credits); });
    m_items.webPage = help->addAction(QStringLiteral("Norvatek on the Web"));
}

void MainWindow::connectDelegate(VozazovStatAppDelegate& delegate) {
    delegate.setWindow(this);
    delegate.setMsgTxtFieldObj(m_msgTxtFieldObj);
    delegate.setProgressInd(m_progressInd);
    delegate.setExecutionModelStopButton(m_executionModelStopButton);
    using Action = void (VozazovStatAppDelegate::*)(QObject*);
    const std::pair<QAction*, Action> items[] = {
        {m_items.open, &VozazovStatAppDelegate::deminiaturize},
        {m_items.close, &VozazovStatAppDelegate::miniaturize},
        {m_items.bayesOptions, &VozazovStatAppDelegate::showBayesOptionsPanel},
        {m_items.textOptions, &VozazovStatAppDelegate::showTextOptionsPanel},
        {m_items.visualization, &VozazovStatAppDelegate::showVisualizationPanel},
        {m_items.bayesVisualization, &VozazovStatAppDelegate::showBayesNetVisualizationPanel},
        {m_items.welcome, &VozazovStatAppDelegate::openWelcome},
        {m_items.readMe, &VozazovStatAppDelegate::openReadMe},
        {m_items.manual, &VozazovStatAppDelegate::openHelp},
        {m_items.handbook, &VozazovStatAppDelegate::showHelp},
        {m_items.webPage, &VozazovStatAppDelegate::openInSafari},
    };
    for (const auto& [item, action] : items)
        connect(item, &QAction::triggered, &delegate,
                [&delegate, item = item, action = action] { (delegate.*action)(item); });
    // The current dataset's data view, the window of the workspace's "Show Data..."; the delegate's own,
    // empty, in a window that holds no workspace.
    connect(m_items.dataView, &QAction::triggered, &delegate, [this, &delegate] {
        if (auto* workspace = findChild<DynamicStatisticsPane*>())
            workspace->showData();
        else
            delegate.showDataViewPanel(m_items.dataView);
    });
    // Help documents that no desktop application takes show in the handbook tab.
    VozazovStatAppDelegate::setDocumentViewer(
        [window = QPointer<MainWindow>(this)](const QString& path) { return window && window->showDocument(path); });
    connect(m_items.quit, &QAction::triggered, &delegate, &VozazovStatAppDelegate::terminate);
    connect(m_items.save, &QAction::triggered, &delegate, [&delegate, item = m_items.save] { delegate.saveAction(item); });
    // The window's undo manager is asked for when the Edit menu opens (which opens the data store).
    connect(m_items.edit, &QMenu::aboutToShow, this, [this, &delegate] {
        QUndoStack* stack = delegate.windowWillReturnUndoManager(this);
        m_items.undo->setEnabled(stack && stack->canUndo());
        m_items.redo->setEnabled(stack && stack->canRedo());
    });
    connect(m_items.undo, &QAction::triggered, this, [this, &delegate] {
        if (QUndoStack* stack = delegate.windowWillReturnUndoManager(this)) stack->undo();
    });
    connect(m_items.redo, &QAction::triggered, this, [this, &delegate] {
        if (QUndoStack* stack = delegate.windowWillReturnUndoManager(this)) stack->redo();
    });
    // The text panel's application-controller reference: its word selection then uses the chosen options.
    for (auto* pane : findChildren<TextProcessPane*>()) pane->controller().appControl = &delegate;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    saveWindowGeometry(this);
    QMainWindow::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_fittedToScreen) return;
    m_fittedToScreen = true;
    // The window manager adds its frame after the window is shown: the window's place and size came from
    // its screen (restoreWindowGeometry), and only the frame may now reach past the screen's free area.
    QTimer::singleShot(0, this, [this] {
        if (frameGeometry() != geometry()) fitWindowToScreen(this);
    });
}

bool MainWindow::showDocument(const QString& path) {
    auto* handbook = qobject_cast<HandbookViewer*>(modulePage(QStringLiteral("handbook_manuals")));
    if (!handbook || !handbook->showDocument(path)) return false;
    m_mainTabView->selectTabViewItem(handbook);
    return true;
}

QWidget* MainWindow::modulePage(const QString& identifier) const {
    return tabViewItemWithIdentifier(m_mainTabView, identifier);
}

QAction* MainWindow::menuItem(const QString& title) const {
    return mainMenuItem(this, title);
}

namespace {

QAction* findItem(const QList<QAction*>& actions, const QString& title) {
    for (QAction* action : actions) {
        if (action->text() == title) return action;
        if (QMenu* menu = action->menu())
            if (QAction* found = findItem(menu->actions(), title)) return found;
    }
    return nullptr;
}

}  // namespace

QAction* mainMenuItem(const QMainWindow* window, const QString& title) {
    return window ? findItem(window->menuBar()->actions(), title) : nullptr;
}

}  // namespace norvatek
