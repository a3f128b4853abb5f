/*
 * Decodes an MP3 completely into memory as interleaved floats and measures it. Stream facts come
 * from the frame header; length, loudness, seam, onset and edges are computed from the samples in
 * passes over one vector. The peak has to be found first, since the onset search depends on it.
 */
#include "tools/assetgen/mp3_probe.hpp"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace assetgen {

namespace {

// Runs on the throwing paths too, so a failed open or decode still frees the handle.
struct HandleDeleter {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};

// The floor meets the curve, as 20 * log10(1e-6) is -120, and keeps silence from reaching
// log10(0).
double db(double v) {
    return v > 1e-6 ? 20.0 * std::log10(v) : -120.0;
}

}  // namespace

Mp3Facts Mp3Probe::read(const std::filesystem::path& path) {
    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleDeleter> h(mpg123_new(nullptr, &err));
    if (!h) {
        throw std::runtime_error("mpg123 cannot start");
    }
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // Clears the default formats so that output can only be 32-bit float, which the cast in the
    // read loop relies on.
    mpg123_format_none(h.get());
    mpg123_format(h.get(), 48000, MPG123_STEREO | MPG123_MONO, MPG123_ENC_FLOAT_32);
    mpg123_format(h.get(), 44100, MPG123_STEREO | MPG123_MONO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(h.get(), path.c_str()) != MPG123_OK) {
        throw std::runtime_error("cannot open " + path.string());
    }
    Mp3Facts facts;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK) {
        throw std::runtime_error("cannot decode " + path.string());
    }
    mpg123_frameinfo2 info{};
    mpg123_info2(h.get(), &info);
    facts.mpegVersion = info.version == MPG123_1_0 ? 1 : (info.version == MPG123_2_0 ? 2 : 25);
    facts.layer = info.layer;
    facts.rate = rate;
    // Taken from the frame mode, while the local channels is the decoder's output count and sets
    // the stride below.
    facts.channels = info.mode == MPG123_M_MONO ? 1 : 2;

    std::vector<float> samples;
    std::vector<unsigned char> chunk(1 << 16);
    while (true) {
        size_t done = 0;
        const int rc = mpg123_read(h.get(), chunk.data(), chunk.size(), &done);
        const auto* f = reinterpret_cast<const float*>(chunk.data());
        // Stored before the status is looked at, because the last read can deliver samples along
        // with MPG123_DONE.
        samples.insert(samples.end(), f, f + done / sizeof(float));
        if (rc == MPG123_DONE) {
            break;
        }
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
            throw std::runtime_error("decoding failed in " + path.string());
        }
    }
    const size_t n = samples.size() / static_cast<size_t>(channels);
    facts.seconds = static_cast<double>(n) / static_cast<double>(rate);
    double sum = 0;
    double peak = 0;
    std::vector<float> steps;
    steps.reserve(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        sum += samples[i] * samples[i];
        peak = std::max(peak, static_cast<double>(std::fabs(samples[i])));
        if (i >= static_cast<size_t>(channels)) {
            steps.push_back(std::fabs(samples[i] - samples[i - static_cast<size_t>(channels)]));
        }
    }
    if (n > 1) {
        // Compared with the 99th percentile of all steps: a click stands out of the sound's
        // own largest movements, a smooth seam does not.
        auto p99 = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100);
        // Finds the percentile without a full sort but reorders steps. With 200 steps it is index
        // 198.
        std::nth_element(steps.begin(), p99, steps.end());
        double seam = 0;
        for (size_t c = 0; c < static_cast<size_t>(channels); ++c) {
            const auto last = (n - 1) * static_cast<size_t>(channels) + c;
            seam = std::max(seam, static_cast<double>(std::fabs(samples[c] - samples[last])));
        }
        // The small term keeps a silent sound at 0 rather than 0 / 0.
        facts.seamJump = seam / (*p99 + 1e-9);
    }
    for (size_t i = 0; i < samples.size(); ++i) {
        // Strictly greater, so silence with a peak of 0 never matches and the onset stays 0.
        if (std::fabs(samples[i]) > 0.1 * peak) {
            facts.onsetSeconds =
                static_cast<double>(i / static_cast<size_t>(channels)) / static_cast<double>(rate);
            break;
        }
    }
    // Ten milliseconds of samples across the channels: at 48 kHz stereo 480 * 2 = 960, or the
    // whole sound if it is shorter.
    const size_t edge =
        std::min<size_t>(n, static_cast<size_t>(rate / 100)) * static_cast<size_t>(channels);
    double head = 0;
    double tail = 0;
    for (size_t i = 0; i < edge; ++i) {
        head += samples[i] * samples[i];
        tail += samples[samples.size() - 1 - i] * samples[samples.size() - 1 - i];
    }
    facts.edgeDb =
        db(std::sqrt(std::min(head, tail) / static_cast<double>(std::max<size_t>(1, edge))));
    facts.rmsDb = db(std::sqrt(sum / static_cast<double>(std::max<size_t>(1, samples.size()))));
    facts.peakDb = db(peak);
    return facts;
}

}  // namespace assetgen
