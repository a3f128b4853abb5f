#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/async/task.hpp"
#include "game/item_catalogue.hpp"

namespace engine {
struct App;
class Container;
class Image;
class Picture;
class Shape;
class Text;
}  // namespace engine

namespace game {

class Host;
class SaveDataManager;
class SoundManager;
class SpeechBox;
class UIStatus;

// The shop: the keeper greets the user in the speech box, then a carousel shows the catalogue
// one item at a time with its price and BUY. Money is always read from the save data, and
// purchases run one after another, each saved and counted before the next press is looked at.
// Game thread only.
class ShopScene {
public:
    using ExitCallback = std::function<void()>;
    enum class ShopState { IDLE, DIALOGUE, CAROUSEL };

    static constexpr double DIALOGUE_END_DELAY = 1500;
    static constexpr std::array<const char*, 5> SHOP_GREETINGS{
        "Welcome!", "Take a look...", "Good stuff here!", "Need anything?", "Best prices!"};
    static constexpr const char* BACKGROUND_PATH = "./assets/shop/background.png";
    static constexpr const char* FACE_PATH = "./assets/shop/face.png";
    static constexpr const char* TYPING_SOUND_PATH = "./assets/sound/Keyboard_typing.mp3";

    ShopScene(engine::App& app, Host& host);
    ~ShopScene();
    ShopScene(const ShopScene&) = delete;
    ShopScene& operator=(const ShopScene&) = delete;

    // The save data and the sound manager are given before `init`, the status display before
    // the first purchase.
    void setSaveDataManager(SaveDataManager& saveData) { saveDataManager = &saveData; }
    void setSoundManager(SoundManager& sounds) { soundManager = &sounds; }
    void setUIStatus(UIStatus& status) { uiStatus = &status; }
    // Adds the hidden greeting box, then the hidden shop, on top of the stage. Throws when the
    // background or the keeper's face cannot be loaded.
    engine::Task<void> init();

    // Opens the shop with a new greeting; `onExit` is called when its exit button is pressed.
    void enter(ExitCallback onExit);
    void exit();
    void update(double delta);
    // Keeps the greeting above the controls that the controller has just raised.
    void bringDialogueToFront();
    bool isActive() const { return active; }

    ShopState shopState() const { return state; }
    std::size_t currentItemIndex() const { return itemIndex; }
    bool purchasePending() const { return purchasing; }
    const SpeechBox& greetingBox() const { return *speechBox; }
    const engine::Container& carousel() const { return *carouselContainer; }
    const engine::Picture& itemPicture() const { return *itemImage; }
    const engine::Text& nameLine() const { return *nameText; }
    const engine::Text& priceLine() const { return *priceText; }
    const engine::Text& buyLabel() const { return *buyText; }
    const engine::Container& buyButton() const { return *buyContainer; }

private:
    void createDialogueUI(std::shared_ptr<const engine::Image> face);
    void createCarouselUI();
    engine::Container& createArrowButton(const char* label, double x,
                                         std::function<void()> onPress);
    void createBuyButton();
    void startDialogue();
    void showCarousel();
    // Shows the item at `itemIndex` once its image is at hand; a load still under way shows it
    // when it arrives, unless another item has been chosen meanwhile.
    void updateCarouselDisplay();
    void showItem(std::size_t index);
    engine::Task<void> loadItemImage(std::size_t index, std::weak_ptr<bool> living);
    void prevItem();
    void nextItem();
    // Queues a press of BUY for the item on show and handles it unless a purchase is running.
    void pressBuy();
    // Takes queued presses until one is affordable, records it in the save data at once and
    // lets `completePurchase` finish it.
    void purchaseItem();
    engine::Task<void> completePurchase(engine::Task<void> balanceSaved,
                                        engine::Task<void> itemSaved, std::int64_t price,
                                        std::weak_ptr<bool> living);

    engine::App& app;
    Host& host;
    SaveDataManager* saveDataManager = nullptr;
    SoundManager* soundManager = nullptr;
    UIStatus* uiStatus = nullptr;

    engine::Container* container = nullptr;
    engine::Container* carouselContainer = nullptr;
    engine::Picture* itemImage = nullptr;
    engine::Text* nameText = nullptr;
    engine::Text* priceText = nullptr;
    engine::Container* buyContainer = nullptr;
    engine::Text* buyText = nullptr;
    std::unique_ptr<SpeechBox> speechBox;

    bool active = false;
    ExitCallback onExit;
    ShopState state = ShopState::IDLE;
    double dialogueTimer = 0;
    std::size_t itemIndex = 0;
    // The item whose name, price and BUY are on screen: the one a press of BUY buys.
    std::optional<std::size_t> shownItemIndex;
    // Each item's image once its load has been tried; null when it could not be loaded.
    std::array<std::optional<std::shared_ptr<const engine::Image>>, ITEM_CATALOGUE.size()>
        itemImages;
    std::array<bool, ITEM_CATALOGUE.size()> imageLoading{};
    // Presses of BUY not yet handled, each with the item that was on show.
    std::deque<std::size_t> pendingPurchases;
    bool purchasing = false;
    // Expires with the scene, so that loads and saves finishing later leave it alone.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace game
