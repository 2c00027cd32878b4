#pragma once

#include "store/MediaCheck.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

class KeyDownRecord;
class MyProgressBar;
class QLabel;
class cmd;
namespace platform {
class ArchiveRun;
}

// The small modal progress window in which every package run and the media check take place:
// three status lines, a progress bar and a Cancel button. It starts its run by itself 100 ms after it
// is first activated, turns every attempt to close it into a cancel, and unloads when the run is over.
// The runs report into it through its public members.
class ImportExportFrm : public QDialog, public ImportExportCheckMediaMod::MediaCheckWindow {
    Q_OBJECT
public:
    // ImportExportMode.
    enum : qint16 { ImportMode = 1, ExportMode = 2, MediaCheckMode = 3 };

    explicit ImportExportFrm(QWidget* owner = nullptr);
    ~ImportExportFrm() override;

    qint16 Mode = 0;         // any value but 1, 2 or 3 runs nothing
    QString FilePath2Import; // the package of mode 1
    bool CancelProcess = false;
    QPointer<QWidget> Parent; // the owning window: the main window

    QString CaptionW() const { return windowTitle(); }
    void setCaptionW(const QString& caption) { setWindowTitle(caption); }

    // Hides this window and gives the focus back to the owner (restored when minimized).
    void ShowParent();

    QLabel* StatusLBL[3] = {nullptr, nullptr, nullptr};
    MyProgressBar* ProgressBar1 = nullptr;
    QLabel* ShadowBarImg = nullptr;
    cmd* MinimizeCmd = nullptr;
    cmd* CancelCmd = nullptr;
    QTimer StartTimer;
    QTimer ImportWaitingTimer;

    // The run of the archive tool (its progress tick drives ProgressBar1).
    platform::ArchiveRun& archiveRun() { return *m_run; }
    // Stops the archive tool by force (the progress tick stops with it).
    void Kill_Processing();
    void CancelCmd_Click();
    void MinimizeCmd_Click();

    // The waiting text of status line 0 ("Please wait, this may takes a few minutes") and its dots.
    QString WaitText() const { return m_waitText; }
    void ImportWaitingTimer_Timer();

    // The runs of modes 1 and 2, given by the package import and the export; a mode without its run
    // does nothing. Mode 3 runs the media check, unless a run is set for it here.
    struct Runs {
        std::function<void(ImportExportFrm&)> ImportSub;
        std::function<void(ImportExportFrm&)> ExportSub;
        std::function<void(ImportExportFrm&)> CheckMedia;
    };
    static Runs& runs();

    // The export of mode 2 (the set and target of CardSetExport): hides the window and shows its
    // notice at the main window.
    void ExportSub();
    // The import of mode 1 (FilePath2Import): hides the window, updates the main window's list
    // through PackageHooks and shows the outcome's notice.
    void ImportSub();

    // The media check's view of the window.
    void setStatusText(int index, const QString& text) override;
    void setStatusVisible(int index, bool visible) override;
    void setProgressValue(int value) override;
    bool cancelProcess() const override { return CancelProcess; }
    void processMessages() override;

    // True from the end of the run until the window is gone.
    bool isUnloading() const { return m_unloading; }

public slots:
    void reject() override; // Escape and the like: a close request

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartTimer_Timer();
    void unload();
    bool onKeyUp(int keyCode, int shift);
    void mirrorForRightToLeft();
    // The "Importing: " / "Exporting: " line, sized to its text as far as the window leaves room.
    void showRunLine(const QString& text);

    platform::ArchiveRun* m_run = nullptr;
    KeyDownRecord* m_keys = nullptr;
    QString m_waitText;
    int m_waitCounter = 0;
    bool m_activated = false;
    bool m_unloading = false;
    QPoint m_dragOffset;
    bool m_dragByHand = false;
};

namespace MathModule {

// Opens the package window for the path and mode, modal over the main window, after switching the
// main window from its statistics or overview back to the card-set list; returns when it has closed.
void OpenImportExportFrm(const QString& path, qint32 mode);

} // namespace MathModule
