#include "tools/Mnra_fmedia/FfmpegRun.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

FfmpegRun::~FfmpegRun() {
    if (m_input >= 0)
        close(m_input);
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool FfmpegRun::start(const RecorderInput& input, bool realtime, long rate, const std::string& out,
                      std::string& error) {
    std::vector<std::string> words = {"ffmpeg", "-hide_banner", "-nostats", "-loglevel", "error"};
    if (realtime)
        words.push_back("-re");
    words.insert(words.end(), {"-f", input.format, "-i", input.device, "-vn", "-ar", std::to_string(rate), "-c:a",
                               "libmp3lame", "-f", "mp3", "-y"});
    // Written as it comes, so that the file shows the recording's progress.
    words.insert(words.end(), {"-flush_packets", "1"});
    // The protocol prefix keeps a name that starts with "-" or holds ":" a file name.
    words.push_back("file:" + out);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    // The child tells a failed exec through this pipe; a successful exec closes it.
    int execFds[2];
    if (pipe2(execFds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        for (int fd : {pipeFds[0], pipeFds[1], execFds[0], execFds[1]})
            close(fd);
        return false;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        dup2(pipeFds[0], STDIN_FILENO);
        execvp("ffmpeg", argv.data());
        const int code = errno;
        [[maybe_unused]] const ssize_t written = write(execFds[1], &code, sizeof code);
        _exit(127);
    }
    close(pipeFds[0]);
    close(execFds[1]);
    int code = 0;
    ssize_t got;
    do {
        got = read(execFds[0], &code, sizeof code);
    } while (got < 0 && errno == EINTR);
    close(execFds[0]);
    m_pid = pid;
    m_input = pipeFds[1];
    if (got == sizeof code) {
        error = std::string("cannot run ffmpeg: ") + std::strerror(code);
        int status = 0;
        waitFor(5000, status);
        return false;
    }
    return true;
}

bool FfmpegRun::ended(int& status) {
    if (m_pid <= 0)
        return true;
    const pid_t done = waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid || (done < 0 && errno == ECHILD)) {
        m_pid = -1;
        return true;
    }
    return false;
}

bool FfmpegRun::waitFor(int milliseconds, int& status) {
    const timespec pause = {0, 20 * 1000 * 1000};
    for (int waited = 0; waited <= milliseconds; waited += 20) {
        if (ended(status))
            return true;
        nanosleep(&pause, nullptr);
    }
    return false;
}

int FfmpegRun::stop() {
    int status = 0;
    if (m_pid <= 0)
        return status;
    if (m_input >= 0) {
        // "q" is ffmpeg's own key for ending a recording with a complete file.
        [[maybe_unused]] const ssize_t written = write(m_input, "q", 1);
        close(m_input);
        m_input = -1;
    }
    if (waitFor(4000, status))
        return status;
    kill(m_pid, SIGINT);
    if (waitFor(3000, status))
        return status;
    kill(m_pid, SIGKILL);
    waitFor(5000, status);
    return status;
}
