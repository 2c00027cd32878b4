/*
 * Runs a non-native Qt dialog that lists folders only and turns the accepted choice into a cleaned
 * path.
 */
#include "controls/BrowseForFolder.h"

#include "platform/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace FileHandlingMod {

QString BrowseForFolder(const QString& title, bool newFolder) {
    QFileDialog dialog(QApplication::activeWindow(), title, QDir::homePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // A read-only dialog offers no new-folder button.
    dialog.setOption(QFileDialog::ReadOnly, !newFolder);
    // Cancelling, or accepting with nothing selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString folder = QDir::cleanPath(dialog.selectedFiles().first());
    // The root keeps its single "/"; every other folder goes through WithoutTrailingSlash.
    return folder == QLatin1String("/") ? folder : platform::Paths::WithoutTrailingSlash(folder);
}

} // namespace FileHandlingMod
