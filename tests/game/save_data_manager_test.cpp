/*
 * Checks how SaveDataManager loads, repairs and writes the saved game, using a fake host whose
 * store requests are answered from memory. A test fills `stored`, calls `initialise` to run the
 * load to its end, and then compares the record, the host's log lines and the requests it
 * received. Setters change the record at once, but their writes are looked up only after the
 * executor has been polled, which `writesOf` does itself.
 */
#include "game/save_data_manager.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "engine/async/game_executor.hpp"
#include "tests/game/fake_host.hpp"
#include "tests/game/memory_store.hpp"

namespace game {
namespace {

using nlohmann::json;

// Runs the manager against a store emulated in memory: `stored` is what the file held.
struct SaveDataManagerTest : ::testing::Test {
    // Order matters: the host takes this executor and the manager takes the host, so each must be
    // constructed before its user and destroyed after it.
    engine::GameExecutor game;
    FakeHost host{game.executor()};
    json stored = json::object();
    testing::MemoryStore store;
    SaveDataManager manager{host};

    // May be called again within a test after changing `stored`, as the range cases do; each call
    // installs the store anew and reloads.
    SaveData initialise() {
        store.install(host, stored);
        std::optional<SaveData> loaded;
        // The coroutine writes to `loaded` by reference, so the poll must finish it before this
        // function returns.
        engine::spawn(game.executor(),
                      [&]() -> engine::Task<void> { loaded = co_await manager.init(); });
        game.poll();
        EXPECT_TRUE(loaded.has_value());
        // A failed EXPECT does not stop the function. Falling back to a default record avoids
        // reading an empty optional.
        return loaded.value_or(SaveData{});
    }

    // Polls first so that writes still queued reach the host, then returns the values written
    // under `key` in order. It also checks that every write carries the handle the store gave at
    // load.
    std::vector<json> writesOf(const std::string& key) {
        game.poll();
        std::vector<json> values;
        for (const auto& call : host.callsTo(game::ops::STORE_SET)) {
            EXPECT_EQ(call.args["rid"], testing::MemoryStore::FILE_ID);
            if (call.args["key"] == key) {
                values.push_back(call.args["value"]);
            }
        }
        return values;
    }
};

// The defaults passed to the store are compared as a whole, so adding a saved field means
// extending this object and the key list below, which also fixes the reading order.
TEST_F(SaveDataManagerTest, FirstRunOpensTheStoreWithTheEightDefaultsAndReadsThem) {
    const SaveData data = initialise();
    const auto loads = host.callsTo(game::ops::STORE_LOAD);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].args["path"], "save-data.json");
    EXPECT_EQ(loads[0].args["options"]["autoSave"], true);
    EXPECT_EQ(loads[0].args["options"]["defaults"],
              json::parse(R"({"stamina": 100, "currency": 0, "soundEnabled": true,
                  "volume": 0.8, "alwaysOnTop": false, "purchasedItems": [],
                  "itemQuantities": {}, "tetrisHighScore": 0})"));
    std::vector<std::string> order;
    for (const auto& call : host.callsTo(game::ops::STORE_GET)) {
        order.push_back(call.args["key"]);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"stamina", "currency", "soundEnabled", "volume",
                                               "alwaysOnTop", "purchasedItems", "itemQuantities",
                                               "tetrisHighScore"}));
    EXPECT_EQ(data.stamina, 100);
    EXPECT_EQ(data.volume, 0.8);
    EXPECT_TRUE(data.soundEnabled);
    EXPECT_TRUE(host.callsTo(game::ops::STORE_SET).empty()) << "loading writes nothing";
}

// Three cases that must pass without a log line: null for the volume gives 0.8, the whole number
// 1200.0 is accepted for an integer field, and an unknown key is ignored.
TEST_F(SaveDataManagerTest, StoredValuesReplaceDefaultsAndNullMeansDefault) {
    stored = json::parse(R"({"currency": 500, "stamina": 42.5, "volume": null,
        "purchasedItems": ["radio", "pc"], "itemQuantities": {"power_cell": 3},
        "tetrisHighScore": 1200.0, "unknown": "kept by the store"})");
    const SaveData data = initialise();
    EXPECT_EQ(data.currency, 500);
    EXPECT_EQ(data.stamina, 42.5);
    EXPECT_EQ(data.volume, 0.8);
    EXPECT_EQ(data.purchasedItems, (std::vector<std::string>{"radio", "pc"}));
    EXPECT_EQ(manager.getItemQuantity("power_cell"), 3);
    EXPECT_EQ(manager.getTetrisHighScore(), 1200);
    EXPECT_TRUE(host.logLines().empty());
}

// `value` is JSON text that the test parses, so a string value carries its own quotes.
struct WrongType {
    const char* key;
    const char* value;
};

class SaveDataWrongTypeTest : public SaveDataManagerTest,
                              public ::testing::WithParamInterface<WrongType> {};

// Besides the bad value, a second key holds a good one, to show that one bad field does not spoil
// the rest. That key is normally currency. When currency is itself the bad key, it appears twice
// in the list, the first entry is kept, and stamina takes over as the good one.
TEST_P(SaveDataWrongTypeTest, AWrongTypeTakesTheDefaultAndIsLoggedOnce) {
    stored = {{GetParam().key, json::parse(GetParam().value)}, {"currency", 77}};
    if (std::string(GetParam().key) == "currency") {
        stored["stamina"] = 55;
    }
    const SaveData data = initialise();
    // The defaults come from the manager's own load request, so this test does not repeat their
    // values.
    const json defaults = host.callsTo(game::ops::STORE_LOAD)[0].args["options"]["defaults"];
    // Puts the loaded fields back under their saved names, so that one comparison can look up
    // whichever key the parameter names.
    const json record = {{"stamina", data.stamina},
                         {"currency", data.currency},
                         {"soundEnabled", data.soundEnabled},
                         {"volume", data.volume},
                         {"alwaysOnTop", data.alwaysOnTop},
                         {"purchasedItems", data.purchasedItems},
                         {"itemQuantities", data.itemQuantities},
                         {"tetrisHighScore", data.tetrisHighScore}};
    EXPECT_EQ(record[GetParam().key], defaults[GetParam().key]);
    ASSERT_EQ(host.logLines().size(), 1u);
    EXPECT_NE(host.logLines()[0].find(GetParam().key), std::string::npos);
    // The other keys still load.
    if (std::string(GetParam().key) == "currency") {
        EXPECT_EQ(data.stamina, 55);
    } else {
        EXPECT_EQ(data.currency, 77);
    }
}

// Some of these are close calls. 12.5 is a number but not a whole one, and 1e300 is too large for
// a 64-bit integer, so both count as wrong types here. One bad element, such as the 3 after
// "radio", rejects the whole list.
INSTANTIATE_TEST_SUITE_P(
    EachKind, SaveDataWrongTypeTest,
    ::testing::Values(WrongType{"stamina", R"("full")"}, WrongType{"currency", R"("500")"},
                      WrongType{"currency", "12.5"}, WrongType{"soundEnabled", "1"},
                      WrongType{"volume", "[0.5]"}, WrongType{"alwaysOnTop", R"("yes")"},
                      WrongType{"purchasedItems", R"(["radio", 3])"},
                      WrongType{"purchasedItems", R"({"radio": true})"},
                      WrongType{"itemQuantities", R"({"power_cell": "two"})"},
                      WrongType{"itemQuantities", "[]"}, WrongType{"tetrisHighScore", "true"},
                      WrongType{"tetrisHighScore", "1e300"}));

// Finite numbers outside a range move to its nearest end: stamina 1e300 becomes 100 and volume
// -0.5 becomes 0. Values that are not finite take the default instead, so an infinite volume gives
// 0.8 and not 1, and a stamina of minus infinity gives 100 and not 0. Quantities may be negative,
// so -9.2e18 stops at -MAX where currency stops at 0.
TEST_F(SaveDataManagerTest, NumbersAreHeldToTheGameRangesAndLoggedInOneLine) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double INF = std::numeric_limits<double>::infinity();
    constexpr std::int64_t MAX = SaveDataManager::MAX_AMOUNT;
    const struct {
        const char* what;
        json stored;
        double stamina;
        std::int64_t currency;
        double volume;
        std::int64_t cells;
    } cases[] = {
        {"too large",
         {{"stamina", 1e300},
          {"volume", 7},
          {"currency", 9.2e18},
          {"itemQuantities", {{"power_cell", 9'000'000'000'000'000'000u}}}},
         100,
         MAX,
         1,
         MAX},
        {"below zero",
         {{"stamina", -5},
          {"volume", -0.5},
          {"currency", -3},
          {"itemQuantities", {{"power_cell", -9.2e18}}}},
         0,
         0,
         0,
         -MAX},
        {"not finite", {{"stamina", NaN}, {"volume", INF}}, 100, 0, 0.8, 0},
        {"not finite either", {{"stamina", -INF}, {"volume", NaN}}, 100, 0, 0.8, 0},
    };
    for (const auto& c : cases) {
        stored = c.stored;
        // The log keeps growing from case to case, so each case counts from here. Exactly one new
        // line must name both corrected fields.
        const std::size_t logged = host.logLines().size();
        const SaveData data = initialise();
        EXPECT_EQ(data.stamina, c.stamina) << c.what;
        EXPECT_EQ(data.currency, c.currency) << c.what;
        EXPECT_EQ(data.volume, c.volume) << c.what;
        EXPECT_EQ(manager.getItemQuantity("power_cell"), c.cells) << c.what;
        EXPECT_EQ(manager.getData().stamina, c.stamina) << "the live record too: " << c.what;
        ASSERT_EQ(host.logLines().size(), logged + 1) << c.what;
        EXPECT_NE(host.logLines().back().find("stamina"), std::string::npos) << c.what;
        EXPECT_NE(host.logLines().back().find("volume"), std::string::npos) << c.what;
    }
    // The ends of each range are kept as they are, without a word.
    stored = {{"stamina", 0},
              {"volume", 1},
              {"currency", MAX},
              {"itemQuantities", {{"power_cell", -MAX}}}};
    // The ranges include their ends, so a value lying exactly on one is no correction and the line
    // count must not change.
    const std::size_t logged = host.logLines().size();
    const SaveData edges = initialise();
    EXPECT_EQ(edges.stamina, 0);
    EXPECT_EQ(edges.volume, 1);
    EXPECT_EQ(edges.currency, MAX);
    EXPECT_EQ(manager.getItemQuantity("power_cell"), -MAX);
    EXPECT_EQ(host.logLines().size(), logged);
}

TEST_F(SaveDataManagerTest, SettersChangeTheRecordAtOnceThenWriteTheirKey) {
    initialise();
    // A reference, not a copy: the checks below see the setters' effect through it. They run
    // before the first poll, so the changes cannot depend on the executor.
    SaveData& live = manager.getData();
    // The tasks are dropped unawaited: the writes must go out regardless.
    (void)manager.setStamina(12.25);
    (void)manager.setCurrency(900);
    (void)manager.setSoundEnabled(false);
    (void)manager.setVolume(0.3);
    (void)manager.setAlwaysOnTop(true);
    EXPECT_EQ(live.stamina, 12.25);
    EXPECT_EQ(live.currency, 900);
    EXPECT_FALSE(live.soundEnabled);
    EXPECT_EQ(live.volume, 0.3);
    EXPECT_TRUE(live.alwaysOnTop);
    EXPECT_EQ(writesOf("stamina"), std::vector<json>{12.25});
    EXPECT_EQ(writesOf("currency"), std::vector<json>{900});
    EXPECT_EQ(writesOf("soundEnabled"), std::vector<json>{false});
    EXPECT_EQ(writesOf("volume"), std::vector<json>{0.3});
    EXPECT_EQ(writesOf("alwaysOnTop"), std::vector<json>{true});
}

// The store already holds the 5 when the awaiting task resumes, so code after the await can rely
// on the write having been taken.
TEST_F(SaveDataManagerTest, AwaitingASetterCompletesOnceTheStoreTookTheValue) {
    initialise();
    bool done = false;
    engine::spawn(game.executor(), [&]() -> engine::Task<void> {
        co_await manager.setCurrency(5);
        done = true;
    });
    game.poll();
    EXPECT_TRUE(done);
    EXPECT_EQ(store.values["currency"], 5);
}

// Three calls give two writes: ["radio"], then ["radio", "pc"]. The second "radio" is already
// owned and sends nothing.
TEST_F(SaveDataManagerTest, APurchasedItemIsWrittenOnceWithTheWholeArray) {
    initialise();
    (void)manager.addPurchasedItem("radio");
    (void)manager.addPurchasedItem("pc");
    (void)manager.addPurchasedItem("radio");
    EXPECT_TRUE(manager.hasPurchasedItem("pc"));
    EXPECT_FALSE(manager.hasPurchasedItem("plant"));
    EXPECT_EQ(writesOf("purchasedItems"),
              (std::vector<json>{json::array({"radio"}), json::array({"radio", "pc"})}));
}

// Starting from nothing, -1 is stored as it is, and the default step of one brings it to 0. The
// entry stays in the object at 0, so it is still written next to the battery's 4.
TEST_F(SaveDataManagerTest, ItemQuantitiesHaveNoLowerBoundAndWriteTheWholeObject) {
    initialise();
    (void)manager.addItemQuantity("power_cell", -1);
    EXPECT_EQ(manager.getItemQuantity("power_cell"), -1);
    (void)manager.addItemQuantity("power_cell");
    (void)manager.setItemQuantity("battery", 4);
    EXPECT_EQ(manager.getItemQuantity("power_cell"), 0);
    EXPECT_EQ(writesOf("itemQuantities"),
              (std::vector<json>{
                  {{"power_cell", -1}}, {{"power_cell", 0}}, {{"battery", 4}, {"power_cell", 0}}}));
}

// With 300 saved, an equal 300 and a lower 120 write nothing, and 301 is the first score to go
// out. The early check shows that the single write at the end belongs to it.
TEST_F(SaveDataManagerTest, OnlyABetterTetrisScoreIsWritten) {
    stored = {{"tetrisHighScore", 300}};
    initialise();
    (void)manager.setTetrisHighScore(300);
    (void)manager.setTetrisHighScore(120);
    EXPECT_TRUE(writesOf("tetrisHighScore").empty());
    (void)manager.setTetrisHighScore(301);
    EXPECT_EQ(manager.getTetrisHighScore(), 301);
    EXPECT_EQ(writesOf("tetrisHighScore"), std::vector<json>{301});
}

// `initialise` is deliberately not called, so there is no loaded store to write to. Awaiting the
// setter throws, yet the record in memory has already taken the 3.
TEST_F(SaveDataManagerTest, ASetterBeforeInitFailsWithoutAWrite) {
    std::optional<std::string> error;
    engine::spawn(game.executor(), [&]() -> engine::Task<void> {
        // Caught inside the coroutine, so that the error is kept for the checks and does not
        // escape from the spawned task.
        try {
            co_await manager.setCurrency(3);
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    game.poll();
    EXPECT_TRUE(error.has_value());
    EXPECT_EQ(manager.getData().currency, 3);
    EXPECT_TRUE(host.callsTo(game::ops::STORE_SET).empty());
}

}  // namespace
}  // namespace game
