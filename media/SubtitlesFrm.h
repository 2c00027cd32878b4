#pragma once

#include <QDialog>
#include <QPointer>

class cmd;
class ListCMD;
class NewCMD;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class VideoFrm;

// "Subtitle Settings", modal over the video window: the subtitle file of each of the two tracks of the
// playing video (chosen in a file dialog or dropped on the track's row), which tracks show, and the
// overlays' layout mode, font size, font and back colour, and whether the subtitle list opens with every
// video. The layout mode and the Show boxes act at once and whatever way the window closes; the stored
// settings change only with Apply.
class SubtitlesFrm : public QDialog {
    Q_OBJECT
public:
    explicit SubtitlesFrm(VideoFrm* video);
    ~SubtitlesFrm() override;

    QString CaptionW() const { return windowTitle(); }
    void setCaptionW(const QString& caption) { setWindowTitle(caption); }

    // Copies the file over the track's text file beside the video and parses it into the track.
    void CaptureSubtitlesFile(int track, const QString& path);
    // Shows a line (a track's first caption or the drop tip) in the track's row, fitted to its width.
    void ShowRowText(int track, const QString& text);
    void BrowseSubFile_Click(int track);
    void SaveSubtitleSettings();
    void ApplyCmd_Click();
    void CancelCmd_Click();
    // The colour box's value (0x00BBGGRR).
    qint32 FColorValue() const { return m_colour[0]; }
    qint32 BColorValue() const { return m_colour[1]; }

    QPointer<QWidget> Parent;
    bool FileLoadedHere[2] = {false, false};
    int LastKeyCode = -1;
    int LastShift = -1;

    QLabel* subLbl[3] = {};
    QLabel* StatusLbl[2] = {};
    cmd* BrowseSubFile[2] = {};
    QCheckBox* SubShowCheck[2] = {};
    ListCMD* LastSubText[2] = {};
    QCheckBox* AutoShowSubtitlesPreviewWindowCheck = nullptr;
    QComboBox* FSCombo = nullptr;
    QLabel* FColor = nullptr;
    QLabel* BColor = nullptr;
    QRadioButton* ModeOption[2] = {};
    QWidget* Frame1[2] = {};
    NewCMD* ApplyCmd = nullptr;
    NewCMD* CancelCmd = nullptr;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LoadSubtitleSettings();
    void MirrorControls();
    void setColour(int box, qint32 colour);
    void pickColour(int box);
    void Form_QueryUnload();
    void Form_KeyUp(int keyCode);

    QPointer<VideoFrm> m_video;
    qint32 m_colour[2] = {0, 65535};
    bool m_closing = false;
};
