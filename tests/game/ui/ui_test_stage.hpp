#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/recording_audio_engine.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "game/layers/sound_manager.hpp"
#include "game/save_data_manager.hpp"
#include "game/screen_size.hpp"
#include "tests/engine/scene/pixel_font.hpp"
#include "tests/engine/scene/surface_probe.hpp"
#include "tests/game/fake_host.hpp"
#include "tests/game/headless_app.hpp"
#include "tests/game/memory_assets.hpp"
#include "tests/game/memory_store.hpp"
#include "tests/game/task_outcome.hpp"
#include "tests/game/test_content.hpp"

namespace game::testing {

// A headless stage whose bottom is a light grey picture standing in for the street, so that
// the controls' dark plates and outlines show against it in pixel probes.
struct UITestStage {
    static constexpr int BACKDROP = 200;

    UITestStage() {
        engine::testing::registerPixelFont();
        app.stage.emplaceChild<engine::Shape>()
            ->rect(0, 0, SCREEN_SIZE.width, SCREEN_SIZE.height)
            .fill(0xC8C8C8);
    }

    void render() { app.runtime.render(); }
    engine::testing::Rgb rgb(int x, int y) {
        return engine::testing::rgbAt(app.runtime.renderer(), x, y);
    }
    // The backdrop left untouched at (x, y).
    bool bare(int x, int y) {
        const auto p = rgb(x, y);
        return p.r == BACKDROP && p.g == BACKDROP && p.b == BACKDROP;
    }
    // Pure red at (x, y), as the controls' glyphs are drawn.
    bool red(int x, int y) {
        const auto p = rgb(x, y);
        return p.r == 255 && p.g == 0 && p.b == 0;
    }
    // A press and the work it started, as between two frames.
    void press(double x, double y, unsigned buttons = engine::PointerEvent::PRIMARY) {
        app.pointer.pointerDown({x, y, buttons});
        app.settle();
    }

    static MemoryAssets soundContent() {
        MemoryAssets content;
        addSounds(content);
        return content;
    }

    MemoryAssets content = soundContent();
    HeadlessApp app{content.table()};
};

// The stage with what the controls are built with: a scripted host whose store keeps the
// save file in memory, the loaded save data, and a sound manager over the recording engine.
struct UITestServices : UITestStage {
    // Loads the save data from a file holding `saved`.
    void load(const nlohmann::json& saved = nlohmann::json::object()) {
        // Each write with the sound setting as it stood when the write went out.
        store.noteOnWrite = [this] {
            return sounds.isSoundEnabled() ? " (sound on)" : " (sound off)";
        };
        store.install(host, saved);
        ASSERT_TRUE(app.loadSaveData(saveData));
        store.writes.clear();
    }

    // Paths of the one-shot sounds started so far.
    std::vector<std::string> plays() const {
        std::vector<std::string> paths;
        for (const auto& [event, fields] : app.audio.events()) {
            if (event == "sound" && fields.value("action", "") == "play") {
                paths.push_back(fields["path"]);
            }
        }
        return paths;
    }

    FakeHost host{app.game.executor()};
    SaveDataManager saveData{host};
    SoundManager sounds{app.audio};
    MemoryStore store;
};

}  // namespace game::testing
