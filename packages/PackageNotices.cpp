#include "packages/PackageNotices.h"

#include "controls/FormsModule.h"
#include "store/StringMod.h"

namespace PackageNotices {

namespace {

void Show(const QString& text, int timeoutMs) {
    QWidget* main = FormsModule::MainWindow.data();
    if (!main)
        return;
    QWidget* anchor = main->findChild<QWidget*>(QStringLiteral("notificationLBL"));
    FormsModule::ShowToolTip(main, anchor ? anchor : main, StringMod::Translate(text), timeoutMs, true, true);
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
    Show(ImportedText(), 4000);
}

void ShowCannotImport() {
    Show(CannotImportText(), 5000);
}

void ShowProcessFailed() {
    Show(ProcessFailedText(), 2000);
}

} // namespace PackageNotices
