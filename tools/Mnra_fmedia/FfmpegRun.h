#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// One ffmpeg child. It dies with the recorder (a killed recorder leaves no ffmpeg behind), reads no keys
// (-nostdin), and its standard input and output are pipes of ours when asked for, else /dev/null; its
// standard error is the recorder's.
class FfmpegRun {
public:
    FfmpegRun() = default;
    FfmpegRun(const FfmpegRun&) = delete;
    FfmpegRun& operator=(const FfmpegRun&) = delete;
    ~FfmpegRun();

    // Starts ffmpeg with these words after its quiet options; false with a message in error when it could
    // not be started.
    bool start(const std::vector<std::string>& words, bool pipeIn, bool pipeOut, std::string& error);
    // The write end of its standard input (non-blocking) and the read end of its standard output, -1 when
    // none or closed.
    int input() const { return m_input; }
    int output() const { return m_output; }
    void closeInput();
    void closeOutput();
    // True once the child has ended; status is its wait status.
    bool ended(int& status);
    // Waits up to milliseconds for the child to end; false when it still runs.
    bool waitFor(int milliseconds, int& status);
    void signal(int sig);

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    int m_status = 0;
};

// "ffmpeg ended with code N" or "... by signal N".
std::string DescribeEnd(int status);
