// Mnra_fmedia --record [--overwrite] [--rate=<Hz>] --out=<file>
// Records the input that fmedia.conf (beside this program) names into an MP3 file until "s" arrives on
// standard input, standard input ends, or SIGINT/SIGTERM/SIGHUP; then lets the file finish and exits 0.
// Says "Mnra_fmedia: recording" on standard output when the first sound came, and the file's length at
// the end. Exit 1 when no recording with sound was made, 2 for a wrong command line or a file that exists
// without --overwrite.

#include "tools/Mnra_fmedia/RecorderConfig.h"
#include "tools/Mnra_fmedia/RecorderOptions.h"
#include "tools/Mnra_fmedia/Recording.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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
        RecordingRequest request{input, config.realtime, options.rate, options.out, STDIN_FILENO, g_signalPipe[0]};
        double seconds = 0;
        const RecordingOutcome outcome = Record(request, error, seconds);
        if (outcome == RecordingOutcome::Recorded) {
            std::printf("Mnra_fmedia: recorded %.2f s\n", seconds);
            return 0;
        }
        reasons += "\n  " + input.format + " " + input.device + ": " + error;
        if (outcome == RecordingOutcome::Failed)
            break;
    }
    return Fail("no recording was made:" + reasons, 1);
}
