#pragma once

#include "tools/Mnra_fmedia/RecorderConfig.h"

#include <string>
#include <sys/types.h>

// One ffmpeg child that records an input into an MP3 file. The child dies with the recorder
// (a killed recorder leaves no ffmpeg behind) and reads "q" from a pipe of ours, so a terminal's
// keys stay with the recorder.
class FfmpegRun {
public:
    FfmpegRun() = default;
    FfmpegRun(const FfmpegRun&) = delete;
    FfmpegRun& operator=(const FfmpegRun&) = delete;
    ~FfmpegRun();

    // Starts ffmpeg; false with a message in error when it could not be started.
    bool start(const RecorderInput& input, bool realtime, long rate, const std::string& out, std::string& error);
    // True once the child has ended; status is its wait status.
    bool ended(int& status);
    // Lets ffmpeg finish the file and waits for it; one that does not end is interrupted, then killed.
    // Returns the wait status.
    int stop();

private:
    bool waitFor(int milliseconds, int& status);

    pid_t m_pid = -1;
    int m_input = -1; // the write end of the child's standard input
};
