#pragma once

#include "controls/SelectedTextSource.h"
#include "media/AudioBackend.h"
#include "media/VideoWindow.h"

#include <QGraphicsView>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

class cmd;
class MySliderCtl;
class QGraphicsVideoItem;
class QLabel;
class QMenu;
class QMimeData;
class SubtiltlesCtl;
class VideoFrm;

// The video area: the picture with the two subtitle overlays above it. A widget laid over a video does
// not show, so the overlays are items of the same scene. It reports the focused overlay's selection for
// the shortcut keys.
class VideoView : public QGraphicsView, public SelectedTextSource {
public:
    explicit VideoView(VideoFrm* host);
    QString ControlTypeName() const override;
    QString SelectedText() override;
    // The overlay that has the keys; nullptr when none.
    SubtiltlesCtl* ActiveOverlay() const;
    // The window is being deleted: the events of the view's own end hold nothing.
    void ForgetHost() { m_host = nullptr; }

protected:
    // The overlays' keys, menus and clicks run inside these; they hold the window (VideoFrm::Hold).
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    VideoFrm* m_host;
};

// The video window: one video of the media folder at a time, with its control bar, keys and mouse, and
// the current cue of each of the two subtitle tracks over the picture. The media commands open it
// (MediaMod::PlayMediaFile); it goes away at the end of the media, on Esc and its close box. It shares
// the per-run dictionaries and the resume prompt with the audio player, and only one of them plays.
// Positions are seconds; the slider counts hundredths of a second.
class VideoFrm : public QWidget, public VideoWindow {
    Q_OBJECT
public:
    // backend: the media player; the program's own, drawing into the video area, when none is given.
    explicit VideoFrm(std::unique_ptr<AudioBackend> backend = nullptr, QWidget* owner = nullptr);
    ~VideoFrm() override;

    // A handler of the window that runs a nested event loop (a menu, a modal window, a page that loads)
    // holds the window for that time: the window may close meanwhile (the video ends, Esc, the media
    // commands), and is then deleted only once the last hold has gone, never under a handler of its own.
    class Hold {
    public:
        explicit Hold(VideoFrm* window);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QPointer<VideoFrm> m_window;
    };
    // The window has closed (or is closing) and waits for its deletion: handlers back from a nested
    // loop stop.
    bool closing() const { return m_unloading; }

    // VideoWindow
    QWidget* widget() override { return this; }
    QString m_VideoFileName() const override { return m_fileName; }
    int playState() const override;
    bool loadVideo(const QString& FileName, bool AutoPlay) override;
    void PlayPauseCmd_Click() override;
    void cmdBACK_Click() override { backward(); }
    void cmdFWD_Click() override { Forward(); }
    void Pause() override;
    void Unload() override;

    AudioBackend* wmp1() const { return m_wmp1.get(); }
    void StopWmp();
    double GetWmpPosition() const;
    void Play();
    void seek2pos(double Pos);
    void restart() { seek2pos(0); }
    void increaseSlider();
    void decreaseSlider();
    void Forward();
    void backward();
    void UpdateStatus();
    void LoadVideoSubtilesIfAny();
    // The subtitle list window: shown again when it is loaded, else loaded and shown beside the main window.
    void SubtitlesPreviewCMD_Click();
    // The subtitle settings window, modal; the video plays when it has closed.
    void cmdSubtitles_Click();
    // A subtitle file dropped on the window becomes the first track without a file; with both tracks
    // taken the settings window opens. Anything but one ".srt" or ".vtt" file is ignored.
    void DropSubtitles(const QMimeData* data);
    void CaptureSubtitlesFileByDrop(qint16 track, const QString& path);
    void UpdateSubtitles();
    void SetSubtitlesLocation();
    void ApplySubtitlesStyle();
    void CloseMedia();

    // The rate menu at the pointer (ids 10 to 40), and a chosen code.
    void ShowRateMenu();
    void ApplyRateCode(qint32 code);
    // The right-button menu of the video (ids 4, 2, 5, 3) and its actions.
    QMenu* buildVideoMenu(QWidget* parent) const;
    void runVideoMenuItem(int id);

    double m_Duration = 0;
    qint32 m_SliderPosition = 0;
    QPointer<QWidget> Parent;
    // The position timer (10 ms) runs while the video plays.
    QTimer Timer1;
    // Keeps the subtitle list's mark on the playing cue (100 ms, while the window is loaded).
    QTimer Scroll2SubtitleTimer;
    QTimer AutoOpenSubtitlesSettingFrmTimer;

    VideoView* Picture1 = nullptr;
    QGraphicsVideoItem* VideoItem = nullptr;
    SubtiltlesCtl* RTB[2] = {nullptr, nullptr};
    QWidget* container = nullptr;
    QWidget* ShadowImgGray = nullptr;
    cmd* cmdBACK = nullptr;
    cmd* PlayPauseCmd = nullptr;
    cmd* cmdFWD = nullptr;
    cmd* RestartCmd = nullptr;
    MySliderCtl* Slider1 = nullptr;
    QLabel* PlayerTimerLbl = nullptr;
    QLabel* TotalLengthLbl = nullptr;
    cmd* AudioVideoRateBtn = nullptr;
    cmd* SubtitlesPreviewCMD = nullptr;
    cmd* cmdSubtitles = nullptr;
    QWidget* notificationLBL = nullptr;

    // The key-down record: -1 after every key-up.
    int KeyCodeDown = -1;
    int ShiftDown = -1;
    // The help page shown by F1 (tests watch it).
    std::function<void(const QString& page)> ShowHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Timer1_Timer();
    void Scroll2SubtitleTimer_Timer();
    void wmp1_PlayStateChange(int NewState);
    void wmp1_MediaError();
    void Form_KeyDown(QKeyEvent* event);
    void Form_KeyUp(QKeyEvent* event);
    bool VideoMouse(QMouseEvent* event);
    bool BarMouse(QEvent* event);
    void ShowNotice(const QString& text, int ms);
    void hideOverlay(int track);
    void pausePicture();
    void playPicture();

    std::unique_ptr<AudioBackend> m_wmp1;
    QString m_fileName;
    bool m_unloading = false;
    int m_holds = 0;
    bool m_deleteWhenFree = false;
    // Dragging the window by the video.
    bool m_dragging = false;
    // A left press on the bar's background; the window is moved once the pointer moves with the button
    // down. The window system's move starts there, not at the press: a move begun for a plain click is
    // never ended, and the next click only ends it.
    bool m_barPressed = false;
    QPoint m_dragStart;
    QPoint m_dragOffset;
};
