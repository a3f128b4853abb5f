/*
 * Builds the content table that the audio tests load from, along with a WAV tone to put in it.
 * add() compresses each body and keeps it, and table() then makes entries that point into those
 * kept strings, so the SoundTable must outlive the table it returns.
 */
#include "tests/engine/audio/sound_table.hpp"

#include <brotli/encode.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace engine::testing {

namespace {

// Writes the lowest byte first: 44100 is 0xAC44, so four bytes come out as 44 AC 00 00. `bytes`
// may be at most 4, since a shift by 32 is undefined.
void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

}  // namespace

std::string SoundTable::toneWav(int ms) {
    constexpr std::uint32_t RATE = 44100;
    // 20 ms gives 44100 * 20 / 1000 = 882 samples. The product is 32 bits wide, so `ms` must not
    // exceed 97391.
    const auto samples = static_cast<std::uint32_t>(RATE * ms / 1000);
    std::string wav = "RIFF";
    // Counts what follows this field: 36 bytes of header plus two per sample, so 1800 for 882
    // samples.
    putLittleEndian(wav, 36 + samples * 2, 4);
    wav += "WAVEfmt ";
    putLittleEndian(wav, 16, 4);
    putLittleEndian(wav, 1, 2);  // PCM
    putLittleEndian(wav, 1, 2);  // mono
    putLittleEndian(wav, RATE, 4);
    putLittleEndian(wav, RATE * 2, 4);
    putLittleEndian(wav, 2, 2);
    putLittleEndian(wav, 16, 2);
    wav += "data";
    putLittleEndian(wav, samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double wave = std::sin(2 * std::numbers::pi * 440 * i / RATE);
        // Peaks at 8000 of a possible 32767. Going through int16_t first keeps negative samples in
        // two's complement.
        putLittleEndian(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(wave * 8000)), 2);
    }
    return wav;
}

SoundTable& SoundTable::add(const std::string& path, const std::string& body) {
    std::string packed(BrotliEncoderMaxCompressedSize(body.size()) + 16, '\0');
    std::size_t size = packed.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                          body.size(), reinterpret_cast<const std::uint8_t*>(body.data()), &size,
                          reinterpret_cast<std::uint8_t*>(packed.data()));
    packed.resize(size);
    // `files` is a list, so later additions do not move the strings of earlier ones.
    files.push_back({path, std::move(packed), body.size()});
    return *this;
}

// Entries are appended without clearing, which is why one call is the limit.
const AssetTable& SoundTable::table() {
    for (const File& file : files) {
        entries.push_back({file.path.c_str(), file.path.size(),
                           reinterpret_cast<const std::uint8_t*>(file.packed.data()),
                           file.packed.size(), file.size});
    }
    return built.emplace(entries);
}

}  // namespace engine::testing
