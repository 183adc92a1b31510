/*
 * Keeps window geometry, splitter positions and the last chosen folder in one INI file whose path
 * layoutFile() gives. An empty path means that nothing can be kept: the savers then do nothing and
 * the readers fall back to a default. Each access builds a short-lived QSettings, which writes its
 * changes out when it is destroyed. A restored window goes through fitWindowToScreen(), since the
 * screens may have changed since it was saved.
 */
#include "app/shell/WindowLayout.h"

#include "platform/Errors.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QWidget>

#include <algorithm>
#include <filesystem>

namespace norvatek {
namespace {

// The file of the kept layout, or nothing when the application's folder cannot be had.
QString layoutFile() {
    try {
        return QString::fromStdString(
            (std::filesystem::path(platform::applicationSupportFolder()) / "WindowLayout.ini").string());
    } catch (const NorvatekError&) {
        // Other exception types still reach the caller.
        return {};
    }
}

constexpr const char* kGeometryKey = "mainWindowGeometry";
constexpr const char* kChosenFolderKey = "lastChosenFolder";

}  // namespace

void restoreWindowGeometry(QWidget* window) {
    const QString file = layoutFile();
    if (!file.isEmpty()) {
        const QByteArray kept = QSettings(file, QSettings::IniFormat).value(kGeometryKey).toByteArray();
        if (!kept.isEmpty() && window->restoreGeometry(kept)) {
            // Kept on another screen, or at another scale: it still fits this one.
            fitWindowToScreen(window);
            return;
        }
    }
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The frame (title bar, borders) is not known before the window is shown; a typical one is left.
    const QRect free = screen->availableGeometry();
    // Only the top edge moves: a free area of 1920 x 1040 at (0, 0) gives a window of 1920 x 1010
    // at (0, 30).
    window->setGeometry(free.adjusted(0, 30, 0, 0));
}

void fitWindowToScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen || window->isMaximized() || window->isFullScreen()) return;
    const QRect free = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // Before the window is shown its frame is not known: a typical title bar is left above it.
    const int top = window->isVisible() ? inner.top() - frame.top() : std::max(inner.top() - frame.top(), 30);
    // QRect's right() and bottom() are the last pixel inside, for both rectangles, so the
    // differences need no correction by one.
    const QMargins border(inner.left() - frame.left(), top, frame.right() - inner.right(),
                          frame.bottom() - inner.bottom());
    const QSize room(free.width() - border.left() - border.right(), free.height() - border.top() - border.bottom());
    // The minimum size is applied last and wins over the room, so a window with a large minimum
    // can stay bigger than the screen.
    QSize size = inner.size().boundedTo(room).expandedTo(window->minimumSize());
    QPoint at = inner.topLeft();
    // std::clamp needs its lower bound not above its upper one, which the inner max ensures. With
    // a free width of 1920 and no borders, a window 800 wide at x = 2500 moves to 1120; one 2000
    // wide would get -80 as upper bound and is put at 0.
    at.setX(std::clamp(at.x(), free.left() + border.left(), std::max(free.left() + border.left(),
                                                                      free.right() + 1 - border.right() - size.width())));
    at.setY(std::clamp(at.y(), free.top() + border.top(), std::max(free.top() + border.top(),
                                                                    free.bottom() + 1 - border.bottom() - size.height())));
    if (size != inner.size() || at != inner.topLeft()) window->setGeometry(QRect(at, size));
}

void saveWindowGeometry(const QWidget* window) {
    const QString file = layoutFile();
    if (!file.isEmpty()) QSettings(file, QSettings::IniFormat).setValue(kGeometryKey, window->saveGeometry());
}

void rememberSplit(QSplitter* splitter) {
    const QString file = layoutFile();
    if (file.isEmpty()) return;
    // The object name is the key, so splitters need distinct names or they overwrite each other's
    // state.
    const QString key = splitter->objectName();
    const QByteArray state = QSettings(file, QSettings::IniFormat).value(key).toByteArray();
    if (!state.isEmpty()) splitter->restoreState(state);
    QObject::connect(splitter, &QSplitter::splitterMoved, splitter, [splitter, file, key] {
        QSettings(file, QSettings::IniFormat).setValue(key, splitter->saveState());
    });
}

QString lastChosenFolder() {
    const QString file = layoutFile();
    if (file.isEmpty()) return {};
    const QString folder = QSettings(file, QSettings::IniFormat).value(kChosenFolderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void rememberChosenPath(const QString& path, bool isFolder) {
    const QString file = layoutFile();
    if (file.isEmpty() || path.isEmpty()) return;
    // A chosen "/data/a/b.csv" keeps "/data/a"; the folder "/data/a" must go through QDir, as
    // QFileInfo would give its parent "/data".
    const QString folder = isFolder ? QDir(path).absolutePath() : QFileInfo(path).absolutePath();
    QSettings(file, QSettings::IniFormat).setValue(kChosenFolderKey, folder);
}

}  // namespace norvatek
