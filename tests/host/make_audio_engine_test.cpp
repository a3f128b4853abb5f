/*
 * Checks that the factory returns the mixer engine when the audio driver chosen through the
 * environment opens, and the silent engine when it does not.
 */
#include "host/make_audio_engine.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <span>

#include "engine/assets/asset_loader.hpp"
#include "engine/assets/asset_table.hpp"
#include "engine/async/game_executor.hpp"
#include "engine/audio/sdl_mixer_audio_engine.hpp"
#include "engine/audio/silent_audio_engine.hpp"

namespace host {
namespace {

TEST(MakeAudioEngineTest, TheMixerWhenAnOutputOpensSilenceOtherwise) {
    const engine::AssetTable nothing(std::span<const engine::AssetEntry>{});
    const engine::AssetLoader assets(nothing);
    engine::GameExecutor game;
    const struct {
        const char* driver;
        bool mixer;
    } cases[] = {{"dummy", true}, {"none", false}, {"dummy", true}};
    // The dummy driver comes round again after the failure, so a failed opening must not spoil
    // later attempts.
    for (const auto& c : cases) {
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        const auto audio = make_audio_engine(assets, game.executor());
        EXPECT_EQ(dynamic_cast<engine::SdlMixerAudioEngine*>(audio.get()) != nullptr, c.mixer)
            << c.driver;
        EXPECT_EQ(dynamic_cast<engine::SilentAudioEngine*>(audio.get()) != nullptr, !c.mixer)
            << c.driver;
        // Callers use both engines the same way, so gain nodes have to work in silence too.
        EXPECT_NO_THROW(audio->createGain(0.5)->setValue(1)) << c.driver;
    }
}

}  // namespace
}  // namespace host
