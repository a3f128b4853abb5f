#include "tools/assetgen/sound_set.hpp"

#include "tools/assetgen/effect_synth.hpp"
#include "tools/assetgen/music_synth.hpp"
#include "tools/assetgen/rain_synth.hpp"

namespace assetgen {

namespace {

// Rain is broadband noise and needs a little more than music to stay free of warble; the
// short effects are small whatever their rate; the long lo-fi music is kept lean. 64 kbit/s is
// the floor: below it a 48 kHz stereo frame is too small for the gapless header, and loops
// would gain a gap.
constexpr int RAIN_KBPS = 80;
constexpr int EFFECT_KBPS = 96;
constexpr int MUSIC_KBPS = 64;

}  // namespace

void SoundSet::each(const Visitor& visit) {
    visit("sound/rain.mp3", RainSynth::street(), RAIN_KBPS);
    visit("sound/rain_idle.mp3", RainSynth::idle(), RAIN_KBPS);
    visit("sound/roof.mp3", RainSynth::roof(), RAIN_KBPS);
    visit("sound/rain_room.mp3", RainSynth::room(), RAIN_KBPS);
    visit("sound/Keyboard_typing.mp3", EffectSynth::typing(), EFFECT_KBPS);
    visit("sound/swing_sword.mp3", EffectSynth::swordSwing(), EFFECT_KBPS);
    visit("sound/get_coins.mp3", EffectSynth::coinsGained(), EFFECT_KBPS);
    visit("sound/lose_coins.mp3", EffectSynth::coinsLost(), EFFECT_KBPS);
    visit("radio/radio_noise.mp3", EffectSynth::radioNoise(), EFFECT_KBPS);
    for (int track = 1; track <= MusicSynth::TRACKS; ++track) {
        const std::string name = track == 1 ? "bgm" : "bgm" + std::to_string(track);
        visit("radio/" + name + ".mp3", MusicSynth::track(track), MUSIC_KBPS);
    }
}

}  // namespace assetgen
