/*
 * Decodes an MP3 held in memory by giving mpg123 two callbacks that read and seek within the
 * bytes, sharing position_ as the file offset. read pulls samples until the caller's span is full,
 * seeking back to the start at each end of the file. Once failed_ is set it stays set, and later
 * reads give only zeros.
 */
#include "engine/audio/mp3_stream.hpp"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/audio/audio_engine.hpp"

namespace engine {

namespace {

std::string decoderError(mpg123_handle* decoder) {
    return std::string("cannot decode MP3: ") + mpg123_strerror(decoder);
}

}  // namespace

Mp3Stream::Mp3Stream(std::vector<std::byte> file, long rate) : bytes_(std::move(file)) {
    int error = MPG123_OK;
    decoder_ = mpg123_new(nullptr, &error);
    if (decoder_ == nullptr) {
        throw AudioError(std::string("no MP3 decoder: ") + mpg123_plain_strerror(error));
    }
    // Forced stereo makes a mono file fill both channels; gapless decoding drops the encoder's
    // padding, which would be heard as a pause at each loop.
    mpg123_param(decoder_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO | MPG123_GAPLESS,
                 0.0);
    mpg123_format_none(decoder_);
    // Only the output's format is offered: a file at another rate is resampled by the decoder.
    const bool opened =
        mpg123_format(decoder_, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK &&
        mpg123_replace_reader_handle(decoder_, readBytes, seekBytes, nullptr) == MPG123_OK &&
        mpg123_open_handle(decoder_, this) == MPG123_OK;
    long decodedRate = 0;
    int channels = 0;
    int encoding = 0;
    if (!opened || mpg123_getformat(decoder_, &decodedRate, &channels, &encoding) != MPG123_OK ||
        decodedRate != rate || channels != 2 || encoding != MPG123_ENC_SIGNED_16) {
        // The text is copied before the handle it comes from is deleted. The deletion is needed
        // here because a constructor that throws does not run the destructor.
        const std::string message = decoderError(decoder_);
        mpg123_delete(decoder_);
        throw AudioError(message);
    }
}

Mp3Stream::~Mp3Stream() {
    mpg123_close(decoder_);
    mpg123_delete(decoder_);
}

ssize_t Mp3Stream::readBytes(void* stream, void* into, std::size_t count) {
    auto& self = *static_cast<Mp3Stream*>(stream);
    // position_ stays at or below the size, so the subtraction cannot wrap. With 1000 bytes,
    // position 900 and a count of 4096, 100 bytes are taken; the next call returns 0, which means
    // end of file.
    const std::size_t taken = std::min(count, self.bytes_.size() - self.position_);
    if (taken > 0) {
        std::memcpy(into, self.bytes_.data() + self.position_, taken);
    }
    self.position_ += taken;
    return static_cast<ssize_t>(taken);
}

off_t Mp3Stream::seekBytes(void* stream, off_t offset, int whence) {
    auto& self = *static_cast<Mp3Stream*>(stream);
    const auto size = static_cast<off_t>(self.bytes_.size());
    const off_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<off_t>(self.position_)
                       : whence == SEEK_END ? size
                                            : -1;
    // Tests the range without adding first, and an unknown whence fails through its base of -1.
    // With 1000 bytes and position 900, a seek from the current place accepts offsets from -900 to
    // 100; the end itself is allowed.
    if (base < 0 || offset < -base || offset > size - base) {
        return -1;
    }
    self.position_ = static_cast<std::size_t>(base + offset);
    return base + offset;
}

void Mp3Stream::read(std::span<std::int16_t> samples) {
    auto* out = reinterpret_cast<unsigned char*>(samples.data());
    std::size_t wanted = samples.size_bytes();
    // A file without a sample would otherwise be started again for ever.
    bool restartedWithoutSamples = false;
    while (wanted > 0 && !failed_) {
        std::size_t done = 0;
        const int status = mpg123_read(decoder_, out, wanted, &done);
        out += done;
        wanted -= done;
        // The flag lasts only while no samples follow a restart. A second end with it still set
        // means that a whole pass gave nothing, and the stream fails instead of looping.
        restartedWithoutSamples = restartedWithoutSamples && done == 0;
        if (status == MPG123_DONE) {
            failed_ = restartedWithoutSamples || mpg123_seek(decoder_, 0, SEEK_SET) < 0;
            restartedWithoutSamples = true;
        } else if (status != MPG123_OK && status != MPG123_NEW_FORMAT) {
            failed_ = true;
        }
    }
    // Clears what a failure left unfilled; after a full read wanted is 0 and nothing is touched.
    std::memset(out, 0, wanted);
}

}  // namespace engine
