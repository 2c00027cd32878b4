#pragma once

#include <QDialog>

class cmd;

// The prompt "Resume playing?" shown before a long media file is opened again: "Replay" starts it over,
// "Resume" at its stored position. The answer is left in MediaMod::ResumeChoice: 0 Replay, 1 Resume,
// -1 when the window was closed without a choice. A new dialog is made for every prompt.
//
// Keys act at their release and only for a key that went down in this dialog with no Shift, Ctrl or Alt
// held: Enter or Space choose Resume, Esc Replay.
class SelectVideoStartPointFrm : public QDialog {
    Q_OBJECT
public:
    explicit SelectVideoStartPointFrm(QWidget* parent = nullptr);
    ~SelectVideoStartPointFrm() override;

    void StartOverCMD_Click();
    void ResumeCMD_Click();

    cmd* StartOverCMD = nullptr;
    cmd* ResumeCMD = nullptr;
    QWidget* Image1 = nullptr;
    QWidget* ToReceiveFocusPicMustBeVisible = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Form_KeyDown(int KeyCode, int Shift);
    void Form_KeyUp(int KeyCode);

    // The key-down record: both 0 at the start, -1 after every key-up.
    int m_keyCode = 0;
    int m_shift = 0;
};
