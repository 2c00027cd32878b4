#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QString>

class KeyDownRecord;
class NewCMD;
class QLineEdit;
class cmd;

// The small modal dialog that asks for the day whose voice recordings are joined into one MP3 file. It
// starts at today; the step-back button goes back one day per click; "Ok" (or Enter) confirms and hides
// it; Esc or the close box cancel. The caller shows it modally, then reads m_date: empty text means
// that no date was chosen (the dialog has already unloaded); otherwise it takes the date (chosenDate,
// so that nobody reads the locale's text back), then unloads the dialog.
//
// Keys act at their release, only for a key that went down in this dialog and only without Shift,
// Ctrl or Alt: an Enter that opened the dialog from a menu does not confirm it.
class SelectTapeDateFrm : public QDialog {
    Q_OBJECT
public:
    explicit SelectTapeDateFrm(QWidget* parent = nullptr);
    ~SelectTapeDateFrm() override;

    // The chosen date in the system's short date format; "" when no date was chosen.
    QString m_date;
    // The same date; invalid when no date was chosen.
    QDate chosenDate() const { return m_chosen; }

    // The owner window; cleared when the dialog unloads.
    QPointer<QWidget> Parent;
    QString CaptionW() const { return windowTitle(); }
    void setCaptionW(const QString& caption) { setWindowTitle(caption); }

    // One day back.
    void SubtractCMD_Click();
    // Hides the dialog; the modal call returns with the date.
    void SubmitCMD_Click();
    // Closes the dialog, emptying m_date and Parent.
    void Unload();

    cmd* SubtractCMD = nullptr;
    QLineEdit* txt = nullptr;
    NewCMD* SubmitCMD = nullptr;
    KeyDownRecord* Keys = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void showDate(const QDate& date);
    bool onKeyUp(int keyCode);
    void unloadState();

    QDate m_chosen;
};
