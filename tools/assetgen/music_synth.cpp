/*
 * Synthesises a complete looping song in memory from one row of the STYLES table. Constructing a
 * Track prepares the ingredients, two melody phrases and the drum samples; render then mixes bar
 * after bar into one shared Sound, adds record noise and masters the result. Timing runs through
 * eighth, which turns a bar and step into seconds; pitched notes go through tone, drum samples
 * through hit. One seeded generator feeds the random choices, so the order of member declarations
 * and of calls shapes the output.
 */
#include "tools/assetgen/music_synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tools/assetgen/biquad.hpp"
#include "tools/assetgen/rng.hpp"

namespace assetgen {

namespace {

constexpr double RATE = Sound::RATE;

// What makes one track itself: its length in whole bars, key, chords, timbre and groove.
struct Style {
    // Divided by the bars, this sets the tempo: 233.6 s over 80 bars is 2.92 s a bar and 0.73 s a
    // beat, about 82 beats a minute.
    double seconds;
    // A multiple of 4 in each row, so the four-chord cycle and the two-bar phrases are complete at
    // the loop point.
    int bars;
    std::uint64_t seed;
    int root;                                  // MIDI note of the key's tonic
    // The first entry of a chord is also the note the bass builds on; negative entries lie below
    // the tonic.
    std::array<std::array<int, 4>, 4> chords;  // one chord a bar, notes above the root
    std::array<int, 5> scale;                  // pentatonic steps for the melody
    double pianoDecay;                         // seconds
    double swing;                              // 0.5 straight, higher lazier
    double muffle;                             // master low-pass, Hz
};

constexpr std::array<Style, MusicSynth::TRACKS> STYLES = {{
    // A minor, Am9 Fmaj7 Cmaj7 G6, unhurried.
    {233.6,
     80,
     701,
     57,
     {{{0, 3, 10, 14}, {-4, 0, 3, 7}, {3, 7, 10, 14}, {-2, 2, 5, 7}}},
     {0, 3, 5, 7, 10},
     1.6,
     0.6,
     4200},
    // D minor, Gm9 C7 Fmaj7 Dm7, slower and darker.
    {166.0,
     52,
     702,
     50,
     {{{5, 8, 12, 19}, {10, 14, 17, 20}, {3, 10, 14, 19}, {0, 7, 10, 15}}},
     {0, 3, 5, 7, 10},
     2.2,
     0.56,
     3400},
    // E flat major, Ebmaj9 Cm7 Abmaj7 Bb7sus4, a little brighter and quicker.
    {198.4,
     72,
     703,
     51,
     {{{0, 4, 11, 14}, {-3, 0, 4, 7}, {-7, 0, 4, 9}, {-5, 0, 2, 5}}},
     {0, 2, 4, 7, 9},
     1.3,
     0.62,
     5200},
}};

// Equal temperament around note 69: twelve notes down halves the pitch, so note 57 gives 220 Hz.
double midiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// One sine period in 4096 steps, read without interpolation. The argument counts cycles, not
// radians.
class SineTable {
public:
    SineTable() {
        for (size_t i = 0; i < SIZE; ++i) {
            table_[i] = static_cast<float>(std::sin(2 * M_PI * static_cast<double>(i) / SIZE));
        }
    }
    float operator()(double cycles) const {
        // SIZE must stay a power of two, as the mask does the wrapping: 1.25 cycles becomes 5120,
        // and 5120 & 4095 is 1024, a quarter period.
        const auto i = static_cast<size_t>(static_cast<long long>(cycles * SIZE)) & (SIZE - 1);
        return table_[i];
    }

private:
    static constexpr size_t SIZE = 4096;
    std::array<float, SIZE> table_{};
};

enum class Timbre { Piano, Bass, Lead };

class Track {
public:
    explicit Track(const Style& style)
        : style_(style),
          sound_(style.seconds),
          rng_(style.seed),
          bar_(style.seconds / style.bars),
          beat_(bar_ / 4),
          wowHz_(std::round(0.6 * style.seconds) / style.seconds) {}

    // Works once per Track, because the return moves sound_ out.
    Sound render() {
        for (int bar = 0; bar < style_.bars; ++bar) {
            const int section = bar / 4;
            // Every eighth section is a quiet break with only the keys: the loop starts on one,
            // so the end runs back into a natural breath.
            const bool full = section % 8 != 0;
            comp(bar);
            if (full) {
                bass(bar);
                // The fill closes a block of eight sections: bar 31 is the last of section 7,
                // right before the quiet section 8.
                drums(bar, section % 8 == 7 && bar % 4 == 3);
            } else {
                hats(bar, 0.5f);
            }
            // Phrase A plays in sections 2 and 3, phrase B in 6 and 7, then A again in 10 and 11.
            if (full && section % 4 >= 2) {
                melody(bar, (section / 4) % 2 == 0 ? phraseA_ : phraseB_);
            }
        }
        // The noise goes in before master, so it passes through the same filters and saturation as
        // the music.
        vinyl();
        master();
        return std::move(sound_);
    }

private:
    struct Note {
        int step;    // eighth within the two-bar phrase
        int degree;  // scale degree, may exceed one octave
        int length;  // eighths
    };

    // A random walk over the scale. The length is drawn for rests too, so a rest takes up time
    // just as a note does.
    std::vector<Note> phrase() {
        std::vector<Note> notes;
        int degree = 5 + rng_.below(3);
        for (int step = 0; step < 16;) {
            const bool rest = rng_.uniform() < (step % 4 == 0 ? 0.25 : 0.5);
            const int length = 1 + rng_.below(step % 2 == 0 ? 3 : 2);
            if (!rest) {
                // Moves by at most two degrees; the lower clamp also keeps the scale index in
                // melody from going negative.
                degree = std::clamp(degree + rng_.below(5) - 2, 2, 10);
                notes.push_back({step, degree, length});
            }
            step += length;
        }
        return notes;
    }

    double eighth(int bar, int step) const {
        // Swing is the point within a beat where its second eighth falls: at 0.6 and a 0.73 s beat
        // it comes after 0.438 s instead of 0.365 s.
        const double swing = step % 2 == 1 ? (style_.swing - 0.5) * beat_ : 0.0;
        return bar * bar_ + step * beat_ / 2 + swing;
    }

    // A voice: a fundamental with two overtones, each dying away at its own rate.
    struct Voice {
        double attack, decay;
        double ratio2, level2, decay2;
        double ratio3, level3, decay3;
        double release;
    };

    Voice voice(Timbre timbre) const {
        // So long a decay makes the per-sample factor practically 1, and the overtone keeps its
        // level relative to the fundamental.
        constexpr double HELD = 1e9;
        switch (timbre) {
            case Timbre::Piano:
                return {0.004, style_.pianoDecay, 2, 0.3, 0.3, 7, 0.12, 0.05, 0.25};
            case Timbre::Bass:
                return {0.01, 1.2, 2, 0.25, HELD, 3, 0.0, HELD, 0.08};
            case Timbre::Lead:
                break;
        }
        return {0.03, 1.5, 3, 0.11, HELD, 5, 0.04, HELD, 0.25};
    }

    // Mixes one note into sound_. The release comes on top of `length`, so a note sounds on a
    // little after its nominal end.
    void tone(double start, double length, double note, float level, float pan, Timbre timbre) {
        const Voice v = voice(timbre);
        const double hz = midiHz(note);
        const auto total = static_cast<size_t>((length + v.release) * RATE);
        const auto held = static_cast<size_t>(length * RATE);
        const auto first = static_cast<size_t>(start * RATE);
        // Exponential decays as per-sample factors: one multiplication each instead of exp().
        const double k1 = std::exp(-1.0 / (v.decay * RATE));
        const double k2 = std::exp(-1.0 / (v.decay2 * RATE));
        const double k3 = std::exp(-1.0 / (v.decay3 * RATE));
        double e1 = 1;
        double e2 = 1;
        double e3 = 1;
        double phase = 0;
        for (size_t i = 0; i < total; ++i) {
            // The tape's slow wow bends every note together, in whole cycles over the loop.
            const double global = static_cast<double>(first + i) / RATE;
            // The phase is summed sample by sample because the pitch keeps moving; hz times time
            // would make it jump as the wow shifts. The depth of 0.3 percent is about 5 cents.
            phase += hz * (1.0 + 0.003 * sine_(wowHz_ * global)) / RATE;
            double env = e1 * std::min(1.0, static_cast<double>(i) / (v.attack * RATE));
            // A straight fade to zero after the held part, so the note does not stop with a click.
            if (i > held) {
                env *= std::max(0.0, 1.0 - static_cast<double>(i - held) / (v.release * RATE));
            }
            // env already contains e1, so the overtones fade with the fundamental as well as by
            // their own factor.
            const double x = sine_(phase) + v.level2 * e2 * sine_(v.ratio2 * phase) +
                             v.level3 * e3 * sine_(v.ratio3 * phase);
            e1 *= k1;
            e2 *= k2;
            e3 *= k3;
            const auto f = static_cast<float>(x * env) * level;
            sound_.add(first + i, f * (1 - pan), f * pan, true);
        }
    }

    void comp(int bar) {
        const auto& chord = style_.chords[static_cast<size_t>(bar % 4)];
        // Lazy electric-piano comping: on the one, and pushed onto the and of two.
        for (const auto& [step, length] : {std::pair{0, 3}, std::pair{3, 5}}) {
            // Each chord note starts 12 ms after the one before, the fourth 36 ms late, like a
            // hand rolling the chord.
            for (size_t k = 0; k < chord.size(); ++k) {
                const double strum = 0.012 * static_cast<double>(k);
                tone(eighth(bar, step) + strum, length * beat_ / 2, style_.root + chord[k],
                     step == 0 ? 0.09f : 0.07f, 0.4f, Timbre::Piano);
            }
        }
    }

    void bass(int bar) {
        // Two octaves below the tonic, shifted by the chord: bar 1 of the first track gives 57 -
        // 24 - 4 = 29.
        const int base = style_.root - 24 + style_.chords[static_cast<size_t>(bar % 4)][0];
        tone(eighth(bar, 0), beat_ * 1.5, base, 0.32f, 0.5f, Timbre::Bass);
        tone(eighth(bar, 4), beat_ * 1.0, base + 7, 0.22f, 0.5f, Timbre::Bass);
        tone(eighth(bar, 7), beat_ * 0.4, base + (bar % 2 == 0 ? 12 : 5), 0.18f, 0.5f,
             Timbre::Bass);
    }

    void melody(int bar, const std::vector<Note>& notes) {
        const int half = bar % 2;
        for (const Note& n : notes) {
            // Even bars play steps 0 to 7 of the phrase, odd bars 8 to 15. A note crossing the bar
            // line is played whole from the bar it starts in.
            if (n.step / 8 != half) {
                continue;
            }
            // Five degrees make an octave: degree 7 in the first track is octave 1 and scale[2] =
            // 5, so 57 + 12 + 12 + 5 = 86.
            const int octave = n.degree / 5;
            const double pitch =
                style_.root + 12 + 12 * octave + style_.scale[static_cast<size_t>(n.degree % 5)];
            tone(eighth(bar, n.step % 8), n.length * beat_ / 2 * 0.9, pitch, 0.11f, 0.62f,
                 Timbre::Lead);
        }
    }

    void hit(double when, const std::vector<float>& sample, float level, float pan) {
        const auto first = static_cast<size_t>(when * RATE);
        for (size_t i = 0; i < sample.size(); ++i) {
            sound_.add(first + i, sample[i] * level * (1 - pan), sample[i] * level * pan, true);
        }
    }

    void drums(int bar, bool fill) {
        hit(eighth(bar, 0), kick_, 0.55f, 0.5f);
        hit(eighth(bar, 5), kick_, 0.4f, 0.5f);
        if (bar % 2 == 1) {
            hit(eighth(bar, 7), kick_, 0.3f, 0.5f);
        }
        // The snare drags a little behind the beat, as in a laid-back groove.
        hit(eighth(bar, 2) + 0.018, snare_, 0.3f, 0.48f);
        hit(eighth(bar, 6) + 0.018, snare_, 0.3f, 0.48f);
        if (fill) {
            hit(eighth(bar, 7), snare_, 0.16f, 0.55f);
        }
        hats(bar, 1.0f);
    }

    void hats(int bar, float level) {
        for (int step = 0; step < 8; ++step) {
            const float accent = step % 2 == 0 ? 0.12f : 0.07f;
            hit(eighth(bar, step), hat_, accent * level * static_cast<float>(rng_.range(0.8, 1.1)),
                0.62f);
        }
    }

    // The pitch drops from 120 Hz towards 45 Hz within a few hundredths of a second, which gives
    // the thump its punch.
    static std::vector<float> makeKick() {
        std::vector<float> s(static_cast<size_t>(0.35 * RATE));
        double phase = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = static_cast<double>(i) / RATE;
            phase += (45 + 75 * std::exp(-t / 0.03)) / RATE;
            s[i] = static_cast<float>(std::sin(2 * M_PI * phase) * std::exp(-t / 0.12));
        }
        return s;
    }

    // The filter comes by value, so each sample runs on its own filter state. A body of 0 leaves
    // out the tone and keeps pure noise, as for the hat.
    std::vector<float> makeNoiseHit(double seconds, double decay, Biquad filter, double body) {
        std::vector<float> s(static_cast<size_t>(seconds * RATE));
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = static_cast<double>(i) / RATE;
            const double tone = body > 0 ? 0.5 * std::sin(2 * M_PI * body * t) : 0.0;
            s[i] = static_cast<float>((filter.process(rng_.signedUnit()) + tone) *
                                      std::exp(-t / decay));
        }
        return s;
    }

    void vinyl() {
        // Record crackle and a low hiss: the worn-record feel of lo-fi.
        Sound hiss(style_.seconds);
        // The hiss has a buffer of its own, so its low-pass does not dull the music already in
        // sound_.
        for (size_t i = 0; i < hiss.frames(); ++i) {
            hiss.left()[i] = rng_.signedUnit() * 0.006f;
            hiss.right()[i] = rng_.signedUnit() * 0.006f;
        }
        for (float* ch : {hiss.left(), hiss.right()}) {
            Biquad lp = Biquad::lowPass(3000);
            lp.processLoop(ch, hiss.frames());
        }
        for (size_t i = 0; i < sound_.frames(); ++i) {
            sound_.left()[i] += hiss.left()[i];
            sound_.right()[i] += hiss.right()[i];
        }
        const auto crackles = static_cast<int>(style_.seconds * 6);
        for (int c = 0; c < crackles; ++c) {
            const auto where =
                static_cast<size_t>(rng_.uniform() * static_cast<double>(sound_.frames()));
            // Cubing makes most crackles faint and a few loud: a draw of 0.5 gives only 0.00625 of
            // the possible 0.05.
            const auto level = static_cast<float>(0.05 * std::pow(rng_.uniform(), 3.0));
            for (size_t i = 0; i < 24; ++i) {
                const float v = level * rng_.signedUnit() * (1.0f - static_cast<float>(i) / 24.0f);
                sound_.add(where + i, v, v, true);
            }
        }
    }

    void master() {
        for (float* ch : {sound_.left(), sound_.right()}) {
            // New filters for each channel, so the left side's state does not leak into the right.
            Biquad lp = Biquad::lowPass(style_.muffle, 0.8);
            Biquad hp = Biquad::highPass(35);
            lp.processLoop(ch, sound_.frames());
            hp.processLoop(ch, sound_.frames());
            for (size_t i = 0; i < sound_.frames(); ++i) {
                // Soft saturation bends peaks over instead of cutting them. It changes the peak
                // level, so normalising has to come after it.
                ch[i] = std::tanh(ch[i] * 1.4f);
            }
        }
        sound_.normalise(0.85f);
    }

    const Style& style_;
    Sound sound_;
    // Has to be declared before the phrases and noise samples below, which draw from it while
    // members initialise in declaration order. Reordering those changes the music.
    Rng rng_;
    double bar_;
    double beat_;
    // Rounded to whole cycles over the track: 0.6 * 233.6 is 140.16, so 140 cycles fit and the wow
    // ends where it began.
    double wowHz_;
    SineTable sine_;
    std::vector<Note> phraseA_ = phrase();
    std::vector<Note> phraseB_ = phrase();
    std::vector<float> kick_ = makeKick();
    std::vector<float> snare_ = makeNoiseHit(0.25, 0.06, Biquad::bandPass(1800, 0.7), 185);
    std::vector<float> hat_ = makeNoiseHit(0.06, 0.012, Biquad::highPass(7000), 0);
};

}  // namespace

Sound MusicSynth::track(int number) {
    // The number must be 1 to TRACKS, since number - 1 indexes the table without a check.
    return Track(STYLES[static_cast<size_t>(number - 1)]).render();
}

}  // namespace assetgen
