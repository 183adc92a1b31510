/*
 * Runs xdg-open and xdg-mime as child processes without waiting for them, and turns the way each
 * process ends into a call of the caller's answer. The public calls look first at a replaceable
 * function kept in a static, and start the process where that is empty. The answer sits in a
 * holder shared by both signal handlers of a process, and the first reply empties it.
 */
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
    // The answer is moved out of the holder before it is called, so a later signal finds it empty.
    // The process is deleted later, not here, because this runs inside one of its own signals.
    const auto reply = [process, once](bool taken) {
        if (*once) std::exchange(*once, {})(taken);
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, process, [reply](int code, QProcess::ExitStatus status) {
        reply(status == QProcess::NormalExit && code == 0);
    });
    // A process that cannot start never emits finished, so this is its one reply; after a crash
    // finished still comes and replies.
    QObject::connect(process, &QProcess::errorOccurred, process, [reply](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) reply(false);
    });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral("xdg-open"), {path});
}

void queryXdgMime(const QString& mimeType, ApplicationAnswer answer) {
    auto* process = new QProcess(QCoreApplication::instance());
    auto once = std::make_shared<ApplicationAnswer>(std::move(answer));
    const auto reply = [process, once](const QString& application) {
        if (*once) std::exchange(*once, {})(application);
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, process, [process, reply](int code, QProcess::ExitStatus status) {
        const bool answered = status == QProcess::NormalExit && code == 0;
        // The output ends in a newline, which trimming removes: "viewer.desktop\n" is answered as
        // "viewer.desktop".
        reply(answered ? QString::fromUtf8(process->readAllStandardOutput()).trimmed() : QString());
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [reply](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) reply({});
    });
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // Diagnostics are dropped, so that the output read above holds the answer alone.
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
}

ApplicationQuery& installedQuery() {
    static ApplicationQuery query;
    return query;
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

void defaultDesktopApplication(const QString& mimeType, ApplicationAnswer answer) {
    if (const ApplicationQuery& query = installedQuery())
        query(mimeType, std::move(answer));
    else
        queryXdgMime(mimeType, std::move(answer));
}

ApplicationQuery setDefaultApplicationQuery(ApplicationQuery query) {
    return std::exchange(installedQuery(), std::move(query));
}

}  // namespace norvatek
