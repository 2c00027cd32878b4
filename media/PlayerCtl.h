#pragma once

#include <QWidget>

class MySliderCtl;
class QLabel;
class cmd;

// The row of audio controls along the bottom of the study screen (hosted there as PlayerCtl1): back,
// play/pause, forward, replay, rate, the position slider with the elapsed and the total time, and
// close. It keeps no playback state: its buttons call the shared audio player or the media commands,
// and the player sets its pictures, labels and slider through the study screen. The slider counts
// hundredths of a second. Laid out in twips at 12180 x 585 and stretched to the screen's width.
class PlayerCtl : public QWidget {
    Q_OBJECT
public:
    explicit PlayerCtl(QWidget* parent = nullptr);

    // The file name and slider value last given to SetSlider.
    QString m_AudioFileName;
    double m_SliderValue = 0;

    // True while the user drags the slider's thumb.
    bool DragSeek() const;
    QWidget* hwnd() { return this; }

    // Play in states 1 (stopped), 8 (ended) and 2 (paused), else pause.
    void PlayPauseCmd_Click();
    // The active player's forward and back (the video window's while it holds the media keys).
    void cmdFWD_Click();
    void cmdBACK_Click();
    // The rate button's picture for a RateCode 10, 20, 30 or 40; other codes change nothing.
    void SetAudioVideoRateBtnPicture(qint32 xRate);
    void pausePicture();
    void playPicture();
    void SetSlider(qint32 xMin, qint32 xMax, qint32 xValue, const QString& DurationTxt, const QString& xAudioFileName);
    void UpdateSliderValue(qint32 xValue, const QString& CTime);
    void SetPlayerSliderToMax();

    cmd* cmdBACK = nullptr;
    cmd* PlayPauseCmd = nullptr;
    cmd* cmdFWD = nullptr;
    cmd* RestartCmd = nullptr;
    cmd* AudioVideoRateBtn = nullptr;
    MySliderCtl* Slider1 = nullptr;
    QLabel* PlayerTimerLbl = nullptr;
    QLabel* TotalLengthLbl = nullptr;
    cmd* CloseCMD = nullptr;
    QWidget* ShadowImgGray = nullptr;

    static constexpr int DesignWidth = 12180; // twips
    static constexpr int DesignHeight = 585;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
