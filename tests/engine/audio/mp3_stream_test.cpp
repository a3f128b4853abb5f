#include "engine/audio/mp3_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/assets/asset_loader.hpp"
#include "engine/assets/asset_table.hpp"
#include "engine/assets/embedded_assets.hpp"
#include "engine/audio/audio_engine.hpp"

namespace engine {
namespace {

constexpr long OUTPUT_RATE = 44100;

std::vector<std::byte> shipped(std::string_view path) {
    const AssetTable packed(embeddedAssets());
    const auto bytes = AssetLoader(packed).file(path);
    EXPECT_TRUE(bytes.has_value()) << path;
    return bytes.value_or(std::vector<std::byte>{});
}

double rms(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += double(samples[i]) * samples[i];
    }
    return std::sqrt(sum / double(to - from));
}

// The noise is 2.1 s at 48 kHz. Five seconds of it at the output's rate start it over twice,
// without a silent gap.
TEST(Mp3StreamTest, AFileAtAnotherRateIsResampledAndLoopsWithoutAGap) {
    Mp3Stream stream(shipped("./assets/radio/radio_noise.mp3"), OUTPUT_RATE);
    const std::size_t second = 2 * OUTPUT_RATE;
    std::vector<std::int16_t> samples(5 * second);
    // Read in pieces of the size the mixer asks for.
    for (std::size_t at = 0; at < samples.size(); at += 4096) {
        const std::size_t count = std::min<std::size_t>(4096, samples.size() - at);
        stream.read(std::span(samples).subspan(at, count));
    }
    const double loud = rms(samples, 0, second);
    EXPECT_GT(loud, 300);
    // Every tenth of a second is sound, over both restarts (near 2.1 s and 4.2 s).
    for (std::size_t at = 0; at + second / 10 <= samples.size(); at += second / 10) {
        EXPECT_GT(rms(samples, at, at + second / 10), loud / 20) << "at sample " << at;
    }
}

TEST(Mp3StreamTest, BytesThatAreNotMp3AreRefused) {
    const std::string text = "not a sound at all";
    std::vector<std::byte> bytes(text.size());
    std::transform(text.begin(), text.end(), bytes.begin(),
                   [](char c) { return static_cast<std::byte>(c); });
    EXPECT_THROW(Mp3Stream(bytes, OUTPUT_RATE), AudioError);
    EXPECT_THROW(Mp3Stream({}, OUTPUT_RATE), AudioError);
}

}  // namespace
}  // namespace engine
