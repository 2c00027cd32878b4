#include "tools/Mnra_fmedia/Recording.h"

#include "platform/Mp3Frames.h"
#include "tools/Mnra_fmedia/FfmpegRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * 2; // signed 16-bit samples
constexpr size_t kChunk = 64 * 1024;
// Sound older than this when the first sound came is not the learner's: some inputs hand over seconds
// that they buffered before anyone listened.
constexpr double kPreRollSeconds = 0.25;
// How long a stop waits for the input to hand over the sound up to the stop.
constexpr auto kCatchUp = std::chrono::milliseconds(3000);

using Clock = std::chrono::steady_clock;

// The sound kept, in step with the clock: never more than the time since the first sound (and a little
// before it), and after a stop never more than up to the stop.
class SoundClock {
public:
    explicit SoundClock(long rate) : m_bytesPerSecond(double(rate) * kBytesPerFrame) {}
    bool began() const { return m_began; }
    // Adds what the input handed over to pending, less what lies before the first sound's pre-roll.
    void take(const char* data, size_t count, std::string& pending) {
        const Clock::time_point now = Clock::now();
        if (!m_began) {
            m_began = true;
            m_first = now;
        }
        const size_t allowed = bytesUpTo(now);
        size_t skip = m_kept + count > allowed ? std::min(count, m_kept + count - allowed) : 0;
        skip += (kBytesPerFrame - skip % kBytesPerFrame) % kBytesPerFrame;
        skip = std::min(skip, count);
        pending.append(data + skip, count - skip);
        m_kept += count - skip;
    }
    // After a stop at stopped: what came after it is cut off.
    void takeUntil(Clock::time_point stopped, const char* data, size_t count, std::string& pending) {
        const size_t allowed = bytesUpTo(stopped);
        const size_t room = allowed > m_kept ? allowed - m_kept : 0;
        const size_t keep = std::min(count, room - room % kBytesPerFrame);
        pending.append(data, keep);
        m_kept += keep;
    }
    // True once the sound up to stopped has come.
    bool reached(Clock::time_point stopped) const {
        return !m_began || m_kept + size_t(kPreRollSeconds * m_bytesPerSecond) >= bytesUpTo(stopped);
    }

private:
    size_t bytesUpTo(Clock::time_point when) const {
        const double seconds = std::chrono::duration<double>(when - m_first).count() + kPreRollSeconds;
        return size_t(std::max(0.0, seconds) * m_bytesPerSecond);
    }

    double m_bytesPerSecond;
    bool m_began = false;
    Clock::time_point m_first;
    size_t m_kept = 0;
};

std::vector<std::string> CaptureWords(const RecordingRequest& request) {
    std::vector<std::string> words;
    if (request.realtime)
        words.push_back("-re");
    // The sound server hands a client about two seconds at a time unless it asks for less; a stop must
    // not wait for the next two seconds, nor lose them.
    if (request.input.format == "pulse")
        words.insert(words.end(), {"-fragment_size", std::to_string(request.rate * kBytesPerFrame / 50)});
    words.insert(words.end(), {"-f", request.input.format, "-i", request.input.device, "-vn"});
    // Times counted in samples: the input's clock may step back, and the muxer drops what comes "before"
    // what it already wrote.
    words.insert(words.end(), {"-af", "asetpts=N/SR/TB", "-ar", std::to_string(request.rate), "-ac",
                               std::to_string(kChannels), "-f", "s16le", "-flush_packets", "1", "pipe:1"});
    return words;
}

std::vector<std::string> EncoderWords(const RecordingRequest& request) {
    // The protocol prefix keeps a name that starts with "-" or holds ":" a file name.
    return {"-f",
            "s16le",
            "-ar",
            std::to_string(request.rate),
            "-ac",
            std::to_string(kChannels),
            "-i",
            "pipe:0",
            "-c:a",
            "libmp3lame",
            "-f",
            "mp3",
            "-flush_packets",
            "1",
            "-y",
            "file:" + request.out};
}

bool SetBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Hands samples to the encoder; false when the encoder no longer takes them.
bool WriteSome(int fd, std::string& pending, bool all) {
    while (!pending.empty()) {
        const ssize_t done = write(fd, pending.data(), pending.size());
        if (done > 0) {
            pending.erase(0, size_t(done));
            continue;
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0 && errno == EAGAIN && !all)
            return true;
        return false;
    }
    return true;
}

// Reads what the capture gave into chunk (empty when nothing was there); false at its end.
bool ReadSome(int fd, std::string& chunk) {
    chunk.resize(kChunk);
    for (;;) {
        const ssize_t got = read(fd, chunk.data(), chunk.size());
        if (got > 0) {
            chunk.resize(size_t(got));
            return true;
        }
        chunk.clear();
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 && errno == EAGAIN;
    }
}

} // namespace

RecordingOutcome Record(const RecordingRequest& request, std::string& error, double& seconds) {
    seconds = 0;
    const std::string input = request.input.format + " " + request.input.device;
    FfmpegRun capture;
    if (!capture.start(CaptureWords(request), false, true, error))
        return RecordingOutcome::Failed;
    FfmpegRun encoder;
    bool encoding = false;
    SoundClock sound(request.rate);
    std::string chunk;
    std::string pending; // samples that the encoder has not taken yet
    bool stdinOpen = true;
    bool stop = false;
    std::string failure; // why the recording ended before its stop
    int status = 0;
    while (!stop && failure.empty()) {
        pollfd fds[4] = {{stdinOpen ? request.stdinFd : -1, POLLIN, 0},
                         {request.signalFd, POLLIN, 0},
                         {capture.output(), POLLIN, 0},
                         {encoding && !pending.empty() ? encoder.input() : -1, POLLOUT, 0}};
        if (poll(fds, 4, 200) < 0 && errno != EINTR) {
            failure = std::string("cannot wait: ") + std::strerror(errno);
            break;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[256];
            const ssize_t got = read(request.stdinFd, buffer, sizeof buffer);
            if (got <= 0 && !(got < 0 && errno == EINTR)) {
                // The program that ran us is gone: keep what was recorded.
                stdinOpen = false;
                stop = true;
            }
            for (ssize_t i = 0; i < got; ++i)
                stop = stop || buffer[i] == 's' || buffer[i] == 'S';
        }
        if (fds[1].revents & POLLIN)
            stop = true;
        if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (!ReadSome(capture.output(), chunk)) {
                capture.closeOutput();
                capture.waitFor(5000, status);
                if (!encoding) {
                    error = DescribeEnd(status) + " before " + input + " gave any sound";
                    return RecordingOutcome::InputFailed;
                }
                failure = DescribeEnd(status) + " while " + input + " was recorded";
            } else if (sound.take(chunk.data(), chunk.size(), pending); !encoding && sound.began()) {
                if (!encoder.start(EncoderWords(request), true, false, error))
                    return RecordingOutcome::Failed;
                encoding = true;
                std::fputs("Mnra_fmedia: recording\n", stdout);
                std::fflush(stdout);
            }
        }
        if (fds[3].revents & (POLLOUT | POLLERR | POLLHUP)) {
            if (!WriteSome(encoder.input(), pending, false))
                failure = "the MP3 encoder took no more sound";
        }
        if (encoding && failure.empty() && encoder.ended(status))
            failure = "the MP3 encoder ended early: " + DescribeEnd(status);
    }

    // The input hands over the sound up to the stop (a little later than the stop itself); then the capture
    // ends, and all that it gave before reaches the encoder, which finishes the file.
    const Clock::time_point stopped = Clock::now();
    if (failure.empty() && capture.output() >= 0) {
        while (!sound.reached(stopped) && Clock::now() - stopped < kCatchUp) {
            pollfd fd = {capture.output(), POLLIN, 0};
            if (poll(&fd, 1, 50) > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR))) {
                if (!ReadSome(capture.output(), chunk))
                    break;
                sound.takeUntil(stopped, chunk.data(), chunk.size(), pending);
            }
        }
    }
    capture.signal(SIGKILL);
    if (capture.output() >= 0 && SetBlocking(capture.output())) {
        while (ReadSome(capture.output(), chunk))
            sound.takeUntil(stopped, chunk.data(), chunk.size(), pending);
    }
    capture.closeOutput();
    capture.waitFor(5000, status);
    if (!encoding) {
        error = failure.empty() ? input + " gave no sound before the stop" : failure;
        return RecordingOutcome::Failed;
    }
    if (encoder.input() >= 0 && SetBlocking(encoder.input()) && !WriteSome(encoder.input(), pending, true) &&
        failure.empty())
        failure = "the MP3 encoder took no more sound";
    encoder.closeInput();
    if (!encoder.waitFor(60000, status)) {
        encoder.signal(SIGINT);
        if (!encoder.waitFor(5000, status)) {
            encoder.signal(SIGKILL);
            encoder.waitFor(5000, status);
        }
    }
    if (failure.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        failure = "the MP3 encoder: " + DescribeEnd(status);
    std::string readError;
    if (!mp3frames::AudioSeconds(request.out, seconds, readError) && failure.empty())
        failure = "cannot read " + request.out + ": " + readError;
    if (failure.empty() && seconds <= 0)
        failure = "no audio was recorded";
    if (!failure.empty()) {
        error = failure;
        return RecordingOutcome::Failed;
    }
    return RecordingOutcome::Recorded;
}
