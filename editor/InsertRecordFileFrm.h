#pragma once

#include <QDialog>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>

class KeyDownRecord;
class QLabel;
class cmd;

// The small tool window that records the learner's voice into a card back: it runs the recorder
// program of the program folder into RecordFilePath, counts the seconds, and stops (file and marker
// stay), restarts (the same file again) or cancels (file deleted, marker removed). One at a time:
// FormsModule::RecordingDialogOpen and its neighbours tell the other windows about it while it is open.
// A recorder that cannot record is noticed: the learner is told why and the recording is undone.
class InsertRecordFileFrm : public QDialog {
    Q_OBJECT
public:
    explicit InsertRecordFileFrm(QWidget* parent);
    ~InsertRecordFileFrm() override;

    // The editor's record command, once it has inserted the marker: a new dialog for parentForm that
    // records into path (fileName in the media folder), shown modeless over parentForm.
    static QWidget* Open(QWidget* parentForm, const QString& fileName, const QString& path);

    QString CaptionW() const { return windowTitle(); }
    void setCaptionW(const QString& caption) { setWindowTitle(caption); }
    // The window whose editor asked for the recording; cleared when the dialog closes.
    QPointer<QWidget> Parent;
    QString RecordFileName;
    QString RecordFilePath;

    void Start_Recording();
    // Keeps the recording and closes the dialog.
    void StopRecording();

    bool RecordingStarted = false;
    // Set before a close from code, which asks nothing and keeps the file.
    bool RecordingFinished = false;
    // 32-bit, so a long recording goes on counting.
    qint32 ElapsedSeconds = 0;

    QWidget* ShadowBarImg = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* RecordingDurationLBL = nullptr;
    cmd* RecordCmd = nullptr;
    cmd* RestartCmd = nullptr;
    QWidget* ToReceiveFocusPicMustBeVisible = nullptr;
    QTimer RecordingTimer;
    KeyDownRecord* Keys = nullptr;
    // The running recorder; null between runs.
    QProcess* Recorder = nullptr;

    // How long a stop waits for the recorder to end before it is killed.
    static constexpr int StopWaitMs = 10000;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RecordingTimer_Timer();
    void RecordCmd_Click();
    void RestartCmd_Click();
    bool Form_KeyUp(int keyCode, int shift);
    // Asks the recorder to finish its file and waits for it (bounded); the windows keep working meanwhile.
    // Stops the recorder; returns what it said on standard error.
    QByteArray StopCmd();
    void setRecordFace(bool stopFace);
    void recorderEnded(int run);
    void recorderFailed(const QString& reason);
    void removeMarker();
    void unload();

    int m_run = 0;       // counts the recorder runs, so that a late report of an earlier run is ignored
    bool m_busy = false; // a stop or a failure is being handled
};
