/*
 * Ties the module tabs to the data and to the window title. As the tab view's delegate it is asked
 * before a tab opens, checks kModules and m_dataLoaded, and may refuse; it then sets the title for
 * the tab about to show. m_dataLoaded turns true when a data notification arrives while the
 * workspace has a dataset. The welcome buttons select tabs by identifier and so meet the same
 * gate. Construction comes first, then awakeFromNib(), which registers the observer and shows the
 * welcome page.
 */
#include "app/shell/ZoridStatPreferences.h"

#include "workspace/CurrentDataset.h"
#include "app/shell/Messages.h"
#include "app/shell/Notifications.h"
#include "platform/PropertyList.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "platform/Alert.h"
#include "platform/Errors.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"

#include <nlohmann/json.hpp>

#include <QAbstractButton>
#include <QEvent>
#include <QMainWindow>

#include <fmt/format.h>

namespace norvatek {
namespace {

// The title with the place where the window shows that the handbook holds unsaved changes: without it the
// mark the handbook sets on the window never showed.
QString withUnsavedMark(const QString& title) {
    // Qt shows "[*]" as an asterisk while the window is marked modified and leaves it out
    // otherwise, so each title set here has to carry it.
    return title + QStringLiteral("[*]");
}

// The modules by tab identifier: the word in the window title, the title's format (its spacing differs
// per module), whether the tab needs data and the notice shown when it opens.
struct Module {
    const char* identifier;
    const char* titleWord;
    const char* titleFormat;
    bool needsData;
    // Null when the tab opens without a notice; noticeInfo is read only when this is set.
    const char* notice;
    const char* noticeInfo;
};

// The identifiers must equal the object names of the tab pages and the literals passed to
// setModuleTitle() and selectModule(). A page missing here passes the gate without a check and
// leaves the title as it was.
constexpr Module kModules[] = {
    {"welcome", "Welcome", shellmsg::kWelcomeTitle, false, nullptr, nullptr},
    {"handbook_manuals", "Handbook & Manuals", shellmsg::kArrowTitle, false, nullptr, nullptr},
    {"statistical_inference", "Statistical Inference", shellmsg::kArrowBlankTitle, true, nullptr, nullptr},
    {"regression_econometrics", "Regression & Econometrics", shellmsg::kArrowBlankTitle, true,
     shellmsg::kRegressionNotice, shellmsg::kRegressionNoticeInfo},
    {"segmentation", "Segmentation", shellmsg::kArrowTitle, true, shellmsg::kSegmentationNotice,
     shellmsg::kSegmentationNoticeInfo},
    {"bayesian_bigdata_text", "Bayesian, Big Data & Text", shellmsg::kArrowBlankTitle, true,
     shellmsg::kBayesianNotice, shellmsg::kBayesianNoticeInfo},
};

// The result points into the static table, so it stays valid and is not to be deleted; null means
// an unknown identifier.
const Module* moduleFor(const QString& identifier) {
    for (const auto& module : kModules)
        if (identifier == QLatin1String(module.identifier)) return &module;
    return nullptr;
}

}  // namespace

// The tab view must not be null, while the window may be. The event filter is how the controller
// learns that the window is closing.
ZoridStatPreferences::ZoridStatPreferences(QMainWindow* window, BrowserView* mainView, TabView* mainTabView,
                                           QObject* parent)
    : QObject(parent), m_window(window), m_mainView(mainView), m_mainTabView(mainTabView) {
    m_mainTabView->setDelegate(this);
    if (m_window) m_window->installEventFilter(this);
}

// Takes back what the constructor and awakeFromNib() registered, since the observer's lambda holds
// this object. The QPointers turn null by themselves when the widgets were deleted first, hence
// the checks.
ZoridStatPreferences::~ZoridStatPreferences() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_mainTabView) m_mainTabView->setDelegate(nullptr);
    if (m_window) m_window->removeEventFilter(this);
}

void ZoridStatPreferences::setWelcomeButtons(QAbstractButton* statisticsInferenceButton,
                                             QAbstractButton* handbookManualButton,
                                             QAbstractButton* regressionEconometricsButton,
                                             QAbstractButton* segmentationButton,
                                             QAbstractButton* bayesianBigDataButton) {
    // Each button is paired with a member function, so that one loop can connect them all. A null
    // button is skipped. Call this once per set of buttons: a second call would connect them again
    // and run the action twice per click.
    const std::pair<QAbstractButton*, void (ZoridStatPreferences::*)(QObject*)> buttons[] = {
        {statisticsInferenceButton, &ZoridStatPreferences::welcomeStatisticsInferenceModule},
        {handbookManualButton, &ZoridStatPreferences::welcomeHandbookManualModule},
        {regressionEconometricsButton, &ZoridStatPreferences::welcomeRegressionEconometricsModule},
        {segmentationButton, &ZoridStatPreferences::welcomeSegmentationModule},
        {bayesianBigDataButton, &ZoridStatPreferences::welcomeBayesianBigDataModule},
    };
    for (const auto& [button, action] : buttons)
        if (button)
            connect(button, &QAbstractButton::clicked, this,
                    [this, button, action] { (this->*action)(button); });
}

void ZoridStatPreferences::awakeFromNib() {
    // The pointer form of any_cast gives null rather than throwing when the notification carries
    // some other object, so such a change is announced with an alert.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, notifications::kDataDidChange, [this](const platform::Notification& change) {
            // A dataset handed over by a text or big-data run: the run's own alert has said it.
            newDataLoaded(!std::any_cast<notifications::DatasetHandedOver>(&change.object));
        });
    // The gate starts closed; data notifications that arrive from here on can open it.
    m_dataLoaded = false;
    try {
        m_applicationSupportFolder = VozazovStatAppDelegate::applicationSupportFolder();
    } catch (const InternalError& error) {
        // Start-up goes on with an empty folder name, which applicationSupportFolder() then
        // returns.
        platform::logError("{}", error.what());
    }
    m_dictionaryTabLabelsActions = readPropertyListResource("TabLabelsAndActions");
    m_mainView->setPrimaryTabItemView(m_mainTabView);
    m_mainView->setActiveTabToPrimaryTab();
    initialDistribution();
}

// Shows the welcome page under the start-up title. The module tabs stay the main view's primary tab, so
// they remain visible whatever tab is selected.
void ZoridStatPreferences::initialDistribution() {
    for (int index = 0; index < m_mainTabView->count(); ++index) {
        QWidget* item = m_mainTabView->widget(index);
        try {
            if (item->objectName() != QLatin1String("welcome")) continue;
            m_mainTabView->selectTabViewItem(item);  // through the gate, which lets "welcome" pass silently
            // Set after the selection, because tabViewWillSelectTabViewItem() puts the module's
            // own welcome title there and would otherwise replace this one.
            if (m_window)
                m_window->setWindowTitle(withUnsavedMark(QString::fromUtf8(shellmsg::kStartupTitle)));
            break;
        } catch (const std::exception& error) {
            // A failure does not end start-up: the tab is looked up again by its identifier and
            // selected that way.
            platform::logWarning("Preparing the welcome tab failed: {}", error.what());
            m_mainTabView->selectTabViewItem(
                tabViewItemWithIdentifier(m_mainTabView, QStringLiteral("welcome")));
        }
    }
}

void ZoridStatPreferences::newDataLoaded(bool announce) {
    // The notification alone proves no dataset, so the workspace is asked. Returning here leaves
    // m_dataLoaded untouched: a gate already open stays open.
    if (!isDatasetLoaded()) {
        platform::logInfo("The data changed but no dataset is loaded; the analytical tabs keep their state.");
        return;
    }
    m_dataLoaded = true;
    m_mainTabView->update();
    if (announce) platform::alert(shellmsg::kDataLoaded, shellmsg::kDataLoadedInfo);
}

void ZoridStatPreferences::refuseWithoutData() {
    platform::alert(shellmsg::kRequiresData, shellmsg::kRequiresDataInfo);
}

// Returning false keeps the tab from opening. Without data, "segmentation" brings the refusal
// alert and false; with data it brings its notice and true. "statistical_inference" has no notice
// and opens silently once there is data.
bool ZoridStatPreferences::tabViewShouldSelectTabViewItem(TabView*, QWidget* item) {
    try {
        const Module* module = item ? moduleFor(item->objectName()) : nullptr;
        // A null item or a page that is not in the table is let through, so that tabs without a
        // rule are not blocked.
        if (!module || !module->needsData) return true;
        if (!m_dataLoaded) {
            refuseWithoutData();
            return false;
        }
        // Shown before the tab opens, and for information only: the answer to the alert does not
        // affect the selection.
        if (module->notice) platform::alert(module->notice, module->noticeInfo);
        return true;
    } catch (const std::exception& error) {
        // When the check itself fails the gate stays shut, and the user sees the same alert as for
        // missing data.
        platform::logWarning("The module tab could not be checked: {}", error.what());
        refuseWithoutData();
        return false;
    }
}

void ZoridStatPreferences::tabViewWillSelectTabViewItem(TabView*, QWidget* item) {
    if (item) setModuleTitle(item->objectName());
}

void ZoridStatPreferences::tabViewDidSelectTabViewItem(TabView*, QWidget* item) {
    if (item) item->setHidden(false);
}

void ZoridStatPreferences::setModuleTitle(const QString& identifier) {
    const Module* module = moduleFor(identifier);
    if (!module || !m_window) return;
    // The format is picked from the table at run time, so fmt::runtime is needed in place of fmt's
    // compile-time check; a format that does not fit its one argument would throw here.
    m_window->setWindowTitle(withUnsavedMark(
        QString::fromStdString(fmt::format(fmt::runtime(module->titleFormat), module->titleWord))));
}

// This and the four actions after it change the title alone: no tab is selected and the gate is
// not asked, so they also work without data.
void ZoridStatPreferences::statisticsInferenceModule(QObject*) {
    setModuleTitle(QStringLiteral("statistical_inference"));
}
void ZoridStatPreferences::handbookManualModule(QObject*) {
    setModuleTitle(QStringLiteral("handbook_manuals"));
}
void ZoridStatPreferences::regressionEconometricsModule(QObject*) {
    setModuleTitle(QStringLiteral("regression_econometrics"));
}
void ZoridStatPreferences::segmentationModule(QObject*) {
    setModuleTitle(QStringLiteral("segmentation"));
}
void ZoridStatPreferences::bayesianBigDataModule(QObject*) {
    setModuleTitle(QStringLiteral("bayesian_bigdata_text"));
}

// An identifier with no matching tab does nothing. The title is not set here but follows from the
// selection through the delegate calls.
void ZoridStatPreferences::selectModule(const char* identifier) {
    if (QWidget* item = tabViewItemWithIdentifier(m_mainTabView, QString::fromLatin1(identifier)))
        m_mainTabView->selectTabViewItem(item);
}

// Unlike the title actions above, the welcome actions can be refused: pressed before any data is
// loaded, this one ends in the alert of refuseWithoutData().
void ZoridStatPreferences::welcomeStatisticsInferenceModule(QObject*) {
    selectModule("statistical_inference");
}
void ZoridStatPreferences::welcomeHandbookManualModule(QObject*) {
    selectModule("handbook_manuals");
}
void ZoridStatPreferences::welcomeRegressionEconometricsModule(QObject*) {
    selectModule("regression_econometrics");
}
void ZoridStatPreferences::welcomeSegmentationModule(QObject*) {
    selectModule("segmentation");
}
void ZoridStatPreferences::welcomeBayesianBigDataModule(QObject*) {
    selectModule("bayesian_bigdata_text");
}

void ZoridStatPreferences::buttonPressed(QObject*) {
    TabView* tabs = m_mainView->tabView();
    if (tabs->count() == 0) return;
    // Tab indexes start at 0: with three tabs index 1 is selected, with a single tab index 0.
    tabs->selectTabViewItem(tabs->widget(tabs->count() > 1 ? 1 : 0));
}

void ZoridStatPreferences::buttonPressedLabel(QObject* sender) {
    TabView* tabs = m_mainView->tabView();
    // A sender that is not a widget becomes a null identifier in the cast; nothing is selected
    // unless the lookup finds a tab.
    if (QWidget* item = tabViewItemWithIdentifier(tabs, qobject_cast<QWidget*>(sender)))
        tabs->selectTabViewItem(item);
}

void ZoridStatPreferences::openReadMe(QObject*) {
    VozazovStatAppDelegate::openResource("Credits", "rtf");
}

void ZoridStatPreferences::showHelp(QObject*) {
    VozazovStatAppDelegate::openResource("NorvatekUserManual", "pdf");
}

// The close event is only watched, not consumed: the base class returns false, so the window still
// handles it.
bool ZoridStatPreferences::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) windowWillClose(watched);
    return QObject::eventFilter(watched, event);
}

// Quitting on close is the application delegate's; the controller only lets go of its window.
void ZoridStatPreferences::windowWillClose(QObject* closingWindow) {
    if (closingWindow) closingWindow->removeEventFilter(this);
    // With m_window null, later title changes do nothing and the destructor has no filter left to
    // remove.
    if (closingWindow == m_window) m_window = nullptr;
}

}  // namespace norvatek
