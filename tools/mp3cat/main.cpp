// mp3cat -o OUT IN...
// Copies the MPEG audio frames of the inputs, in order, into OUT. Tags, per-file header frames and
// bytes that are not frames are left out. OUT is written under a temporary name beside it and takes its
// place only when every input was read and everything was written; the exit status is 0 only then.

#include "platform/Mp3Frames.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "mp3cat: %s\n", message.c_str());
    return 1;
}

bool writeAll(int fd, const unsigned char* data, size_t count) {
    while (count > 0) {
        const ssize_t done = ::write(fd, data, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        count -= size_t(done);
    }
    return true;
}

// Joins the inputs into the open file fd; an empty text when all went well.
std::string join(int fd, const std::vector<std::string>& inputs) {
    std::vector<unsigned char> frame;
    std::vector<unsigned char> pending; // frames gathered for one larger write
    pending.reserve(64 * 1024);
    for (const std::string& input : inputs) {
        mp3frames::FrameReader reader;
        if (!reader.open(input))
            return input + ": " + reader.error();
        while (reader.next(frame)) {
            pending.insert(pending.end(), frame.begin(), frame.end());
            if (pending.size() >= 60 * 1024) {
                if (!writeAll(fd, pending.data(), pending.size()))
                    return std::string("cannot write: ") + std::strerror(errno);
                pending.clear();
            }
        }
        if (!reader.error().empty())
            return input + ": " + reader.error();
        // Tags alone, or nothing at all, add nothing; other bytes without a single frame are no MP3.
        if (reader.frames() == 0 && reader.skippedBytes() > 0)
            return input + ": no MPEG audio frames";
    }
    if (!pending.empty() && !writeAll(fd, pending.data(), pending.size()))
        return std::string("cannot write: ") + std::strerror(errno);
    if (::fsync(fd) != 0)
        return std::string("cannot write: ") + std::strerror(errno);
    return {};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[1], "-o") != 0) {
        std::fprintf(stderr, "usage: mp3cat -o OUT IN...\n");
        return 2;
    }
    const std::string output = argv[2];
    // Everything after OUT is an input, whatever its first character.
    const std::vector<std::string> inputs(argv + 3, argv + argc);

    // Writing over an input would destroy it before it was read.
    struct stat target;
    if (::stat(output.c_str(), &target) == 0) {
        for (const std::string& input : inputs) {
            struct stat source;
            if (::stat(input.c_str(), &source) == 0 && source.st_dev == target.st_dev && source.st_ino == target.st_ino)
                return fail(output + " is one of the inputs");
        }
    }

    std::string temporary = output + ".mp3cat-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return fail(output + ": " + std::strerror(errno));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);

    std::string error = join(fd, inputs);
    if (::close(fd) != 0 && error.empty())
        error = std::string("cannot write: ") + std::strerror(errno);
    if (error.empty() && ::rename(temporary.c_str(), output.c_str()) != 0)
        error = output + ": " + std::strerror(errno);
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        return fail(error);
    }
    return 0;
}
