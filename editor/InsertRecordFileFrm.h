#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>

class KeyDownRecord;
class QLabel;
class cmd;

// The small tool window that records the learner's voice into a card back: it runs the recorder
// program of the program folder into RecordFilePath, counts the seconds from its first sound, and stops
// (file and marker stay), restarts (the same file again) or cancels (file deleted, marker removed). One
// at a time: FormsModule::RecordingDialogOpen and its neighbours tell the other windows about it while it
// is open. A recording is kept only when its file holds about the sound recorded; otherwise the learner
// is told why (the recorder's own words when it gave some) and the recording is undone.
class InsertRecordFileFrm : public QDialog {
    Q_OBJECT
public:
    explicit InsertRecordFileFrm(QWidget* parent);
    ~InsertRecordFileFrm() override;

    // The editor's record command, once it has inserted the marker: a new dialog for parentForm that
    // records into path (fileName in the media folder), shown modeless over parentForm.
    static QWidget* Open(QWidget* parentForm, const QString& fileName, const QString& path);
    // The program's end: the open record window keeps or drops its recording at once, without asking,
    // and goes, also while its own question is open.
    static void CloseForProgramEnd();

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

    // How long the recorder has been giving sound; 0 before its first.
    qint64 SoundMs() const { return m_sound.isValid() ? m_sound.elapsed() : 0; }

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
    struct Stopped {
        QByteArray errors;   // what the recorder said on standard error
        bool failed = false; // it ended on its own with a failure; one that had to be killed did not say
    };
    // Asks the recorder to finish its file and waits for it (bounded); the windows keep working meanwhile.
    Stopped StopCmd();
    // The recorder has ended: keeps the file as the recording, or undoes the recording and tells why.
    void conclude(const QByteArray& errors, bool failed);
    void setRecordFace(bool stopFace);
    void recorderEnded(int run);
    void recorderSaid(int run);
    // Why the file cannot be kept as the recording (no sound, or far less than was recorded); "" to keep.
    QString unkeptReason(const QByteArray& errors) const;
    // The keep rule on what the recorder left: "" to keep, else why not; the decision goes to the log.
    QString verdict(const QByteArray& errors, bool failed) const;
    void logDecision(const QString& reason) const;
    void recorderFailed(const QString& reason);
    // The program is ending while the recorder runs: stopped, and kept or dropped by the keep rule, without
    // a word (nobody is there to answer).
    void endWithProgram();
    // The open window's marks in the program (its timer, the program-wide pointers to it) cleared.
    void forget();
    void dropRecording();
    void removeMarker();
    void unload();

    int m_run = 0;       // counts the recorder runs, so that a late report of an earlier run is ignored
    bool m_busy = false; // a stop or a failure is being handled
    QByteArray m_said;   // the current recorder's standard output so far
    // Runs from the recorder's first sound on; what the file must hold is measured from there to the stop.
    QElapsedTimer m_sound;
    qint64 m_recordedMs = 0;
};
