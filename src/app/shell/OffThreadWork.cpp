#include "app/shell/OffThreadWork.h"

#include "platform/AlertCapture.h"
#include "platform/BackgroundWork.h"
#include "platform/StatusLine.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace norvatek {
namespace {

constexpr const char* kPassesWhileWorking = "norvatekPassesWhileWorking";

bool heldOff(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

// Holds off the input of every widget but the stop button and the dialogs shown while the work runs.
class InputHold : public QObject {
public:
    InputHold() { qApp->installEventFilter(this); }
    ~InputHold() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!heldOff(event->type()) || !watched->isWidgetType()) return false;
        const auto* widget = static_cast<QWidget*>(watched);
        // Tips and pop-ups close as they do; a window or dialog stays open until the work is done.
        if (event->type() == QEvent::Close && widget->windowType() != Qt::Window &&
            widget->windowType() != Qt::Dialog)
            return false;
        if (const QWidget* modal = QApplication::activeModalWidget(); modal && widget->window() == modal)
            return false;
        for (const QWidget* w = widget; w; w = w->parentWidget())
            if (w->property(kPassesWhileWorking).toBool()) return false;
        if (event->type() == QEvent::Close) event->ignore();
        return true;
    }
};

thread_local bool t_working = false;
std::atomic<bool> g_workEnded{false};

}  // namespace

void runOffThread(const std::function<void()>& work) {
    auto* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread() || t_working) {
        work();
        return;
    }
    t_working = true;
    g_workEnded = false;
    std::exception_ptr failure;
    std::vector<platform::AlertRequest> alerts;
    {
        const InputHold hold;
        QEventLoop waiting;
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            {
                // A helper thread shows no dialog: its alerts are kept and shown below.
                platform::AlertCapture capture;
                try {
                    work();
                } catch (...) {
                    failure = std::current_exception();
                }
                alerts = capture.take();
            }
            finished = true;
            g_workEnded = true;
            QMetaObject::invokeMethod(&waiting, [&waiting] { waiting.quit(); }, Qt::QueuedConnection);
        });
        waiting.exec();
        // The loop also ends when the application quits: the work is then asked to stop, and waited for.
        if (!finished) platform::requestStop();
        worker.join();
        g_workEnded = false;
    }
    // What the work put on the status line reaches it before what the action shows next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    t_working = false;
    platform::AlertCapture::replay(alerts);
    if (failure) std::rethrow_exception(failure);
}

bool offThreadWorkEnded() {
    return t_working && g_workEnded.load();
}

OffThreadWork::OffThreadWork() : m_previous(platform::setBackgroundRunner(runOffThread)) {}

OffThreadWork::~OffThreadWork() {
    platform::setBackgroundRunner(m_previous);
}

void letInputThroughWhileWorking(QWidget* control) {
    control->setProperty(kPassesWhileWorking, true);
}

}  // namespace norvatek
