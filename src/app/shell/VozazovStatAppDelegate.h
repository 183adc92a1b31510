#pragma once
// The application's delegate: finishes start-up, keeps the status line every long-running module writes
// to, owns the working folders (the application's own support folder and its "Caches" home folder),
// copies the sample dataset and two handbooks out of the resources, opens the resource documents and the
// auxiliary windows from the menus, offers the stop button and quits when the main window closes.
//
// Its class methods are the shared services the modules call; they work without an instance.

#include "app/shell/AuxiliaryWindows.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QLineEdit;
class QUndoStack;
class QProgressBar;
class QPushButton;

namespace norvatek {

namespace platform {
class ManagedObjectContext;
class PersistentStoreCoordinator;
class StatusHandler;
struct ManagedObjectModel;
struct StoreError;
}

class VozazovStatAppDelegate : public QObject {
    Q_OBJECT
public:
    explicit VozazovStatAppDelegate(QObject* parent = nullptr);
    ~VozazovStatAppDelegate() override;

    // --- Class methods -------------------------------------------------------------------------------
    // The status line: a message on green, an idle text on grey; both stop the progress indicator. They
    // do nothing before launch has connected the main window's status field.
    static void setMessage(std::string_view text);
    static void clearMessage(std::string_view text);
    // The application-support folder; throws InternalError "Application Support File Error" when it is
    // missing and cannot be made.
    static std::string applicationSupportFolder();
    // This instance's working folder, a folder of its own inside the support folder's "Caches" held by a
    // lock while it runs; when something else stands where Caches should be, a fresh folder of the
    // session's own after one alert (platform::applicationHomeFolder).
    static std::string applicationHomeFolder();
    // Copies "TestData.csv" to "TestDataCSV.csv" and the handbooks "NorvatekDistributions.pdf" and
    // "NorvatekTests.pdf" into the support folder, each only when missing: a user's edited copy stays.
    static void copyDatabaseIfNeeded();
    // The path of "TestDataCSV.csv" in the support folder, or an alert and nothing when it is missing.
    static std::optional<std::string> getDBPath();
    // Blanks become "+", then the text is percent-escaped in the NeXTSTEP character set; nothing when a
    // character has no code there.
    static std::optional<std::string> URLEncodeString(std::string_view text);
    // Opens the resource document `name`.`type` with the desktop's application for its type; a PDF that no
    // such application takes shows in the workbench's own document viewer. An alert says when the document
    // is missing (and false is returned) or when nothing shows it.
    static bool openResource(const std::string& name, const std::string& type);
    // The workbench's own viewer of PDF documents (the main window's handbook): it answers whether it
    // shows the document at `path`.
    static void setDocumentViewer(std::function<bool(const QString& path)> viewer);

    // Stock, sector and segment services that no module provides: the first five do nothing, the others
    // answer nil (an empty value).
    static void createTempArray(const std::any& array);
    static void createSegmentDict(const std::any& dictionary);
    static void updateSegmentDict(const std::any& dictionary);
    static void createTempDict(const std::any& dictionary, const std::any& fromSource);
    static void updateOtherModelData(const std::any& data);
    static std::any initializeYahooStock(const std::any& symbol);
    static std::any returnOtherModelData();
    static std::any initializeSegment(const std::any& segment);
    static std::any getSegmentData(const std::any& segment);
    static std::any getSectorSegmentData(const std::any& sector);
    static std::any initializeSector(const std::any& sector);
    static std::any initializeHistory(const std::any& symbol, bool dailyCheck);

    // --- Outlets, connected by the main window ------------------------------------------------------
    QMainWindow* window() const { return m_window; }
    void setWindow(QMainWindow* window) { m_window = window; }
    void setExecutionModelStopButton(QPushButton* button);
    void setMsgTxtFieldObj(QLineEdit* field);
    void setProgressInd(QProgressBar* indicator);

    // --- Instance operations ------------------------------------------------------------------------
    // The launch sequence: connects the status line, enables the stop button, posts
    // "ApplicationDidLaunchNotification", quits when the main window closes, empties "Caches" and queues
    // "Finished Launching" then "Ready" on the status line.
    void applicationDidFinishLaunching();

    enum class TerminateReply { TerminateCancel, TerminateNow };
    // Empties "Caches"; the application keeps no unsaved state of its own, so it may quit.
    TerminateReply applicationShouldTerminate();
    // Asks to quit: when allowed, announces applicationWillTerminate and ends the event loop.
    void terminate();

    // Stores "Norvatek" as the title and returns it.
    QString displayName();
    QString title() const { return m_title; }

    // Document reading and writing are not implemented: no data and YES, with the error "not implemented"
    // (code -4 of the OS status domain) in `error` when one is given. No module sends them.
    struct DocumentError {
        std::string domain;
        long code = 0;
    };
    std::optional<QByteArray> dataOfType(const QString& type, DocumentError* error) const;
    bool readFromData(const QByteArray& data, const QString& type, DocumentError* error) const;

    // The support folder as a location.
    QUrl applicationFilesDirectory() const;

    // --- The data store (opened on first use; no entity is stored) ------------------------------------
    // The model "Norvatek.momd" among the resources; null (after a log line) when it cannot be read.
    const platform::ManagedObjectModel* managedObjectModel();
    // The coordinator with the XML store "Norvatek.storedata" in the support folder, the folder made when
    // missing; null after the error is shown (no model, a file where the folder should be, a store file
    // that is not a well-formed store of the model).
    std::shared_ptr<platform::PersistentStoreCoordinator> persistentStoreCoordinator();
    // The context on the coordinator; null after "Failed to initialize the store" when there is none.
    std::shared_ptr<platform::ManagedObjectContext> managedObjectContext();
    // The undo manager of the context (the store is opened first); null without a context.
    QUndoStack* windowWillReturnUndoManager(QObject* window);
    // Saves the store whole: a failure to commit or to save is shown; the file on disk is then as it was.
    void saveAction(QObject* sender = nullptr);

    // Removes every entry of "Caches" (folders with their contents; symbolic links themselves, never what
    // they point to) but the working folders other running instances hold, and empties this instance's own.
    // An entry that cannot be removed is reported in its own alert; the others still go.
    void cleanApplicationHomeDirectory();

    // The auxiliary windows' controllers, empty until first shown.
    AuxiliaryWindowController* dataViewController() const { return m_dataViewController.get(); }
    AuxiliaryWindowController* bayesOptionsController() const { return m_bayesOptionsController.get(); }
    AuxiliaryWindowController* textOptionsController() const { return m_textOptionsController.get(); }
    AuxiliaryWindowController* visualizationController() const { return m_visualizationController.get(); }
    AuxiliaryWindowController* bayesVisualizationController() const {
        return m_bayesVisualizationController.get();
    }

public slots:
    // Quits when the main window closes.
    void windowWillClose(QObject* closingWindow);

    // Menu actions (the sender is the menu item or button that asked).
    void openReadMe(QObject* sender = nullptr);
    void openHelp(QObject* sender = nullptr);
    void openWelcome(QObject* sender = nullptr);
    void showHelp(QObject* sender = nullptr);
    // The web entry: the workbench has no network interface, which an alert says.
    void openInSafari(QObject* sender = nullptr);
    void miniaturize(QObject* sender = nullptr);
    void deminiaturize(QObject* sender = nullptr);
    // The stop button: while a computation runs, asks whether to stop it and, on "Ok", sets the stop
    // request that the computation polls.
    void stopModelExecution(QObject* sender = nullptr);
    void showDataViewPanel(QObject* sender = nullptr);
    void showBayesOptionsPanel(QObject* sender = nullptr);
    void showTextOptionsPanel(QObject* sender = nullptr);
    void showVisualizationPanel(QObject* sender = nullptr);
    void showBayesNetVisualizationPanel(QObject* sender = nullptr);

signals:
    void titleChanged();
    // Sent once quitting has been allowed, just before the event loop ends.
    void applicationWillTerminate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setMainMenuItemEnabled(const QString& title, bool enabled);
    static void presentError(const platform::StoreError& error);
    void showAuxiliaryWindow(std::unique_ptr<AuxiliaryWindowController>& field, AuxiliaryWindow which,
                             const QString& title = {});

    QPointer<QMainWindow> m_window;
    QPointer<QPushButton> m_executionModelStopButton;
    QPointer<QLineEdit> m_msgTxtFieldObj;
    QPointer<QProgressBar> m_progressInd;
    QString m_title;
    std::unique_ptr<AuxiliaryWindowController> m_dataViewController;
    std::unique_ptr<AuxiliaryWindowController> m_bayesOptionsController;
    std::unique_ptr<AuxiliaryWindowController> m_textOptionsController;
    std::unique_ptr<AuxiliaryWindowController> m_visualizationController;
    std::unique_ptr<AuxiliaryWindowController> m_bayesVisualizationController;
    std::shared_ptr<platform::StatusHandler> m_statusHandler;
    std::function<void()> m_previousStopHandler;
    std::unique_ptr<platform::ManagedObjectModel> m_managedObjectModel;
    std::shared_ptr<platform::PersistentStoreCoordinator> m_persistentStoreCoordinator;
    std::shared_ptr<platform::ManagedObjectContext> m_managedObjectContext;
    QUndoStack* m_undoManager = nullptr;
    bool m_stopHandlerInstalled = false;
};

}  // namespace norvatek
