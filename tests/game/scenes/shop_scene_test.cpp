/*
 * Walks the shop from its typed greeting to the item carousel and through purchases, and checks
 * what is shown, what is charged and what the store receives. start() builds the shop over given
 * save values, enter() fixes the greeting with a queued draw, and run() is what passes time, so
 * the carousel opens when enough frames have run. press() reports whether a control took the
 * event. Holding the store's answers lets the purchase tests see the writes in flight. The pricing
 * rule itself, ShopOffer::of, is tested apart from any scene with a table of money, count and
 * ownership.
 */
#include "game/scenes/shop_scene.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/asset_loader.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/stage.hpp"
#include "engine/scene/text.hpp"
#include "game/item_catalogue.hpp"
#include "game/layers/sound_manager.hpp"
#include "game/save_data_manager.hpp"
#include "game/scenes/shop_offer.hpp"
#include "game/scenes/speech_box.hpp"
#include "game/ui/ui_status.hpp"
#include "tests/engine/scene/pixel_font.hpp"
#include "tests/game/fake_host.hpp"
#include "tests/game/headless_app.hpp"
#include "tests/game/memory_assets.hpp"
#include "tests/game/memory_store.hpp"
#include "tests/game/task_outcome.hpp"
#include "tests/game/test_content.hpp"

namespace game {
namespace {

using nlohmann::json;

constexpr double FRAME_MS = 1000.0 / 60;
constexpr const char* TYPING = "./assets/sound/Keyboard_typing.mp3";

// The middles of the controls, as the user presses them.
struct At {
    double x;
    double y;
};
constexpr At LEFT_ARROW{50, 77};
constexpr At RIGHT_ARROW{190, 77};
constexpr At BUY{120, 155};
constexpr At EXIT{33, 39};

// Draws that pick each greeting: floor(draw × 5).
constexpr double WELCOME = 0.0;
// floor(0.5 × 5) is 2, the third greeting; a draw of 0 gives the first.
constexpr double GOOD_STUFF = 0.5;

// The id also makes the file name under /assets/items/. The sizes differ from item to item, so a
// picture left over from another item shows up as a wrong width or height.
struct ItemSize {
    const char* id;
    int width;
    int height;
};
constexpr ItemSize ITEM_SIZES[] = {{"power_cell", 30, 16}, {"radio", 50, 48},
                                   {"pc", 65, 64},         {"doll", 50, 59},
                                   {"figure", 30, 54},     {"skateboard", 70, 22}};

// The shop over a save file held in memory, a status display and the recording sound engine,
// on virtual time: frames reach the shop only through `run`.
class ShopSceneTest : public ::testing::Test {
protected:
    void SetUp() override { engine::testing::registerPixelFont(); }

    // Builds the shop over a save file holding `saved`; `missingItem` leaves that item's picture
    // out of the content.
    void start(const json& saved = json::object(), bool soundOn = true,
               const std::string& missingItem = "") {
        // A fresh game for each case of a table, torn down from the top.
        shop.reset();
        // Status and the managers were handed to the shop by reference, so they go after it and
        // before the host and the app they use themselves.
        status.reset();
        sounds.reset();
        saveData.reset();
        host.reset();
        app.reset();
        content = {};
        store = {};
        // Unlike the room's fixture, this one resets its counter, so table cases need not.
        exits = 0;
        testing::addShop(content);
        testing::addSounds(content);
        for (const auto& [id, width, height] : ITEM_SIZES) {
            // The picture is simply not added, so loading it later fails while init still
            // succeeds.
            if (id != missingItem) {
                content.addPicture(std::string("/assets/items/") + id + ".png", width, height);
            }
        }
        app = std::make_unique<testing::HeadlessApp>(content.table());
        host = std::make_unique<FakeHost>(app->game.executor());
        store.install(*host, saved);
        saveData = std::make_unique<SaveDataManager>(*host);
        ASSERT_TRUE(app->loadSaveData(*saveData));
        // The values as they stood before the shop touched them, kept as the base onto which
        // fileAsReceived() lays the later writes.
        loadedFile = store.values;
        sounds = std::make_unique<SoundManager>(app->audio);
        if (!soundOn) {
            sounds->toggleSound();
        }
        status = std::make_unique<UIStatus>(app->app);
        status->setSoundManager(*sounds);
        status->init();
        // Gives the display the saved balance to begin with, so a purchase is seen as a drop from
        // it.
        status->setCurrency(saveData->getData().currency);
        shop = std::make_unique<ShopScene>(app->app, *host);
        shop->setSaveDataManager(*saveData);
        shop->setSoundManager(*sounds);
        const auto ready = testing::TaskOutcome::launch(app->game.executor(), shop->init());
        app->settle();
        ASSERT_TRUE(ready->done && !ready->failed());
        shop->setUIStatus(*status);
    }

    // The draw has to be queued before entering, because the shop takes it when it picks the
    // greeting. Nothing is settled here and no frame runs, so the first character has yet to
    // appear.
    void enter(double greetingDraw = WELCOME) {
        app->random.queue({greetingDraw});
        shop->enter([this] { ++exits; });
    }

    // `ms` of 60 Hz frames, with the work each frame starts.
    void run(double ms) {
        // The small margin absorbs rounding in the repeated additions. run(FRAME_MS) is thus
        // exactly one frame and run(1000) exactly sixty, with no extra one from a sum that ends a
        // hair below `ms`.
        for (double t = 0; t < ms - 1e-6; t += FRAME_MS) {
            shop->update(1);
            // The money display animates on its own updates, so it must be advanced along with the
            // shop or it would never reach the new balance.
            status->update(1);
            app->settle();
        }
    }

    // Enters and waits out the greeting; the time until the carousel opened, in ms.
    double openCarousel(double greetingDraw = WELCOME) {
        enter(greetingDraw);
        double ms = 0;
        // The limit of 60 seconds turns a carousel that never opens into a failed check in place
        // of an endless loop.
        while (shop->shopState() != ShopScene::ShopState::CAROUSEL && ms < 60000) {
            run(FRAME_MS);
            ms += FRAME_MS;
        }
        return ms;
    }

    // A press and the work it started; whether a control took it.
    bool press(At at) {
        // False means that nothing under the point was interactive. That is how the tests tell a
        // disabled or hidden control from one that did its work.
        const bool taken = app->pointer.pointerDown({at.x, at.y, engine::PointerEvent::PRIMARY});
        app->settle();
        return taken;
    }

    // The save file as the store has received it so far, answered or not: what a window closed
    // now would leave behind.
    json fileAsReceived() const {
        // Starts from the loaded values and lays every write over them in the order sent, so the
        // last one for a key wins. Held writes are included, which store.values would not show.
        json file = loadedFile;
        for (const auto& call : host->callsTo(game::ops::STORE_SET)) {
            file[call.args["key"].get<std::string>()] = call.args["value"];
        }
        return file;
    }

    // Answers every write the store holds, oldest first, with the work each answer lets run.
    void answerHeldWrites() {
        // Each answer can release a further write, so the count is read anew every time round.
        while (host->heldCount(game::ops::STORE_SET) > 0) {
            host->answer(game::ops::STORE_SET, json());
            app->settle();
        }
    }

    std::vector<std::string> plays(const std::string& path) const {
        std::vector<std::string> found;
        for (const auto& event : app->audio.events()) {
            // The engine records other events as well; a sound counts when its action is "play"
            // and its path matches. The defaults keep an event without those fields from throwing.
            if (event.event == "sound" && event.fields.value("action", "") == "play" &&
                event.fields.value("path", "") == path) {
                found.push_back(path);
            }
        }
        return found;
    }

    std::string shownName() const { return shop->nameLine().text(); }
    std::string shownPrice() const { return shop->priceLine().text(); }

    testing::MemoryAssets content;
    std::unique_ptr<testing::HeadlessApp> app;
    std::unique_ptr<FakeHost> host;
    testing::MemoryStore store;
    json loadedFile;
    std::unique_ptr<SaveDataManager> saveData;
    std::unique_ptr<SoundManager> sounds;
    std::unique_ptr<UIStatus> status;
    std::unique_ptr<ShopScene> shop;
    int exits = 0;
};

TEST(ShopOfferTest, PriceBuyLabelAndStateFollowMoneyAndOwnership) {
    // The positions are those of the catalogue: 0 is the stackable cell at 500, 1 and 2 are
    // one-offs at 1000 and 250000.
    const auto& powerCell = ITEM_CATALOGUE[0];
    const auto& radio = ITEM_CATALOGUE[1];
    const auto& pc = ITEM_CATALOGUE[2];
    constexpr auto YELLOW = ShopOffer::AFFORDABLE_COLOR;
    // The same colour has two meanings: on the price it says the money does not reach, on the
    // label it says the button works. The two are never red together.
    constexpr auto RED = ShopOffer::ACTIVE_COLOR;
    constexpr auto GREY = ShopOffer::GREY;
    const struct {
        const char* name;
        const CatalogueItem& item;
        std::int64_t money;
        std::int64_t count;
        bool owned;
        // In order: price text, its colour, button label, its colour, and whether it can be
        // bought.
        ShopOffer expected;
    } cases[] = {
        {"exactly the price", powerCell, 500, 0, false, {"¥$500", YELLOW, "BUY", RED, true}},
        {"one short", powerCell, 499, 0, false, {"¥$500", RED, "BUY", GREY, false}},
        {"three cells owned", powerCell, 0, 3, false, {"¥$500 (x3)", RED, "BUY", GREY, false}},
        {"cells owned and money",
         powerCell,
         9000,
         12,
         false,
         {"¥$500 (x12)", YELLOW, "BUY", RED, true}},
        {"a stackable item is never sold out",
         powerCell,
         500,
         1,
         true,
         {"¥$500 (x1)", YELLOW, "BUY", RED, true}},
        {"no grouping of digits", pc, 250000, 0, false, {"¥$250000", YELLOW, "BUY", RED, true}},
        {"one-off not affordable", radio, 999, 0, false, {"¥$1000", RED, "BUY", GREY, false}},
        {"owned with money", radio, 1000000, 0, true, {"SOLD", GREY, "SOLD", GREY, false}},
        {"owned without money", radio, 0, 0, true, {"SOLD", GREY, "SOLD", GREY, false}},
        {"a count on a one-off is not shown",
         radio,
         1000,
         4,
         false,
         {"¥$1000", YELLOW, "BUY", RED, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Money equal to the price is enough, so 500 buys a cell and 499 does not. Ownership
        // matters for one-offs alone, and the count is appended for stackable items above zero.
        const ShopOffer offer = ShopOffer::of(c.item, c.money, c.count, c.owned);
        // Compared field by field, so a failure names the part that differs.
        EXPECT_EQ(offer.priceText, c.expected.priceText);
        EXPECT_EQ(offer.priceColor, c.expected.priceColor);
        EXPECT_EQ(offer.buyLabel, c.expected.buyLabel);
        EXPECT_EQ(offer.buyLabelColor, c.expected.buyLabelColor);
        EXPECT_EQ(offer.buyable, c.expected.buyable);
    }
}

TEST_F(ShopSceneTest, TheCarouselOpens50MsACharacterAnd1500MsAfterEntering) {
    start();
    // "Welcome!" has 8 characters, 8 × 50 + 1500 = 1900; "Good stuff here!" has 16, 16 × 50 + 1500
    // = 2300. The space characters take their 50 ms like the others.
    const struct {
        double draw;
        const char* greeting;
        double ms;
    } cases[] = {{WELCOME, "Welcome!", 1900}, {GOOD_STUFF, "Good stuff here!", 2300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.greeting);
        // The last character and the pause are both counted from within a frame.
        EXPECT_NEAR(openCarousel(c.draw), c.ms, FRAME_MS);
        EXPECT_EQ(shop->greetingBox().displayedText(), c.greeting);
        EXPECT_FALSE(shop->greetingBox().isShown());
        EXPECT_TRUE(shop->carousel().visible());
        // All cases share one shop, and leaving it lets the next case enter from the idle state.
        shop->exit();
    }
}

TEST_F(ShopSceneTest, NothingOfTheShopAnswersThePointerDuringTheGreeting) {
    start({{"currency", 5000}});
    enter();
    // The text is complete after 400 ms, so this point lies within the pause that follows it, with
    // the carousel due at 1900 ms.
    run(1000);
    ASSERT_EQ(shop->shopState(), ShopScene::ShopState::DIALOGUE);
    EXPECT_TRUE(shop->greetingBox().isShown());
    for (const At at : {LEFT_ARROW, RIGHT_ARROW, BUY, EXIT}) {
        EXPECT_FALSE(press(at)) << at.x << ", " << at.y;
    }
    EXPECT_EQ(exits, 0);
    // A press on the buy button that slipped through would be affordable with 5000 and would show
    // here as a write.
    EXPECT_TRUE(host->callsTo(game::ops::STORE_SET).empty());
    // Brings the total to 2000 ms, just past the opening.
    run(1000);
    ASSERT_EQ(shop->shopState(), ShopScene::ShopState::CAROUSEL);
    // The exit button comes with the carousel, and starts on the power cell.
    EXPECT_EQ(shownName(), "Power Cell");
    EXPECT_TRUE(press(EXIT));
    EXPECT_EQ(exits, 1);
}

TEST_F(ShopSceneTest, TheArrowsWrapBothWays) {
    start();
    const struct {
        const char* name;
        std::vector<At> presses;
        const char* shown;
    } cases[] = {
        {"left of the power cell", {LEFT_ARROW}, "Skateboard"},
        {"right of the skateboard", {LEFT_ARROW, RIGHT_ARROW}, "Power Cell"},
        {"a whole round right", std::vector<At>(6, RIGHT_ARROW), "Power Cell"},
        {"two left", {LEFT_ARROW, LEFT_ARROW}, "Figure"},
        {"three right", {RIGHT_ARROW, RIGHT_ARROW, RIGHT_ARROW}, "Doll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Entering again puts the carousel back on the first item, so every row counts its presses
        // from the power cell.
        openCarousel();
        for (const At at : c.presses) {
            EXPECT_TRUE(press(at));
        }
        EXPECT_EQ(shownName(), c.shown);
        shop->exit();
    }
}

TEST_F(ShopSceneTest, QuickArrowPressesEndOnTheLastPressedItemAtItsOwnSize) {
    start();
    openCarousel();
    // Three presses before any image has loaded.
    for (int i = 0; i < 3; ++i) {
        // Sent without settling, so the loads for radio, PC and doll overlap. Whichever finishes
        // last, the doll must be the one that stays.
        app->pointer.pointerDown({RIGHT_ARROW.x, RIGHT_ARROW.y, engine::PointerEvent::PRIMARY});
    }
    app->settle();
    EXPECT_EQ(shownName(), "Doll");
    // Compares the image object itself, since the name line alone could be right over the wrong
    // picture.
    EXPECT_EQ(shop->itemPicture().image(), app->assets.image("./assets/items/doll.png").image);
    EXPECT_EQ(shop->itemPicture().width(), 50);
    EXPECT_EQ(shop->itemPicture().height(), 59);
    // Centred on (120, 75).
    const auto bounds = shop->itemPicture().ownBounds();
    ASSERT_TRUE(bounds);
    // Half of the doll's 50 pixels to the left of 120 is 95; below, half of its height of 59 is
    // taken from 75. The bounds are added because the picture's origin need not be its corner.
    EXPECT_EQ(shop->itemPicture().x() + bounds->x, 95);
    EXPECT_EQ(shop->itemPicture().y() + bounds->y, 75 - 29.5);
}

TEST_F(ShopSceneTest, MoneyExactlyThePriceBuysAndTurnsThePriceRedAndBuyGrey) {
    start({{"currency", 500}});
    openCarousel();
    EXPECT_EQ(shownPrice(), "¥$500");
    EXPECT_EQ(shop->priceLine().style().fill, ShopOffer::AFFORDABLE_COLOR);
    EXPECT_EQ(shop->buyLabel().style().fill, ShopOffer::ACTIVE_COLOR);
    // Exactly enough: 500 − 500 leaves 0, which no longer pays for a second cell, so price, label
    // and button all change in the same step.
    EXPECT_TRUE(press(BUY));
    EXPECT_EQ(store.values["currency"], 0);
    EXPECT_EQ(store.values["itemQuantities"], json({{"power_cell", 1}}));
    EXPECT_EQ(shownPrice(), "¥$500 (x1)");
    EXPECT_EQ(shop->priceLine().style().fill, ShopOffer::ACTIVE_COLOR);
    EXPECT_EQ(shop->buyLabel().style().fill, ShopOffer::GREY);
    EXPECT_FALSE(shop->buyButton().interactive());
    // The display counts down to the new balance with the sound of money lost.
    run(1100);
    EXPECT_EQ(status->shownCurrency(), 0);
    EXPECT_EQ(plays(UIStatus::LOSE_COINS_SOUND).size(), 1U);
}

TEST_F(ShopSceneTest, ThreeCellsOwnedReadTheirCountAndAnOwnedOneOffReadsSold) {
    const struct {
        const char* name;
        json saved;
        // One press to the right of the power cell is the radio.
        int rightPresses;
        const char* price;
        const char* label;
    } cases[] = {
        {"no cells", {{"currency", 0}}, 0, "¥$500", "BUY"},
        {"three cells", {{"itemQuantities", {{"power_cell", 3}}}}, 0, "¥$500 (x3)", "BUY"},
        {"radio owned, no money", {{"purchasedItems", {"radio"}}}, 1, "SOLD", "SOLD"},
        {"radio owned, rich",
         {{"purchasedItems", {"radio"}}, {"currency", 1000000}},
         1,
         "SOLD",
         "SOLD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.saved);
        openCarousel();
        for (int i = 0; i < c.rightPresses; ++i) {
            press(RIGHT_ARROW);
        }
        EXPECT_EQ(shownPrice(), c.price);
        EXPECT_EQ(shop->buyLabel().text(), c.label);
        if (std::string(c.label) == "SOLD") {
            EXPECT_EQ(shop->priceLine().style().fill, ShopOffer::GREY);
            EXPECT_EQ(shop->buyLabel().style().fill, ShopOffer::GREY);
            EXPECT_FALSE(press(BUY));
            // The one-off is already owned, so even a balance of 1000000 must not lead to a write.
            EXPECT_TRUE(host->callsTo(game::ops::STORE_SET).empty());
        }
        // The label stays centred in the 60 px button whatever it reads.
        EXPECT_EQ(shop->buyLabel().x(), 30 - shop->buyLabel().width() / 2);
    }
}

TEST_F(ShopSceneTest, ADoublePressWhileTheSaveIsPendingChargesOnlyWhatIsStillAffordable) {
    // With 1000 both presses go through, 1000 − 500 − 500 = 0. With 700 the first leaves 200 and
    // the second is refused. The radio is charged once, 5000 − 1000, because it is owned by the
    // time the second press counts.
    const struct {
        const char* name;
        std::int64_t money;
        int rightPresses;
        std::int64_t balance;
        json quantities;
        json purchased;
    } cases[] = {
        {"one-off radio", 5000, 1, 4000, json::object(), {"radio"}},
        {"two cells affordable", 1000, 0, 0, {{"power_cell", 2}}, json::array()},
        {"only one cell affordable", 700, 0, 200, {{"power_cell", 1}}, json::array()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start({{"currency", c.money}});
        openCarousel();
        for (int i = 0; i < c.rightPresses; ++i) {
            press(RIGHT_ARROW);
        }
        // Held after the carousel is open, so the writes waiting are those of the purchase.
        host->hold(game::ops::STORE_SET);
        EXPECT_TRUE(press(BUY));
        EXPECT_TRUE(shop->purchasePending());
        // The return value is not checked here; what counts is the balance once every write has
        // been answered.
        press(BUY);
        answerHeldWrites();
        EXPECT_FALSE(shop->purchasePending());
        const json file = fileAsReceived();
        EXPECT_EQ(file["currency"], c.balance);
        EXPECT_EQ(file["itemQuantities"], c.quantities);
        EXPECT_EQ(file["purchasedItems"], c.purchased);
        EXPECT_EQ(saveData->getData().currency, c.balance);
        // Long enough for the display to finish counting, so it is compared with its final figure.
        run(5000);
        EXPECT_EQ(status->shownCurrency(), c.balance);
    }
}

TEST_F(ShopSceneTest, AWindowClosedRightAfterBuyNeverLosesOrMakesMoney) {
    const struct {
        const char* name;
        // With 1200 two cells are affordable and leave 200, so both presses may become purchases.
        int presses;
        int answered;  // writes the store has answered before the window closes
    } cases[] = {
        {"nothing answered", 1, 0},
        {"the balance answered", 1, 1},
        {"a second press waiting", 2, 1},
        {"the first purchase answered", 2, 2},
        {"the second purchase under way", 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start({{"currency", 1200}});
        openCarousel();
        host->hold(game::ops::STORE_SET);
        for (int i = 0; i < c.presses; ++i) {
            // The presses follow each other without settling, so the second arrives before the
            // work of the first has run.
            app->pointer.pointerDown({BUY.x, BUY.y, engine::PointerEvent::PRIMARY});
        }
        app->settle();
        // Stops early when nothing is held, so a row may name more answers than there are writes.
        for (int i = 0; i < c.answered && host->heldCount(game::ops::STORE_SET) > 0; ++i) {
            host->answer(game::ops::STORE_SET, json());
            app->settle();
        }
        const json file = fileAsReceived();
        const std::int64_t cells = file["itemQuantities"].value("power_cell", 0);
        // This holds even with no write answered: the cell has to be sent together with the
        // balance. If it waited for the balance's answer, the file would show money gone and no
        // cell.
        EXPECT_GE(cells, 1);
        // At every point of closing the money fits the cells: 700 with one, 200 with two.
        EXPECT_EQ(file["currency"], 1200 - 500 * cells);
    }
}

TEST_F(ShopSceneTest, ReenteringGreetsAgainAndStartsOnThePowerCell) {
    start();
    openCarousel(WELCOME);
    press(RIGHT_ARROW);
    press(RIGHT_ARROW);
    // The button reports the wish to leave through the callback; the shop is still open until
    // exit() is called.
    EXPECT_TRUE(press(EXIT));
    shop->exit();
    EXPECT_FALSE(shop->isActive());
    EXPECT_EQ(shop->shopState(), ShopScene::ShopState::IDLE);

    enter(GOOD_STUFF);
    EXPECT_EQ(shop->shopState(), ShopScene::ShopState::DIALOGUE);
    EXPECT_TRUE(shop->greetingBox().isShown());
    EXPECT_FALSE(shop->carousel().visible());
    // No frame has run since entering, and the text of the last visit must be gone already.
    EXPECT_EQ(shop->greetingBox().displayedText(), "");
    // More than the 2300 ms that this longer greeting needs.
    run(3000);
    EXPECT_EQ(shop->shopState(), ShopScene::ShopState::CAROUSEL);
    EXPECT_EQ(shownName(), "Power Cell");
    EXPECT_EQ(shop->currentItemIndex(), 0U);
}

TEST_F(ShopSceneTest, TheGreetingClicksForEachCharacterButASpaceAndNotAtAllWithSoundOff) {
    const struct {
        bool soundOn;
        std::size_t clicks;
    } cases[] = {{true, 14}, {false, 0}};  // "Good stuff here!": 16 characters, 2 spaces
    for (const auto& c : cases) {
        SCOPED_TRACE(c.soundOn);
        start({{"currency", 600}}, c.soundOn);
        openCarousel(GOOD_STUFF);
        EXPECT_EQ(plays(TYPING).size(), c.clicks);
        // 600 pays for one cell. The sound is expected with the press itself, since no frame is
        // run between it and the check.
        press(BUY);
        EXPECT_EQ(plays(UIStatus::LOSE_COINS_SOUND).size(), c.soundOn ? 1U : 0U);
    }
}

TEST_F(ShopSceneTest, TheGreetingBoxComesAboveWhatWasRaisedAfterIt) {
    start();
    enter();
    // The controller raises its controls above the shop, then the greeting above them.
    status->bringToFront();
    shop->bringDialogueToFront();
    // The face is a child of the box, so its parent is the node that has to stand last on the
    // stage.
    EXPECT_EQ(app->stage.children().back().get(), shop->greetingBox().faceNode().parent());
    // Once the greeting is over the box is hidden and stays where it is.
    run(2000);
    status->bringToFront();
    shop->bringDialogueToFront();
    EXPECT_NE(app->stage.children().back().get(), shop->greetingBox().faceNode().parent());
}

TEST_F(ShopSceneTest, AnItemWhosePictureCannotLoadIsShownWithoutItAndCanBeBought) {
    start({{"currency", 1000}}, true, "radio");
    openCarousel();
    press(RIGHT_ARROW);
    EXPECT_EQ(shownName(), "Radio");
    // The old picture is cleared and not left standing, as otherwise the power cell would appear
    // under the radio's name.
    EXPECT_EQ(shop->itemPicture().image(), nullptr);
    EXPECT_EQ(shownPrice(), "¥$1000");
    EXPECT_TRUE(press(BUY));
    EXPECT_EQ(store.values["purchasedItems"], json({"radio"}));
    EXPECT_EQ(store.values["currency"], 0);
    // The failure is told once, not at every visit of the item.
    press(LEFT_ARROW);
    press(RIGHT_ARROW);
    int told = 0;
    for (const auto& line : host->logLines()) {
        // Counts log lines that name the item, so the check does not depend on the rest of the
        // message.
        told += line.find("Radio") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(told, 1);
}

TEST_F(ShopSceneTest, WithoutItsBackgroundOrFaceTheShopCannotStart) {
    for (const char* missing : {"background", "face"}) {
        SCOPED_TRACE(missing);
        testing::MemoryAssets partial;
        // The sounds are all there, so the failure can only come from the picture left out.
        testing::addSounds(partial);
        // Adds the other picture of the two: when "face" is the missing one the background is
        // supplied, and the reverse.
        partial.addPicture(std::string("/assets/shop/") +
                               (std::string(missing) == "face" ? "background" : "face") + ".png",
                           100, 100);
        testing::HeadlessApp headless(partial.table());
        FakeHost fakeHost(headless.game.executor());
        SaveDataManager data(fakeHost);
        SoundManager soundManager(headless.audio);
        ShopScene broken(headless.app, fakeHost);
        broken.setSaveDataManager(data);
        broken.setSoundManager(soundManager);
        const auto outcome = testing::TaskOutcome::launch(headless.game.executor(), broken.init());
        headless.settle();
        EXPECT_TRUE(outcome->failed());
    }
}

}  // namespace
}  // namespace game
