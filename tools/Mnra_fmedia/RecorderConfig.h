#pragma once

#include <string>
#include <vector>

// fmedia.conf: the inputs to record from, as ffmpeg's input format and device, tried in order, and
// whether the input is read at its own rate (generated sources would otherwise run ahead of time).
struct RecorderInput {
    std::string format;
    std::string device;
};

struct RecorderConfig {
    std::vector<RecorderInput> inputs;
    bool realtime = false;
};

// Reads "key = value" lines ("#" starts a comment): "input = <format> <device>" (repeatable) and
// "realtime = yes|no". False with a message in error for an unreadable file, an unknown key or no input.
bool ReadRecorderConfig(const std::string& path, RecorderConfig& config, std::string& error);
