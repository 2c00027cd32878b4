#pragma once

// Playing media pause while a modal window is open. Constructing the guard pauses the active player
// when it plays; its end plays it again when the guard paused it, a player is still active and it has
// not been started again meanwhile, on every way out of the scope.
class MediaPause {
public:
    MediaPause();
    ~MediaPause();
    MediaPause(const MediaPause&) = delete;
    MediaPause& operator=(const MediaPause&) = delete;

    bool paused() const { return m_paused; }

    // The pause alone, with no resume (the language tools leave the media paused): true when it paused.
    static bool PauseActiveMedia();

private:
    bool m_paused = false;
};
