/*
 * Measures the playing time of an MPEG audio file by walking its frames. FrameReader::open first
 * finds where the audio ends by peeling tags off the file's tail. next() then scans from the start
 * through a window of up to 64 KiB read with pread, skipping tags inside the stream, passing over
 * bytes that only resemble a header, and dropping a leading Xing, Info or VBRI frame. Each
 * accepted frame is copied out and adds its samples divided by its sample rate to the running
 * seconds. AudioSeconds drains the reader and reports that total or the first read error.
 */
#include "platform/Mp3Frames.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mp3frames {

namespace {

constexpr size_t kWindow = 64 * 1024; // far more than the longest frame (under 3 KiB)

// kbit/s by [MPEG-1 ? 0 : 1][layer - 1][index]; index 0 (free) and 15 (bad) are refused.
constexpr int kBitRates[2][3][16] = {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
                                      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
                                      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
                                     {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
                                      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
                                      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};

constexpr int kSampleRates[3] = {44100, 48000, 32000}; // MPEG-1; halved for MPEG-2, quartered for 2.5

uint32_t littleEndian32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Joins four seven-bit groups: bytes 00 00 02 01 give 2*128+1 = 257.
off_t syncSafe28(const unsigned char* p) {
    return off_t(p[0]) << 21 | off_t(p[1]) << 14 | off_t(p[2]) << 7 | off_t(p[3]);
}

} // namespace

bool ParseHeader(const unsigned char* p, FrameHeader& header) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    const int versionBits = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int bitRateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    // Bit patterns that name no version, no layer or no sample rate are refused, as is an emphasis
    // value of 2.
    if (versionBits == 1 || layerBits == 0 || rateIndex == 3 || (p[3] & 3) == 2)
        return false;
    header.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    // The layer bits count down: 3 gives layer I, 1 gives layer III.
    header.layer = 4 - layerBits;
    const int kbits = kBitRates[header.version == 1 ? 0 : 1][header.layer - 1][bitRateIndex];
    if (kbits == 0)
        return false;
    header.sampleRate = kSampleRates[rateIndex] / (header.version == 1 ? 1 : header.version == 2 ? 2 : 4);
    header.crc = (p[1] & 1) == 0;
    const int padding = (p[2] >> 1) & 1;
    const long bits = kbits * 1000L;
    if (header.layer == 1)
        header.length = int((12 * bits / header.sampleRate + padding) * 4);
    else if (header.layer == 2 || header.version == 1)
        header.length = int(144 * bits / header.sampleRate + padding);
    else
        header.length = int(72 * bits / header.sampleRate + padding);
    const bool mono = (p[3] >> 6) == 3;
    // Bytes of side information after the four header bytes in a layer III frame, where
    // isHeaderFrame looks for its tag; channel mode 3 is mono.
    header.sideInfo = header.layer != 3 ? 0 : header.version == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    header.samples = header.layer == 1 ? 384 : header.layer == 2 || header.version == 1 ? 1152 : 576;
    // A length above the four header bytes guarantees that next() moves forward.
    return header.length > 4;
}

FrameReader::~FrameReader() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FrameReader::open(const std::string& path) {
    // Without waiting: a pipe or device under a recording's name must not hang the join.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info;
    // errno comes from whichever of open or fstat failed.
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) {
        m_error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        m_error = "not a file";
        return false;
    }
    m_size = info.st_size;
    m_buffer.reserve(kWindow);
    // m_end must be known before any frame is read. A failed read of the tail leaves m_error set,
    // and open then returns false.
    findAudioEnd();
    return m_error.empty();
}

// Loops because pread may return fewer bytes than asked. EINTR retries; zero bytes means the file
// shrank after fstat.
bool FrameReader::readAt(off_t offset, unsigned char* into, size_t count) {
    while (count > 0) {
        const ssize_t got = ::pread(m_fd, into, count, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            m_error = got < 0 ? std::strerror(errno) : "the file became shorter while it was read";
            return false;
        }
        into += got;
        offset += got;
        count -= size_t(got);
    }
    return true;
}

// A request inside the current window costs no read. A miss refills the window from offset itself,
// never past m_end, so bytes of peeled end tags are never taken for frames.
bool FrameReader::have(off_t offset, size_t count) {
    if (offset < 0 || offset + off_t(count) > m_end)
        return false;
    if (offset >= m_bufferStart && offset + off_t(count) <= m_bufferStart + off_t(m_buffer.size()))
        return true;
    const size_t length = size_t(std::min<off_t>(off_t(kWindow), m_end - offset));
    m_buffer.resize(length);
    m_bufferStart = offset;
    if (!readAt(offset, m_buffer.data(), length)) {
        m_buffer.clear();
        return false;
    }
    return true;
}

void FrameReader::findAudioEnd() {
    m_end = m_size;
    unsigned char tail[32];
    // Tags at the end come in any order (APE before ID3v1 is common): peel them off until none is left.
    for (bool peeled = true; peeled && m_error.empty();) {
        peeled = false;
        // ID3v1 takes the last 128 bytes; an extended block marked TAG+ may sit in the 227 bytes
        // before it.
        if (m_end >= 128 && readAt(m_end - 128, tail, 3) && std::memcmp(tail, "TAG", 3) == 0) {
            m_end -= 128;
            if (m_end >= 227 && readAt(m_end - 227, tail, 4) && std::memcmp(tail, "TAG+", 4) == 0)
                m_end -= 227;
            peeled = true;
            continue;
        }
        if (m_end >= 32 && readAt(m_end - 32, tail, 32) && std::memcmp(tail, "APETAGEX", 8) == 0) {
            const uint32_t flags = littleEndian32(tail + 20);
            // The footer's size counts the items and the footer. When bit 31 of the flags is set,
            // 32 more bytes are taken for a header. A block with bit 29 set is a header (see
            // tagAt) and is not peeled here.
            const off_t length = off_t(littleEndian32(tail + 12)) + ((flags & 0x80000000u) ? 32 : 0);
            if ((flags & 0x20000000u) == 0 && length >= 32 && length <= m_end) {
                m_end -= length;
                peeled = true;
                continue;
            }
        }
        if (m_end >= 10 && readAt(m_end - 10, tail, 10) && std::memcmp(tail, "3DI", 3) == 0) {
            // The size counts neither this ten-byte footer nor the ten-byte header before the tag,
            // hence the added 20.
            const off_t length = syncSafe28(tail + 6) + 20;
            if (length <= m_end) {
                m_end -= length;
                peeled = true;
            }
        }
    }
}

// Returns how many bytes a tag starting at offset spans, or 0 when none starts there.
off_t FrameReader::tagAt(off_t offset) {
    if (have(offset, 10)) {
        const unsigned char* p = data(offset);
        // The four size bytes must have their top bits clear; flag 0x10 adds ten bytes for a
        // footer.
        if (std::memcmp(p, "ID3", 3) == 0 && p[3] != 0xFF && p[4] != 0xFF && ((p[6] | p[7] | p[8] | p[9]) & 0x80) == 0)
            return 10 + syncSafe28(p + 6) + ((p[5] & 0x10) ? 10 : 0);
    }
    if (have(offset, 32)) {
        const unsigned char* p = data(offset);
        if (std::memcmp(p, "APETAGEX", 8) == 0) {
            const uint32_t flags = littleEndian32(p + 20);
            // A header is followed by the items and the footer that its size counts; a footer stands alone.
            return (flags & 0x20000000u) ? 32 + off_t(littleEndian32(p + 12)) : 32;
        }
    }
    return 0;
}

// next() asks this only of the stream's first frame. A Xing or Info tag is looked for right after
// the side information and two bytes later, and VBRI at the fixed offset 36.
bool FrameReader::isHeaderFrame(off_t offset, const FrameHeader& header) {
    if (header.layer != 3 || !have(offset, size_t(header.length)))
        return false;
    const unsigned char* frame = data(offset);
    const auto at = [&](int position, const char* tag) {
        return position + 4 <= header.length && std::memcmp(frame + position, tag, 4) == 0;
    };
    for (int position : {4 + header.sideInfo, 6 + header.sideInfo}) {
        if (at(position, "Xing") || at(position, "Info"))
            return true;
    }
    return at(36, "VBRI");
}

// A frame found outside the stream counts only when it ends where the audio ends or where a tag or
// another frame of the same stream begins: bytes that merely look like a header are passed over.
bool FrameReader::confirmed(off_t offset, const FrameHeader& header) {
    const off_t following = offset + header.length;
    if (following == m_end)
        return true;
    if (tagAt(following) > 0)
        return true;
    FrameHeader next;
    return have(following, 4) && ParseHeader(data(following), next) && next.sameStream(header);
}

bool FrameReader::next(std::vector<unsigned char>& frame) {
    while (m_error.empty()) {
        if (!have(m_pos, 4)) {
            // A tail too short for a header counts as skipped, unless a read failed.
            if (m_error.empty())
                m_skipped += m_end - m_pos;
            m_pos = m_end;
            break;
        }
        // A tag inside the stream ends sync. A size reaching past m_end is clamped, so m_pos never
        // passes it.
        if (const off_t tag = tagAt(m_pos); tag > 0) {
            m_pos += std::min(tag, m_end - m_pos);
            m_inSync = false;
            continue;
        }
        FrameHeader header;
        // Once in sync, a frame of the same stream as the last one is taken without looking ahead;
        // otherwise confirmed() must vouch for it.
        if (ParseHeader(data(m_pos), header) && m_pos + header.length <= m_end &&
            ((m_inSync && header.sameStream(m_last)) || confirmed(m_pos, header))) {
            const bool first = !m_seenFrame;
            m_seenFrame = true;
            m_inSync = true;
            m_last = header;
            // The first frame, when it carries a Xing, Info or VBRI tag, is passed over without
            // adding to the frames or the seconds.
            if (first && isHeaderFrame(m_pos, header)) {
                m_pos += header.length;
                continue;
            }
            // This fails only on a read error, since the frame was already checked to end within
            // m_end.
            if (!have(m_pos, size_t(header.length)))
                break;
            frame.assign(data(m_pos), data(m_pos) + header.length);
            m_pos += header.length;
            ++m_frames;
            // For example, 1152 samples at 44100 Hz add about 0.0261 s.
            m_seconds += double(header.samples) / header.sampleRate;
            return true;
        }
        // Bytes that start no frame are passed one at a time and counted in m_skipped.
        m_inSync = false;
        ++m_skipped;
        ++m_pos;
    }
    return false;
}

bool AudioSeconds(const std::string& path, double& seconds, std::string& error) {
    seconds = 0;
    FrameReader reader;
    if (!reader.open(path)) {
        error = reader.error();
        return false;
    }
    std::vector<unsigned char> frame;
    // Reading every frame is what sums the seconds; the frame bytes themselves go unused.
    while (reader.next(frame)) {
    }
    // A read error anywhere fails the whole measure instead of returning a partial time.
    if (!reader.error().empty()) {
        error = reader.error();
        return false;
    }
    seconds = reader.seconds();
    return true;
}

} // namespace mp3frames
