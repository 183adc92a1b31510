#include "app/shell/Application.h"

#include "app/shell/MainWindow.h"
#include "app/shell/Messages.h"
#include "app/shell/Notifications.h"
#include "app/shell/OffThreadWork.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "numerics/BlasThreads.h"
#include "platform/Alert.h"
#include "platform/BackgroundWork.h"
#include "platform/DateFormat.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"
#include "platform/StatusLine.h"

#include <fmt/format.h>

#include <csignal>
#include <exception>
#include <new>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>

namespace norvatek {
namespace {

int showAlertDialog(const platform::AlertRequest& request) {
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Norvatek"));
    box.setText(QString::fromStdString(request.title));
    box.setInformativeText(QString::fromStdString(request.informativeText));
    std::vector<QAbstractButton*> buttons;
    for (const auto& label : request.buttons)
        buttons.push_back(box.addButton(QString::fromStdString(label), QMessageBox::AcceptRole));
    if (buttons.empty()) buttons.push_back(box.addButton(QStringLiteral("Ok"), QMessageBox::AcceptRole));
    box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    return 0;
}

// The application: every event, and so every action a window runs for it, is delivered under the guard.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        return runGuardedAction([&] { return QApplication::notify(receiver, event); });
    }
};

}  // namespace

bool runGuardedAction(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const platform::StopRequestedError& stopped) {
        platform::clearMessage(stopped.what());
    } catch (const std::bad_alloc&) {
        platform::alert(shellmsg::kNorvatekError,
                        fmt::format(fmt::runtime(shellmsg::kActionFailed), "not enough memory"));
    } catch (const std::exception& error) {
        platform::alert(shellmsg::kNorvatekError, fmt::format(fmt::runtime(shellmsg::kActionFailed), error.what()));
    } catch (...) {
        platform::alert(shellmsg::kNorvatekError,
                        fmt::format(fmt::runtime(shellmsg::kActionFailed), "an unknown failure"));
    }
    return false;
}

void installPlatformHandlers() {
    platform::setAlertHandler(showAlertDialog);
    // Work on a helper thread polls the stop request too; only the interface thread handles events.
    platform::setResponsivenessHook([] {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    });
    platform::setBackgroundRunner(runOffThread);
}

void configureApplication() {
    QApplication::setApplicationName(QStringLiteral("Norvatek"));
    // The application's own data folder: "Caches" inside it is emptied at every launch.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!dataFolder.isEmpty()) platform::setApplicationSupportFolder(dataFolder.toStdString());
}

bool applicationSupportFolderUsable() {
    try {
        platform::applicationSupportFolder();
        return true;
    } catch (const InternalError&) {
        platform::alert(shellmsg::kApplicationSupportFileError,
                        fmt::format(fmt::runtime(shellmsg::kSupportFolderUnusable),
                                    platform::applicationSupportFolderLocation()));
        return false;
    }
}

int runApplication(int argc, char** argv) {
    // A save into a named pipe whose reader has gone fails with an error the saver reports, instead of
    // ending the application.
    std::signal(SIGPIPE, SIG_IGN);
    GuardedApplication app(argc, argv);
    configureApplication();
    installPlatformHandlers();
    if (!applicationSupportFolderUsable()) return 1;
    // The user's first fit or decomposition then does not wait for the BLAS library's threads to start,
    // nor its report for the date library to load.
    numerics::startBlas();
    platform::startDateFormats();

    VozazovStatAppDelegate delegate;
    // The window's statistics workspace copies the resources and loads the sample dataset when launching
    // finishes.
    MainWindow window(nullptr, MainWindow::Workspace::Own);
    window.connectDelegate(delegate);

    window.show();
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}

}  // namespace norvatek
