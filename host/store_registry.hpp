#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "host/key_value_store.hpp"
#include "host/scheduler.hpp"

namespace host {

// The key-value store service: opens one store per resolved path and hands out small handles.
class store_registry {
public:
    using event_sink = std::function<void(const std::string& event, const nlohmann::json& payload)>;
    using wall_clock = std::function<std::chrono::system_clock::time_point()>;

    // The wall clock dates the aside files of files that cannot be loaded.
    store_registry(std::filesystem::path data_dir, scheduler& timers, event_sink emit,
                   wall_clock clock = std::chrono::system_clock::now);

    // Opens (or finds) the store of `name`, relative to the data folder; options `autoSave`
    // (true: 100 ms, false: off, a number: that many ms) and `defaults` apply to a new store
    // only. A name that is absolute or climbs out with ".." is refused.
    std::uint32_t load(const std::string& name, const nlohmann::json& options);
    KeyValueStore& store(std::uint32_t handle);

    // The exit write: every open store, changed or not; failures are logged, not thrown.
    void save_all();

private:
    std::filesystem::path resolve(const std::string& name) const;

    std::filesystem::path data_dir;
    scheduler& timers;
    event_sink emit;
    wall_clock clock;
    std::mutex lock;
    std::map<std::filesystem::path, std::unique_ptr<KeyValueStore>> by_path;
    std::map<std::uint32_t, KeyValueStore*> by_handle;
    std::uint32_t next_handle = 1;
};

}  // namespace host
