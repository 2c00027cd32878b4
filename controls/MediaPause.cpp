#include "controls/MediaPause.h"

#include "controls/ControlHooks.h"
#include "controls/ControlsLog.h"
#include "platform/Caught.h"

MediaPause::MediaPause() : m_paused(PauseActiveMedia()) {}

MediaPause::~MediaPause() {
    try {
        if (m_paused && !ControlHooks::ActivePlayerKind().isEmpty() && !ControlHooks::IsActivePlayerPlaying())
            ControlHooks::TogglePlayPause();
    } catch (...) {
        platform::LogCaught(lcControls(), Q_FUNC_INFO);
        // A player that fails to start again stays paused; the learner can start it.
    }
}

bool MediaPause::PauseActiveMedia() {
    if (ControlHooks::ActivePlayerKind().isEmpty() || !ControlHooks::IsActivePlayerPlaying())
        return false;
    ControlHooks::TogglePlayPause();
    return true;
}
