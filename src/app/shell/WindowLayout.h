#pragma once
// What the user arranges stays arranged: the main window's size and place and the positions of the
// panes' splitters are kept in WindowLayout.ini in the application's own folder and restored at the next
// start. Without a kept size the main window opens at the size of its screen's free area.

class QSplitter;
class QWidget;

namespace norvatek {

// Restores the window's kept size and place, or gives it its screen's free area (less its frame).
void restoreWindowGeometry(QWidget* window);
// Keeps the window's size and place for the next start.
void saveWindowGeometry(const QWidget* window);
// Restores the splitter's kept position (by its object name) and keeps it whenever the user moves it.
void rememberSplit(QSplitter* splitter);

}  // namespace norvatek
