#pragma once

#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class NetGrab;
class QLabel;
class UpdaterProgressBar;

// The updater's window: downloads "updates.7z" into the program folder when it is not there yet,
// checks and unpacks it beside the program, gets the main program out of the way (asks it to close,
// or ends it) and puts the new files in place, then starts the main program again. A refused or
// failed update, or one the learner gives up, leaves the program folder as it was, without the
// archive, is noted as not installed, and the main program is started again unless it runs.
class UpdaterFrm : public QWidget {
    Q_OBJECT
public:
    UpdaterFrm(const QString& programFolder, const QString& argument, QWidget* parent = nullptr);
    ~UpdaterFrm() override;

    // Message boxes and the end of the program; tests install their own. An empty routine restores
    // the default (a real box; quitting the application).
    using MessageRoutine = std::function<QMessageBox::StandardButton(
        QMessageBox::Icon icon, const QString& text, const QString& title, QMessageBox::StandardButtons buttons)>;
    static void SetMessageRoutine(MessageRoutine routine);
    using EndRoutine = std::function<void()>;
    static void SetEndRoutine(EndRoutine routine);

    static constexpr char ArbitraryUpdatesLink[] = "arbitraryUpdates_Link";

    QLabel* Image1 = nullptr;
    QLabel* statusLBL = nullptr;
    UpdaterProgressBar* ProgressBar1 = nullptr;
    QWidget* Picture1 = nullptr;
    QLabel* ReloadCMD = nullptr;
    QLabel* RetryLBL = nullptr;
    NetGrab* NetGrab1 = nullptr;
    QTimer AfterShowActionTimer;

    bool activated = false;
    bool applying = false;
    bool ended() const { return m_ended; }

    // Limits of the waits (tests shorten them).
    int mainProgramWaitMs = 30000;
    int archiveFreeWaitMs = 10000;

    void Retry_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AfterShowActionTimer_Timer();
    void NetGrab1_DownloadProgress(qint64 nBytes);
    void NetGrab1_DownloadComplete(qint64 nBytes);
    void NetGrab1_DownloadFailed(qint32 ErrNum, const QString& ErrDesc);
    void AfterCompletedDownload();
    void HandOver();
    void WaitForMainProgram();
    void ApplyUpdates();

    // Checks and unpacks the archive into the staging folder, then goes on with next.
    void PrepareUpdate(std::function<void()> next);
    void UpdateFailed(const QString& reason);
    // The learner closed the window before the update was in place.
    void GiveUp();
    // Starts the main program unless a main window is open, once a main program that ends has gone.
    void BringBackMainProgram();
    void StartMainProgram();
    bool MainProgramRuns() const;
    QMessageBox::StandardButton Message(QMessageBox::Icon icon, const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    // Lets window events run until done() holds or the time is up; false when the time ran out or
    // the updater ended meanwhile.
    bool WaitUntil(const std::function<bool()>& done, int limitMs);
    void End();
    void setStatus(const QString& text);

    QString m_programFolder;
    QString m_argument;
    QString m_archive;
    bool m_ended = false;
};
