#pragma once

#include <cstddef>
#include <vector>

namespace assetgen {

// A stereo sound at 48 kHz in floating point, as synthesised before encoding.
class Sound {
public:
    static constexpr int RATE = 48000;

    explicit Sound(double seconds);

    std::size_t frames() const { return left_.size(); }
    double seconds() const { return static_cast<double>(frames()) / RATE; }
    float* left() { return left_.data(); }
    float* right() { return right_.data(); }
    const float* left() const { return left_.data(); }
    const float* right() const { return right_.data(); }

    // Adds a sample at frame `i`; with `wrap` a position past the end lands at the start, which
    // is how loops stay seamless: whatever rings over the end is heard again at the beginning.
    void add(std::size_t i, float l, float r, bool wrap);
    // Scales the whole sound so that its highest peak is `peak` (full scale 1).
    void normalise(float peak);
    // Short fades at both ends of a one-shot sound, so that it starts and stops without a click.
    void fadeEnds(double inSeconds, double outSeconds);

private:
    std::vector<float> left_;
    std::vector<float> right_;
};

}  // namespace assetgen
