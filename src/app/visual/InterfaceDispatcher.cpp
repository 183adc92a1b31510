/*
 * Sends the main dispatcher's work to the Qt application's event loop as a queued call, installed
 * once per process; work arriving without an application object is dropped.
 */
#include "app/visual/InterfaceDispatcher.h"

#include "platform/SerialQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <mutex>

namespace norvatek {

void installInterfaceDispatcher() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        platform::setMainDispatcher([](std::function<void()> work) {
            if (auto* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
        });
    });
}

}  // namespace norvatek
