/*
 * Turns store names into open key-value stores and hands out numbers to reach them by. A name is
 * checked and resolved to a path, then looked up under the lock; a miss builds a store and enters
 * it in both maps. `by_path` owns the stores, while `by_handle` points at the same objects.
 * Nothing erases from either map, so a handle stays good as long as the registry lives.
 */
#include "host/store_registry.hpp"

#include <algorithm>
#include <stdexcept>

#include "host/logger.hpp"

namespace host {

namespace {

// A negative number is raised to 0 and a fraction is cut off, so 250.7 gives 250 ms; `false`, a
// string or another type gives no delay.
std::optional<std::chrono::milliseconds> auto_save_delay(const nlohmann::json& options) {
    const auto setting = options.find("autoSave");
    if (setting == options.end() || setting->is_null() || *setting == true) {
        return std::chrono::milliseconds(100);
    }
    if (setting->is_number()) {
        return std::chrono::milliseconds(std::max<std::int64_t>(0, setting->get<std::int64_t>()));
    }
    return std::nullopt;
}

}  // namespace

store_registry::store_registry(std::filesystem::path folder, scheduler& scheduler_of_writes,
                               event_sink sink, wall_clock time_of_day)
    : data_dir(std::move(folder)),
      timers(scheduler_of_writes),
      emit(std::move(sink)),
      clock(std::move(time_of_day)) {}

std::filesystem::path store_registry::resolve(const std::string& name) const {
    const std::filesystem::path relative(name);
    if (name.empty() || relative.is_absolute()) {
        throw std::invalid_argument("store path must be relative: " + name);
    }
    // Whole components are compared, so "a..b" passes, but "a/../b" is refused although it would
    // stay inside.
    for (const auto& part : relative) {
        if (part == "..") {
            throw std::invalid_argument("store path must stay in the data folder: " + name);
        }
    }
    // Normalising gives "a/./b" and "a//b" one key, so they share a store.
    return (data_dir / relative).lexically_normal();
}

std::uint32_t store_registry::load(const std::string& name, const nlohmann::json& options) {
    const std::filesystem::path path = resolve(name);
    std::scoped_lock guard(lock);
    if (const auto open = by_path.find(path); open != by_path.end()) {
        return open->second->handle();
    }
    const nlohmann::json object_options = options.is_object() ? options : nlohmann::json::object();
    KeyValueStore::settings settings{path, next_handle++,
                                     object_options.value("defaults", nlohmann::json::object()),
                                     auto_save_delay(object_options), clock()};
    auto store = std::make_unique<KeyValueStore>(
        std::move(settings), timers,
        [this](const nlohmann::json& change) { emit("store://change", change); });
    const std::uint32_t handle = store->handle();
    // The raw pointer is taken before the move below empties `store`.
    by_handle.emplace(handle, store.get());
    by_path.emplace(path, std::move(store));
    return handle;
}

KeyValueStore& store_registry::store(std::uint32_t handle) {
    std::scoped_lock guard(lock);
    const auto found = by_handle.find(handle);
    if (found == by_handle.end()) {
        throw std::invalid_argument("no open store with handle " + std::to_string(handle));
    }
    return *found->second;
}

void store_registry::save_all() {
    std::scoped_lock guard(lock);
    for (const auto& [path, store] : by_path) {
        try {
            store->save();
        } catch (const std::exception& error) {
            logger::error("failed to save store " + path.string() + " with error " + error.what());
        }
    }
}

}  // namespace host
