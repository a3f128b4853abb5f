#include "game/scenes/room_scene.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/app.hpp"
#include "engine/assets/asset_loader.hpp"
#include "engine/async/next_turn.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "game/frame_time.hpp"
#include "game/host.hpp"
#include "game/launch_logged.hpp"
#include "game/layers/sound_manager.hpp"
#include "game/random_draws.hpp"
#include "game/save_data_manager.hpp"
#include "game/scenes/exit_button.hpp"
#include "game/screen_size.hpp"
#include "game/ui/ui_status.hpp"

namespace game {

namespace {

const std::string POWER_CELL_ID = "power_cell";

// A picture the room cannot do without.
std::shared_ptr<const engine::Image> required(const engine::Image::Decoded& decoded,
                                              const char* path) {
    if (!decoded.image) {
        throw std::runtime_error(std::string("cannot load ") + path + ": " + decoded.error);
    }
    return decoded.image;
}

}  // namespace

RoomScene::RoomScene(engine::App& gameApp, Host& gameHost) : app(gameApp), host(gameHost) {}

RoomScene::~RoomScene() = default;

engine::Task<void> RoomScene::init() {
    if (soundManager == nullptr || saveDataManager == nullptr) {
        throw std::logic_error("the room needs its sound manager and save data before init");
    }
    auto root = std::make_unique<engine::Container>();
    container = root.get();
    container->setVisible(false);

    auto loadingBackground = app.assets.loadImage(BACKGROUND_PATH);
    const engine::Image::Decoded background = co_await std::move(loadingBackground);
    auto* backgroundPicture =
        container->emplaceChild<engine::Picture>(required(background, BACKGROUND_PATH));
    // The file is a pixel taller than the room.
    backgroundPicture->setSize(SCREEN_SIZE.width, SCREEN_SIZE.height);
    drops.emplace(*container->emplaceChild<engine::Container>(), app.random, RAIN_DROP_COUNT,
                  DropLook{.minLength = MIN_DROP_LENGTH,
                           .maxLength = MAX_DROP_LENGTH,
                           .minSpeed = MIN_DROP_SPEED,
                           .maxSpeed = MAX_DROP_SPEED,
                           .color = DROP_COLOR,
                           .alpha = DROP_ALPHA});

    auto loadingStrip = app.assets.loadImage(STRIP_PATH);
    const engine::Image::Decoded strip = co_await std::move(loadingStrip);
    const auto stripImage = required(strip, STRIP_PATH);
    const int count = std::min(FRAME_COUNT, stripImage->width() / FRAME_WIDTH);
    if (count < 1) {
        throw std::runtime_error(std::string(STRIP_PATH) + " is narrower than one frame");
    }
    for (int i = 0; i < count; ++i) {
        frames.push_back({double(i * FRAME_WIDTH), 0, double(FRAME_WIDTH), double(FRAME_HEIGHT)});
    }
    animation = container->emplaceChild<engine::Picture>(stripImage);
    showFrame(0);
    itemsContainer = container->emplaceChild<engine::Container>();
    addExitButton(*container, 8, 30, [this] {
        // A copy: leaving may replace the callback.
        if (const auto leave = onExit) {
            leave();
        }
    });

    gainNode = app.audio.createGain(soundManager->getVolume());
    auto loadingRain = app.audio.load(RAIN_SOUND_PATH);
    rainBuffer = co_await std::move(loadingRain);
    app.stage.addChild(std::move(root));
}

void RoomScene::enter(ExitCallback exitCallback) {
    onExit = std::move(exitCallback);
    active = true;
    container->setVisible(true);
    frameTimer = 0;
    showFrame(0);
    container->bringToFront();
    // The pictures of the last visit go at once; the new ones come all together once loaded.
    itemsContainer->destroyChildren();
    itemPictures.clear();
    launch(loadPurchasedItems(alive, ++itemsGeneration));
    startSound();
}

void RoomScene::exit() {
    active = false;
    container->setVisible(false);
    stopSound();
    stopRadio();
}

void RoomScene::update(double delta) {
    if (!active) {
        return;
    }
    const double seconds = delta / 60;
    const double ms = delta * 1000 / 60;
    drops->fall(seconds);
    frameTimer += ms;
    // At most one frame a tick; the rest of the time is carried over.
    if (hasReached(frameTimer, FRAME_DURATION_MS)) {
        frameTimer -= FRAME_DURATION_MS;
        showFrame((frameIndex + 1) % static_cast<int>(frames.size()));
    }
}

void RoomScene::showFrame(int index) {
    frameIndex = index;
    animation->setSourceRect(frames[std::size_t(index)]);
}

void RoomScene::updateVolume() {
    const double volume = soundManager->getVolume();
    if (gainNode) {
        gainNode->setValue(volume);
    }
    if (radioGainNode) {
        radioGainNode->setValue(volume);
    }
}

void RoomScene::startSound() {
    if (!gainNode || !rainBuffer || !soundManager->isSoundEnabled()) {
        return;
    }
    stopSound();
    gainNode->setValue(soundManager->getVolume());
    try {
        rainSource = app.audio.play(rainBuffer, gainNode, engine::AudioEngine::Repeat::LOOP);
    } catch (const engine::AudioError& error) {
        host.log(std::string("The room's rain cannot play: ") + error.what());
    }
}

void RoomScene::stopSound() {
    if (auto rain = std::move(rainSource)) {
        rain->stop();
    }
}

bool RoomScene::isShown(const CatalogueItem& item) const {
    const std::string id(item.id);
    return item.stackable ? saveDataManager->getItemQuantity(id) > 0
                          : saveDataManager->hasPurchasedItem(id);
}

engine::Task<void> RoomScene::loadPurchasedItems(std::weak_ptr<bool> living,
                                                 std::uint64_t generation) {
    if (living.expired()) {
        co_return;
    }
    std::vector<ShownItem> shown;
    for (const CatalogueItem& item : ITEM_CATALOGUE) {
        if (!isShown(item)) {
            continue;
        }
        auto loading = app.assets.loadImage(std::string(item.sprite));
        const engine::Image::Decoded picture = co_await std::move(loading);
        // A later visit fills the layer itself.
        if (living.expired() || generation != itemsGeneration) {
            co_return;
        }
        if (picture.image) {
            shown.push_back({&item, picture.image});
        } else {
            host.log("The room leaves out " + std::string(item.name) + ": " + picture.error);
        }
    }
    // A cell used up while the pictures loaded is left out.
    std::erase_if(shown, [this](const ShownItem& item) { return !isShown(*item.item); });
    std::stable_sort(shown.begin(), shown.end(), [](const ShownItem& a, const ShownItem& b) {
        return a.item->roomDisplay.z < b.item->roomDisplay.z;
    });
    for (const ShownItem& item : shown) {
        addItemPicture(item);
    }
}

void RoomScene::addItemPicture(const ShownItem& shown) {
    const RoomDisplay& place = shown.item->roomDisplay;
    auto* picture = itemsContainer->emplaceChild<engine::Picture>(shown.image);
    picture->setPosition(place.x, place.y);
    picture->setSize(place.width, place.height);
    // The whole rectangle takes the press, its transparent pixels too.
    picture->setInteractive(true);
    picture->setCursor(engine::Cursor::Pointer);
    picture->setOnPointerDown(
        [this, item = shown.item](const engine::PointerEvent&) { useItem(*item); });
    itemPictures.push_back({shown.item, picture, picture->lifetime()});
}

std::vector<std::string_view> RoomScene::shownItemIds() const {
    std::vector<std::string_view> ids;
    for (const ItemPicture& shown : itemPictures) {
        if (!shown.lifetime.expired()) {
            ids.push_back(shown.item->id);
        }
    }
    return ids;
}

void RoomScene::removePowerCellPicture() {
    for (const ItemPicture& shown : itemPictures) {
        if (shown.item->id == POWER_CELL_ID && !shown.lifetime.expired()) {
            shown.picture->destroy();
        }
    }
}

void RoomScene::useItem(const CatalogueItem& item) {
    if (item.id == "power_cell") {
        launch(usePowerCell(alive));
    } else if (item.id == "radio") {
        useRadio();
    } else if (item.id == "pc") {
        useTetris();
    }
    // The decorations only stand there.
}

engine::Task<void> RoomScene::usePowerCell(std::weak_ptr<bool> living) {
    // One use at a time, each saved and counted before the next press is looked at, so that
    // a cell is never used twice and the count never goes below zero.
    if (living.expired() || powerCellInUse ||
        saveDataManager->getItemQuantity(POWER_CELL_ID) <= 0) {
        co_return;
    }
    powerCellInUse = true;
    // At full stamina the cell is used up for nothing.
    const double stamina = std::min(MAX_STAMINA, staminaSource() + POWER_CELL_STAMINA);
    // The live stamina takes the cell before its save is awaited, so that leaving the room
    // meanwhile saves the raised value after this write, not the old one.
    if (onStaminaChange) {
        onStaminaChange(stamina);
    }
    if (uiStatus != nullptr) {
        uiStatus->setBattery(static_cast<int>(std::floor(stamina)));
    }
    try {
        auto staminaSaved = saveDataManager->setStamina(stamina);
        co_await std::move(staminaSaved);
    } catch (const std::exception& error) {
        // The record in memory holds the value; the next write of the key carries it.
        host.log(std::string("Could not save the stamina of a power cell: ") + error.what());
    }
    if (living.expired()) {
        co_return;
    }
    try {
        auto countSaved = saveDataManager->addItemQuantity(POWER_CELL_ID, -1);
        co_await std::move(countSaved);
    } catch (const std::exception& error) {
        host.log(std::string("Could not save the power cell count: ") + error.what());
    }
    if (living.expired()) {
        co_return;
    }
    soundManager->playFreshClip(COIN_SOUND_PATH);
    if (saveDataManager->getItemQuantity(POWER_CELL_ID) <= 0) {
        removePowerCellPicture();
    }
    powerCellInUse = false;
}

void RoomScene::useTetris() {
    if (onTetrisStart) {
        onTetrisStart();
    }
}

void RoomScene::useRadio() {
    // Switching sound off does not reach a radio already on, so a press still switches it off.
    if (radioSource || radioStarting) {
        stopRadio();
        return;
    }
    if (!soundManager->isSoundEnabled()) {
        return;
    }
    radioStarting = true;
    launch(playNoise(alive, ++radioStart));
}

engine::Task<void> RoomScene::playNoise(std::weak_ptr<bool> living, std::uint64_t start) {
    if (living.expired() || !isStarting(start)) {
        co_return;
    }
    try {
        radioGainNode = app.audio.createGain(soundManager->getVolume());
        auto loading = app.audio.load(RADIO_NOISE_PATH);
        const engine::AudioEngine::Buffer noise = co_await std::move(loading);
        if (living.expired() || !isStarting(start)) {
            co_return;
        }
        noiseSource = app.audio.play(noise, radioGainNode, engine::AudioEngine::Repeat::ONCE,
                                     [this, living, start] {
                                         if (!living.expired()) {
                                             noiseEnded(start);
                                         }
                                     });
    } catch (const std::exception& error) {
        if (!living.expired()) {
            radioFailed(start, error);
        }
    }
}

void RoomScene::noiseEnded(std::uint64_t start) {
    // Switched off during the noise: no track follows.
    if (!isStarting(start)) {
        return;
    }
    noiseSource.reset();
    launch(playTrack(alive, start));
}

engine::Task<void> RoomScene::playTrack(std::weak_ptr<bool> living, std::uint64_t start) {
    if (living.expired() || !isStarting(start)) {
        co_return;
    }
    const char* track = RADIO_TRACKS[drawIndex(app.random, RADIO_TRACKS.size())];
    try {
        // The track is fetched on a later turn, as the noise was; a press or an exit that
        // comes first drops it, and no music starts.
        auto fetched = engine::nextTurn();
        co_await std::move(fetched);
        if (living.expired() || !isStarting(start)) {
            co_return;
        }
        radioStarting = false;
        // Streamed: a track is never held in memory whole.
        radioSource = app.audio.stream(track, radioGainNode);
    } catch (const std::exception& error) {
        if (!living.expired()) {
            radioFailed(start, error);
        }
    }
}

void RoomScene::radioFailed(std::uint64_t start, const std::exception& error) {
    host.log(std::string("The radio cannot play: ") + error.what());
    if (start == radioStart) {
        stopRadio();
    }
}

void RoomScene::stopRadio() {
    radioStarting = false;
    // Taken out first, so that the radio is off whatever stopping them does.
    auto music = std::move(radioSource);
    auto noise = std::move(noiseSource);
    radioGainNode.reset();
    if (music) {
        music->stop();
    }
    if (noise) {
        noise->stop();
    }
}

void RoomScene::launch(engine::Task<void> task) {
    launchLogged(host, std::move(task), "A room step failed");
}

}  // namespace game
