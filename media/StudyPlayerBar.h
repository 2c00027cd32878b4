#pragma once

#include <QString>

// What the shared audio player asks of the study screen: its player bar, reached through the screen's
// members of the same names, and the screen's layout. The study screen sits above the media commands, so
// it implements this and the program's main installs it (MediaHooks); until then there is no study view.
class StudyPlayerBar {
public:
    virtual ~StudyPlayerBar() = default;

    virtual void pausePicture() = 0;
    virtual void playPicture() = 0;
    // Slider values count hundredths of a second.
    virtual void SetSlider(qint32 xMin, qint32 xMax, qint32 xValue, const QString& DurationTxt,
                           const QString& xAudioFileName) = 0;
    virtual void UpdateSliderValue(qint32 xValue, const QString& CTime) = 0;
    virtual void SetPlayerSliderToMax() = 0;
    virtual void SetAudioVideoRateBtnPicture(qint32 xRate) = 0;
    // True while the user drags the slider's thumb.
    virtual bool DragSeek() const = 0;
    // Shows or hides the player bar.
    virtual void PlayerCtl1Visible(bool Visible) = 0;
    // Lays the study screen out again (the bar along its bottom edge).
    virtual void FormApperance() = 0;
};
