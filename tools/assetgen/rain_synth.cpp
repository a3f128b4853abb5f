#include "tools/assetgen/rain_synth.hpp"

#include <cmath>
#include <vector>

#include "tools/assetgen/biquad.hpp"
#include "tools/assetgen/rng.hpp"

namespace assetgen {

namespace {

// One recipe of rain: a hiss of many far drops, a low wash, and single near drops that tick
// or ping. Every part is laid out around the loop, so the loop has no seam.
struct Recipe {
    double seconds;
    std::uint64_t seed;
    double hissLow, hissHigh;  // band of the far-drop hiss, Hz
    float hissLevel;
    double washHigh;  // upper edge of the low wash, Hz
    float washLevel;
    double dropsPerSecond;
    double dropLow, dropHigh;  // pitch range of near drops, Hz
    double dropDecay;          // seconds to fade to a third
    float dropLevel;
    int gustCycles;  // slow swells of the rain across the loop
    double muffle;   // final low-pass, Hz (rain heard through glass is dull)
    float peak;
};

void noiseBed(Sound& s, Rng& rng, double low, double high, float level) {
    for (float* ch : {s.left(), s.right()}) {
        for (std::size_t i = 0; i < s.frames(); ++i) {
            ch[i] = rng.signedUnit();
        }
        Biquad hp = Biquad::highPass(low);
        Biquad lp = Biquad::lowPass(high);
        hp.processLoop(ch, s.frames());
        lp.processLoop(ch, s.frames());
        for (std::size_t i = 0; i < s.frames(); ++i) {
            ch[i] *= level;
        }
    }
}

void addWash(Sound& s, Rng& rng, double high, float level) {
    Sound wash(s.seconds());
    noiseBed(wash, rng, 40, high, level);
    for (std::size_t i = 0; i < s.frames(); ++i) {
        // The wash is nearly the same on both sides: a wide, close rumble.
        const float mid = (wash.left()[i] + wash.right()[i]) * 0.5f;
        s.left()[i] += 0.7f * mid + 0.3f * wash.left()[i];
        s.right()[i] += 0.7f * mid + 0.3f * wash.right()[i];
    }
}

void addDrops(Sound& s, Rng& rng, const Recipe& r) {
    const auto count = static_cast<int>(r.dropsPerSecond * r.seconds);
    for (int d = 0; d < count; ++d) {
        const auto start =
            static_cast<std::size_t>(rng.uniform() * static_cast<double>(s.frames()));
        const double hz = r.dropLow * std::pow(r.dropHigh / r.dropLow, rng.uniform());
        const double decay = r.dropDecay * rng.range(0.5, 1.5);
        const float amp = r.dropLevel * static_cast<float>(std::pow(rng.uniform(), 2.0));
        const float pan = static_cast<float>(rng.uniform());
        const auto length = static_cast<std::size_t>(decay * 3 * Sound::RATE);
        // A drop: a tick of noise and a short falling ping, as water hits a surface.
        double phase = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const double t = static_cast<double>(i) / Sound::RATE;
            const double env = std::exp(-t / decay);
            phase += 2 * M_PI * hz * (1.0 - 0.3 * t / (decay * 3)) / Sound::RATE;
            const double tick = i < 48 ? rng.signedUnit() * (1.0 - i / 48.0) : 0.0;
            const auto v = static_cast<float>(amp * env * (0.6 * std::sin(phase) + 0.8 * tick));
            s.add(start + i, v * (1 - pan), v * pan, true);
        }
    }
}

void swell(Sound& s, int cycles, Rng& rng) {
    if (cycles == 0) {
        return;
    }
    const double offset = rng.uniform() * 2 * M_PI;
    for (std::size_t i = 0; i < s.frames(); ++i) {
        const double x =
            2 * M_PI * cycles * static_cast<double>(i) / static_cast<double>(s.frames());
        const auto g = static_cast<float>(0.8 + 0.2 * std::sin(x + offset) +
                                          0.08 * std::sin(3 * x + 2 * offset));
        s.left()[i] *= g;
        s.right()[i] *= g;
    }
}

Sound make(const Recipe& r) {
    Rng rng(r.seed);
    Sound s(r.seconds);
    noiseBed(s, rng, r.hissLow, r.hissHigh, r.hissLevel);
    addWash(s, rng, r.washHigh, r.washLevel);
    addDrops(s, rng, r);
    swell(s, r.gustCycles, rng);
    for (float* ch : {s.left(), s.right()}) {
        Biquad muffle = Biquad::lowPass(r.muffle);
        muffle.processLoop(ch, s.frames());
    }
    s.normalise(r.peak);
    return s;
}

}  // namespace

Sound RainSynth::street() {
    return make(
        {19.1, 101, 900, 9000, 0.5f, 400, 1.2f, 260, 1800, 5200, 0.012, 0.6f, 3, 11000, 0.5f});
}

Sound RainSynth::idle() {
    // Farther away and softer than the street: fewer near drops, a duller hiss.
    return make(
        {18.1, 202, 500, 6000, 0.5f, 300, 1.0f, 90, 1500, 4000, 0.010, 0.4f, 2, 7000, 0.42f});
}

Sound RainSynth::roof() {
    // Drops drumming on sheet metal: low pings that ring longer, little hiss.
    return make(
        {10.1, 303, 1500, 5000, 0.12f, 250, 0.3f, 70, 600, 1900, 0.045, 1.0f, 1, 6000, 0.38f});
}

Sound RainSynth::room() {
    // Through the window: the high hiss is gone, drops on the pane are soft taps.
    return make({30.1, 404, 200, 2500, 0.6f, 250, 1.1f, 35, 700, 2200, 0.02, 0.7f, 4, 2200, 0.4f});
}

}  // namespace assetgen
