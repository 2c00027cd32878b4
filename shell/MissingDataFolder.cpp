/*
 * The data folder named by the setting is missing, so the learner is asked what to do until a
 * folder is in place or they quit. Text builds the warning from two translated parts and names the
 * folder in native separators. Resolve loops, showing a new warning box each pass. Try Again gives
 * the same folder to BaseMod::SetDataPath. Choose Another Folder opens the folder dialog. Exit,
 * the Escape key or a program that is ending returns false.
 */
#include "shell/MissingDataFolder.h"

#include "controls/SelectDataFolderPathFrm.h"
#include "controls/cmd.h"
#include "shell/ProgramEnd.h"
#include "store/BaseMod.h"
#include "store/MediaFolder.h"
#include "store/StringMod.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

namespace MissingDataFolder {

QString Text(const QString& folder) {
    return StringMod::Translate(QStringLiteral("The data folder %1 was not found."))
               .arg(QDir::toNativeSeparators(folder)) +
           QStringLiteral("\n\n") +
           StringMod::Translate(QStringLiteral(
               "If it is on a drive that is not connected now, connect the drive and "
               "choose Try Again. If the folder was moved, show its new place with Choose Another Folder."));
}

bool Resolve(QWidget* owner, const QString& folder) {
    for (;;) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Mnemora"), Text(folder), QMessageBox::NoButton, owner);
        QPushButton* again = box.addButton(StringMod::Translate(QStringLiteral("Try Again")), QMessageBox::AcceptRole);
        QPushButton* choose =
            box.addButton(StringMod::Translate(QStringLiteral("Choose Another Folder...")), QMessageBox::ActionRole);
        QPushButton* exit = box.addButton(StringMod::Translate(QStringLiteral("Exit")), QMessageBox::RejectRole);
        box.setDefaultButton(again);
        box.setEscapeButton(exit);
        box.exec();
        // clickedButton is null when the box was closed by some other way than its buttons, and
        // that counts as Exit.
        if (GraphicsModule::ProgramIsEnding() || box.clickedButton() == exit || !box.clickedButton())
            return false;
        if (box.clickedButton() == choose) {
            SelectDataFolderPathFrm window(owner);
            // The folder the setting names, though it is not there: the learner sees what is looked for.
            window.Label3->setCaption(StringMod::Translate(QStringLiteral("Current location:")) + QLatin1Char(' ') +
                                      QDir::toNativeSeparators(folder));
            window.exec();
            // A folder counts as chosen only when the dialog asked for a reload and the data path
            // is set; otherwise the warning is shown again.
            if (window.ReloadAllCardSetsAfterChangingDataFolderLocation && !BaseMod::DataPath.isEmpty())
                return true;
            continue;
        }
        // This is reached by Try Again, which is also the default button. A non-empty DataPath
        // afterwards means the folder is found; an empty one goes round the loop again.
        BaseMod::SetDataPath(folder);
        if (!BaseMod::DataPath.isEmpty()) {
            // The start-up could not prepare a folder that was not there.
            FileHandlingMod::CheckNecessaryFilesAtDataPath();
            return true;
        }
    }
}

} // namespace MissingDataFolder
