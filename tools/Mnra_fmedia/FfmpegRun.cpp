#include "tools/Mnra_fmedia/FfmpegRun.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

void closeAll(std::initializer_list<int*> fds) {
    for (int* fd : fds) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

} // namespace

std::string DescribeEnd(int status) {
    if (WIFEXITED(status))
        return "ffmpeg ended with code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "ffmpeg ended by signal " + std::to_string(WTERMSIG(status));
    return "ffmpeg ended";
}

FfmpegRun::~FfmpegRun() {
    closeInput();
    closeOutput();
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool FfmpegRun::start(const std::vector<std::string>& words, bool pipeIn, bool pipeOut, std::string& error) {
    std::vector<std::string> all = {"ffmpeg", "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error"};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : all)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // All of ours close on exec, so that the other child never holds an end of this one's pipes (a pipe
    // whose write end lives on in another process never ends).
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    int exec[2] = {-1, -1}; // the child tells a failed exec through it; a successful exec closes it
    if ((pipeIn && pipe2(in, O_CLOEXEC) != 0) || (pipeOut && pipe2(out, O_CLOEXEC) != 0) ||
        pipe2(exec, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        closeAll({&in[0], &in[1], &out[0], &out[1], &exec[0], &exec[1]});
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        closeAll({&in[0], &in[1], &out[0], &out[1], &exec[0], &exec[1]});
        return false;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            ::signal(sig, SIG_DFL);
        // A group of its own: a signal to the recorder's group (a terminal's Ctrl+C, the end of the program
        // that runs it) reaches the recorder alone, which then stops its ffmpegs in order and keeps the file.
        setpgid(0, 0);
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        dup2(pipeIn ? in[0] : null, STDIN_FILENO);
        dup2(pipeOut ? out[1] : null, STDOUT_FILENO);
        execvp("ffmpeg", argv.data());
        const int code = errno;
        [[maybe_unused]] const ssize_t written = write(exec[1], &code, sizeof code);
        _exit(127);
    }
    closeAll({&in[0], &out[1], &exec[1]});
    int code = 0;
    ssize_t got;
    do {
        got = read(exec[0], &code, sizeof code);
    } while (got < 0 && errno == EINTR);
    closeAll({&exec[0]});
    m_pid = pid;
    m_input = in[1];
    m_output = out[0];
    if (m_input >= 0)
        fcntl(m_input, F_SETFL, fcntl(m_input, F_GETFL) | O_NONBLOCK);
    if (got == sizeof code) {
        error = std::string("cannot run ffmpeg: ") + std::strerror(code);
        closeInput();
        closeOutput();
        int status = 0;
        waitFor(5000, status);
        return false;
    }
    return true;
}

void FfmpegRun::closeInput() {
    if (m_input >= 0)
        close(m_input);
    m_input = -1;
}

void FfmpegRun::closeOutput() {
    if (m_output >= 0)
        close(m_output);
    m_output = -1;
}

bool FfmpegRun::ended(int& status) {
    if (m_pid <= 0) {
        status = m_status;
        return true;
    }
    const pid_t done = waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid || (done < 0 && errno == ECHILD)) {
        m_pid = -1;
        m_status = status;
        return true;
    }
    return false;
}

bool FfmpegRun::waitFor(int milliseconds, int& status) {
    const timespec pause = {0, 20 * 1000 * 1000};
    for (int waited = 0;; waited += 20) {
        if (ended(status))
            return true;
        if (waited >= milliseconds)
            return false;
        nanosleep(&pause, nullptr);
    }
}

void FfmpegRun::signal(int sig) {
    if (m_pid > 0)
        kill(m_pid, sig);
}
