// Mnra_fmedia --record [--overwrite] [--rate=<Hz>] --out=<file>
// Records the input that fmedia.conf (beside this program) names into an MP3 file until "s" arrives on
// standard input, standard input ends, or SIGINT/SIGTERM/SIGHUP; then lets the file finish and exits 0.
// Exit 1 when the recording fails, 2 for a wrong command line or a file that exists without --overwrite.

#include "tools/Mnra_fmedia/FfmpegRun.h"
#include "tools/Mnra_fmedia/RecorderConfig.h"
#include "tools/Mnra_fmedia/RecorderOptions.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], "x", 1);
    errno = saved;
}

int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "Mnra_fmedia: %s\n", message.c_str());
    return code;
}

std::string ProgramFolder() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "./";
    std::string text(path, static_cast<size_t>(length));
    return text.substr(0, text.rfind('/') + 1);
}

bool FileHasData(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

std::string Describe(int status) {
    if (WIFEXITED(status))
        return "ffmpeg ended with code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "ffmpeg ended by signal " + std::to_string(WTERMSIG(status));
    return "ffmpeg ended";
}

enum class Outcome { Stopped, InputFailed, Failed };

// Records until asked to stop; InputFailed when ffmpeg ended on its own before writing anything.
Outcome Record(FfmpegRun& run, const std::string& out, std::string& error) {
    bool inputOpen = true;
    for (;;) {
        pollfd fds[2] = {{inputOpen ? STDIN_FILENO : -1, POLLIN, 0}, {g_signalPipe[0], POLLIN, 0}};
        const int ready = poll(fds, 2, 100);
        bool stop = false;
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[256];
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0 && !(got < 0 && errno == EINTR)) {
                // The program that ran us is gone: keep what was recorded.
                inputOpen = false;
                stop = true;
            }
            for (ssize_t i = 0; i < got; ++i)
                stop = stop || buffer[i] == 's' || buffer[i] == 'S';
        }
        if (ready > 0 && (fds[1].revents & POLLIN))
            stop = true;
        if (stop) {
            const int status = run.stop();
            if (FileHasData(out))
                return Outcome::Stopped;
            error = Describe(status) + " without recording anything";
            return Outcome::Failed;
        }
        int status = 0;
        if (run.ended(status)) {
            error = Describe(status) + " before it was stopped";
            return FileHasData(out) ? Outcome::Failed : Outcome::InputFailed;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // First of all: a stop that comes while the recording starts is kept for the recording loop,
    // never the end of this program without a word.
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return Fail(std::string("cannot make a pipe: ") + std::strerror(errno), 1);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    RecorderOptions options;
    std::string error;
    if (!ParseRecorderOptions(arguments, options, error))
        return Fail(error + "\nusage: Mnra_fmedia --record [--overwrite] [--rate=<Hz>] --out=<file>", 2);
    struct stat existing {};
    if (lstat(options.out.c_str(), &existing) == 0) {
        if (!options.overwrite)
            return Fail(options.out + " exists (use --overwrite)", 2);
        if (!S_ISREG(existing.st_mode))
            return Fail(options.out + " is not a file", 2);
    }
    RecorderConfig config;
    if (!ReadRecorderConfig(ProgramFolder() + "fmedia.conf", config, error))
        return Fail(error, 1);

    std::string reasons;
    for (const RecorderInput& input : config.inputs) {
        // A file of an earlier recording goes first, so that an input that fails to open shows as a
        // missing file and the next input is tried.
        if (options.overwrite && unlink(options.out.c_str()) != 0 && errno != ENOENT)
            return Fail("cannot replace " + options.out + ": " + std::strerror(errno), 1);
        FfmpegRun run;
        if (!run.start(input, config.realtime, options.rate, options.out, error))
            return Fail(error, 1);
        const Outcome outcome = Record(run, options.out, error);
        if (outcome == Outcome::Stopped)
            return 0;
        reasons += "\n  " + input.format + " " + input.device + ": " + error;
        if (outcome == Outcome::Failed)
            break;
    }
    return Fail("no recording was made:" + reasons, 1);
}
