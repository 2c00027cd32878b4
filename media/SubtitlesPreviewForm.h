#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class cmd;
class QCheckBox;
class QMenu;
class SubtilesPreviewCtl;

// The "Subtitles Show" tool window beside the video window: the subtitle list of one track of the playing
// video, which follows the cue that plays, and a tool bar (the track to list, rewind, play or pause,
// forward, a new card or a card search with the selected text, and "Open with video"). One instance at a
// time (Loaded()); the video window opens it and unloads it with its media. The close box only hides it;
// Esc unloads it.
class SubtitlesPreviewForm : public QWidget {
    Q_OBJECT
public:
    // The loaded window; nullptr when none.
    static SubtitlesPreviewForm* Loaded();
    // The loaded window, else a new one (loaded, not shown), owned by owner.
    static SubtitlesPreviewForm* Load(QWidget* owner);
    // Unloads the loaded window, if any.
    static void UnloadLoaded();

    ~SubtitlesPreviewForm() override;

    QString CaptionW() const { return windowTitle(); }
    void setCaptionW(const QString& caption) { setWindowTitle(caption); }

    // Forgets the mark and lists track 0 when it has a file, else track 1 when it has one.
    void loadSubtitles();
    // Marks the line of that start time unless it is the one marked last; a line not marked yet is
    // tried again at the next call.
    void Scroll2Subtitle(qint32 startTime);
    // The play picture while the video is paused, else the pause picture.
    void UpdatePlayPauseCmdStatus();
    void cmdFWD_Click();
    void cmdBACK_Click();
    // Really closes the window and releases it.
    void Unload();

    // The track menu of SettingCMD (ids 1 and 2 for tracks 0 and 1) and the listing of a chosen id.
    QMenu* buildTrackMenu() const;
    void runTrackMenuItem(int id);
    // Shows the track menu under SettingCMD and lists the chosen track.
    void SettingCMD_Click();

    // The track listed now (0 or 1), written by the list.
    qint16 currentSubIndex = 0;
    // Start time (ms) of the cue marked by the last update; -1: mark again at the next update.
    qint32 currentSubtitleStartTime = -1;
    QPointer<QWidget> Parent;
    bool PlayIconShown() const { return m_playIcon; }

    cmd* SettingCMD = nullptr;
    cmd* cmdBACK = nullptr;
    cmd* PlayPauseCmd = nullptr;
    cmd* cmdFWD = nullptr;
    cmd* CreateCardCMD = nullptr;
    cmd* SearchCardCMD = nullptr;
    QCheckBox* AutoShowSubtitlesPreviewWindowCheck = nullptr;
    SubtilesPreviewCtl* SubtilesPreviewCtl1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SubtitlesPreviewForm(QWidget* owner);
    void Form_Load();
    void Form_KeyUp(int keyCode);

    // The key-down seen last in the window (also in the list's page): code and shift mask, -1 after a key-up.
    int m_LastKeyCode = -1;
    int m_LastShift = -1;
    QWidget* m_strip = nullptr;
    bool m_unloading = false;
    bool m_playIcon = false;
};
