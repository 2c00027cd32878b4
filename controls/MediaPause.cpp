#include "controls/MediaPause.h"

#include "controls/ControlHooks.h"

MediaPause::MediaPause() : m_paused(PauseActiveMedia()) {}

MediaPause::~MediaPause() {
    try {
        if (m_paused && !ControlHooks::ActivePlayerKind().isEmpty() && !ControlHooks::IsActivePlayerPlaying())
            ControlHooks::TogglePlayPause();
    } catch (...) {
        // A player that fails to start again stays paused; the learner can start it.
    }
}

bool MediaPause::PauseActiveMedia() {
    if (ControlHooks::ActivePlayerKind().isEmpty() || !ControlHooks::IsActivePlayerPlaying())
        return false;
    ControlHooks::TogglePlayPause();
    return true;
}
