#pragma once
// What the user arranges stays arranged: the main window's size and place, the positions of the panes'
// splitters and the folder of the file last chosen in a file dialog are kept in WindowLayout.ini in the
// application's own folder and restored at the next start. Without a kept size the main window opens at the
// size of its screen's free area.

class QSplitter;
class QString;
class QWidget;

namespace norvatek {

// Restores the window's kept size and place, or gives it its screen's free area (less its frame).
void restoreWindowGeometry(QWidget* window);
// Moves and shrinks the window so that it lies within its screen's free area, its frame included.
void fitWindowToScreen(QWidget* window);
// Keeps the window's size and place for the next start.
void saveWindowGeometry(const QWidget* window);
// Restores the splitter's kept position (by its object name) and keeps it whenever the user moves it.
void rememberSplit(QSplitter* splitter);
// The folder of the file or folder last chosen in a file dialog, when it still exists; empty otherwise.
QString lastChosenFolder();
// Keeps the folder of `path` (a chosen file, or a chosen folder itself) for the next dialog.
void rememberChosenPath(const QString& path, bool isFolder);

}  // namespace norvatek
