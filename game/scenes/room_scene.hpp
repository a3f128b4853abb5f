#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/async/task.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/scene/rect.hpp"
#include "game/item_catalogue.hpp"
#include "game/layers/falling_drops.hpp"

namespace engine {
struct App;
class Container;
class Image;
class Picture;
class Shape;
}  // namespace engine

namespace game {

class Host;
class SaveDataManager;
class SoundManager;
class UIStatus;

// The heroine's room: the animated room over rain falling past its window, the bought items
// standing in it, and its own rain sound. A power cell restores stamina, the radio plays noise
// and then music, and the PC opens the mini-game. Its rain and radio play through gains of
// their own, apart from the sound manager's loops. Game thread only.
class RoomScene {
public:
    using ExitCallback = std::function<void()>;
    using StaminaChange = std::function<void(double)>;
    using StaminaSource = std::function<double()>;
    using TetrisStart = std::function<void()>;

    static constexpr const char* BACKGROUND_PATH = "./assets/room/background.png";
    static constexpr const char* STRIP_PATH = "./assets/room/main.png";
    static constexpr const char* RAIN_SOUND_PATH = "./assets/sound/rain_room.mp3";
    static constexpr const char* RADIO_NOISE_PATH = "./assets/radio/radio_noise.mp3";
    static constexpr std::array<const char*, 3> RADIO_TRACKS{
        "./assets/radio/bgm.mp3", "./assets/radio/bgm2.mp3", "./assets/radio/bgm3.mp3"};
    static constexpr const char* COIN_SOUND_PATH = "./assets/sound/get_coins.mp3";

    static constexpr int FRAME_COUNT = 37;
    static constexpr int FRAME_WIDTH = 240;
    static constexpr int FRAME_HEIGHT = 192;
    static constexpr double FRAME_DURATION_MS = 1000.0 / 6;
    static constexpr int RAIN_DROP_COUNT = 30;
    static constexpr double MIN_DROP_LENGTH = 8;
    static constexpr double MAX_DROP_LENGTH = 14;
    // Pixels per second.
    static constexpr double MIN_DROP_SPEED = 300;
    static constexpr double MAX_DROP_SPEED = 450;
    static constexpr std::uint32_t DROP_COLOR = 0xAADDFF;
    static constexpr double DROP_ALPHA = 0.4;
    static constexpr double POWER_CELL_STAMINA = 20;
    static constexpr double MAX_STAMINA = 100;

    RoomScene(engine::App& app, Host& host);
    ~RoomScene();
    RoomScene(const RoomScene&) = delete;
    RoomScene& operator=(const RoomScene&) = delete;

    // The sound manager and the save data are given before `init`, the status display after.
    void setSoundManager(SoundManager& sounds) { soundManager = &sounds; }
    void setSaveDataManager(SaveDataManager& saveData) { saveDataManager = &saveData; }
    void setUIStatus(UIStatus& status) { uiStatus = &status; }
    // Where a power cell reads the live stamina that charging raises.
    void setStaminaSource(StaminaSource source) { staminaSource = std::move(source); }
    // Told the new stamina after a power cell.
    void setOnStaminaChange(StaminaChange callback) { onStaminaChange = std::move(callback); }
    // Called when the PC is pressed.
    void setOnTetrisStart(TetrisStart callback) { onTetrisStart = std::move(callback); }

    // Builds the hidden room on top of the stage and decodes its rain. Throws when the
    // background, the strip or the rain cannot be loaded.
    engine::Task<void> init();

    // Shows the room from its first frame, fills in the bought items once they have loaded and
    // starts the rain if sound is on. `onExit` runs when the exit button is pressed.
    void enter(ExitCallback onExit);
    // Hides the room and silences its rain and radio.
    void exit();
    void update(double delta);
    // Applies the sound manager's volume to the rain and the radio at once.
    void updateVolume();
    bool isActive() const { return active; }

    // The radio as a press finds it: switched on and not yet playing music, or playing it.
    bool isRadioStarting() const { return radioStarting; }
    bool isRadioPlaying() const { return radioSource != nullptr; }

    const engine::Container& view() const { return *container; }
    const engine::Container& itemsLayer() const { return *itemsContainer; }
    // The items standing in the room, in drawing order.
    std::vector<std::string_view> shownItemIds() const;
    const engine::Picture& roomPicture() const { return *animation; }
    int currentFrame() const { return frameIndex; }
    const std::vector<FallingDrops::Drop>& rainDrops() const { return drops->drops(); }

private:
    struct ShownItem {
        const CatalogueItem* item;
        std::shared_ptr<const engine::Image> image;
    };

    void showFrame(int index);
    void startSound();
    void stopSound();
    // The coroutines hold the room's lifetime and stop where it has ended.
    engine::Task<void> loadPurchasedItems(std::weak_ptr<bool> living, std::uint64_t generation);
    bool isShown(const CatalogueItem& item) const;
    void addItemPicture(const ShownItem& shown);
    void useItem(const CatalogueItem& item);
    engine::Task<void> usePowerCell(std::weak_ptr<bool> living);
    // Takes the power cell's picture out of the room, if it stands there.
    void removePowerCellPicture();
    void useRadio();
    void useTetris();
    void stopRadio();
    // The radio's start, in its two waits; `gain` marks the start it belongs to.
    // The radio's start in its two waits: the noise, then the track. `start` numbers the
    // switch-on it belongs to, so that what is left of an earlier one does nothing.
    engine::Task<void> playNoise(std::weak_ptr<bool> living, std::uint64_t start);
    void noiseEnded(std::uint64_t start);
    engine::Task<void> playTrack(std::weak_ptr<bool> living, std::uint64_t start);
    bool isStarting(std::uint64_t start) const { return radioStarting && start == radioStart; }
    // Leaves the radio silent and off after a start that failed, so that a press starts it again.
    void radioFailed(std::uint64_t start, const std::exception& error);
    void launch(engine::Task<void> task);

    engine::App& app;
    Host& host;
    SoundManager* soundManager = nullptr;
    SaveDataManager* saveDataManager = nullptr;
    UIStatus* uiStatus = nullptr;
    StaminaSource staminaSource;
    StaminaChange onStaminaChange;
    TetrisStart onTetrisStart;

    engine::Container* container = nullptr;
    engine::Picture* animation = nullptr;
    engine::Container* itemsContainer = nullptr;
    std::vector<engine::Rect> frames;
    // Each item picture with the catalogue entry it shows; a picture may have gone since.
    struct ItemPicture {
        const CatalogueItem* item;
        engine::Picture* picture;
        std::weak_ptr<const void> lifetime;
    };
    std::vector<ItemPicture> itemPictures;
    std::optional<FallingDrops> drops;

    bool active = false;
    ExitCallback onExit;
    int frameIndex = 0;
    double frameTimer = 0;
    // Counts the fillings of the items layer, so that a slower, older one is dropped.
    std::uint64_t itemsGeneration = 0;
    bool powerCellInUse = false;

    engine::AudioEngine::Gain gainNode;
    engine::AudioEngine::Buffer rainBuffer;
    engine::AudioEngine::Playback rainSource;
    engine::AudioEngine::Gain radioGainNode;
    engine::AudioEngine::Playback noiseSource;
    engine::AudioEngine::Playback radioSource;
    bool radioStarting = false;
    std::uint64_t radioStart = 0;

    // Expires with the room, so that loads and sound ends after it are dropped.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace game
