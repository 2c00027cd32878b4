#pragma once

#include <QString>
#include <functional>

class QWidget;

// The video window, as the media commands reach it. The window sits above the media commands, so it
// implements this and the program's main installs a factory that makes it
// (MediaMod::InstallVideoWindowFactory); until then a video marker opens nothing. The window is loaded
// while its widget exists; it tells MediaMod::VideoWindowUnloaded when it goes by itself.
// Play states are the media commands' codes: 1 stopped, 2 paused, 3 playing, 8 ended.
class VideoWindow {
public:
    virtual ~VideoWindow() = default;

    virtual QWidget* widget() = 0;
    // The loaded file, relative to the media folder; empty when none is loaded.
    virtual QString m_VideoFileName() const = 0;
    virtual int playState() const = 0;

    // Opens a video (with its resume prompt unless AutoPlay); false when it is not open, also when the
    // prompt was closed.
    virtual bool loadVideo(const QString& FileName, bool AutoPlay) = 0;
    virtual void PlayPauseCmd_Click() = 0;
    virtual void cmdBACK_Click() = 0;
    virtual void cmdFWD_Click() = 0;
    virtual void Pause() = 0;
    // Closes the window and its media and deletes it.
    virtual void Unload() = 0;
};

namespace MediaMod {
using VideoWindowFactory = std::function<VideoWindow*()>;
}
