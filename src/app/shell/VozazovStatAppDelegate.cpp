/*
 * Starts the application, routes its status messages, opens documents and windows from the menus,
 * and decides whether it may quit. The outlets are set first; applicationDidFinishLaunching then
 * installs the process-wide status and stop handlers, which the destructor takes out again.
 * Closing the main window and an alert's exit both end in terminate, which leaves the event loop
 * only when applicationShouldTerminate allows it. The data store is built lazily as a chain,
 * context on coordinator on model, each link kept once it succeeds. Opening a document goes on
 * through callbacks after the call has returned.
 */
#include "app/shell/VozazovStatAppDelegate.h"

#include "app/shell/DesktopOpener.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Messages.h"
#include "data/text/NextStepEncoding.h"
#include "app/shell/Notifications.h"
#include "app/shell/OffThreadWork.h"
#include "app/shell/StatusBarHandler.h"
#include "platform/Files.h"
#include "platform/Alert.h"
#include "platform/DataStore.h"
#include "platform/ApplicationLoop.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "platform/StatusLine.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QUndoStack>

#include <fmt/format.h>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace norvatek {
namespace {

// The workbench's own viewer of PDF documents.
std::function<bool(const QString&)>& documentViewer() {
    // The static is built on the first call and starts empty, so callers test it before calling
    // it. setDocumentViewer assigns through the returned reference.
    static std::function<bool(const QString&)> viewer;
    return viewer;
}

// Copies a resource to `target` unless something is there already. The copy is written beside the
// target and renamed into place, so an interrupted copy never leaves a truncated file that later
// launches would keep.
void copyResourceOnce(const std::string& name, const std::string& type, const fs::path& target) {
    // The overload with an error code does not throw. A failed query gives false, so the copy is
    // then tried and its own failure logged. Anything under that name counts as present, a folder
    // too.
    std::error_code ec;
    if (fs::exists(target, ec)) return;
    const auto source = platform::resourcePath(name, type);
    if (!source) {
        platform::logWarning("The resource \"{}.{}\" is missing; \"{}\" was not created.", name, type,
                             target.string());
        return;
    }
    // The copy returns a reason when it fails and nothing when it succeeds, so this branch is the
    // failure.
    if (const auto reason = platform::copyFileAtomically(*source, target.string()))
        platform::logWarning("Copying \"{}\" to \"{}\" failed: {}.", *source, target.string(), *reason);
}

// Characters a location may hold as they are; everything else is percent-escaped.
bool legalInLocation(unsigned char c) {
    // The parameter is unsigned because std::isalnum is undefined for negative values, which a
    // plain char above 127 may have. The percent sign is not in the list, so a "%" in the text
    // becomes "%25" and cannot be taken for the start of an escape.
    if (std::isalnum(c)) return true;
    return std::string_view("!#$&'()*+,-./:;=?@_~").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

VozazovStatAppDelegate::VozazovStatAppDelegate(QObject* parent) : QObject(parent) {}

// Undoes what applicationDidFinishLaunching installed outside this object, so that neither the
// window nor the platform layer goes on calling a delegate that is gone. A delegate that was never
// launched has nothing to undo.
VozazovStatAppDelegate::~VozazovStatAppDelegate() {
    if (m_window) m_window->removeEventFilter(this);
    if (m_stopHandlerInstalled) platform::setApplicationStopHandler(std::move(m_previousStopHandler));
    if (m_statusHandler) {
        // Taking the handler out is the way to learn which one is installed. If another one has
        // replaced this delegate's in the meantime, it is put back; otherwise the slot stays
        // empty.
        auto current = platform::setStatusHandler(nullptr);
        if (current != m_statusHandler) platform::setStatusHandler(std::move(current));
    }
}

// --- Class methods ------------------------------------------------------------------------------------

void VozazovStatAppDelegate::setMessage(std::string_view text) {
    platform::setMessage(text);
}

void VozazovStatAppDelegate::clearMessage(std::string_view text) {
    platform::clearMessage(text);
}

std::string VozazovStatAppDelegate::applicationSupportFolder() {
    return platform::applicationSupportFolder();
}

std::string VozazovStatAppDelegate::applicationHomeFolder() {
    return platform::applicationHomeFolder();
}

// The three copies do not depend on each other: a missing resource or a failed copy is logged and
// the next one is still tried.
void VozazovStatAppDelegate::copyDatabaseIfNeeded() {
    const fs::path folder = applicationSupportFolder();
    copyResourceOnce("TestData", "csv", folder / "TestDataCSV.csv");
    copyResourceOnce("NorvatekDistributions", "pdf", folder / "NorvatekDistributions.pdf");
    copyResourceOnce("NorvatekTests", "pdf", folder / "NorvatekTests.pdf");
}

std::optional<std::string> VozazovStatAppDelegate::getDBPath() {
    const std::string path = (fs::path(applicationSupportFolder()) / "TestDataCSV.csv").string();
    std::error_code ec;
    // A folder of that name does not count as the dataset, though copyResourceOnce would leave it
    // in place.
    if (fs::is_regular_file(path, ec)) return path;
    platform::alert(shellmsg::kNorvatek, fmt::format(fmt::runtime(shellmsg::kCannotFindTestData), path),
                    {"Ok"});
    return std::nullopt;
}

// Works in three steps: blanks to "+", text to NeXTSTEP bytes, then each byte kept or escaped. For
// example "a b%" becomes "a+b%" and then "a+b%25". One character without a code makes the whole
// result empty, not just that character.
std::optional<std::string> VozazovStatAppDelegate::URLEncodeString(std::string_view text) {
    std::string withPlus(text);
    // Done before the escaping, where a blank would come out as "%20"; the "+" is a legal
    // character and passes unchanged.
    for (char& c : withPlus)
        if (c == ' ') c = '+';
    const auto bytes = encodeNextStep(withPlus);
    if (!bytes) return std::nullopt;
    std::string escaped;
    for (const char byte : *bytes) {
        // The conversion keeps the value between 0 and 255, so the escape has exactly two
        // hexadecimal digits: the byte 0xE9 gives "%E9".
        const auto c = static_cast<unsigned char>(byte);
        if (legalInLocation(c))
            escaped.push_back(byte);
        else
            escaped += fmt::format("%{:02X}", c);
    }
    return escaped;
}

// True means that the document was found and its opening has begun, not that it is on screen.
// Whether something shows it is known only in the callbacks below, which report a failure in an
// alert of their own.
bool VozazovStatAppDelegate::openResource(const std::string& name, const std::string& type) {
    const auto path = platform::resourcePath(name, type);
    if (!path) {
        platform::alert(shellmsg::kNorvatek,
                        fmt::format(fmt::runtime(shellmsg::kMissingDocument), name, type));
        return false;
    }
    const QString document = QString::fromStdString(*path);
    const std::string file = fs::path(*path).filename().string();
    const bool pdf = type == "pdf";
    // These functions capture copies, not references, because the desktop's callbacks may call
    // them after openResource has returned and its locals are gone.
    const auto showOwn = [document, file] {
        // The viewer is looked up at the time of the call, so one set after openResource began is
        // still used. With no viewer set, or one that declines, the status line is left for the
        // caller to settle.
        if (!documentViewer() || !documentViewer()(document)) return false;
        platform::clearMessage(fmt::format(fmt::runtime(shellmsg::kShownInHandbook), file));
        return true;
    };
    // The line says what runs while the desktop looks for an application, which may take seconds.
    const auto handToDesktop = [document, file, pdf, showOwn](const QString& application) {
        const std::string who = application.isEmpty() ? shellmsg::kDesktopOpener : application.toStdString();
        platform::setMessage(fmt::format(fmt::runtime(shellmsg::kOpeningWithDesktop), file, who));
        openWithDesktop(document, [document, file, who, pdf, showOwn](bool taken) {
            if (taken) {
                platform::clearMessage(fmt::format(fmt::runtime(shellmsg::kOpenedWithDesktop), file, who));
                return;
            }
            // Without a desktop application for it, a PDF shows in the workbench's own handbook viewer.
            if (pdf && showOwn()) return;
            // Reached by a document that is not a PDF, or by a PDF that the handbook viewer did
            // not show either. The status line is settled first, so it no longer says "opening"
            // when the alert comes up.
            platform::clearMessage(fmt::format(fmt::runtime(shellmsg::kNotOpened), file));
            platform::alert(shellmsg::kNorvatek,
                            fmt::format(fmt::runtime(shellmsg::kCannotOpenDocument), document.toStdString()));
        });
    };
    if (!pdf) {
        // The empty name stands for no particular application; the status line then names the
        // desktop's opener instead.
        handToDesktop({});
        return true;
    }
    // Where the desktop has no viewer of PDF, the opener would only try one program after another before it
    // gives up: the handbook shows the document at once.
    platform::setMessage(fmt::format(fmt::runtime(shellmsg::kLookingForViewer), file));
    // Three outcomes: an application is found and gets the document; none is found and the
    // handbook shows it; none is found and the handbook declines, so the desktop's opener is tried
    // after all with an empty name.
    defaultDesktopApplication(QStringLiteral("application/pdf"), [handToDesktop, showOwn](const QString& application) {
        if (application.isEmpty() && showOwn()) return;
        handToDesktop(application);
    });
    return true;
}

// There is one viewer for the whole process: a later call replaces the earlier one, and an empty
// function switches the handbook off. Whatever the function captures has to outlive its use here.
void VozazovStatAppDelegate::setDocumentViewer(std::function<bool(const QString& path)> viewer) {
    documentViewer() = std::move(viewer);
}

void VozazovStatAppDelegate::createTempArray(const std::any&) {}
void VozazovStatAppDelegate::createSegmentDict(const std::any&) {}
void VozazovStatAppDelegate::updateSegmentDict(const std::any&) {}
void VozazovStatAppDelegate::createTempDict(const std::any&, const std::any&) {}
void VozazovStatAppDelegate::updateOtherModelData(const std::any&) {}
std::any VozazovStatAppDelegate::initializeYahooStock(const std::any&) {
    return {};
}
std::any VozazovStatAppDelegate::returnOtherModelData() {
    return {};
}
std::any VozazovStatAppDelegate::initializeSegment(const std::any&) {
    return {};
}
std::any VozazovStatAppDelegate::getSegmentData(const std::any&) {
    return {};
}
std::any VozazovStatAppDelegate::getSectorSegmentData(const std::any&) {
    return {};
}
std::any VozazovStatAppDelegate::initializeSector(const std::any&) {
    return {};
}
std::any VozazovStatAppDelegate::initializeHistory(const std::any&, bool) {
    return {};
}

// --- Launch and quit ----------------------------------------------------------------------------------

void VozazovStatAppDelegate::setExecutionModelStopButton(QPushButton* button) {
    // Drops every connection from the old button to this delegate. Without it a replaced button
    // would still stop runs, and setting the same button twice would ask the question twice for
    // one click.
    if (m_executionModelStopButton) m_executionModelStopButton->disconnect(this);
    m_executionModelStopButton = button;
    // The delegate is the connection's context object, so the connection ends with either of the
    // two. The button is passed on as the sender.
    if (button) connect(button, &QPushButton::clicked, this, [this, button] { stopModelExecution(button); });
}

void VozazovStatAppDelegate::setMsgTxtFieldObj(QLineEdit* field) {
    m_msgTxtFieldObj = field;
}

void VozazovStatAppDelegate::setProgressInd(QProgressBar* indicator) {
    m_progressInd = indicator;
}

// Call this once, after the window, the stop button, the status field and the progress indicator
// have been set: they are read here, and their setters connect nothing to the status line or the
// event filter afterwards. A second call would store this delegate's own stop handler as the
// previous one.
void VozazovStatAppDelegate::applicationDidFinishLaunching() {
    // The status field and the progress indicator become the status line of every module.
    if (m_executionModelStopButton) m_executionModelStopButton->setEnabled(true);
    // The member keeps a share of the handler so that the destructor can recognise it by comparing
    // pointers.
    m_statusHandler = std::make_shared<StatusBarHandler>(m_msgTxtFieldObj, m_progressInd);
    platform::setStatusHandler(m_statusHandler);

    // An alert that offers "Exit" ends the program once the action that showed it has returned.
    m_previousStopHandler = platform::setApplicationStopHandler([guard = QPointer<VozazovStatAppDelegate>(this)] {
        // The delegate may go away before the handler is called or between the call and its
        // delivery, so the guard is tested both times. The queued call is what lets the action
        // that raised the alert return before terminate runs.
        if (guard)
            QMetaObject::invokeMethod(
                guard, [guard] { if (guard) guard->terminate(); }, Qt::QueuedConnection);
    });
    // The previous handler may itself be empty, so it cannot tell the destructor whether one was
    // replaced; this flag does.
    m_stopHandlerInstalled = true;

    // Observers run before this returns: the statistics workspace loads the sample dataset here.
    platform::NotificationCenter::defaultCenter().post(notifications::kApplicationDidLaunch);

    // From here on the window's close event reaches eventFilter. setWindow only stores the
    // pointer, so a window set later would not be watched.
    if (m_window) m_window->installEventFilter(this);
    try {
        // A failure here is shown, and the launch goes on.
        cleanApplicationHomeDirectory();
    } catch (const InternalError& error) {
        platform::alert(shellmsg::kNorvatek, error.what());
    }
    // Both messages wait for the event loop and run in the order they were queued, so "Ready" is
    // the text that remains, after anything the launch observers wrote.
    QMetaObject::invokeMethod(
        this, [] { setMessage(shellmsg::kFinishedLaunching); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        this, [] { clearMessage(shellmsg::kReady); }, Qt::QueuedConnection);
}

bool VozazovStatAppDelegate::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on to the base class, which does not consume it, so the window still
    // closes in the usual way.
    if (event->type() == QEvent::Close && watched == m_window) windowWillClose(watched);
    return QObject::eventFilter(watched, event);
}

void VozazovStatAppDelegate::windowWillClose(QObject* closingWindow) {
    // Cleared before terminate so that a further close event of the same window no longer matches
    // in eventFilter, and the menu actions that need a window return at once.
    if (closingWindow == m_window) m_window = nullptr;
    if (closingWindow) closingWindow->removeEventFilter(this);
    terminate();
}

// Reads the context member directly instead of calling managedObjectContext, so that quitting does
// not open a store nobody used. With a context, a failed commit cancels the quit, no changes or a
// good save allows it, and a failed save leaves the choice to the user.
VozazovStatAppDelegate::TerminateReply VozazovStatAppDelegate::applicationShouldTerminate() {
    try {
        cleanApplicationHomeDirectory();
    } catch (const InternalError& error) {
        // Logged only: a folder that cannot be cleaned does not hold up the quit.
        platform::logError("{}", error.what());
    }
    if (!m_managedObjectContext) return TerminateReply::TerminateNow;
    if (!m_managedObjectContext->commitEditing()) {
        platform::logError("VozazovStatAppDelegate:applicationShouldTerminate: unable to commit editing to terminate");
        return TerminateReply::TerminateCancel;
    }
    if (!m_managedObjectContext->hasChanges()) return TerminateReply::TerminateNow;
    const auto error = m_managedObjectContext->save();
    if (!error) return TerminateReply::TerminateNow;
    presentError(*error);
    const int answer = platform::alert(shellmsg::kCouldNotSaveWhileQuitting, shellmsg::kQuittingLosesChanges,
                                       {"Quit anyway", "Cancel"});
    // The answer is the index of the button in the list, so 0 is "Quit anyway".
    return answer == 0 ? TerminateReply::TerminateNow : TerminateReply::TerminateCancel;
}

void VozazovStatAppDelegate::terminate() {
    if (applicationShouldTerminate() != TerminateReply::TerminateNow) return;
    // A run going on (the quit reached the application inside it, while it let the interface handle its
    // events) is asked to stop, as work off the interface thread is: the application ends as soon as the
    // run has stopped, not after a run no one will see the end of.
    if (platform::computationRunning()) platform::requestStop();
    // Emitted before the exit so that receivers connected directly still run while the event loop
    // is alive.
    emit applicationWillTerminate();
    // This only tells the event loop to end and then returns. A computation further up the call
    // stack has to unwind before the loop can finish, which is why the stop was requested first.
    QCoreApplication::exit(0);
}

void VozazovStatAppDelegate::cleanApplicationHomeDirectory() {
    // What another running instance holds stays: its runs go on.
    const std::string home = platform::cachesFolder();
    // The callback runs once for each entry that could not be removed, so several failures give
    // several alerts.
    platform::emptyCaches([&](const std::string& name, const std::string& reason) {
        platform::alert(shellmsg::kNorvatekError,
                        fmt::format(fmt::runtime(shellmsg::kUnableToCleanUp), name, home, reason), {"Ok"});
    });
}

// --- Small instance operations ------------------------------------------------------------------------

QString VozazovStatAppDelegate::displayName() {
    m_title = QString::fromLatin1(shellmsg::kNorvatek);
    // Sent on every call, even when the title is unchanged, so a slot connected to this signal
    // must read title() and not call displayName() again.
    emit titleChanged();
    return m_title;
}

std::optional<QByteArray> VozazovStatAppDelegate::dataOfType(const QString&, DocumentError* error) const {
    if (error) *error = {"OSStatusErrorDomain", -4};
    return std::nullopt;
}

bool VozazovStatAppDelegate::readFromData(const QByteArray&, const QString&, DocumentError* error) const {
    if (error) *error = {"OSStatusErrorDomain", -4};
    return true;
}

QUrl VozazovStatAppDelegate::applicationFilesDirectory() const {
    return QUrl::fromLocalFile(QString::fromStdString(applicationSupportFolder()));
}

// --- The data store -----------------------------------------------------------------------------------

void VozazovStatAppDelegate::presentError(const platform::StoreError& error) {
    // Shows the description as the heading and the reason below it; the error's domain and code do
    // not appear.
    platform::alert(error.description, error.failureReason, {"Ok"});
}

// The model is read once and belongs to the delegate, so the returned pointer is valid as long as
// the delegate lives. A failure is not remembered: the next call tries the file again.
const platform::ManagedObjectModel* VozazovStatAppDelegate::managedObjectModel() {
    if (m_managedObjectModel) return m_managedObjectModel.get();
    const auto path = platform::resourcePath("Norvatek", "momd");
    // This text stands when no resource is found; when there is a file, fromFile gets the string
    // to put its own reason in.
    std::string reason = "the resource is missing";
    auto model = path ? platform::ManagedObjectModel::fromFile(*path, &reason) : std::nullopt;
    if (!model) {
        platform::logError("The data model \"Norvatek.momd\" cannot be read: {}", reason);
        return nullptr;
    }
    m_managedObjectModel = std::make_unique<platform::ManagedObjectModel>(std::move(*model));
    return m_managedObjectModel.get();
}

// The member is set only after the store has been added, so a failure on the way leaves it empty
// and the next call starts again from the folder check.
std::shared_ptr<platform::PersistentStoreCoordinator> VozazovStatAppDelegate::persistentStoreCoordinator() {
    if (m_persistentStoreCoordinator) return m_persistentStoreCoordinator;
    const platform::ManagedObjectModel* model = managedObjectModel();
    if (!model) {
        platform::logError("VozazovStatAppDelegate:persistentStoreCoordinator No model to generate a store from");
        return nullptr;
    }
    const fs::path folder = fs::u8path(platform::applicationSupportFolderLocation());
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        // create_directories also returns false without an error when the folder is there already,
        // for instance made by another process since the check above. Only false together with an
        // error is a failure.
        if (!fs::create_directories(folder, ec) && ec) {
            presentError({"NSCocoaErrorDomain", 4, fmt::format("The folder \"{}\" could not be made.", folder.string()),
                          ec.message()});
            return nullptr;
        }
    } else if (!fs::is_directory(folder, ec)) {
        presentError({"YOUR_ERROR_DOMAIN", 101,
                      fmt::format(fmt::runtime(shellmsg::kExpectedAFolder), folder.string()), ""});
        return nullptr;
    }
    auto coordinator = std::make_shared<platform::PersistentStoreCoordinator>(*model);
    if (const auto error = coordinator->addXMLStore((folder / "Norvatek.storedata").string())) {
        presentError(*error);
        return nullptr;
    }
    m_persistentStoreCoordinator = std::move(coordinator);
    return m_persistentStoreCoordinator;
}

// The coordinator reports its own cause first, in an alert or, for a missing model, in the log;
// the general message here follows it. Callers need only test for null.
std::shared_ptr<platform::ManagedObjectContext> VozazovStatAppDelegate::managedObjectContext() {
    if (m_managedObjectContext) return m_managedObjectContext;
    auto coordinator = persistentStoreCoordinator();
    if (!coordinator) {
        presentError({"YOUR_ERROR_DOMAIN", 9999, shellmsg::kFailedToInitializeStore, shellmsg::kErrorBuildingDataFile});
        return nullptr;
    }
    m_managedObjectContext = std::make_shared<platform::ManagedObjectContext>(std::move(coordinator));
    // Made together with the context, so one exists exactly when the other does. The delegate is
    // its parent and deletes it.
    m_undoManager = new QUndoStack(this);
    return m_managedObjectContext;
}

QUndoStack* VozazovStatAppDelegate::windowWillReturnUndoManager(QObject*) {
    // The context has to be asked for first, because that call creates the undo stack on first
    // use.
    return managedObjectContext() ? m_undoManager : nullptr;
}

void VozazovStatAppDelegate::saveAction(QObject*) {
    // The first save opens the store if nothing has yet. A failure to open it has been shown by
    // then, so the action just returns.
    const auto context = managedObjectContext();
    if (!context) return;
    if (!context->commitEditing())
        platform::alert("VozazovStatAppDelegate:saveAction: unable to commit editing before saving",
                        shellmsg::kCheckSupportPath, {"Ok"});
    if (const auto error = context->save()) presentError(*error);
}

// --- Menu actions -------------------------------------------------------------------------------------

void VozazovStatAppDelegate::openReadMe(QObject*) {
    // The result can be ignored here and in the next three actions, because openResource shows its
    // own alerts.
    openResource("ReadMe", "pdf");
}
void VozazovStatAppDelegate::openHelp(QObject*) {
    openResource("NorvatekManual", "pdf");
}
void VozazovStatAppDelegate::openWelcome(QObject*) {
    openResource("Welcome", "pdf");
}
void VozazovStatAppDelegate::showHelp(QObject*) {
    openResource("Norvatek", "pdf");
}

void VozazovStatAppDelegate::openInSafari(QObject*) {
    platform::alert(shellmsg::kNoNetwork, shellmsg::kNoNetworkInfo);
}

void VozazovStatAppDelegate::miniaturize(QObject*) {
    if (!m_window) return;
    if (m_window->isMinimized()) {
        platform::alert(shellmsg::kAlreadyMiniaturized, shellmsg::kAlreadyMiniaturizedInfo);
        return;
    }
    m_window->showMinimized();
    // The two menu items are kept opposite: "Open..." is enabled while the window is minimized and
    // "Close" while it is shown. deminiaturize swaps them back.
    setMainMenuItemEnabled(QStringLiteral("Close"), false);
    setMainMenuItemEnabled(QStringLiteral("Open..."), true);
}

void VozazovStatAppDelegate::deminiaturize(QObject* sender) {
    if (!m_window) return;
    if (!m_window->isMinimized()) {
        platform::alert(shellmsg::kAlreadyOpen, shellmsg::kAlreadyOpenInfo);
        return;
    }
    m_window->showNormal();
    // The sender may be a menu item, a button or null. qobject_cast gives null for what does not
    // fit, so at most one of these two lines takes effect.
    if (auto* action = qobject_cast<QAction*>(sender)) action->setEnabled(false);
    if (auto* widget = qobject_cast<QWidget*>(sender)) widget->setEnabled(false);
    setMainMenuItemEnabled(QStringLiteral("Close"), true);
    setMainMenuItemEnabled(QStringLiteral("Open..."), false);
}

void VozazovStatAppDelegate::setMainMenuItemEnabled(const QString& title, bool enabled) {
    // A title that is not found in the menu changes nothing.
    if (QAction* item = mainMenuItem(m_window, title)) item->setEnabled(enabled);
}

// Long computations run inside the user's action and let the interface handle events while they poll
// the stop request; the button can only be pressed then.
void VozazovStatAppDelegate::stopModelExecution(QObject*) {
    // The launch enables the button and nothing here disables it between runs, so a press without
    // a computation is simply ignored.
    if (!platform::computationRunning()) return;
    const int answer =
        platform::alert(shellmsg::kStopQuestion, shellmsg::kStopInformative, {"Ok", "Continue"});
    if (answer != 0) return;
    // Work running off the interface thread may end while the question is open; a stop asked for then
    // stops nothing, and the run's own "completed!" would follow the "Ok" unexplained.
    if (offThreadWorkEnded()) {
        platform::alert(shellmsg::kRunAlreadyEnded, shellmsg::kRunAlreadyEndedInfo);
        return;
    }
    // Sets a request and does not wait: the computation goes on until it next polls.
    platform::requestStop();
}

// The controller is made at the first showing and reused after that, so the field passed in
// decides which window comes back. The title is set again at each showing, before the window
// appears; an empty one leaves the window's own title.
void VozazovStatAppDelegate::showAuxiliaryWindow(std::unique_ptr<AuxiliaryWindowController>& field,
                                                 AuxiliaryWindow which, const QString& title) {
    if (!field) field = makeAuxiliaryWindowController(which);
    if (!title.isEmpty())
        if (QWidget* shown = field->window()) shown->setWindowTitle(title);
    field->showWindow(this);
}

void VozazovStatAppDelegate::showDataViewPanel(QObject*) {
    showAuxiliaryWindow(m_dataViewController, AuxiliaryWindow::DataView);
}

void VozazovStatAppDelegate::showBayesOptionsPanel(QObject*) {
    showAuxiliaryWindow(m_bayesOptionsController, AuxiliaryWindow::BayesOptions);
}

void VozazovStatAppDelegate::showTextOptionsPanel(QObject*) {
    showAuxiliaryWindow(m_textOptionsController, AuxiliaryWindow::TextOptions);
}

void VozazovStatAppDelegate::showVisualizationPanel(QObject*) {
    showAuxiliaryWindow(m_visualizationController, AuxiliaryWindow::Visualization,
                        QString::fromUtf8(shellmsg::kSentimentVisualizationTitle));
}

void VozazovStatAppDelegate::showBayesNetVisualizationPanel(QObject*) {
    showAuxiliaryWindow(m_bayesVisualizationController, AuxiliaryWindow::BayesVisualization,
                        QString::fromUtf8(shellmsg::kBayesNetworkVisualizationTitle));
}

}  // namespace norvatek
