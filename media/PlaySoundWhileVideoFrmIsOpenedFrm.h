#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class cmd;
class PlayAudioCaption;

// The small "Play Audio" window with the controls of the shared audio player while card audio plays
// outside the study screen. The player docks it as a child widget into the top left corner of the form
// that opened the audio; a thin caption strip of its own shows "Play Audio", then the elapsed time, and
// carries a close box. There is one at a time: closing it by any means (close box, Escape, Close button,
// its close timer, the player) closes the audio first, and the window deletes itself.
//
// It previews the keys of its controls: Ctrl+Space, Ctrl+Left and Ctrl+Right reach the audio at their
// key-down, Escape closes the window at its release, but not an Escape whose key-down it did not see.
class PlaySoundWhileVideoFrmIsOpenedFrm : public QWidget {
    Q_OBJECT
public:
    explicit PlaySoundWhileVideoFrmIsOpenedFrm(QWidget* parent = nullptr);
    ~PlaySoundWhileVideoFrmIsOpenedFrm() override;

    // Never assigned by the program.
    QWidget* Parent() const { return m_parentForm; }
    void setParentForm(QWidget* form) { m_parentForm = form; }
    bool resumeAfterClose = false;

    void pausePicture();
    void playPicture();
    void PlayPauseCmd_Click();
    void cmdFWD_Click();
    void cmdBACK_Click();

    // The text of the caption strip.
    QString CaptionW() const;
    void setCaptionW(const QString& text);

    cmd* cmdBACK = nullptr;
    cmd* PlayPauseCmd = nullptr;
    cmd* cmdFWD = nullptr;
    cmd* RestartCmd = nullptr;
    cmd* AudioVideoRateBtn = nullptr;
    cmd* CloseCmd = nullptr;
    QWidget* ToReceiveFocusPicMustBeVisible = nullptr;
    PlayAudioCaption* CaptionStrip = nullptr;
    // Closes the window when it fires; the player sets and starts it after a short file ended.
    QTimer CloseAfterMinuteTimer;

    // The height of the caption strip in twips; the controls' places lie below it.
    static constexpr int CaptionHeight = 270;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Form_KeyDown(int KeyCode, int Shift);
    void Form_KeyUp(int KeyCode);
    bool isMine(QObject* watched) const;

    QPointer<QWidget> m_parentForm;
    // The key-down record: both 0 at the start, -1 after every key-up.
    int m_keyCode = 0;
    int m_shift = 0;
};
