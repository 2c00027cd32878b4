/*
 * Lists, in order, the steps of a walk through the program's windows. Each Step holds a name, an
 * action, a check that returns the widget to use once it is ready or null until then, and an
 * optional closing action; some steps also carry a QMessageBox button, and the first a wait in
 * milliseconds. Steps build on the state the step before them leaves, so the create-card window
 * stays open for the picker and recording steps, the study screen stays open for the answer and
 * stars, and the video window stays open for its subtitle steps. The helpers find the main window
 * through FormsModule::MainWindow and other windows by type among the visible top-level widgets,
 * and send input through QTest. Material supplies the set IDs, media files, export path and
 * updater folder.
 */
#include "tools/window_walk/WalkSteps.h"

#include "browse/CardSetsList.h"
#include "browse/SelectListCtl.h"
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HostedScreens.h"
#include "controls/ListCMD.h"
#include "controls/NewCMD.h"
#include "controls/TakeTourFrm.h"
#include "controls/cmd.h"
#include "editor/CreateCardFrm.h"
#include "editor/InsertRecordFileFrm.h"
#include "editor/NewEditor.h"
#include "langtools/LanguageToolsFrm.h"
#include "media/MediaMod.h"
#include "media/PlaySoundWhileVideoFrmIsOpenedFrm.h"
#include "media/SubtitlesFrm.h"
#include "media/SubtitlesPreviewForm.h"
#include "media/VideoFrm.h"
#include "packages/ImportExportFrm.h"
#include "shell/CloseForm.h"
#include "shell/IntroFrm.h"
#include "shell/PreferencesFrm.h"
#include "shell/SettingsFrm.h"
#include "shell/StatisticsPanel.h"
#include "store/FormsModuleState.h"
#include "study/DisplayCardFrm.h"
#include "study/StarsCtl.h"
#include "study/StudyCardSetCtl.h"
#include "updater/UpdaterFrm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

using WindowWalk::Step;

namespace WalkSteps {

namespace {

// The start is given what a window is given several times over: it loads every screen and page.
constexpr int ProgramStartMs = 600000;

// Null when no main window is set or it is not an IntroFrm; most actions below dereference it
// directly, so they rely on the start step having passed.
IntroFrm* mainWindow() {
    return qobject_cast<IntroFrm*>(FormsModule::MainWindow.data());
}

// Null when there is no main window or its study control is not a StudyCardSetCtl.
StudyCardSetCtl* studyScreen() {
    return mainWindow() ? dynamic_cast<StudyCardSetCtl*>(mainWindow()->StudyCardSetCtl1()) : nullptr;
}

// The first visible top-level window of type T; a window that is closed but still alive does not
// count.
template <class T> T* shownWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* w = qobject_cast<T*>(window); w && w->isVisible())
            return w;
    }
    return nullptr;
}

// Sends a press and then a release at the button's centre; a null button does nothing.
void click(QWidget* button) {
    if (!button)
        return;
    const QPoint centre = button->rect().center();
    QTest::mousePress(button, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
}

// A key where the window's keyboard focus is.
void key(QWidget* window, Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
    // Goes to the focused widget only when it lies inside the window; otherwise, or with no focus
    // at all, the key goes to the window itself.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, k, modifiers);
}

bool mainShows(qint32 mode) {
    IntroFrm* w = mainWindow();
    // True only when the window is shown, started, not busy and on the given Mode.
    return w && w->isVisible() && w->Started() && !w->Busy() && w->Mode == mode;
}

// Turns a condition into the widget-or-null form that the checks return.
QWidget* mainIf(bool ready) {
    return ready ? mainWindow() : nullptr;
}

// The set's row double-clicked, as the learner opens it.
void openSet(qint32 setId) {
    // GotoValue selects the set, and its name is then used to find the matching visible row; the
    // first row with that caption is clicked and double-clicked at (8, 8). If no visible row
    // matches, nothing is clicked and the step's check stays unmet.
    IntroFrm* w = mainWindow();
    w->DecksList->GotoValue(setId);
    const QString name = w->DecksList->getSelectedCardSetName;
    for (ListCMD* row : w->DecksList->findChildren<ListCMD*>()) {
        if (row->isVisible() && row->Caption() == name) {
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, 8));
            QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(8, 8));
            return;
        }
    }
}

bool browserShown() {
    IntroFrm* w = mainWindow();
    // Needs Mode 4, the browser's screen visible and a current card, which the card-window steps
    // then open.
    return mainShows(4) && w->CardSetBrowserCtl1()->screenWidget()->isVisible() && w->CardSetBrowserCtl1()->xCard();
}

// The main window back on its card-set list, from any of its faces.
Step backToTheList(const QString& name) {
    return {name,
            [] {
                // Mode is read again after CloseByUser, so if closing lands on Mode 1 or 3, the
                // Back click follows in the same action; the step is ready once Mode is 0.
                IntroFrm* w = mainWindow();
                if (w->Mode == 4 || w->Mode == 5)
                    w->CloseByUser();
                if (w->Mode == 1 || w->Mode == 3)
                    click(w->BackCMD);
            },
            [] { return mainIf(mainShows(0)); },
            {}};
}

void closeWindow(QWidget* window) {
    // Used as the closing action for steps whose ready widget is a separate window.
    window->close();
}

} // namespace

// The order matters: each step starts from where the step before it left the program.
QList<Step> All(const Material& m) {
    const qint32 setId = m.cardSetId;
    // The first step has no action and only waits, up to ProgramStartMs (600000 ms, ten minutes),
    // for Mode 0, a non-empty list and WarmedUp.
    QList<Step> steps = {
        // The program's start: the list, then the screens and pages it loads in the idle time after that
        // (the walk does not look while a page loads). The walk waits for the whole start, so that its steps
        // go on from the same place however slow the machine is: at load 40 a sanitized build took 145 s of
        // the 180 s a window is given.
        {"card-sets",
         {},
         [] { return mainIf(mainShows(0) && mainWindow()->DecksList->ListCount() > 0 && mainWindow()->WarmedUp()); },
         {},
         QMessageBox::NoButton,
         ProgramStartMs},
        // A set studied for weeks: its overview, statistics and study plan.
        {"overview", [id = m.studiedSetId] { openSet(id); }, [] { return mainIf(mainShows(1)); }, {}},
        {"statistics", [] { click(mainWindow()->ShowStatisticsCMD); },
         [] { return mainIf(mainShows(3) && mainWindow()->StatisticsPic->isVisible()); },
         [](QWidget*) { click(mainWindow()->BackCMD); }},
        {"study-plan", [] { click(mainWindow()->ChangeCardSetSettings); },
         [] { return static_cast<QWidget*>(shownWindow<PreferencesFrm>()); }, closeWindow},
        backToTheList(QStringLiteral("card-sets")),
        // A set of new words: browsed, its cards and the editors, then studied.
        {"overview-new-set", [setId] { openSet(setId); }, [] { return mainIf(mainShows(1)); }, {}},
        {"browser", [] { click(mainWindow()->BrowseCardSetCMD); }, [] { return mainIf(browserShown()); }, {}},
        {"card-window",
         [] { ControlHooks::handlers().OpenDisplayCardFrm(mainWindow()->CardSetBrowserCtl1()->xCard(), false); },
         [] {
             // Both card-window steps open the browser's current card, the second with the editing
             // flag set, and are ready only once the card has loaded.
             DisplayCardFrm* w = shownWindow<DisplayCardFrm>();
             return w && w->CardLoaded() ? w : nullptr;
         },
         closeWindow},
        {"card-window-editing",
         [] { ControlHooks::handlers().OpenDisplayCardFrm(mainWindow()->CardSetBrowserCtl1()->xCard(), true); },
         [] {
             DisplayCardFrm* w = shownWindow<DisplayCardFrm>();
             return w && w->CardLoaded() ? w : nullptr;
         },
         closeWindow},
        {"create-card",
         [] { key(mainWindow()->CardSetBrowserCtl1()->screenWidget(), Qt::Key_G, Qt::ControlModifier); },
         [] {
             // Opened by Ctrl+G on the browser screen; it has no closing action, so the window
             // stays open until create-card-closed.
             CreateCardFrm* w = shownWindow<CreateCardFrm>();
             return w && w->NewEditor1->loaded ? w : nullptr;
         },
         {}},
        {"card-set-picker", [] { click(shownWindow<CreateCardFrm>()->SelectListCMD); },
         [] {
             // The same button both shows and hides the picker, so the closing action clicks it
             // again.
             CreateCardFrm* w = shownWindow<CreateCardFrm>();
             return w && w->SelectListCtl1->isVisible() ? w : nullptr;
         },
         [](QWidget*) { click(shownWindow<CreateCardFrm>()->SelectListCMD); }},
        {"recording", [] { shownWindow<CreateCardFrm>()->NewEditor1->insert_record_file(); },
         [] {
             // Ready while the shared RecordingDialog is visible; this step carries
             // QMessageBox::Yes, and create-card-closed carries No.
             return FormsModule::RecordingDialog.data() && FormsModule::RecordingDialog->isVisible()
                        ? FormsModule::RecordingDialog.data()
                        : nullptr;
         },
         closeWindow, QMessageBox::Yes},
        {"create-card-closed",
         [] {
             // Closes the window only if it is still shown; the check then waits for both it and
             // the recording dialog to be gone.
             if (CreateCardFrm* w = shownWindow<CreateCardFrm>())
                 w->close();
         },
         [] { return mainIf(!shownWindow<CreateCardFrm>() && !FormsModule::RecordingDialog); },
         {},
         QMessageBox::No},
        {"language-tools", [] { LanguageToolsFrm::Show(mainWindow(), QStringLiteral("serendipity")); },
         [] { return static_cast<QWidget*>(shownWindow<LanguageToolsFrm>()); }, closeWindow},
        backToTheList(QStringLiteral("card-sets-again")),
        {"overview-again", [id = m.studiedSetId] { openSet(id); }, [] { return mainIf(mainShows(1)); }, {}},
        // Cards studied before: the front, then the answer and the stars.
        {"study-front",
         [] {
             IntroFrm* w = mainWindow();
             // Uses NormalStudyCMD when it is visible and ContinueStudyCMD otherwise; the check
             // also accepts a card that already shows its pass buttons.
             click(w->NormalStudyCMD->isVisible() ? static_cast<cmd*>(w->NormalStudyCMD) : w->ContinueStudyCMD);
         },
         [] {
             StudyCardSetCtl* s = studyScreen();
             return mainIf(mainShows(5) && s && s->ShownCardID() >= 0 &&
                           (s->ShowAnswerCMD->isVisible() || s->PassBottomsContainer->isVisible()));
         },
         {}},
        {"study-answer",
         [] { click(studyScreen()->ShowAnswerCMD); },
         [] { return mainIf(studyScreen()->PassBottomsContainer->isVisible()); },
         {}},
        {"study-stars",
         [] {
             // The pointer rests on the fourth star.
             QLabel* star = studyScreen()->PassBottomsContainer->Star[3];
             // Both the real cursor and a QTest move are used, and Star[3] is the fourth star; the
             // closing action moves the cursor to 4 px below the top centre of the main window.
             QCursor::setPos(star->mapToGlobal(star->rect().center()));
             QTest::mouseMove(star, star->rect().center());
         },
         [] { return mainIf(studyScreen()->PassBottomsContainer->CMD1->isVisible()); },
         [](QWidget*) { QCursor::setPos(mainWindow()->mapToGlobal(QPoint(mainWindow()->width() / 2, 4))); }},
        {"settings", [] { click(studyScreen()->SettingsCMD); },
         [] { return static_cast<QWidget*>(shownWindow<SettingsFrm>()); }, closeWindow},
        backToTheList(QStringLiteral("card-sets-after-study")),
        {"audio", [m] { MediaMod::PlayMediaFile(m.audioFile, mainWindow(), true); },
         [] {
             // The player window is a child of the main window, so the main window is returned,
             // and the closing action finds the child again to close it.
             auto* w = mainWindow()->findChild<PlaySoundWhileVideoFrmIsOpenedFrm*>();
             return w && w->isVisible() ? mainWindow() : nullptr;
         },
         [](QWidget*) { mainWindow()->findChild<PlaySoundWhileVideoFrmIsOpenedFrm*>()->close(); }},
        {"video",
         [m] { MediaMod::PlayMediaFile(m.videoFile, mainWindow(), true); },
         [] {
             // Ready once the subtitle preview button is enabled; the video window stays open for
             // the two subtitle steps until video-closed unloads it.
             VideoFrm* w = shownWindow<VideoFrm>();
             return w && w->SubtitlesPreviewCMD->Enabled() ? w : nullptr;
         },
         {}},
        {"subtitle-list", [] { click(shownWindow<VideoFrm>()->SubtitlesPreviewCMD); },
         [] {
             // Read through SubtitlesPreviewForm::Loaded rather than through the list of top-level
             // windows.
             SubtitlesPreviewForm* w = SubtitlesPreviewForm::Loaded();
             return w && w->isVisible() ? w : nullptr;
         },
         closeWindow},
        {"subtitle-settings", [] { click(shownWindow<VideoFrm>()->cmdSubtitles); },
         [] { return static_cast<QWidget*>(shownWindow<SubtitlesFrm>()); }, closeWindow},
        {"video-closed", [] { MediaMod::UnloadVideoWindow(); }, [] { return mainIf(!shownWindow<VideoFrm>()); }, {}},
        {"package-window",
         [m] {
             // The set and the target path are written into the main window before the export
             // window opens; no closing action is given, and package-done waits with no action
             // until the window is gone and the list shows.
             IntroFrm* w = mainWindow();
             w->ExportListID = QString::number(m.studiedSetId);
             w->ExportToPath = m.exportPath;
             ControlHooks::OpenImportExportFrm(QString(), ImportExportFrm::ExportMode);
         },
         [] {
             // Ready while the export window is visible.
             ImportExportFrm* w = shownWindow<ImportExportFrm>();
             return w && w->isVisible() ? w : nullptr;
         },
         {}},
        {"package-done", {}, [] { return mainIf(!shownWindow<ImportExportFrm>() && mainShows(0)); }, {}},
        {"help", [] { click(mainWindow()->HelpMnu); }, [] { return static_cast<QWidget*>(shownWindow<TakeTourFrm>()); },
         closeWindow},
        {"exit", [] { mainWindow()->CloseByUser(); }, [] { return static_cast<QWidget*>(shownWindow<CloseForm>()); },
         [](QWidget* w) { click(static_cast<CloseForm*>(w)->NoCMD); }},
        {"updater",
         [m] {
             // The updater is a program of its own; its window is made here as its main makes it, on a
             // program folder of its own, and closes without running the update.
             auto* window = new UpdaterFrm(m.updaterFolder, QStringLiteral("http://127.0.0.1:9/updates.7z"));
             // Deleted on close, so closeWindow also frees it; its closing action answers with
             // NoCMD only for the exit step, not this one.
             window->setAttribute(Qt::WA_DeleteOnClose);
             window->show();
         },
         [] { return static_cast<QWidget*>(shownWindow<UpdaterFrm>()); }, closeWindow},
    };
    // The same fixed list is returned on every call, built from the given Material.
    return steps;
}

} // namespace WalkSteps
