#include "tools/assetgen/effect_synth.hpp"

#include <cmath>
#include <vector>

#include "tools/assetgen/biquad.hpp"
#include "tools/assetgen/rng.hpp"

namespace assetgen {

namespace {

constexpr double RATE = Sound::RATE;

std::size_t at(double seconds) {
    return static_cast<std::size_t>(seconds * RATE);
}

// One key stroke: the sharp click of the switch, the thock of the keycap and, a moment later,
// the softer click of its release.
void keyStroke(Sound& s, Rng& rng, double when, float level, float pan) {
    const double body = rng.range(140, 220);
    Biquad click = Biquad::bandPass(rng.range(2500, 4200), 1.2);
    for (std::size_t i = 0; i < at(0.09); ++i) {
        const double t = static_cast<double>(i) / RATE;
        const float noise = click.process(rng.signedUnit());
        const double v = noise * 3.0 * std::exp(-t / 0.004) +
                         0.5 * std::sin(2 * M_PI * body * t) * std::exp(-t / 0.012);
        const auto f = static_cast<float>(v) * level;
        s.add(at(when) + i, f * (1 - pan), f * pan, false);
    }
    const double release = when + rng.range(0.05, 0.08);
    Biquad tick = Biquad::bandPass(rng.range(3000, 5000), 1.5);
    for (std::size_t i = 0; i < at(0.02); ++i) {
        const double t = static_cast<double>(i) / RATE;
        const auto f =
            static_cast<float>(tick.process(rng.signedUnit()) * 1.2 * std::exp(-t / 0.003)) * level;
        s.add(at(release) + i, f * (1 - pan), f * pan, false);
    }
}

// A struck bell: a few inharmonic partials that die away, the higher ones faster.
void bell(Sound& s, double when, double hz, float level, float pan, double decay) {
    static constexpr double RATIOS[] = {1.0, 2.0, 2.76, 5.4};
    static constexpr double LEVELS[] = {1.0, 0.35, 0.3, 0.12};
    for (std::size_t i = 0; i < at(decay * 4); ++i) {
        const double t = static_cast<double>(i) / RATE;
        double v = 0;
        for (int p = 0; p < 4; ++p) {
            v += LEVELS[p] * std::sin(2 * M_PI * hz * RATIOS[p] * t) *
                 std::exp(-t * (1 + p) / decay);
        }
        const double attack = std::min(1.0, t / 0.002);
        const auto f = static_cast<float>(v * attack) * level;
        s.add(at(when) + i, f * (1 - pan), f * pan, false);
    }
}

double midiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

}  // namespace

Sound EffectSynth::typing() {
    // A burst of quick typing whose first stroke sounds at once: the clip is restarted for
    // every revealed letter, so its opening is what is heard most.
    Sound s(1.5);
    Rng rng(501);
    double when = 0;
    while (when < 1.38) {
        keyStroke(s, rng, when, static_cast<float>(rng.range(0.6, 1.0)),
                  static_cast<float>(rng.range(0.35, 0.65)));
        when += rng.range(0.07, 0.15);
    }
    s.normalise(0.8f);
    s.fadeEnds(0, 0.02);
    return s;
}

Sound EffectSynth::swordSwing() {
    // A whoosh: noise through a band that sweeps up and back down as the blade passes, panned
    // across, with a faint metallic ring.
    Sound s(0.3);
    Rng rng(502);
    const std::size_t n = s.frames();
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        const double env = std::pow(std::sin(M_PI * std::pow(t, 0.7)), 2.0);
        s.left()[i] = static_cast<float>(env * rng.signedUnit());
        s.right()[i] = s.left()[i];
    }
    // The sweep: short blocks through a band-pass whose centre follows the blade.
    constexpr std::size_t BLOCK = 96;
    Biquad left = Biquad::bandPass(500, 1.8);
    Biquad right = Biquad::bandPass(500, 1.8);
    for (std::size_t b = 0; b < n; b += BLOCK) {
        const double t = static_cast<double>(b) / static_cast<double>(n);
        const double centre = 450 + 2800 * std::sin(M_PI * std::min(1.0, t * 1.25));
        left = Biquad::bandPass(centre, 1.8).withStateOf(left);
        right = Biquad::bandPass(centre * 1.08, 1.8).withStateOf(right);
        for (std::size_t i = b; i < std::min(n, b + BLOCK); ++i) {
            const auto pan = static_cast<float>(static_cast<double>(i) / static_cast<double>(n));
            s.left()[i] = left.process(s.left()[i]) * (1.2f - pan);
            s.right()[i] = right.process(s.right()[i]) * (0.2f + pan);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double ring = 0.04 * std::exp(-t / 0.08) *
                            (std::sin(2 * M_PI * 3150 * t) + 0.6 * std::sin(2 * M_PI * 4730 * t));
        s.left()[i] += static_cast<float>(ring);
        s.right()[i] += static_cast<float>(ring);
    }
    s.normalise(0.8f);
    s.fadeEnds(0.002, 0.03);
    return s;
}

Sound EffectSynth::coinsGained() {
    // Coins dropping into a purse, rising: a quick major arpeggio of bells with a sparkle.
    Sound s(1.5);
    static constexpr double NOTES[] = {76, 79, 83, 88, 91, 95};
    for (int k = 0; k < 6; ++k) {
        bell(s, 0.07 * k, midiHz(NOTES[k]), 0.5f, k % 2 == 0 ? 0.35f : 0.65f, 0.18 + 0.03 * k);
    }
    bell(s, 0.5, midiHz(100), 0.18f, 0.5f, 0.22);
    s.normalise(0.8f);
    s.fadeEnds(0, 0.05);
    return s;
}

Sound EffectSynth::coinsLost() {
    // The same coins going the other way: a falling minor run, duller and lower.
    Sound s(1.2);
    static constexpr double NOTES[] = {84, 80, 77, 72, 68};
    for (int k = 0; k < 5; ++k) {
        bell(s, 0.09 * k, midiHz(NOTES[k]), 0.5f, k % 2 == 0 ? 0.6f : 0.4f, 0.16);
    }
    for (float* ch : {s.left(), s.right()}) {
        Biquad lp = Biquad::lowPass(3500);
        lp.processOnce(ch, s.frames());
    }
    s.normalise(0.8f);
    s.fadeEnds(0, 0.05);
    return s;
}

Sound EffectSynth::radioNoise() {
    // Tuning across the band: static, crackle and whistles of stations sliding past.
    Sound s(2.1);
    Rng rng(505);
    const std::size_t n = s.frames();
    Biquad band = Biquad::bandPass(1400, 0.5);
    double whistle = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double flutter =
            0.7 + 0.3 * std::sin(2 * M_PI * 7.3 * t) * std::sin(2 * M_PI * 1.1 * t);
        double v = band.process(rng.signedUnit()) * 1.6 * flutter;
        if (rng.uniform() < 0.0015) {
            v += rng.signedUnit() * 0.9;
        }
        // The carrier whistle sweeps down and up as the dial turns.
        const double hz = 1800 + 1500 * std::sin(2 * M_PI * 0.45 * t + 0.5);
        whistle += 2 * M_PI * hz / RATE;
        const double near = std::pow(std::max(0.0, std::sin(2 * M_PI * 0.9 * t)), 6.0);
        v += 0.25 * near * std::sin(whistle);
        s.left()[i] = static_cast<float>(v);
        s.right()[i] = static_cast<float>(v * 0.9);
    }
    s.normalise(0.7f);
    s.fadeEnds(0.01, 0.35);
    return s;
}

}  // namespace assetgen
