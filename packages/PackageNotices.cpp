/*
 * Builds and shows the package runs' outcome notices. Each text goes through StringMod::Translate
 * and is shown as an HTML tooltip on the main window for a fixed time per kind: 4000, 5000 or 2000
 * ms.
 */
#include "packages/PackageNotices.h"

#include "controls/FormsModule.h"
#include "store/StringMod.h"

namespace PackageNotices {

namespace {

void Show(const QString& html, int timeoutMs) {
    QWidget* main = FormsModule::MainWindow.data();
    // With no main window set, or one already destroyed, the notice is dropped.
    if (!main)
        return;
    // Anchored at the main window's child named notificationLBL; when there is no such child, the
    // main window itself is the anchor.
    QWidget* anchor = main->findChild<QWidget*>(QStringLiteral("notificationLBL"));
    FormsModule::ShowToolTip(main, anchor ? anchor : main, html, timeoutMs, true, true);
}

} // namespace

QString ImportedText() {
    return QStringLiteral("The file is imported successfully, you can now delete the external file.");
}

QString CannotImportText() {
    return QStringLiteral("Can not import this file, it may be corropted or there is not suffecient free space in the "
                          "location of 'ZorvekData' folder. Please look at 'How to use the program?' help to get "
                          "solutions for storage space.");
}

QString ProcessFailedText() {
    return QStringLiteral("Sorry, The process failed!!!");
}

void ShowImported() {
    Show(StringMod::Translate(ImportedText()), 4000);
}

void ShowCannotImport(const QString& reason) {
    // The notice's text is HTML: the reason (which may carry a file name) is shown as plain text.
    QString html = StringMod::Translate(CannotImportText());
    // An empty reason adds nothing, so no blank line follows the text.
    if (!reason.isEmpty())
        html += QStringLiteral("<br>") + reason.toHtmlEscaped();
    Show(html, 5000);
}

void ShowProcessFailed() {
    Show(StringMod::Translate(ProcessFailedText()), 2000);
}

} // namespace PackageNotices
