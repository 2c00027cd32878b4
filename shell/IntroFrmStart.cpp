// The main window's load, its first activation and the deferred start that opens the card database.

#include "browse/CardSetsList.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/HostedScreens.h"
#include "controls/PlainTextBox.h"
#include "controls/SelectDefaultDataStorageLocationFrm.h"
#include "controls/WindowIcons.h"
#include "controls/cmd.h"
#include "controls/wbPreview.h"
#include "editor/ClipboardCtl.h"
#include "platform/ArchiveChecks.h"
#include "platform/Caught.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "platform/gui/PaintedOnScreen.h"
#include "shell/IntroFrm.h"
#include "shell/MissingDataFolder.h"
#include "shell/PackageRepair.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramWiring.h"
#include "shell/ShellLog.h"
#include "shell/StartUpMod.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/FileHandlingMod.h"
#include "store/FormsModuleState.h"
#include "store/GraphicsModule.h"
#include "store/MediaFolder.h"
#include "store/SessionMedia.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <utility>

// "main window shows the list" at info level once the list is painted on the display, for timing the start
// (QT_LOGGING_RULES="mnemora.startup.info=true").
Q_LOGGING_CATEGORY(lcStartup, "mnemora.startup", QtWarningMsg)

using platform::Twips::FromPixelsX;
using platform::Twips::FromPixelsY;

namespace {

// The longest wait for the list's first paint: a window that is never exposed still finishes its start.
constexpr int ListPaintWaitMs = 2000;

// Runs one step of a start-up procedure; a step that fails is skipped.
template <class F> bool Try(F&& step) {
    try {
        step();
        return true;
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
        return false;
    }
}

// Asks for the download notice at the window's next activation, once. The balloon shows only over the
// active window, and an activation asked for (after the help page, or by a window manager that maps the
// window late) may still be on its way: a notice asked for meanwhile was dropped for good.
class DownloadNoticeAtActivation : public QObject {
public:
    explicit DownloadNoticeAtActivation(QWidget* window, QWidget* target) : QObject(window), m_target(target) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::WindowActivate) {
            watched->removeEventFilter(this);
            deleteLater();
            if (!GraphicsModule::ProgramIsEnding())
                FormsModule::ShowToolTip(static_cast<QWidget*>(watched), m_target, HelpFrm::DownloadNoticeText, 0, true,
                                         true);
        }
        return false;
    }

private:
    QPointer<QWidget> m_target;
};

} // namespace

void IntroFrm::Form_Load() {
    Try([] { FormsModule::MainWindowLoaded = true; });
    Try([this] { FormsModule::MainWindow = this; });
    Try([this] { installEndpoints(); });
    Try([this] { FileHandlingMod::SetWindowIcons(this); });
    Try([this] { GIFcontainer->raise(); });
    Try([this] { ApplyColours(); });
    Try([this] {
        applyPlace(QStringLiteral("WaitingGIF"), {0, 0, PlaceOf("WaitingGIF").width(), PlaceOf("WaitingGIF").height()});
    });
    FirstActivation = true;
}

bool IntroFrm::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QMainWindow::event(e);
}

void IntroFrm::showEvent(QShowEvent* e) {
    if (FirstActivation && !e->spontaneous()) {
        // Without a window manager nothing maximises the window: it takes the screen's work area itself.
        if (const QScreen* screen = this->screen(); screen && size() != screen->availableGeometry().size()) {
            setGeometry(screen->availableGeometry());
            setWindowState(windowState() | Qt::WindowMaximized);
        }
    }
    QMainWindow::showEvent(e);
    // The first show is the first activation, as where showing a window activates it at once: a
    // window manager activates it only once it is mapped, late or never, and platforms without a
    // window system never do. The deferred start runs meanwhile; the list is painted when it is ready.
    if (FirstActivation) {
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
            activateWindow();
        Form_Activate();
    }
}

void IntroFrm::Form_Activate() {
    try {
        if (FirstActivation) {
            FirstActivation = false;
            OnceAfterShowTimer.start();
        }
        if (!isFree())
            return;
        if (Mode == 0 && DecksList->isVisible())
            DecksList->setFocus();
        else if (Mode == 4 && m_browser && m_browser->screenWidget()->isVisible())
            m_browser->screenWidget()->setFocus();
        else if (Mode == 5 && m_study && m_study->screenWidget()->isVisible())
            m_study->screenWidget()->setFocus();
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

void IntroFrm::OnceAfterShowTimer_Timer() {
    OnceAfterShowTimer.stop();
    FirstActivation = false;
    WaitingGIFVisibility(true);
    bool listShows = false;
    // Whatever fails, the window ends up free, so that it can always be closed.
    auto freed = qScopeGuard([this, &listShows] {
        if (m_busy)
            WaitingGIFVisibility(false);
        if (DecksList->WaitingState)
            DecksList->HideWaitingGIF();
        if (!listShows) {
            m_started = true;
            emit startUpFinished();
        }
    });
    try {
        InitMainWindow();
        LoadIntroFrm();
        if (GraphicsModule::ProgramIsEnding())
            return;
        // An empty list has the "Getting Started" page in its place: that page is part of what shows.
        if (DecksList->ListCount() == 0)
            LoadBrowserPages();
        WaitingGIFVisibility(false);
        // The rest waits until the learner sees the list; the screens and pages it does not need load
        // after that, in the idle time.
        QWidget* home = DecksList->isHidden() ? centralWidget() : static_cast<QWidget*>(DecksList);
        platform::WhenPaintedOnScreen(
            home, [this] { AfterListShown(); }, ListPaintWaitMs);
        listShows = true;
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

void IntroFrm::AfterListShown() {
    const auto finished = qScopeGuard([this] {
        m_started = true;
        emit startUpFinished();
        QTimer::singleShot(0, this, &IntroFrm::WarmUpNext);
    });
    qCInfo(lcStartup, "main window shows the list of %d card sets", int(DecksList->ListCount()));
    try {
        if (GraphicsModule::ProgramIsEnding())
            return;
        if (!BaseMod::CommandLinePath.isEmpty()) {
            Form_Resize();
            StartUpMod::OpenAssosiatedFile(BaseMod::CommandLinePath);
        }
        Picture1->show();
        ShowStartUpTips();
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

void IntroFrm::WarmUpNext() {
    if (m_unloaded || m_warmUpStep >= WarmUpSteps || GraphicsModule::ProgramIsEnding())
        return;
    const int step = m_warmUpStep++;
    bool goOn = true;
    if (step == 0)
        goOn = LoadHostedScreen(StudyCardSetCtl1()) || !m_unloaded;
    else if (step == 1)
        goOn = LoadHostedScreen(CardSetBrowserCtl1()) || !m_unloaded;
    else if (!m_pagesLoaded)
        goOn = LoadUninterrupted([this] { LoadBrowserPages(); });
    if (goOn)
        QTimer::singleShot(0, this, &IntroFrm::WarmUpNext);
}

bool IntroFrm::LoadHostedScreen(HostedScreen* screen, std::function<void()> then) {
    if (!screen || m_unloaded)
        return false;
    if (const auto state = m_screenLoads.constFind(screen); state != m_screenLoads.cend()) {
        if (*state)
            return true;
        if (then)
            m_afterScreenLoad.insert(screen, std::move(then));
        return false;
    }
    m_screenLoads.insert(screen, false);
    const QPointer<IntroFrm> self(this);
    const bool whole = LoadUninterrupted([screen] { screen->loadControl(); });
    if (!self)
        return false;
    m_screenLoads.insert(screen, true);
    if (std::function<void()> waiting = m_afterScreenLoad.take(screen); waiting && !m_unloaded)
        QTimer::singleShot(0, this, std::move(waiting));
    return whole;
}

bool IntroFrm::LoadUninterrupted(const std::function<void()>& load) {
    const QPointer<IntroFrm> self(this);
    ++m_loadsUnderWay;
    Try(load);
    if (!self)
        return false;
    // A close that came meanwhile was put off: the window must not go while one of its pages loads.
    if (--m_loadsUnderWay == 0) {
        if (const int close = std::exchange(m_closeAfterLoad, 0))
            close == 1 ? CloseByUser() : closeByProgram();
    }
    return self && !m_unloaded;
}

void IntroFrm::InitMainWindow() {
    FormsModule::TranslateForm(this);
    MirrorForRightToLeft();
    HelpFrm* balloon = HelpFrm::instance();
    balloon->MainWindow = this;
    balloon->SharedListsCmd = SharedListsCmd;
    balloon->OpenWebsiteCMD = OpenWebsiteCMD;
    Mode = 0;
    applyPlace(QStringLiteral("GIFcontainer"),
               {0, 0, FromPixelsX(centralWidget()->width()), FromPixelsY(centralWidget()->height())});
    FormsModule::StudyKind = -1;
    FileHandlingMod::ResetSessionTables();
    BannerLBL->setPictureAlign(0);
    platform::SaveSetting(QStringLiteral("HWNDS"), QStringLiteral("MAIN"), WindowEndpointName());
    platform::SaveSetting(QStringLiteral("HWNDS"), QStringLiteral("CCIT"), CommandEndpointName());
}

void IntroFrm::LoadBrowserPages() {
    m_pagesLoaded = true;
    Try([this] {
        PlainTextBox1->loadControl();
        PlainTextBox1->move(PlainTextBox1->x(), -PlainTextBox1->height());
    });
    Try([this] { ClipboardCtl1->loadControl(); });
    Try([this] {
        InstructionsCtl->loadHtml(FileHandlingMod::ReadResourceText(
            GraphicsModule::DisplayLanguage == QLatin1String("Arabic") ? 22 : 23, QStringLiteral("TEXT")));
    });
}

void IntroFrm::LoadIntroFrm() {
    // Each step stands alone: a failing restore or clean-up never keeps the card database from opening.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto pointer = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    Try([this] { DecksList->Clear(); });
    // A setting whose folder is not there is not a first start: an empty folder in its place would hide
    // the learner's data until they found the setting again.
    if (const QString setting = platform::GetSetting(QStringLiteral("Setting"), QStringLiteral("DataPath"));
        BaseMod::DataPath.isEmpty() && !setting.isEmpty()) {
        bool found = false;
        Try([this, &setting, &found] { found = MissingDataFolder::Resolve(this, setting); });
        if (!found) {
            if (!GraphicsModule::ProgramIsEnding())
                GraphicsModule::CloseProgramWindows();
            return;
        }
        activateWindow();
    }
    if (BaseMod::DataPath.isEmpty()) {
        Try([this] {
            BaseMod::DataPath = SelectDefaultDataStorageLocationFrm::ProposedDataPath();
            SelectDefaultDataStorageLocationFrm window(this);
            window.exec();
            activateWindow(); // back from the dialog: the start-up tips follow over this window
        });
        if (GraphicsModule::ProgramIsEnding()) {
            // Ended while the folder was asked for: nothing goes into a folder the user never confirmed.
            BaseMod::DataPath.clear();
            return;
        }
    }
    Try([] { FileHandlingMod::RestoreDeletedMediaFiles(); });
    Try([] {
        const QString run = platform::GetSetting(QStringLiteral("Setting"), QStringLiteral("ExportImport"));
        if (PackageRepair::ImportRepair() && PackageRepair::ImportRepair()(run))
            return;
        if (run == QLatin1String("Import"))
            FileHandlingMod::DeletePackedFiles();
        else if (!run.isEmpty())
            FileHandlingMod::RemoveExportExtension();
    });
    Try([] { platform::RemoveLeftoverStagingFolders(BaseMod::DataPath); });
    Try([this] {
        NewDBFunctionsMod::ConnectListsRS();
        if (NewDBFunctionsMod::CardDatabaseStatus() != NewDBFunctionsMod::CardDatabaseState::Open)
            QMessageBox::critical(this, QStringLiteral("Mnemora"), NewDBFunctionsMod::CardDatabaseErrorMessage());
    });
    Try([this] { ReloadIntroFrmList(); });
    Try([this] {
        if (DecksList->ListCount() > 0)
            DecksList->GotoFirst();
    });
    Try([this] { Adjustmode(); });
}

void IntroFrm::ReloadIntroFrmList() {
    // The list takes input again on every way out.
    const auto ready = qScopeGuard([this] { DecksList->HideWaitingGIF(); });
    DecksList->ShowWaitingGIF();
    DecksList->ReloadSets();
    DecksList->AfterLoading();
    ReCalculateAllCardSetsStatus();
}

void IntroFrm::ShowStartUpTips() {
    // Another window in front (a dialog over this one) skips the tips; none is kept for the next start.
    if (QWidget* active = QApplication::activeWindow(); active && active != this)
        return;
    if (platform::GetSetting(QStringLiteral("Setting"), QStringLiteral("TakeTourAtStartup"), QStringLiteral("Yes")) ==
        QLatin1String("Yes")) {
        platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("TakeTourAtStartup"), QStringLiteral("No"));
        ShowHelpPage();
        activateWindow(); // back from the help page: the balloon belongs to this window
    }
    if (platform::GetSetting(QStringLiteral("Setting"), HelpFrm::DownloadNoticeText, QStringLiteral("Yes")) ==
        QLatin1String("Yes")) {
        if (isActiveWindow())
            FormsModule::ShowToolTip(this, SharedListsCmd, HelpFrm::DownloadNoticeText, 0, true, true);
        else
            new DownloadNoticeAtActivation(this, SharedListsCmd);
    }
}

void IntroFrm::ShowHelpPage() {
    const qint32 page = GraphicsModule::DisplayLanguage == QLatin1String("Arabic") ? 16 : 17;
    FormsModule::ShowTakeTourFrm(this, FileHandlingMod::ReadResourceText(page, QStringLiteral("TEXT")), true);
}

void IntroFrm::HelpMnu_Click() {
    if (DecksList->WaitingState)
        return;
    HelpMnu->setEnabled(false);
    const auto again = qScopeGuard([this] { HelpMnu->setEnabled(true); });
    ShowHelpPage();
}
