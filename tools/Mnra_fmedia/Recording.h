#pragma once

#include "tools/Mnra_fmedia/RecorderConfig.h"

#include <string>

// One recording from one input: a capture ffmpeg reads the input as raw samples into a pipe of ours, and
// an encoder ffmpeg, started with the first samples, writes them into the MP3 file. A stop ends the
// capture and lets the encoder finish everything that came before it, so that the file holds all that
// was captured however late the stop comes, and never only a header.
struct RecordingRequest {
    RecorderInput input;
    bool realtime = false;
    long rate = 48000;
    std::string out;
    int stdinFd = 0;   // "s" or its end stops the recording
    int signalFd = -1; // readable once a stop signal came
};

enum class RecordingOutcome {
    Recorded,    // stopped, and the file holds audio
    InputFailed, // the input gave nothing before it ended: no file was made, another input may be tried
    Failed,      // a file may exist, but it is not a recording
};

// Records until a stop; error says why when the outcome is not Recorded, seconds is the file's audio.
RecordingOutcome Record(const RecordingRequest& request, std::string& error, double& seconds);
