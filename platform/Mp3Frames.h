#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

// Reading the MPEG audio frames of one file, one frame at a time, over a small window of the file:
// ID3v1, ID3v2 and APE tags, the first frame when it only describes the file (Xing, Info, VBRI) and
// every byte that does not belong to a frame are passed over.
namespace mp3frames {

struct FrameHeader {
    int version = 0;    // 1 = MPEG-1, 2 = MPEG-2, 25 = MPEG-2.5
    int layer = 0;      // 1..3
    int sampleRate = 0; // Hz
    int length = 0;     // bytes of the whole frame, header included
    int sideInfo = 0;   // bytes of layer III side information after the header (and CRC)
    int samples = 0;    // samples per channel that the frame holds
    bool crc = false;
    // Frames of one stream agree on these.
    bool sameStream(const FrameHeader& other) const {
        return version == other.version && layer == other.layer && sampleRate == other.sampleRate;
    }
};

// The header at p (4 bytes); false when they are not a frame header we can join (free bit rate included).
bool ParseHeader(const unsigned char* p, FrameHeader& header);

class FrameReader {
public:
    FrameReader() = default;
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // Opens the file and finds where its audio ends (before trailing tags); false with error() set.
    bool open(const std::string& path);
    // The next frame into frame; false at the end of the audio or on a read error (see error()).
    bool next(std::vector<unsigned char>& frame);

    const std::string& error() const { return m_error; }
    long long frames() const { return m_frames; }
    // The playing time of the frames read so far.
    double seconds() const { return m_seconds; }
    long long skippedBytes() const { return m_skipped; }
    off_t audioBytes() const { return m_end; }

private:
    // Makes [offset, offset + count) readable at data(offset); false when it passes the audio's end.
    bool have(off_t offset, size_t count);
    const unsigned char* data(off_t offset) const { return m_buffer.data() + (offset - m_bufferStart); }
    bool readAt(off_t offset, unsigned char* into, size_t count);
    void findAudioEnd();
    // Length of an ID3v2 or APE tag starting at offset, or 0 when none starts there.
    off_t tagAt(off_t offset);
    bool isHeaderFrame(off_t offset, const FrameHeader& header);
    bool confirmed(off_t offset, const FrameHeader& header);

    int m_fd = -1;
    off_t m_size = 0;
    off_t m_end = 0; // where the audio ends: trailing tags excluded
    off_t m_pos = 0;
    std::vector<unsigned char> m_buffer;
    off_t m_bufferStart = 0;
    bool m_inSync = false;
    bool m_seenFrame = false;
    FrameHeader m_last;
    long long m_frames = 0;
    double m_seconds = 0;
    long long m_skipped = 0;
    std::string m_error;
};

// The playing time of the audio frames of the file at path; false with a message in error when it
// cannot be read. A file without a frame (a header alone) plays 0 seconds.
bool AudioSeconds(const std::string& path, double& seconds, std::string& error);

} // namespace mp3frames
