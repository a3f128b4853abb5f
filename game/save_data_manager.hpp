#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/async/task.hpp"
#include "game/host.hpp"
#include "game/save_data.hpp"

namespace game {

// Holds the live SaveData record and writes every change through to the host's key-value store,
// key by key. Each setter changes the record at once and sends its write at once; awaiting the
// returned task only waits until the store has taken the value.
class SaveDataManager {
public:
    static constexpr std::string_view FILE_NAME = "save-data.json";
    // Loaded values are held to the ranges the game uses. Money and item counts stay within
    // 10^15: far beyond anything the game pays out, exact as a double (below 2^53), and so far
    // from the 64-bit limit that no sum of stored amounts and game amounts can overflow.
    static constexpr double MAX_STAMINA = 100;
    static constexpr double MAX_VOLUME = 1;
    static constexpr std::int64_t MAX_AMOUNT = 1'000'000'000'000'000;

    explicit SaveDataManager(Host& host);

    // Opens the store and reads the eight keys; a missing, null or wrongly typed value takes
    // its default (the last is logged). Numbers outside the game's ranges are held to them, a
    // number that is not finite takes its default, and one log line names what was changed.
    engine::Task<SaveData> init();

    // The live record itself: callers see every change at once.
    SaveData& getData();

    engine::Task<void> setStamina(double value);
    engine::Task<void> setCurrency(std::int64_t value);
    engine::Task<void> setSoundEnabled(bool value);
    engine::Task<void> setVolume(double value);
    engine::Task<void> setAlwaysOnTop(bool value);

    // Appends the id unless it is already owned, in which case nothing is written.
    engine::Task<void> addPurchasedItem(const std::string& itemId);
    bool hasPurchasedItem(std::string_view itemId) const;

    std::int64_t getItemQuantity(const std::string& itemId) const;
    // No lower bound: callers check before they subtract.
    engine::Task<void> addItemQuantity(const std::string& itemId, std::int64_t change = 1);
    engine::Task<void> setItemQuantity(const std::string& itemId, std::int64_t count);

    std::int64_t getTetrisHighScore() const;
    // Stores the score only when it beats the stored one.
    engine::Task<void> setTetrisHighScore(std::int64_t score);

private:
    engine::Task<void> write(std::string key, nlohmann::json value);
    // The stored value of `key` when it exists, is not null and has the field's type.
    template <class T>
    engine::Task<std::optional<T>> readKey(const char* key);
    // Replaces `field` with the stored value of `key`, if there is a usable one.
    template <class T>
    engine::Task<void> load(const char* key, T& field);
    // Holds the loaded record to the game's ranges and logs the changes in one line.
    void holdToGameRanges();

    Host& host;
    SaveData data;
    std::optional<StoreHandle> store;
};

}  // namespace game
