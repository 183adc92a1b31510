// The main window as a user meets it: launch, the status line, the module tabs and their data gate, the
// stop button, the menus and quitting.

#include "ShellFixture.h"
#include "app/bayes/BayesModelsWindow.h"
#include "app/model/RegEconTimeSeriesView.h"
#include "app/segment/SegmentationWindows.h"
#include "app/handbook/HandbookViewer.h"
#include "app/handbook/PDFViewerController.h"
#include "app/handbook/SourceListViews.h"
#include "app/shell/BrowserView.h"
#include "app/shell/DesktopOpener.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Messages.h"
#include "app/shell/Notifications.h"
#include "app/shell/TabView.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "app/shell/WindowLayout.h"
#include "app/shell/ZoridStatPreferences.h"
#include "app/text/TextOptionsWindow.h"
#include "app/text/TextProcessPane.h"
#include "app/visual/VisualizationController.h"
#include "app/bayes/BayesOptionsWindow.h"
#include "app/bayes/BayesVisualizationWindow.h"
#include "app/dataview/DataViewWindowController.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "platform/ApplicationLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/StatusLine.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <optional>

using namespace norvatek;
using norvatek::testing::QuitEndsWithTheTest;
using norvatek::testing::ShellTest;

namespace {

const std::string kTitlePrefix =
    "Norvatek\u2122: Statistics, Econometrics, Data Mining, Bayesian Network & Text Analytics";

// The application as runApplication builds it, without the event loop.
struct Workbench {
    VozazovStatAppDelegate delegate;
    MainWindow window;

    Workbench() {
        window.connectDelegate(delegate);
        window.show();
    }
    void launch() {
        delegate.applicationDidFinishLaunching();
        QCoreApplication::processEvents();
    }
    QString current() const { return window.tabView()->currentWidget()->objectName(); }
    int indexOf(const char* identifier) const {
        return window.tabView()->indexOf(window.modulePage(QString::fromLatin1(identifier)));
    }
    void clickTab(const char* identifier) {
        QTabBar* bar = window.tabView()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(indexOf(identifier)).center());
    }
    // The title as the window shows it with nothing unsaved.
    std::string title() const { return window.windowTitle().remove(QStringLiteral("[*]")).toStdString(); }
};

void postDataDidChange() {
    platform::NotificationCenter::defaultCenter().post(notifications::kDataDidChange);
}

// The desktop's opener and its query of the application registered for PDF, without the desktop: the opener
// records each file and takes it or not (or keeps the answer for later when `takes` is empty); the query
// answers `viewer` (empty: the desktop has no viewer of PDF).
struct RecordingOpener {
    explicit RecordingOpener(std::optional<bool> takes, QString viewer = QStringLiteral("viewer.desktop")) {
        previous = setDesktopOpener([this, takes](const QString& path, OpenerAnswer answer) {
            paths << path;
            if (takes)
                answer(*takes);
            else
                pending = std::move(answer);
        });
        previousQuery = setDefaultApplicationQuery([this, viewer](const QString& type, ApplicationAnswer answer) {
            queried << type;
            answer(viewer);
        });
    }
    ~RecordingOpener() {
        setDesktopOpener(previous);
        setDefaultApplicationQuery(previousQuery);
    }
    QStringList paths;
    QStringList queried;
    OpenerAnswer pending;
    DesktopOpener previous;
    ApplicationQuery previousQuery;
};

// The Help menu's documents by item, with their files.
const std::pair<const char*, const char*> kHelpDocuments[] = {
    {"Welcome", "Welcome.pdf"},
    {"Read Me", "ReadMe.pdf"},
    {"Norvatek Manual", "NorvatekManual.pdf"},
    {"Norvatek Handbook", "Norvatek.pdf"},
    {"Modules User Manual", "NorvatekUserManual.pdf"},
    {"Credits", "Credits.rtf"},
};

}  // namespace

using MainWindowTest = ShellTest;

TEST_F(MainWindowTest, LaunchPostsTheNotificationAndLeavesTheStatusLineReady) {
    int launched = 0;
    int observer = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, notifications::kApplicationDidLaunch, [&](const platform::Notification&) { ++launched; });
    writeFile(caches() / "old-run" / "result.txt", "x");
    Workbench app;
    QSignalSpy shown(app.window.msgTxtFieldObj(), &QLineEdit::textChanged);

    VozazovStatAppDelegate::setMessage("before launch");  // no status field yet: nothing shows
    EXPECT_TRUE(app.window.msgTxtFieldObj()->text().isEmpty());
    EXPECT_FALSE(app.window.executionModelStopButton()->isEnabled());

    app.launch();
    platform::NotificationCenter::defaultCenter().removeObserver(&observer);

    EXPECT_EQ(launched, 1);
    ASSERT_EQ(shown.count(), 2);
    EXPECT_EQ(shown.at(0).at(0).toString(), QStringLiteral("Finished Launching"));
    EXPECT_EQ(shown.at(1).at(0).toString(), QStringLiteral("Ready"));
    EXPECT_TRUE(app.window.msgTxtFieldObj()->styleSheet().contains("rgb(128, 128, 128)"));
    EXPECT_EQ(app.window.progressInd()->maximum(), 1);  // stopped
    EXPECT_TRUE(app.window.executionModelStopButton()->isEnabled());
    EXPECT_TRUE(std::filesystem::is_empty(caches()));
    EXPECT_EQ(app.current(), QStringLiteral("welcome"));
    EXPECT_EQ(app.title(), shellmsg::kStartupTitle);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(MainWindowTest, StatusLineShowsMessagesOnGreenAndIdleTextsOnGrey) {
    Workbench app;
    app.launch();
    platform::startProgress();
    EXPECT_EQ(app.window.progressInd()->maximum(), 0);  // busy
    VozazovStatAppDelegate::setMessage("Fitting the model");
    EXPECT_EQ(app.window.msgTxtFieldObj()->text(), QStringLiteral("Fitting the model"));
    EXPECT_TRUE(app.window.msgTxtFieldObj()->styleSheet().contains("rgb(0, 255, 0)"));
    EXPECT_EQ(app.window.progressInd()->maximum(), 1);
    VozazovStatAppDelegate::clearMessage("Done");
    EXPECT_EQ(app.window.msgTxtFieldObj()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(app.window.msgTxtFieldObj()->styleSheet().contains("rgb(128, 128, 128)"));
}

// A long message (a big-data job's closing line) shows from its start, set smaller to be seen whole, on a
// small laptop's screen; the line showed its end, cut at its start. A short one keeps the line's size.
TEST_F(MainWindowTest, ALongStatusLineIsSeenFromItsStart) {
    Workbench app;
    app.window.resize(1366, 768);
    app.launch();
    QLineEdit* line = app.window.msgTxtFieldObj();
    const QFont usual = line->font();
    const QString text = QStringLiteral(
        "Header and summary statistics: 12 files of 1,048,576 rows read in 256 chunks; 3 columns without a "
        "value in every chunk have no quartiles: Ozone, Solar.R, Wind; the report is in the output view");
    VozazovStatAppDelegate::clearMessage(text.toStdString());
    EXPECT_EQ(line->text(), text);
    EXPECT_EQ(line->cursorPosition(), 0);
    EXPECT_EQ(line->toolTip(), text);
    QStyleOptionFrame option;
    option.initFrom(line);
    const QRect room = line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line);
    EXPECT_LE(QFontMetrics(line->font()).horizontalAdvance(text), room.width()) << line->font().pointSizeF();
    EXPECT_GE(line->font().pointSizeF(), 7.0);
    VozazovStatAppDelegate::clearMessage("Ready");
    EXPECT_EQ(line->font().pointSizeF(), usual.pointSizeF());
}

TEST_F(MainWindowTest, ShowsTheSixModuleTabsWithTheirIdentifiers) {
    Workbench app;
    const QStringList labels = {
        "Welcome",      "Handbook & Manuals",       "Statistical Inference", "Regression & Econometrics",
        "Segmentation", "Bayesian, Big Data & Text"};
    const QStringList identifiers = {
        "welcome",      "handbook_manuals",     "statistical_inference", "regression_econometrics",
        "segmentation", "bayesian_bigdata_text"};
    ASSERT_EQ(app.window.tabView()->count(), labels.size());
    for (int i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(app.window.tabView()->tabText(i).replace("&&", "&"), labels[i]);  // "&&" shows one "&"
        EXPECT_EQ(app.window.tabView()->widget(i)->objectName(), identifiers[i]);
    }
    // The module tabs are the main view's primary tab, whose own tab bar stays hidden.
    EXPECT_EQ(app.window.mainView()->primaryTabItemView(), app.window.tabView());
    EXPECT_TRUE(app.window.tabView()->isVisible());
    EXPECT_FALSE(app.window.mainView()->tabView()->tabBar()->isVisible());
}

TEST_F(MainWindowTest, AnalyticalTabsAreRefusedUntilADatasetIsLoaded) {
    Workbench app;
    app.launch();

    app.clickTab("segmentation");
    EXPECT_EQ(app.current(), QStringLiteral("welcome"));
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, shellmsg::kRequiresData);
    EXPECT_EQ(alerts().last().informativeText, shellmsg::kRequiresDataInfo);

    // The welcome buttons and the keyboard (a plain change of index) pass through the same gate.
    app.window.modulePage("welcome")->findChild<QPushButton*>("statisticsInferenceButton")->click();
    app.window.tabView()->setCurrentIndex(app.indexOf("bayesian_bigdata_text"));
    EXPECT_EQ(app.current(), QStringLiteral("welcome"));
    EXPECT_EQ(alerts().count(), 3u);

    // A change of the data without a dataset opens nothing and says nothing.
    postDataDidChange();
    EXPECT_FALSE(app.window.preferences()->dataLoaded());
    EXPECT_EQ(alerts().count(), 3u);

    alerts().clear();
    app.clickTab("handbook_manuals");
    EXPECT_EQ(app.current(), QStringLiteral("handbook_manuals"));
    EXPECT_EQ(app.title(), kTitlePrefix + " ->Handbook & Manuals");
    app.clickTab("welcome");
    EXPECT_EQ(app.current(), QStringLiteral("welcome"));
    EXPECT_EQ(app.title(), kTitlePrefix + "  Welcome");
    EXPECT_TRUE(alerts().empty());
}

// The status line speaks of the pane in view: a segmentation run's "Segmentation Failed" is not shown over
// the Distributions tab (it was), and comes back with the segmentation tab; the text of work going on stays
// whatever tab is chosen.
TEST_F(MainWindowTest, TheStatusLineShowsWhatItSaidInThePaneInView) {
    Workbench app;
    app.launch();
    setDatasetLoadedQuery([] { return true; });
    postDataDidChange();
    const auto shown = [&app] { return app.window.msgTxtFieldObj()->text().toStdString(); };
    app.clickTab("segmentation");
    platform::clearMessage("Segmentation Failed");
    app.clickTab("statistical_inference");
    auto* inner = app.window.modulePage(QStringLiteral("statistical_inference"))
                      ->findChild<QTabWidget*>(QStringLiteral("statisticalInferenceTabs"));
    ASSERT_NE(inner, nullptr);
    inner->setCurrentIndex(inner->count() - 1);
    ASSERT_EQ(inner->tabText(inner->currentIndex()), QStringLiteral("Distributions"));
    EXPECT_EQ(shown(), "Ready");
    EXPECT_EQ(platform::currentStatusMessage(), "Ready");
    platform::clearMessage("Probabilities computed");
    app.clickTab("segmentation");
    EXPECT_EQ(shown(), "Segmentation Failed");
    app.clickTab("statistical_inference");
    EXPECT_EQ(shown(), "Probabilities computed");
    platform::setMessage("Segmentation running");
    app.clickTab("segmentation");
    EXPECT_EQ(shown(), "Segmentation running");
    EXPECT_TRUE(platform::statusMessageBusy());
}

TEST_F(MainWindowTest, ADatasetOpensTheTabsWithTheirNoticesAndTitles) {
    Workbench app;
    app.launch();
    setDatasetLoadedQuery([] { return true; });
    postDataDidChange();
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, "Data loaded.");
    EXPECT_EQ(alerts().last().informativeText, shellmsg::kDataLoadedInfo);
    alerts().clear();

    app.clickTab("statistical_inference");  // opens silently
    EXPECT_EQ(app.current(), QStringLiteral("statistical_inference"));
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(app.title(), kTitlePrefix + " -> Statistical Inference");

    struct Case {
        const char* identifier;
        const char* notice;
        std::string title;
    };
    const Case cases[] = {
        {"segmentation", shellmsg::kSegmentationNotice, kTitlePrefix + " ->Segmentation"},
        {"regression_econometrics", shellmsg::kRegressionNotice,
         kTitlePrefix + " -> Regression & Econometrics"},
        {"bayesian_bigdata_text", shellmsg::kBayesianNotice, kTitlePrefix + " -> Bayesian, Big Data & Text"},
    };
    for (const auto& c : cases) {
        alerts().clear();
        app.clickTab(c.identifier);
        EXPECT_EQ(app.current(), QString::fromLatin1(c.identifier));
        ASSERT_EQ(alerts().count(), 1u) << c.identifier;
        EXPECT_EQ(alerts().last().title, c.notice);
        EXPECT_EQ(app.title(), c.title);
    }

    // Every later load says so again; the gate stays open.
    alerts().clear();
    setDatasetLoadedQuery({});
    postDataDidChange();
    setDatasetLoadedQuery([] { return true; });
    postDataDidChange();
    EXPECT_EQ(alerts().count(), 1u);
    EXPECT_TRUE(app.window.preferences()->dataLoaded());
}

TEST_F(MainWindowTest, ButtonPressedSelectsTheSecondTabOfTheMainViewWhenThereIsOne) {
    Workbench app;
    BrowserView* view = app.window.mainView();
    app.window.preferences()->buttonPressed();
    EXPECT_EQ(view->activeTabItemView(), app.window.tabView());  // a single tab: the first
    auto* extra = new QWidget;
    view->createNewTabWithView(extra, false);
    app.window.preferences()->buttonPressed();
    EXPECT_EQ(view->activeTabItemView(), extra);
    app.window.preferences()->buttonPressedLabel(app.window.tabView());
    EXPECT_EQ(view->activeTabItemView(), app.window.tabView());
}

TEST_F(MainWindowTest, StopButtonAsksOnlyWhileAComputationRunsAndOkStops) {
    Workbench app;
    app.launch();
    QTest::mouseClick(app.window.executionModelStopButton(), Qt::LeftButton);
    EXPECT_TRUE(alerts().empty());  // nothing running: nothing to ask
    {
        platform::StopScope computation;
        alerts().scriptAnswer(1);  // "Continue"
        QTest::mouseClick(app.window.executionModelStopButton(), Qt::LeftButton);
        EXPECT_FALSE(platform::stopRequested());
        alerts().scriptAnswer(0);  // "Ok"
        QTest::mouseClick(app.window.executionModelStopButton(), Qt::LeftButton);
        EXPECT_TRUE(platform::stopRequested());
        EXPECT_TRUE(platform::pollStopRequest());
    }
    ASSERT_EQ(alerts().count(), 2u);
    EXPECT_EQ(alerts().last().title, "Please Select Ok to stop, and Continue to continue.");
    EXPECT_EQ(alerts().last().informativeText, "You Selected to stop the execution of the model.");
    EXPECT_EQ(alerts().last().buttons, (std::vector<std::string>{"Ok", "Continue"}));
    EXPECT_TRUE(app.window.isVisible());  // the application goes on
}

TEST_F(MainWindowTest, ClosingTheMainWindowQuitsAfterEmptyingCaches) {
    const QuitEndsWithTheTest quitEnds;
    Workbench app;
    app.launch();
    QSignalSpy quitting(&app.delegate, &VozazovStatAppDelegate::applicationWillTerminate);
    writeFile(caches() / "run.tmp", "x");
    writeFile(support() / "TestDataCSV.csv", "kept");
    app.window.close();
    EXPECT_EQ(quitting.count(), 1);
    EXPECT_EQ(app.delegate.window(), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(caches()));
    EXPECT_EQ(readFile(support() / "TestDataCSV.csv"), "kept");
}

TEST_F(MainWindowTest, ExitInAnAlertQuitsOnceTheActionHasReturned) {
    const QuitEndsWithTheTest quitEnds;
    Workbench app;
    app.launch();
    QSignalSpy quitting(&app.delegate, &VozazovStatAppDelegate::applicationWillTerminate);
    writeFile(caches() / "run.tmp", "x");
    platform::stopApplication();  // as the near-singular alert of a mixture run does on "Exit"
    EXPECT_EQ(quitting.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(quitting.count(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(caches()));
}

TEST_F(MainWindowTest, TheTextPanelHoldsTheApplicationController) {
    Workbench app;
    app.launch();
    auto* pane = app.window.findChild<TextProcessPane*>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->controller().appControl, &app.delegate);
}

// The windows of the Window menu are each module's own, never the empty window that stands in for a module
// that provides none (the text options and the 3-D viewer were empty); and no item of any menu opens one.
TEST_F(MainWindowTest, EveryMenuItemShowsItsOwnWindowNeverAnEmptyOne) {
    Workbench app;
    app.launch();
    RecordingOpener opener(true);
    const auto emptyWindows = [] {
        QStringList found;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                for (const QLabel* label : top->findChildren<QLabel*>())
                    if (label->text() == QStringLiteral("This window has no content yet."))
                        found << top->windowTitle();
        return found;
    };
    const auto windowOf = [](AuxiliaryWindowController* controller) -> QWidget* {
        return controller ? controller->window() : nullptr;
    };
    struct Item {
        const char* title;
        std::function<QWidget*()> window;
        std::function<bool(QWidget*)> isOwn;
    };
    const Item items[] = {
        {"Text Analysis Options", [&] { return windowOf(app.delegate.textOptionsController()); },
         [](QWidget* w) { return dynamic_cast<TextOptionsWindow*>(w) != nullptr; }},
        {"Sentiment Analysis Visualization", [&] { return windowOf(app.delegate.visualizationController()); },
         [](QWidget* w) { return dynamic_cast<VisualizationController*>(w) != nullptr; }},
        {"Bayes Models Options", [&] { return windowOf(app.delegate.bayesOptionsController()); },
         [](QWidget* w) { return dynamic_cast<BayesOptionsWindow*>(w) != nullptr; }},
        {"Bayes Network Visualization", [&] { return windowOf(app.delegate.bayesVisualizationController()); },
         [](QWidget* w) { return dynamic_cast<BayesVisualizationWindow*>(w) != nullptr; }},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.title);
        QAction* action = app.window.menuItem(item.title);
        ASSERT_NE(action, nullptr);
        action->trigger();
        QWidget* shown = item.window();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(item.isOwn(shown)) << shown->metaObject()->className();
    }
    // The text options window is the options window with its evaluator and search, and the 3-D viewer
    // shows its scene view (an empty scene before any text analysis, without an alert, under a note that
    // says how to get a network: it was black without a word).
    auto* options = dynamic_cast<TextOptionsWindow*>(items[0].window());
    ASSERT_NE(options, nullptr);
    EXPECT_GT(options->evaluatorModel()->count(), 0);
    EXPECT_GT(options->searchAlgorithm()->count(), 0);
    auto* viewer = dynamic_cast<VisualizationController*>(items[1].window());
    ASSERT_NE(viewer, nullptr);
    EXPECT_NE(viewer->sceneView(), nullptr);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Sentiment Anaysis Visualization"));
    EXPECT_TRUE(viewer->emptyNote()->isVisible());
    EXPECT_TRUE(viewer->emptyNote()->text().contains(QStringLiteral("\"Sentiment Analysis\"")));
    EXPECT_TRUE(viewer->emptyNote()->text().contains(QStringLiteral("\"3-D View\"")));
    EXPECT_TRUE(alerts().empty());

    // Every item of every menu but Quit.
    for (QAction* menu : app.window.menuBar()->actions()) {
        if (!menu->menu()) continue;
        for (QAction* action : menu->menu()->actions()) {
            if (action->isSeparator() || action->text() == QStringLiteral("Quit")) continue;
            SCOPED_TRACE(action->text().toStdString());
            action->setEnabled(true);
            action->trigger();
            QCoreApplication::processEvents();
            EXPECT_THAT(emptyWindows(), ::testing::IsEmpty());
        }
    }
}

// Two application windows, each with its own workspace: the data loaded in one reaches the model, Bayes,
// text and segmentation windows of that window only, whichever workspace was made or loaded last.
TEST_F(MainWindowTest, TheWindowsOfTwoMainWindowsReadTheirOwnWorkspaces) {
    const auto first = root() / "first.zorid";
    const auto second = root() / "second.zorid";
    writeFile(first, "@dataset first\n@variable a numeric\n@variable b numeric\n@data\n1,2\n3,5\n4,4\n");
    writeFile(second,
              "@dataset second\n@variable u numeric\n@variable v numeric\n@variable w numeric\n@data\n"
              "1,2,3\n3,5,1\n4,4,2\n");
    MainWindow one(nullptr, MainWindow::Workspace::Own);
    MainWindow two(nullptr, MainWindow::Workspace::Own);
    const auto load = [](MainWindow& window, const std::filesystem::path& path) {
        DynamicStatisticsPane* pane = window.statisticsWorkspace();
        ASSERT_NE(pane, nullptr);
        pane->controller().services().openFile = [path] {
            return OpenPanelResult{OpenPanelResult::Outcome::Chosen, path.string()};
        };
        pane->findChild<QPushButton*>(QStringLiteral("loadZoridButton"))->click();
        QCoreApplication::processEvents();
    };
    load(one, first);
    load(two, second);

    const auto items = [](QWidget* widget) {
        QStringList texts;
        if (auto* box = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
        if (auto* list = qobject_cast<QListWidget*>(widget))
            for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        return texts;
    };
    const std::pair<const char*, QWidget* (*)(MainWindow&)> shown[] = {
        {"econometrics response",
         [](MainWindow& w) -> QWidget* {
             return w.findChild<RegEconTimeSeriesView*>()->findChild<QComboBox*>(
                 QStringLiteral("dependentVariable"));
         }},
        {"Bayes class",
         [](MainWindow& w) -> QWidget* { return w.findChild<BayesModelsWindow*>()->dependentVariable(); }},
        {"text class",
         [](MainWindow& w) -> QWidget* {
             return w.findChild<TextProcessPane*>()->control("dependentVariablePopUp");
         }},
        {"segmentation variables",
         [](MainWindow& w) -> QWidget* { return w.findChild<SegmentationPane*>()->variablesBrowser(); }},
    };
    for (const auto& [name, widget] : shown) {
        const QStringList ofOne = items(widget(one));
        const QStringList ofTwo = items(widget(two));
        EXPECT_TRUE(ofOne.contains(QStringLiteral("a")) && !ofOne.contains(QStringLiteral("u")))
            << name << ": " << ofOne.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(ofTwo.contains(QStringLiteral("u")) && !ofTwo.contains(QStringLiteral("a")))
            << name << ": " << ofTwo.join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(MainWindowTest, CloseAndOpenMenuItemsMinimizeAndRestoreTheWindow) {
    Workbench app;
    app.launch();
    QAction* close = app.window.menuItem("Close");
    QAction* open = app.window.menuItem("Open...");
    ASSERT_TRUE(close && open);
    EXPECT_FALSE(open->isEnabled());
    app.delegate.deminiaturize(open);
    EXPECT_EQ(alerts().last().title, shellmsg::kAlreadyOpen);

    close->trigger();
    EXPECT_TRUE(app.window.isMinimized());
    EXPECT_FALSE(close->isEnabled());
    EXPECT_TRUE(open->isEnabled());
    app.delegate.miniaturize();
    EXPECT_EQ(alerts().last().title, shellmsg::kAlreadyMiniaturized);
    EXPECT_EQ(alerts().last().informativeText, shellmsg::kAlreadyMiniaturizedInfo);

    open->trigger();
    EXPECT_FALSE(app.window.isMinimized());
    EXPECT_TRUE(close->isEnabled());
    EXPECT_FALSE(open->isEnabled());
    EXPECT_EQ(alerts().count(), 2u);
}

TEST_F(MainWindowTest, HelpMenuOpensTheResourceDocuments) {
    Workbench app;
    RecordingOpener opener(true);
    for (const auto& [title, file] : kHelpDocuments) {
        QAction* item = app.window.menuItem(title);
        ASSERT_NE(item, nullptr) << title;
        item->trigger();
        ASSERT_FALSE(opener.paths.isEmpty()) << title;
        const QString path = opener.paths.last();
        EXPECT_TRUE(path.endsWith(QLatin1Char('/') + QString::fromLatin1(file))) << path.toStdString();
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    }
    EXPECT_EQ(app.current(), QStringLiteral("welcome"));
    EXPECT_TRUE(alerts().empty());

    // The web entry opens nothing: the workbench has no network.
    const auto handed = opener.paths.size();
    app.window.menuItem("Norvatek on the Web")->trigger();
    EXPECT_EQ(opener.paths.size(), handed);
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, shellmsg::kNoNetwork);
    EXPECT_EQ(alerts().last().informativeText, shellmsg::kNoNetworkInfo);

    alerts().clear();
    EXPECT_FALSE(VozazovStatAppDelegate::openResource("NoSuchHandbook", "pdf"));
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_NE(alerts().last().informativeText.find("NoSuchHandbook.pdf"), std::string::npos);
}

// Where no application of the desktop takes a document (a desktop without a PDF viewer), a help PDF shows in
// the handbook tab and the Credits, which that viewer cannot show, are said in an alert (each item handed
// the file to the desktop and showed nothing).
TEST_F(MainWindowTest, HelpDocumentsNoDesktopApplicationTakesShowInTheHandbook) {
    Workbench app;
    RecordingOpener opener(false);
    auto* handbook = qobject_cast<HandbookViewer*>(app.window.modulePage(QStringLiteral("handbook_manuals")));
    ASSERT_NE(handbook, nullptr);
    for (const auto& [title, file] : kHelpDocuments) {
        SCOPED_TRACE(title);
        app.clickTab("welcome");
        alerts().clear();
        app.window.menuItem(title)->trigger();
        ASSERT_FALSE(opener.paths.isEmpty());
        const QString path = opener.paths.last();
        if (path.endsWith(QLatin1String(".rtf"))) {
            EXPECT_EQ(app.current(), QStringLiteral("welcome"));
            ASSERT_EQ(alerts().count(), 1u);
            EXPECT_EQ(alerts().last().informativeText,
                      fmt::format(fmt::runtime(shellmsg::kCannotOpenDocument), path.toStdString()));
            continue;
        }
        EXPECT_TRUE(alerts().empty());
        EXPECT_EQ(app.current(), QStringLiteral("handbook_manuals"));
        EXPECT_EQ(handbook->fileViewController()->url(), path);
        ASSERT_NE(handbook->pdfView()->document(), nullptr);
        EXPECT_TRUE(handbook->fileViewController()->isVisible());
    }
}

// A handbook with an annotation not yet saved shows the window's unsaved mark, and a save takes it away:
// the title had no place for the mark, so it never showed.
TEST_F(MainWindowTest, TheHandbooksUnsavedChangesShowInTheWindowTitle) {
    Workbench app;
    app.launch();
    app.clickTab("handbook_manuals");
    auto* handbook = qobject_cast<HandbookViewer*>(app.window.modulePage(QStringLiteral("handbook_manuals")));
    ASSERT_NE(handbook, nullptr);
    const auto target = root() / "Handbook.pdf";
    std::filesystem::copy_file(std::filesystem::path(NORVATEK_FIXTURES_DIR) / "app" / "Handbook.pdf", target,
                               std::filesystem::copy_options::overwrite_existing);
    handbook->openDocument(QString::fromStdString(target.string()), std::nullopt);
    EXPECT_FALSE(app.window.isWindowModified());
    handbook->pdfView()->goToPage(1);
    handbook->newAnnotation(8);
    ASSERT_TRUE(handbook->hasUnsavedChanges());
    EXPECT_TRUE(app.window.isWindowModified());
    EXPECT_TRUE(app.window.windowTitle().contains(QStringLiteral("[*]"))) << app.title();
    // Another module's title keeps the place.
    app.clickTab("welcome");
    EXPECT_TRUE(app.window.windowTitle().contains(QStringLiteral("[*]"))) << app.title();
    app.clickTab("handbook_manuals");
    ASSERT_TRUE(handbook->saveDocument());
    EXPECT_FALSE(app.window.isWindowModified());
}

// Where the desktop has no viewer of PDF, a help PDF shows in the handbook tab at once, without handing it to
// the opener (which tried one program after another for seconds with "Ready" on the line); where it has one,
// the line says the document is being handed to it until the opener answers.
TEST_F(MainWindowTest, HelpDocumentsSayWhatHappensAndSkipTheOpenerWithoutAPdfViewer) {
    Workbench app;
    auto* handbook = qobject_cast<HandbookViewer*>(app.window.modulePage(QStringLiteral("handbook_manuals")));
    ASSERT_NE(handbook, nullptr);
    {
        RecordingOpener opener(true, QString());
        for (const char* title : {"Read Me", "Norvatek Handbook", "Modules User Manual"}) {
            SCOPED_TRACE(title);
            app.clickTab("welcome");
            app.window.menuItem(title)->trigger();
            EXPECT_TRUE(opener.paths.isEmpty());
            EXPECT_TRUE(opener.queried.contains(QStringLiteral("application/pdf")));
            EXPECT_EQ(app.current(), QStringLiteral("handbook_manuals"));
            const QString shown = handbook->fileViewController()->url();
            EXPECT_EQ(platform::currentStatusMessage(),
                      fmt::format(fmt::runtime(shellmsg::kShownInHandbook), QFileInfo(shown).fileName().toStdString()));
            EXPECT_FALSE(platform::statusMessageBusy());
        }
        // A document the handbook cannot show still goes to the opener.
        app.window.menuItem("Credits")->trigger();
        ASSERT_EQ(opener.paths.size(), 1);
        EXPECT_TRUE(opener.paths.last().endsWith(QLatin1String("Credits.rtf")));
    }
    RecordingOpener opener(std::nullopt);
    app.clickTab("welcome");
    app.window.menuItem("Read Me")->trigger();
    ASSERT_EQ(opener.paths.size(), 1);
    EXPECT_TRUE(platform::statusMessageBusy());
    EXPECT_EQ(platform::currentStatusMessage(),
              fmt::format(fmt::runtime(shellmsg::kOpeningWithDesktop), "ReadMe.pdf", "viewer.desktop"));
    ASSERT_TRUE(opener.pending);
    opener.pending(true);
    EXPECT_FALSE(platform::statusMessageBusy());
    EXPECT_EQ(platform::currentStatusMessage(),
              fmt::format(fmt::runtime(shellmsg::kOpenedWithDesktop), "ReadMe.pdf", "viewer.desktop"));
    EXPECT_EQ(app.current(), QStringLiteral("welcome"));
    EXPECT_TRUE(alerts().empty());
}

// The desktop's opener itself: the file is handed to xdg-open, whose end says whether it took it; a desktop
// without xdg-open takes nothing.
TEST_F(ShellTest, TheDesktopsOpenerSaysWhetherItTookTheFile) {
    const QByteArray path = qgetenv("PATH");
    const auto bin = root() / "bin";
    const auto opener = bin / "xdg-open";
    const auto handed = root() / "handed.txt";
    const auto answer = [](const QString& file) {
        std::optional<bool> taken;
        openWithDesktop(file, [&taken](bool took) { taken = took; });
        EXPECT_TRUE(QTest::qWaitFor([&taken] { return taken.has_value(); }, 10000));
        return taken.value_or(false);
    };
    qputenv("PATH", QByteArray::fromStdString(bin.string()));
    EXPECT_FALSE(answer(QStringLiteral("/tmp/a.pdf")));  // no opener at all
    for (const int code : {0, 3}) {
        SCOPED_TRACE(code);
        writeFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + handed.string() + "'\nexit " +
                              std::to_string(code) + "\n");
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        EXPECT_EQ(answer(QStringLiteral("/tmp/a b.pdf")), code == 0);
        EXPECT_EQ(readFile(handed), "/tmp/a b.pdf");
    }
    qputenv("PATH", path);
}

// The window opens at its screen's free area the first time, and afterwards at the size and place the user
// left it at; the panes' splitters come back where the user put them.
TEST_F(ShellTest, TheWindowAndTheSplittersAreWhereTheUserLeftThem) {
    {
        MainWindow first;
        const QRect free = first.screen()->availableGeometry();
        EXPECT_EQ(first.width(), free.width());
        EXPECT_GE(first.height(), free.height() - 60);
        EXPECT_LE(first.height(), free.height());
        first.resize(first.minimumSizeHint().expandedTo(QSize(1300, 700)));
        first.show();
        first.close();
    }
    MainWindow second;
    EXPECT_EQ(second.size(), second.minimumSizeHint().expandedTo(QSize(1300, 700)));

    const auto splitter = [] {
        auto* split = new QSplitter(Qt::Vertical);
        split->setObjectName(QStringLiteral("someSplit"));
        split->addWidget(new QWidget);
        split->addWidget(new QWidget);
        split->resize(200, 400);
        return std::unique_ptr<QSplitter>(split);
    };
    const auto moved = splitter();
    rememberSplit(moved.get());
    moved->setSizes({120, 280});
    emit moved->splitterMoved(120, 1);
    const auto again = splitter();
    EXPECT_NE(again->sizes(), moved->sizes());
    rememberSplit(again.get());
    EXPECT_EQ(again->sizes(), moved->sizes());
}
