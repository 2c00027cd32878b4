#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class KeyDownRecord;
class QLabel;
class cmd;

// The small progress window of a media file copied into the media folder: the copied share as
// "0.0%" and a Cancel button (and Esc). On success it closes and the file's media marker goes into
// the editor; a failure or a cancel closes it with a notice at the parent window. Shown modal by
// FormsModule::ShowWaitingFrm, which starts the copy as soon as it shows.
class waitingFrm : public QDialog {
    Q_OBJECT
public:
    explicit waitingFrm(QWidget* parentForm);
    ~waitingFrm() override;

    QPointer<QWidget> Parent; // the editor's window: owner and place of the notices
    QPointer<QWidget> obj;    // the editor (a MediaInsertTarget)
    QString FileName;         // the source; "" when it does not exist

    QLabel* percentLBL = nullptr;
    cmd* CancelLoadingCmd = nullptr;
    KeyDownRecord* Keys = nullptr;

    // The copy and the insertion (once).
    void StartProcessing();
    // Close the window with the notice "Process Failed" or "Canceled", the focus in the editor's back.
    // After the window has closed they do nothing.
    void WhenProcessFailed();
    void WhenProcessCanceled();
    void CancelLoadingCmd_Click();

    // The copied file's name in the media folder ("" before the copy chose one).
    QString targetFile() const { return m_target; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void unload();
    void closeWithNotice(const QString& notice);
    bool onKeyUp(int keyCode, int shift);

    bool m_started = false;
    bool m_unloaded = false;
    QString m_target;
};
