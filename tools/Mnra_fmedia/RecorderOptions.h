#pragma once

#include <string>
#include <vector>

// The recorder's command line: --record, --overwrite, --rate=<Hz>, --out=<path>, each one argument.
struct RecorderOptions {
    bool record = false;
    bool overwrite = false;
    long rate = 48000;
    std::string out;
};

// Reads the arguments (without the program name). False with a message in error for an unknown or
// malformed option, a missing --record or a missing --out.
bool ParseRecorderOptions(const std::vector<std::string>& arguments, RecorderOptions& options, std::string& error);
