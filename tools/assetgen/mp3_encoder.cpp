/*
 * Feeds a sound's two channels to LAME in chunks, gathers the whole MP3 in memory, and then writes
 * it to disk in one go. The file has to wait for the end because the first frame is filled in only
 * after the flush, when the totals are known.
 */
#include "tools/assetgen/mp3_encoder.hpp"

#include <lame/lame.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace assetgen {

namespace {

struct LameDeleter {
    void operator()(lame_global_flags* gfp) const { lame_close(gfp); }
};

}  // namespace

void Mp3Encoder::write(const Sound& sound, int kbps, const std::filesystem::path& path) {
    std::unique_ptr<lame_global_flags, LameDeleter> gfp(lame_init());
    lame_set_in_samplerate(gfp.get(), Sound::RATE);
    lame_set_out_samplerate(gfp.get(), Sound::RATE);
    lame_set_num_channels(gfp.get(), 2);
    lame_set_mode(gfp.get(), JOINT_STEREO);
    lame_set_brate(gfp.get(), kbps);
    lame_set_VBR(gfp.get(), vbr_off);
    // Quality 5 is LAME's default trade; the content is synthetic and does not gain from more.
    lame_set_quality(gfp.get(), 5);
    lame_set_bWriteVbrTag(gfp.get(), 1);
    // An ID3 tag written automatically would sit ahead of the reserved first frame, and the header
    // copied to the start of out would then overwrite it.
    lame_set_write_id3tag_automatic(gfp.get(), 0);
    if (lame_init_params(gfp.get()) < 0) {
        throw std::runtime_error("LAME rejected the encoder settings");
    }

    std::vector<unsigned char> out;
    constexpr int CHUNK = 8192;
    // LAME's worst case for one call, 1.25 times the samples plus 7200 bytes: 10240 + 7200 =
    // 17440.
    std::vector<unsigned char> buffer(static_cast<size_t>(CHUNK * 5 / 4 + 7200));
    const auto total = sound.frames();
    for (std::size_t at = 0; at < total; at += CHUNK) {
        const int n = static_cast<int>(std::min<std::size_t>(CHUNK, total - at));
        const int written =
            lame_encode_buffer_ieee_float(gfp.get(), sound.left() + at, sound.right() + at, n,
                                          buffer.data(), static_cast<int>(buffer.size()));
        if (written < 0) {
            throw std::runtime_error("LAME failed to encode " + path.string());
        }
        // LAME holds samples back between calls, so written may be 0 and nothing is added.
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    }
    // Pushes out the samples LAME still holds; it has to come before the header is fetched.
    const int tail = lame_encode_flush(gfp.get(), buffer.data(), static_cast<int>(buffer.size()));
    out.insert(out.end(), buffer.begin(), buffer.begin() + std::max(tail, 0));

    // The first frame was reserved for the header that states delay, padding and length.
    std::vector<unsigned char> tag(4096);
    const size_t tagSize = lame_get_lametag_frame(gfp.get(), tag.data(), tag.size());
    std::copy_n(tag.begin(), std::min(tagSize, out.size()), out.begin());

    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace assetgen
