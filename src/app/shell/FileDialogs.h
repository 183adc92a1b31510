#pragma once
// The file dialogs of every window. Each starts in the folder of the file (or folder) last chosen in any of
// them, kept from one start to the next, or in the user's home folder before the first choice; never in
// the folder the program was started from. The answers are those of the toolkit's dialogs: the chosen path,
// or an empty text when the dialog was cancelled.

#include <QString>

class QWidget;

namespace norvatek {

// The folder the next dialog starts in.
QString fileDialogFolder();

QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& filter = {});
QString chooseFileToSave(QWidget* parent, const QString& caption, const QString& filter = {});
QString chooseFolder(QWidget* parent, const QString& caption);

}  // namespace norvatek
