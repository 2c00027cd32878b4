#pragma once

#include <QString>

// How the package runs tell their outcome once the package window has hidden: a balloon notice at the
// main window's notification label, owned by the main window, shown at once and closed after its time.
namespace PackageNotices {

// "The file is imported successfully, ..." (4000 ms).
void ShowImported();
// "Can not import this file, ..." (5000 ms): an import that failed and was not cancelled; the reason,
// when there is one, on a line of its own below.
void ShowCannotImport(const QString& reason = QString());
// "Sorry, The process failed!!!" (2000 ms): a cancelled import, or an export that failed.
void ShowProcessFailed();

QString ImportedText();
QString CannotImportText();
QString ProcessFailedText();

} // namespace PackageNotices
