// The card-set list home: the list's events, the header buttons, package drops, the "Getting Started"
// page's links, the web-site balloon and the updater's command box.

#include "browse/CardSetsList.h"
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "controls/wbPreview.h"
#include "platform/Caught.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "shell/IntroFrm.h"
#include "shell/ShadowStrip.h"
#include "shell/ShellLog.h"
#include "store/FileHandlingMod.h"
#include "store/GraphicsModule.h"
#include "store/StringMod.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

// Both timers are single-shot, so each start gives exactly one callback.
void IntroFrm::buildListHome() {
    ImportByDragTimer.setSingleShot(true);
    OpenWebstiteBallonTimer.setSingleShot(true);
    OpenWebstiteBallonTimer.setInterval(100);
    connect(&ImportByDragTimer, &QTimer::timeout, this, &IntroFrm::ImportByDragTimer_Timer);
    connect(&OpenWebstiteBallonTimer, &QTimer::timeout, this, &IntroFrm::OpenWebstiteBallonTimer_Timer);
    // The web-site balloon is not shown inside the help window's signal but 100 ms later, through
    // OpenWebstiteBallonTimer.
    connect(HelpFrm::instance(), &HelpFrm::DownloadNoticeClosed, this, [this] { OpenWebstiteBallonTimer.start(); });

    connect(FileMnu, &cmd::Click, this, &IntroFrm::FileMnu_Click);
    connect(SettingCMD, &cmd::Click, this, &IntroFrm::SettingCMD_Click);
    connect(DecksList, &VirtualRowList::RightClick, this, &IntroFrm::DecksList_RightClick);
    connect(DecksList, &VirtualRowList::ListChanged, this, &IntroFrm::DecksList_ListChanged);
    connect(DecksList, &VirtualRowList::DeleteButton, this, &IntroFrm::DeleteCurrentDeck);
    // Drops on the list, on the three buttons below and on the window itself all go through
    // ImportByDrag, which keeps only a single local .mnemora file.
    connect(DecksList, &VirtualRowList::DataDropped, this, &IntroFrm::ImportByDrag);
    connect(MoveCardSetDownCMD, &cmd::Click, this, [this] { DecksList->MoveCardSetDown(); });
    connect(MoveCardSetUpCMD, &cmd::Click, this, [this] { DecksList->MoveCardSetUp(); });
    hoverTip(RefreshCMD, QStringLiteral("Refresh"));
    for (cmd* target : {SharedListsCmd, CMD3, static_cast<cmd*>(NewCMD1)})
        connect(target, &cmd::mDragDrop, this, &IntroFrm::ImportByDrag);
    connect(InstructionsCtl, &wbPreview::LinkClicked, this, &IntroFrm::InstructionsCtl_LinkClicked);
    // The instructions page already hands over a path, so ImportByDrag's checks are skipped here;
    // ImportByDragTimer_Timer still requires the file to exist.
    connect(InstructionsCtl, &wbPreview::ImportDropedFile, this, [this](const QString& path) {
        m_DroppedFilePath = path;
        ImportByDragTimer.start();
    });
    connect(ReceiveCommandTxt, &QLineEdit::textChanged, this, &IntroFrm::ReceiveCommandTxt_Change);
}

// Only the list mode (0) reacts. With rows, the list, its header and its buttons show and the
// instructions page and shadow strip hide; an empty list gives the reverse. The strip is re-placed
// under the top bar at the full client width, and Form_Resize re-runs the layout for the new
// visibility.
void IntroFrm::DecksList_ListChanged() {
    if (Mode != 0)
        return;
    const bool rows = DecksList->ListCount() > 0;
    ShadowBarImg->setVisible(!rows);
    applyPlace(QStringLiteral("ShadowBarImg"),
               {0, PlaceOf(QStringLiteral("TopPic")).height(), platform::Twips::FromPixelsX(centralWidget()->width()),
                PlaceOf(QStringLiteral("ShadowBarImg")).height()});
    InstructionsCtl->setVisible(!rows);
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, BackLabel2, MoveCardSetUpCMD, MoveCardSetDownCMD,
                                                      DecksList, RefreshCMD})
        w->setVisible(rows);
    SharedListsCmd->setFlash(rows);
    Form_Resize();
}

void IntroFrm::InstructionsCtl_LinkClicked(const QString& URL) {
    if (URL == QLatin1String("about:DownloadCardSets"))
        FormsModule::OpenLinkInDefaultBrowser(this, GraphicsModule::CardSetDownloadPageLink());
    else if (URL == QLatin1String("about:Createnewcardset"))
        AddNewDeck();
}

// Exactly one URL is accepted, and it must be a local file, not a directory, with the extension
// "mnemora" in any letter case; two files or a web link do nothing. The import opens only when the
// single-shot timer fires, after the drop handler has returned. Exceptions are logged, not passed
// on.
void IntroFrm::ImportByDrag(const QMimeData* Data) {
    try {
        if (!Data || !Data->hasUrls())
            return;
        const QList<QUrl> urls = Data->urls();
        if (urls.size() != 1 || !urls.first().isLocalFile())
            return;
        const QString path = urls.first().toLocalFile();
        if (FileHandlingMod::ExtensionOf(path).toLower() != QLatin1String("mnemora") || QFileInfo(path).isDir())
            return;
        m_DroppedFilePath = path;
        ImportByDragTimer.start();
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

// The stored path goes through ShortPath; an empty result or a path that is no longer a regular
// file opens nothing.
void IntroFrm::ImportByDragTimer_Timer() {
    ImportByDragTimer.stop();
    // A file that went away meanwhile starts nothing.
    const QString path = FileHandlingMod::ShortPath(m_DroppedFilePath);
    if (!path.isEmpty() && QFileInfo(path).isFile())
        ControlHooks::OpenImportExportFrm(path, 1);
}

// Any drag carrying URLs is accepted so that the drop reaches dropEvent; the file checks wait for
// the drop itself.
void IntroFrm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void IntroFrm::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// The action is accepted whatever the data is; ImportByDrag alone decides whether an import
// starts.
void IntroFrm::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    ImportByDrag(event->mimeData());
}

// The balloon shows unless the setting Bollon_OpenWebsite in section Setting holds something other
// than "Yes"; a missing setting counts as "Yes".
void IntroFrm::OpenWebstiteBallonTimer_Timer() {
    OpenWebstiteBallonTimer.stop();
    if (platform::GetSetting(QStringLiteral("Setting"), QStringLiteral("Bollon_OpenWebsite"), QStringLiteral("Yes")) ==
        QLatin1String("Yes"))
        FormsModule::ShowToolTip(this, OpenWebsiteCMD,
                                 StringMod::Translate(QStringLiteral("Watch how to use program video from here.")), 0,
                                 true, true);
}

// ReceiveCommandTxt serves as a command channel; text that is empty after trimming is ignored. A
// playing media player is paused while the command is handled and resumed afterwards, but only if
// a player is still active and not playing.
void IntroFrm::ReceiveCommandTxt_Change() {
    try {
        const QString command = ReceiveCommandTxt->text().trimmed();
        if (command.isEmpty())
            return;
        // Media pause for the instant the command is handled.
        bool paused = false;
        if (!ControlHooks::ActivePlayerKind().isEmpty() && ControlHooks::IsActivePlayerPlaying()) {
            ControlHooks::TogglePlayPause();
            paused = true;
        }
        // Only CLOSETOAPPLYUPDATES has an effect, starting CLOSETOAPPLYUPDATESTimer; any other
        // command is just cleared.
        if (command == QLatin1String("CLOSETOAPPLYUPDATES"))
            CLOSETOAPPLYUPDATESTimer.start();
        // clear() fires textChanged again, and that nested call stops at the empty-text check.
        ReceiveCommandTxt->clear();
        if (paused && !ControlHooks::ActivePlayerKind().isEmpty() && !ControlHooks::IsActivePlayerPlaying())
            ControlHooks::TogglePlayPause();
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}
