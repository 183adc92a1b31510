#include "app/shell/DesktopOpener.h"

#include <QCoreApplication>
#include <QProcess>

#include <memory>
#include <utility>

namespace norvatek {
namespace {

void openWithXdgOpen(const QString& path, OpenerAnswer answer) {
    auto* process = new QProcess(QCoreApplication::instance());
    // The opener answers once: when it ends, or when it cannot start at all.
    auto once = std::make_shared<OpenerAnswer>(std::move(answer));
    const auto reply = [process, once](bool taken) {
        if (*once) std::exchange(*once, {})(taken);
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, process, [reply](int code, QProcess::ExitStatus status) {
        reply(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [reply](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) reply(false);
    });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral("xdg-open"), {path});
}

DesktopOpener& installed() {
    static DesktopOpener opener;
    return opener;
}

}  // namespace

void openWithDesktop(const QString& path, OpenerAnswer answer) {
    if (const DesktopOpener& opener = installed())
        opener(path, std::move(answer));
    else
        openWithXdgOpen(path, std::move(answer));
}

DesktopOpener setDesktopOpener(DesktopOpener opener) {
    return std::exchange(installed(), std::move(opener));
}

}  // namespace norvatek
