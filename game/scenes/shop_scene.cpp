/*
 * Builds the shop's nodes once and then runs each visit through a greeting and a carousel. `init`
 * needs the save data and the sound manager; `enter` starts the greeting, `update` types it and
 * opens the carousel after a pause, and the arrows change `itemIndex`. Pictures load on first
 * view, so the item on show can lag behind `itemIndex`, and BUY goes by `shownItemIndex`. Presses
 * pass through a queue: `purchaseItem` starts one purchase, and `completePurchase` comes back to
 * it for the next.
 */
#include "game/scenes/shop_scene.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/app.hpp"
#include "engine/assets/asset_loader.hpp"
#include "engine/random/random_source.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "engine/scene/text.hpp"
#include "game/frame_time.hpp"
#include "game/host.hpp"
#include "game/layers/sound_manager.hpp"
#include "game/pixel_font.hpp"
#include "game/save_data_manager.hpp"
#include "game/scenes/exit_button.hpp"
#include "game/scenes/shop_offer.hpp"
#include "game/scenes/speech_box.hpp"
#include "game/screen_size.hpp"
#include "game/ui/outlined_plate.hpp"
#include "game/ui/ui_status.hpp"

namespace game {

namespace {

constexpr double ITEM_CENTRE_X = 120;
constexpr double ITEM_CENTRE_Y = 75;
constexpr double NAME_Y = 110;
constexpr double PRICE_Y = 125;
constexpr double ARROW_Y = 65;
constexpr double ARROW_WIDTH = 20;
constexpr double ARROW_HEIGHT = 24;
constexpr double BUY_X = 90;
constexpr double BUY_Y = 145;
constexpr double BUY_WIDTH = 60;
constexpr double BUY_HEIGHT = 20;
constexpr double LABEL_TOP = 6;
constexpr std::uint32_t BUTTON_FILL = 0x330000;
constexpr std::uint32_t BUTTON_RED = 0xFF0000;

void drawButtonPlate(engine::Container& button, double width, double height) {
    drawOutlinedPlate(*button.emplaceChild<engine::Shape>(),
                      {0, 0, width, height, 4, BUTTON_FILL, 1, BUTTON_RED, 1});
}

// Turns a failed load into an exception that names the path. The coroutine keeps only the pointer
// `path` while it is suspended, so the characters must outlive the load; the constants passed here
// do.
engine::Task<engine::Image::Decoded> loadPicture(engine::App& app, const char* path) {
    auto loading = app.assets.loadImage(path);
    engine::Image::Decoded decoded = co_await std::move(loading);
    if (!decoded.image) {
        throw std::runtime_error(std::string("cannot load the shop's ") + path + ": " +
                                 decoded.error);
    }
    co_return decoded;
}

}  // namespace

ShopScene::ShopScene(engine::App& gameApp, Host& gameHost) : app(gameApp), host(gameHost) {}

ShopScene::~ShopScene() = default;

engine::Task<void> ShopScene::init() {
    if (saveDataManager == nullptr || soundManager == nullptr) {
        throw std::logic_error("the shop needs its save data and sound manager before init");
    }
    // Both pictures are loaded before any node is made, so a failure throws with the stage
    // unchanged.
    auto backgroundLoad = loadPicture(app, BACKGROUND_PATH);
    const engine::Image::Decoded background = co_await std::move(backgroundLoad);
    auto faceLoad = loadPicture(app, FACE_PATH);
    const engine::Image::Decoded face = co_await std::move(faceLoad);

    createDialogueUI(face.image);
    auto root = std::make_unique<engine::Container>();
    // The stage takes ownership below, and the scene keeps plain pointers into the tree. They stay
    // valid only as long as the stage holds this root.
    container = root.get();
    container->setVisible(false);
    container->emplaceChild<engine::Picture>(background.image)
        ->setSize(SCREEN_SIZE.width, SCREEN_SIZE.height);
    createCarouselUI();
    app.stage.addChild(std::move(root));
}

void ShopScene::createDialogueUI(std::shared_ptr<const engine::Image> face) {
    speechBox = std::make_unique<SpeechBox>(
        app.stage, std::move(face),
        soundManager->makeEffect(TYPING_SOUND_PATH, SoundEffect::Way::RESTARTED_CLIP));
}

void ShopScene::createCarouselUI() {
    carouselContainer = container->emplaceChild<engine::Container>();
    carouselContainer->setVisible(false);
    // The dimming sheet is the first child, so that the picture, the texts and the buttons added
    // after it are drawn over it.
    carouselContainer->emplaceChild<engine::Shape>()
        ->rect(0, 0, SCREEN_SIZE.width, SCREEN_SIZE.height)
        .fill(0x000000, 0.6);
    itemImage = carouselContainer->emplaceChild<engine::Picture>(nullptr);
    itemImage->setPosition(ITEM_CENTRE_X, ITEM_CENTRE_Y);
    itemImage->setAnchor(0.5, 0.5);
    nameText = carouselContainer->emplaceChild<engine::Text>("", pixelText(8, 0xFFFFFF));
    nameText->setPosition(ITEM_CENTRE_X, NAME_Y);
    nameText->setAnchor(0.5, 0);
    priceText = carouselContainer->emplaceChild<engine::Text>("", pixelText(8, BUTTON_RED));
    priceText->setPosition(ITEM_CENTRE_X, PRICE_Y);
    priceText->setAnchor(0.5, 0);
    createArrowButton("<", 40, [this] { prevItem(); });
    createArrowButton(">", 180, [this] { nextItem(); });
    createBuyButton();
    // The button only reports the wish to leave. Hiding the shop is the work of `exit`, which this
    // handler does not call itself.
    addExitButton(*carouselContainer, 8, 30, [this] {
        if (onExit) {
            // A copy: leaving may replace the stored callback.
            const auto leave = onExit;
            leave();
        }
    });
}

engine::Container& ShopScene::createArrowButton(const char* label, double x,
                                                std::function<void()> onPress) {
    auto* button = carouselContainer->emplaceChild<engine::Container>();
    button->setPosition(x, ARROW_Y);
    button->setInteractive(true);
    button->setCursor(engine::Cursor::Pointer);
    drawButtonPlate(*button, ARROW_WIDTH, ARROW_HEIGHT);
    auto* text = button->emplaceChild<engine::Text>(label, pixelText(10, BUTTON_RED));
    // Centres the label by its measured width: a text 8 wide starts at 20 / 2 - 8 / 2 = 6.
    text->setPosition(ARROW_WIDTH / 2 - text->width() / 2, LABEL_TOP);
    button->setOnPointerDown(
        [action = std::move(onPress)](const engine::PointerEvent&) { action(); });
    return *button;
}

void ShopScene::createBuyButton() {
    buyContainer = carouselContainer->emplaceChild<engine::Container>();
    buyContainer->setPosition(BUY_X, BUY_Y);
    drawButtonPlate(*buyContainer, BUY_WIDTH, BUY_HEIGHT);
    buyText = buyContainer->emplaceChild<engine::Text>("BUY", pixelText(8, ShopOffer::GREY));
    buyText->setPosition(BUY_WIDTH / 2 - buyText->width() / 2, LABEL_TOP);
    // Takes presses only once an item it can buy is on show.
    buyContainer->setInteractive(false);
    buyContainer->setCursor(engine::Cursor::Default);
    buyContainer->setOnPointerDown([this](const engine::PointerEvent&) { pressBuy(); });
}

// The order matters: the shop is raised first and `startDialogue` then raises the speech box,
// which is a separate child of the stage and would otherwise lie hidden behind the background.
void ShopScene::enter(ExitCallback exitCallback) {
    onExit = std::move(exitCallback);
    active = true;
    container->setVisible(true);
    container->bringToFront();
    startDialogue();
}

// Hides everything and stops the greeting, but leaves loads, saves and queued presses alone: a
// purchase already begun is still completed, and the presses behind it are still handled.
void ShopScene::exit() {
    active = false;
    container->setVisible(false);
    speechBox->hide();
    carouselContainer->setVisible(false);
    state = ShopState::IDLE;
}

void ShopScene::startDialogue() {
    state = ShopState::DIALOGUE;
    speechBox->show();
    carouselContainer->setVisible(false);
    speechBox->bringToFront();
    // Picks an index from the random number: 0.5 gives floor(0.5 * 5) = 2, the third greeting. The
    // `min` below keeps the index at 4 even if the number were to come out as 1.
    const auto choice = static_cast<std::size_t>(
        std::floor(app.random.next() * static_cast<double>(SHOP_GREETINGS.size())));
    speechBox->startText(SHOP_GREETINGS[std::min(choice, SHOP_GREETINGS.size() - 1)]);
    dialogueTimer = 0;
}

void ShopScene::update(double delta) {
    if (!active || state != ShopState::DIALOGUE) {
        return;
    }
    // `delta` counts frames of a sixtieth of a second, so 3 stands for 50 ms.
    const double ms = delta * 1000 / 60;
    // The pause starts only after the call that completes the text: that call sets the timer to 0,
    // and later updates add to it. At one frame per update the carousel opens after about 90 of
    // them.
    if (speechBox->isComplete()) {
        dialogueTimer += ms;
        if (hasReached(dialogueTimer, DIALOGUE_END_DELAY)) {
            showCarousel();
        }
    } else if (speechBox->type(ms)) {
        dialogueTimer = 0;
    }
}

void ShopScene::bringDialogueToFront() {
    if (speechBox->isShown()) {
        speechBox->bringToFront();
    }
}

void ShopScene::showCarousel() {
    state = ShopState::CAROUSEL;
    speechBox->hide();
    carouselContainer->setVisible(true);
    itemIndex = 0;
    updateCarouselDisplay();
}

// An entry in `itemImages` counts as present even when it holds a null image, so a failed load is
// not tried again. Until a new image arrives the previous item stays on show together with its
// BUY, which keeps name, price and purchase in agreement.
void ShopScene::updateCarouselDisplay() {
    if (itemImages[itemIndex]) {
        showItem(itemIndex);
    } else if (!imageLoading[itemIndex]) {
        // Set before the spawn because the load clears it: were the load to finish within the
        // spawn, setting the flag afterwards would leave it true for good.
        imageLoading[itemIndex] = true;
        engine::spawn(host.executor(), loadItemImage(itemIndex, alive));
    }
}

engine::Task<void> ShopScene::loadItemImage(std::size_t index, std::weak_ptr<bool> living) {
    auto loading = app.assets.loadImage(std::string(ITEM_CATALOGUE[index].sprite));
    const engine::Image::Decoded decoded = co_await std::move(loading);
    // The scene may have gone while the load was suspended, so this test has to come before any
    // member is touched.
    if (living.expired()) {
        co_return;
    }
    imageLoading[index] = false;
    if (!decoded.image) {
        host.log("The shop shows " + std::string(ITEM_CATALOGUE[index].name) +
                 " without its picture: " + decoded.error);
    }
    itemImages[index] = decoded.image;
    // Arrows pressed during the load have moved on: the later item is shown instead.
    if (index == itemIndex) {
        showItem(index);
    }
}

// Needs a filled entry in `itemImages`, which both callers see to. The offer is worked out anew
// from the save data in every call, so showing the same item again is also how its price line and
// button are refreshed after a purchase.
void ShopScene::showItem(std::size_t index) {
    const CatalogueItem& item = ITEM_CATALOGUE[index];
    const std::string id(item.id);
    // An image that could not be loaded leaves the space empty; the item can still be bought.
    itemImage->setImage(*itemImages[index]);
    nameText->setText(std::string(item.name));
    const ShopOffer offer =
        ShopOffer::of(item, saveDataManager->getData().currency,
                      saveDataManager->getItemQuantity(id), saveDataManager->hasPurchasedItem(id));
    priceText->setText(offer.priceText);
    priceText->setFill(offer.priceColor);
    buyText->setText(offer.buyLabel);
    buyText->setFill(offer.buyLabelColor);
    // "SOLD" and "BUY" differ in width, so the label is centred again after each change.
    buyText->setX(BUY_WIDTH / 2 - buyText->width() / 2);
    buyContainer->setInteractive(offer.buyable);
    buyContainer->setCursor(offer.buyable ? engine::Cursor::Pointer : engine::Cursor::Default);
    shownItemIndex = index;
}

void ShopScene::prevItem() {
    // The size is added before 1 is taken away because the index is unsigned and would wrap below
    // 0. In a catalogue of 5, index 0 gives (0 + 5 - 1) % 5 = 4, the last item.
    itemIndex = (itemIndex + ITEM_CATALOGUE.size() - 1) % ITEM_CATALOGUE.size();
    updateCarouselDisplay();
}

void ShopScene::nextItem() {
    itemIndex = (itemIndex + 1) % ITEM_CATALOGUE.size();
    updateCarouselDisplay();
}

void ShopScene::pressBuy() {
    if (!shownItemIndex) {
        return;
    }
    // Stores the item itself, not just the fact of a press, so that turning the carousel during a
    // save does not change what is bought.
    pendingPurchases.push_back(*shownItemIndex);
    if (!purchasing) {
        purchaseItem();
    }
}

void ShopScene::purchaseItem() {
    while (!pendingPurchases.empty()) {
        const CatalogueItem& item = ITEM_CATALOGUE[pendingPurchases.front()];
        pendingPurchases.pop_front();
        const std::string id(item.id);
        const std::int64_t money = saveDataManager->getData().currency;
        // Asked again for each press, since an earlier purchase may have changed the answer. With
        // 150 in hand and two presses on an item costing 100, the first leaves 50 and the second
        // is dropped here without a message.
        if (!ShopOffer::of(item, money, saveDataManager->getItemQuantity(id),
                           saveDataManager->hasPurchasedItem(id))
                 .buyable) {
            continue;
        }
        // Raised before the spawn, as `completePurchase` lowers it; raised later, it could stay up
        // and later presses would only pile up in the queue.
        purchasing = true;
        // Both writes go out together, the balance first: a window closed while they are
        // under way never keeps the lower balance without the item it paid for.
        auto balanceSaved = saveDataManager->setCurrency(money - item.price);
        auto itemSaved = item.stackable ? saveDataManager->addItemQuantity(id, 1)
                                        : saveDataManager->addPurchasedItem(id);
        engine::spawn(host.executor(), completePurchase(std::move(balanceSaved),
                                                        std::move(itemSaved), item.price, alive));
        // One purchase at a time: the remaining presses wait until `completePurchase` calls this
        // method again.
        return;
    }
}

engine::Task<void> ShopScene::completePurchase(engine::Task<void> balanceSaved,
                                               engine::Task<void> itemSaved, std::int64_t price,
                                               std::weak_ptr<bool> living) {
    try {
        co_await std::move(balanceSaved);
        co_await std::move(itemSaved);
    } catch (const std::exception& error) {
        // The record in memory holds both changes, and the next write of each key carries it.
        host.log(std::string("Could not save a purchase: ") + error.what());
    }
    if (living.expired()) {
        co_return;
    }
    // Reached after a failed save too, because the error above is only logged. The status display
    // must have been set by now.
    uiStatus->animateCurrencyChange(-price);
    updateCarouselDisplay();
    // Lowered before the call, which raises it again if another press leads to a purchase. The
    // other way round, the flag would be wiped while that purchase was still running.
    purchasing = false;
    purchaseItem();
}

}  // namespace game
