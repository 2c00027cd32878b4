#pragma once

#include <QtGlobal>
#include <optional>

// Where the video window's two subtitle boxes go, as a pure function of the window's measures. All
// measures are twips of the window's client area. A box moves only along a value that differs from its
// present one, and only while its track has a current cue.
namespace SubtitlesPlacement {

struct Input {
    qint32 scaleWidth = 0;
    qint32 scaleHeight = 0;
    qint32 containerHeight = 0; // the control bar at the bottom
    qint32 width[2] = {0, 0};   // the boxes' sizes
    qint32 height[2] = {0, 0};
    qint32 left[2] = {0, 0}; // the boxes' present places
    qint32 top[2] = {0, 0};
    bool shown[2] = {false, false};  // the user wants the track shown
    bool hasCue[2] = {false, false}; // the track has a cue at the position
    qint32 mode = 0;                 // 0 both at the bottom, 1 track 1 at the top
    bool minimised = false;
};

// The new Left and Top of each box; empty where the box stays.
struct Moves {
    std::optional<qint32> left[2];
    std::optional<qint32> top[2];
};

// The gap between the two stacked boxes.
constexpr qint32 StackGap = 150;

Moves Place(const Input& in);

} // namespace SubtitlesPlacement
