/*
 * Starts the toolkit's file dialogs in the remembered folder and passes each answer through one
 * helper, which stores the chosen path for the next dialog.
 */
#include "app/shell/FileDialogs.h"

#include "app/shell/WindowLayout.h"

#include <QDir>
#include <QFileDialog>

namespace norvatek {
namespace {

QString chosen(const QString& path, bool isFolder) {
    // A cancelled dialog gives an empty path, which must not replace the folder remembered from an
    // earlier choice.
    if (!path.isEmpty()) rememberChosenPath(path, isFolder);
    return path;
}

}  // namespace

QString fileDialogFolder() {
    const QString last = lastChosenFolder();
    return last.isEmpty() ? QDir::homePath() : last;
}

QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& filter) {
    return chosen(QFileDialog::getOpenFileName(parent, caption, fileDialogFolder(), filter), false);
}

QString chooseFileToSave(QWidget* parent, const QString& caption, const QString& filter) {
    return chosen(QFileDialog::getSaveFileName(parent, caption, fileDialogFolder(), filter), false);
}

QString chooseFolder(QWidget* parent, const QString& caption) {
    return chosen(QFileDialog::getExistingDirectory(parent, caption, fileDialogFolder()), true);
}

}  // namespace norvatek
