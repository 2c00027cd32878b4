// The main window's menus and the card-set commands behind them and behind the list's context menu.

#include "browse/CardSetsList.h"
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/SelectDataFolderPathFrm.h"
#include "controls/cmd.h"
#include "platform/Caught.h"
#include "platform/Settings.h"
#include "shell/IntroFrm.h"
#include "shell/IntroFrmMenus.h"
#include "shell/NavigationHooks.h"
#include "shell/SelectLangFrm.h"
#include "shell/ShellLog.h"
#include "shell/UpdateCheck.h"
#include "shell/WindowNavigation.h"
#include "store/CardDatabase.h"
#include "store/CardSetStatus.h"
#include "store/CardSets.h"
#include "store/FileHandlingMod.h"
#include "store/FormsModuleState.h"
#include "store/StringMod.h"

#include <QCursor>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>

namespace {

// Every text in a message box here goes through this, so the texts are translated. The argument is
// read as Latin-1.
QString translated(const char* text) {
    return StringMod::Translate(QString::fromLatin1(text));
}

void inform(QWidget* owner, const char* text) {
    QMessageBox::information(owner, QStringLiteral("Mnemora"), translated(text));
}

void warn(QWidget* owner, const QString& text) {
    QMessageBox::warning(owner, QStringLiteral("Mnemora"), text);
}

// Any answer other than No counts as yes.
bool askYesNo(QWidget* owner, const char* text) {
    return QMessageBox::question(owner, QStringLiteral("Mnemora"), translated(text),
                                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::No;
}

// Where a top-bar button's menu opens: at its bottom-left corner.
QPoint below(const QWidget* button) {
    return button->mapToGlobal(QPoint(0, button->height()));
}

} // namespace

void IntroFrm::FileMnu_Click() {
    // While the list is waiting, for example during a delete, the menu does not open, so no
    // command runs against a list that is changing.
    if (DecksList->WaitingState)
        return;
    try {
        // The File menu's rows depend on the list's row count. Each id that Track returns starts
        // one command, and any other value does nothing.
        switch (IntroFrmMenus::Track(IntroFrmMenus::FileMenu(DecksList->ListCount()), this, below(FileMnu))) {
        case 1:
            AddNewDeck();
            break;
        case 6:
            FormsModule::CreateRecordingsMp3();
            break;
        case 2:
            ImportCardSet();
            break;
        case 3:
            CheckForUpdatesCmd();
            break;
        case 4:
            CheckMediaFilesCmd();
            break;
        case 5:
            CloseByUser();
            break;
        default:
            break;
        }
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

void IntroFrm::SettingCMD_Click() {
    if (DecksList->WaitingState)
        return;
    try {
        // Only two of the Settings menu's ids start a command here. Any other id does nothing.
        switch (IntroFrmMenus::Track(IntroFrmMenus::SettingsMenu(), this, below(SettingCMD))) {
        case 1:
            ShowLanguageDialog();
            break;
        case 4:
            ChangeDataFolder();
            break;
        default:
            break;
        }
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

void IntroFrm::DecksList_RightClick() {
    if (DecksList->WaitingState)
        return;
    try {
        // The selected set's settings are loaded into CurrentCardSet before the menu is built,
        // because the rows depend on its Link, and NewCMD1_Click opens that same Link.
        FormsModule::CurrentCardSet = NewDBFunctionsMod::GetCardSetSettings(DecksList->getSelectedICardSetID);
        const QList<IntroFrmMenus::Item> rows =
            IntroFrmMenus::CardSetContextMenu(DecksList->getSelectedICardSetID, FormsModule::CurrentCardSet.Link);
        // The context menu opens at the mouse position and is owned by the list.
        switch (IntroFrmMenus::Track(rows, DecksList, QCursor::pos())) {
        case 2:
            FormsModule::OpenStartUpFrm(3);
            break;
        case 3:
            RenameCurrentDeck();
            break;
        case 4:
            DeleteCurrentDeck();
            break;
        case 6:
            ExportCardSet();
            break;
        case 5:
            ResetTiming();
            break;
        default:
            break;
        }
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

bool IntroFrm::AddNewDeck() {
    // NewDeckID is reset first, so a cancel or a failure leaves it at 0 for callers that read it.
    NewDeckID = 0;
    try {
        NewDeckName = ControlHooks::AskNewDeckName(translated("Create new card set"), QString()).trimmed();
        // A name of spaces only trims to empty and counts as a cancel.
        if (NewDeckName.isEmpty())
            return false;
        const qint32 id = NewDBFunctionsMod::CreateNewCardSet(NewDeckName);
        if (id <= 0) {
            QString text = translated("The card set could not be created.");
            // The database's own error is added after a blank line only when the database is not
            // open. Otherwise the plain message stands alone.
            if (NewDBFunctionsMod::CardDatabaseStatus() != NewDBFunctionsMod::CardDatabaseState::Open)
                text += QStringLiteral("\n\n") + NewDBFunctionsMod::CardDatabaseErrorMessage();
            warn(this, text);
            return false;
        }
        NewDeckID = id;
        AddNewCardSet2List(id, NewDeckName);
        return true;
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
        return false;
    }
}

void IntroFrm::AddNewCardSet2List(qint32 ID, const QString& Name) {
    DecksList->AddNew(ID, Name);
    DecksList->AfterLoading();
    try {
        // An imported set may have work at once.
        DecksList->UpdateSuspended4ItemByValue(ID, NewDBFunctionsMod::CheckCardSetStatus4IntroFrm(ID));
        // The list scrolls to the new row only when the window shows the list, mode 0.
        if (isVisible() && Mode == 0)
            DecksList->GotoLast();
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

void IntroFrm::RenameCurrentDeck() {
    const qint32 id = DecksList->getSelectedICardSetID;
    // An id of -1 means no set is selected.
    if (id == -1)
        return;
    NewDeckName =
        ControlHooks::AskNewDeckName(translated("Rename card set"), DecksList->getSelectedCardSetName).trimmed();
    if (NewDeckName.isEmpty())
        return;
    NewDBFunctionsMod::CardSetSettingsChanges changes;
    changes.Name = NewDeckName;
    // If the store refuses the change, the list keeps the old name.
    if (!NewDBFunctionsMod::UpdateCardSetSettings(id, changes)) {
        warn(this, translated("The card set could not be renamed."));
        return;
    }
    DecksList->UpdateSelectedCardSetName(NewDeckName);
    DecksList->removeDownloadLink(id); // the store clears it with every change
}

void IntroFrm::DeleteCurrentDeck() {
    try {
        // One set throughout: the one the question names is the one deleted and removed.
        const qint32 id = DecksList->getSelectedICardSetID;
        if (id == -1)
            return;
        if (!askYesNo(this, "Are you sure, you want to delete the selected card set?"))
            return;
        bool deleted = false;
        {
            // WaitingState makes the three menu handlers return at once until the delete ends. The
            // guard clears it on every exit, including a throw.
            DecksList->WaitingState = true;
            const auto ready = qScopeGuard([this] { DecksList->WaitingState = false; });
            deleted = NewDBFunctionsMod::DeleteCardSetFromDatabase(id);
            // The row is removed only after the store reports a successful delete, so the list
            // never drops a set that still exists.
            if (deleted)
                DecksList->RemoveSelectedItems();
        }
        if (!deleted) {
            warn(this, translated("The card set could not be deleted."));
            return;
        }
        // After a successful delete, the same media-files check that the File menu offers is run.
        CheckMediaFilesCmd();
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

void IntroFrm::ResetTiming() {
    try {
        if (!askYesNo(this, "This will delete all revision scheduling data, making all cards as new and equal in terms "
                            "of revision dates and the difficulty, do you want to continue?"))
            return;
        WaitingGIFVisibility(true);
        // The guard hides the waiting picture on every exit, including a throw.
        const auto ready = qScopeGuard([this] { WaitingGIFVisibility(false); });
        const qint32 id = DecksList->getSelectedICardSetID;
        if (id == -1)
            return;
        NewDBFunctionsMod::ResetCardSetStudySchedual(id);
        // After the reset, the row's status is worked out again so the list shows the new state at
        // once.
        DecksList->UpdateSuspended4ItemByValue(id, NewDBFunctionsMod::CheckCardSetStatus4IntroFrm(id));
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

void IntroFrm::ExportCardSet() {
    try {
        const qint32 id = DecksList->getSelectedICardSetID;
        if (id == -1)
            return;
        // The selected id is kept as text, together with the chosen path, in the members
        // ExportListID and ExportToPath.
        ExportListID = QString::number(id);
        ExportToPath = FormsModule::ShowBrowseDialog(false, translated("Export"), DecksList->getSelectedCardSetName,
                                                     QStringLiteral("Mnemora (*.Mnemora)|*.Mnemora"), this);
        if (ExportToPath.isEmpty())
            return;
        // The dialog has asked about the path it gave; a path changed after it is asked about here.
        if (FileHandlingMod::ExtensionOf(ExportToPath) != QLatin1String("Mnemora")) {
            // For example, "deck.txt" becomes "deck.txt.Mnemora". If that file already exists,
            // only a Yes answer lets the export go on.
            ExportToPath += QStringLiteral(".Mnemora");
            if (FileHandlingMod::FileExists(ExportToPath) &&
                QMessageBox::question(this, QStringLiteral("Mnemora"),
                                      translated("The same file name exists before, do you want to overwrite it?"),
                                      QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
                return;
        }
        // The old package stays until the export run has written the new one beside it. The marker tells
        // the next start that an export was under way.
        platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("ExportImport"), ExportListID.trimmed());
        ControlHooks::OpenImportExportFrm(QString(), 2);
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

void IntroFrm::ImportCardSet() {
    try {
        const QString path = FormsModule::ShowBrowseDialog(true, translated("Import & Open"), QString(),
                                                           QStringLiteral("Mnemora (*.Mnemora)|*.Mnemora"), this);
        if (!path.isEmpty())
            ControlHooks::OpenImportExportFrm(FileHandlingMod::ShortPath(path), 1);
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

void IntroFrm::CheckForUpdatesCmd() {
    // The window may close while the page is fetched.
    const QPointer<IntroFrm> self(this);
    {
        // The window stays disabled while the fetch runs. The guard enables it again only if the
        // window still exists, checked through the QPointer.
        setEnabled(false);
        const auto again = qScopeGuard([self] {
            if (self)
                self->setEnabled(true);
        });
        GraphicsModule::CheckForUpdates();
    }
    if (!self)
        return;
    // An empty reply is reported as a connection problem. A reply for which Check_for_updates is
    // true is reported as up to date, and any other reply shows no message here.
    if (GraphicsModule::ServerResponse.IniContent().isEmpty())
        inform(this, "Please, check your internet connection and retry again.");
    else if (GraphicsModule::ServerResponse.Check_for_updates())
        inform(this, "The program is up to date.");
}

void IntroFrm::ChangeDataFolder() {
    // The flag is cleared first, so a dialog closed without a new folder leaves it false and
    // nothing is reloaded.
    ReloadAllCardSetsAfterChangingDataFolderLocation = false;
    {
        SelectDataFolderPathFrm window(this);
        window.exec();
        // The dialog's answer is copied before the closing brace destroys the dialog.
        ReloadAllCardSetsAfterChangingDataFolderLocation = window.ReloadAllCardSetsAfterChangingDataFolderLocation;
    }
    if (!ReloadAllCardSetsAfterChangingDataFolderLocation)
        return;
    WaitingGIFVisibility(true);
    const auto ready = qScopeGuard([this] { WaitingGIFVisibility(false); });
    // Closed here and opened once, in the new folder, by the load.
    NewDBFunctionsMod::CloseListsRS();
    LoadIntroFrm();
}

void IntroFrm::ShowLanguageDialog() {
    SelectLangFrm window(this, this);
    // The dialog is modal, so this returns only after it closes.
    window.exec();
}
