/*
 * Loads the saved record from the host's store into memory, checking each value's type, and sends
 * later changes back one key at a time. init() has to come first: it opens the store that reads
 * and writes go through, lays the usable stored values over the defaults, and last holds the
 * numbers to their ranges. After that a setter changes the record in memory and passes the new
 * value to write(). Lists and maps are written whole, as each sits under a single key.
 */
#include "game/save_data_manager.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "game/host_error.hpp"

namespace game {

namespace {

using nlohmann::json;

json toJson(const SaveData& record) {
    return {{"stamina", record.stamina},
            {"currency", record.currency},
            {"soundEnabled", record.soundEnabled},
            {"volume", record.volume},
            {"alwaysOnTop", record.alwaysOnTop},
            {"purchasedItems", record.purchasedItems},
            {"itemQuantities", record.itemQuantities},
            {"tetrisHighScore", record.tetrisHighScore}};
}

// A stored value read back as the record's type, or nothing when it has another type.
template <class T>
std::optional<T> decode(const json& value);

// Accepts integers as well as fractions, so a stored 80 loads as 80.0.
template <>
std::optional<double> decode(const json& value) {
    return value.is_number() ? std::optional(value.get<double>()) : std::nullopt;
}

template <>
std::optional<bool> decode(const json& value) {
    return value.is_boolean() ? std::optional(value.get<bool>()) : std::nullopt;
}

// Whole numbers only: a fraction or a value beyond 64 bits does not fit the record.
template <>
std::optional<std::int64_t> decode(const json& value) {
    // True for signed and unsigned numbers alike. An unsigned 2^63 would turn negative in the
    // conversion, so values above the signed maximum are refused first.
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The upper bound is exclusive because 2^63 itself does not fit, and casting it would be
        // undefined. 5.0 is read as 5, while 5.5, NaN and the infinities give nothing.
        constexpr double LIMIT = 9223372036854775808.0;  // 2^63
        if (std::trunc(number) == number && number >= -LIMIT && number < LIMIT) {
            return static_cast<std::int64_t>(number);
        }
    }
    return std::nullopt;
}

// One entry that is not a string rejects the whole list; an empty array is accepted.
template <>
std::optional<std::vector<std::string>> decode(const json& value) {
    if (!value.is_array() ||
        !std::all_of(value.begin(), value.end(), [](const json& id) { return id.is_string(); })) {
        return std::nullopt;
    }
    return value.get<std::vector<std::string>>();
}

template <>
std::optional<std::map<std::string, std::int64_t>> decode(const json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    // All or nothing: {"a": 2, "b": 1.5} yields no map at all, not one holding only "a".
    std::map<std::string, std::int64_t> counts;
    for (const auto& [id, count] : value.items()) {
        const auto whole = decode<std::int64_t>(count);
        if (!whole) {
            return std::nullopt;
        }
        counts.emplace(id, *whole);
    }
    return counts;
}

// A loaded number within [low, high]; one that is not finite counts as absent.
double finiteWithin(double value, double low, double high, double absent) {
    return std::isfinite(value) ? std::clamp(value, low, high) : absent;
}

// Setters are plain functions, not coroutines, so that the record changes when they are
// called rather than when their task is first awaited.
engine::Task<void> nothing() {
    co_return;
}

// The co_return is never reached, but it makes this a coroutine, so the exception goes to the
// task's promise instead of being thrown by a plain function.
engine::Task<void> failNotLoaded() {
    throw HostError("save data is not loaded");
    co_return;
}

}  // namespace

SaveDataManager::SaveDataManager(Host& gameHost) : host(gameHost) {}

template <class T>
engine::Task<std::optional<T>> SaveDataManager::readKey(const char* key) {
    // Dereferences the store, so init() has to assign it before the first key is read.
    auto reply = host.getStoreValue(*store, key);
    const StoreEntry entry = co_await std::move(reply);
    // A missing or null value is passed over without a log line, unlike one of the wrong type.
    if (!entry.exists || entry.value.is_null()) {
        co_return std::nullopt;
    }
    auto value = decode<T>(entry.value);
    if (!value) {
        // A hand-edited or foreign file must not break the game; the key heals at its next write.
        host.log(std::string("save data: \"") + key + "\" holds " + entry.value.dump() +
                 ", which is not of its type; using the default");
    }
    co_return value;
}

// Leaves the field untouched when nothing usable is stored, which is how a default survives. The
// field is held by reference across the wait, so it must outlive the task.
template <class T>
engine::Task<void> SaveDataManager::load(const char* key, T& field) {
    auto read = readKey<T>(key);
    if (auto value = co_await std::move(read)) {
        field = std::move(*value);
    }
}

engine::Task<SaveData> SaveDataManager::init() {
    // Starting from a fresh record gives the store its defaults and drops values left from an
    // earlier load.
    data = SaveData{};
    StoreOptions options{true, toJson(data)};
    auto opened = host.loadStore(std::string(FILE_NAME), std::move(options));
    store = co_await std::move(opened);
    co_await load("stamina", data.stamina);
    co_await load("currency", data.currency);
    co_await load("soundEnabled", data.soundEnabled);
    co_await load("volume", data.volume);
    co_await load("alwaysOnTop", data.alwaysOnTop);
    co_await load("purchasedItems", data.purchasedItems);
    co_await load("itemQuantities", data.itemQuantities);
    co_await load("tetrisHighScore", data.tetrisHighScore);
    // Runs after the last key is loaded, since it checks the whole record. It changes memory only:
    // a held value reaches the store when its key is next written.
    holdToGameRanges();
    co_return data;
}

void SaveDataManager::holdToGameRanges() {
    const SaveData defaults;
    std::string changes;
    // Replaces the field if its held value differs and notes both, so a stamina of 250 adds
    // "stamina 250.0 -> 100.0" to the line. Unchanged fields add nothing.
    const auto hold = [&changes](const std::string& key, auto& field, auto held) {
        // A NaN differs from everything, so it is always replaced.
        if (held == field) {
            return;
        }
        changes += (changes.empty() ? "" : ", ") + key + " " + json(field).dump() + " -> " +
                   json(held).dump();
        field = held;
    };
    hold("stamina", data.stamina, finiteWithin(data.stamina, 0, MAX_STAMINA, defaults.stamina));
    hold("volume", data.volume, finiteWithin(data.volume, 0, MAX_VOLUME, defaults.volume));
    hold("currency", data.currency, std::clamp<std::int64_t>(data.currency, 0, MAX_AMOUNT));
    // Counts may be below zero (callers check before they subtract), but not without bound.
    for (auto& [id, count] : data.itemQuantities) {
        // The id comes from the file: quoted and escaped for the log.
        const std::string quoted = json(id).dump(-1, ' ', false, json::error_handler_t::replace);
        // The range is symmetric, so a count of -3 stays as it is.
        hold("itemQuantities[" + quoted + "]", count, std::clamp(count, -MAX_AMOUNT, MAX_AMOUNT));
    }
    if (!changes.empty()) {
        host.log("save data: held to the game's ranges: " + changes);
    }
}

// Changes made through this reference stay in memory; only the setters send a write.
SaveData& SaveDataManager::getData() {
    return data;
}

// Setters change the record before they call this, so with no store open the new value stays in
// memory while the returned task carries the failure.
engine::Task<void> SaveDataManager::write(std::string key, json value) {
    if (!store) {
        return failNotLoaded();
    }
    return host.setStoreValue(*store, std::move(key), std::move(value));
}

// Takes the value as given: the ranges are applied on loading, not here or in the other setters.
engine::Task<void> SaveDataManager::setStamina(double value) {
    data.stamina = value;
    return write("stamina", value);
}

engine::Task<void> SaveDataManager::setCurrency(std::int64_t value) {
    data.currency = value;
    return write("currency", value);
}

engine::Task<void> SaveDataManager::setSoundEnabled(bool value) {
    data.soundEnabled = value;
    return write("soundEnabled", value);
}

engine::Task<void> SaveDataManager::setVolume(double value) {
    data.volume = value;
    return write("volume", value);
}

engine::Task<void> SaveDataManager::setAlwaysOnTop(bool value) {
    data.alwaysOnTop = value;
    return write("alwaysOnTop", value);
}

engine::Task<void> SaveDataManager::addPurchasedItem(const std::string& itemId) {
    if (hasPurchasedItem(itemId)) {
        return nothing();
    }
    data.purchasedItems.push_back(itemId);
    return write("purchasedItems", data.purchasedItems);
}

bool SaveDataManager::hasPurchasedItem(std::string_view itemId) const {
    return std::find(data.purchasedItems.begin(), data.purchasedItems.end(), itemId) !=
           data.purchasedItems.end();
}

// An unknown id counts as zero and gets no entry by being asked for.
std::int64_t SaveDataManager::getItemQuantity(const std::string& itemId) const {
    const auto found = data.itemQuantities.find(itemId);
    return found == data.itemQuantities.end() ? 0 : found->second;
}

// An id not yet held starts from zero, and a change of -3 on a count of 2 stores -1.
engine::Task<void> SaveDataManager::addItemQuantity(const std::string& itemId,
                                                    std::int64_t change) {
    return setItemQuantity(itemId, getItemQuantity(itemId) + change);
}

// A count of zero keeps its entry in the map.
engine::Task<void> SaveDataManager::setItemQuantity(const std::string& itemId, std::int64_t count) {
    data.itemQuantities[itemId] = count;
    return write("itemQuantities", data.itemQuantities);
}

std::int64_t SaveDataManager::getTetrisHighScore() const {
    return data.tetrisHighScore;
}

// An equal score is not written either.
engine::Task<void> SaveDataManager::setTetrisHighScore(std::int64_t score) {
    if (score <= data.tetrisHighScore) {
        return nothing();
    }
    data.tetrisHighScore = score;
    return write("tetrisHighScore", score);
}

}  // namespace game
