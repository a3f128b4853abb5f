#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct mpg123_handle_struct;

namespace engine {

// An MP3 file decoded a little at a time, straight to stereo 16-bit samples at the output's
// rate, from its start again each time it ends. The decoder resamples as it synthesises, which
// costs a fraction of converting its output afterwards.
class Mp3Stream {
public:
    // Throws AudioError when the bytes are not MP3 that decodes to that format.
    Mp3Stream(std::vector<std::byte> file, long rate);
    ~Mp3Stream();
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    // Fills `samples` (left and right interleaved). After a decoding error the rest of the
    // stream is silence.
    void read(std::span<std::int16_t> samples);

private:
    static ssize_t readBytes(void* stream, void* into, std::size_t count);
    static off_t seekBytes(void* stream, off_t offset, int whence);

    const std::vector<std::byte> bytes_;
    std::size_t position_ = 0;
    mpg123_handle_struct* decoder_ = nullptr;
    bool failed_ = false;
};

}  // namespace engine
