#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/scheduler.hpp"

namespace host {

// One JSON key-value store file held in memory. The cache sits behind one lock; every `set`
// announces itself and (with auto-save on) restarts a single delayed write, so a burst of
// changes ends in one write after its last change.
class KeyValueStore {
public:
    using change_listener = std::function<void(const nlohmann::json& change)>;

    struct settings {
        std::filesystem::path path;
        std::uint32_t handle = 0;
        nlohmann::json defaults = nlohmann::json::object();
        // No value: auto-save off.
        std::optional<std::chrono::milliseconds> auto_save_delay = std::chrono::milliseconds(100);
        // Names the aside file of a file that cannot be loaded.
        std::chrono::system_clock::time_point opened_at = std::chrono::system_clock::now();
    };

    // Reads the file; a missing file means the defaults alone. A file that exists but cannot
    // be loaded is never written over: it is moved aside (or, when it is not a regular file,
    // left alone with writes refused for this run), logged, and the defaults are used. Removes
    // temporary files that an interrupted write left behind; never writes the file itself.
    KeyValueStore(settings store_settings, scheduler& timers, change_listener on_change);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    const std::filesystem::path& path() const { return config.path; }
    std::uint32_t handle() const { return config.handle; }

    // The value (null when absent) and whether the key exists.
    std::pair<nlohmann::json, bool> get(const std::string& key) const;
    void set(const std::string& key, nlohmann::json value);
    std::vector<std::string> keys() const;

    // Cancels a pending delayed write and writes at once. Throws on failure, and when writes
    // are refused.
    void save();

private:
    void write_locked();
    void scheduled_write(const std::shared_ptr<scheduler::timer_id>& id);

    settings config;
    scheduler& timers;
    change_listener on_change;
    mutable std::mutex lock;
    nlohmann::json cache;
    // Why this run must not write the file; empty when it may.
    std::string write_refusal;
    std::optional<scheduler::timer_id> pending_write;
};

}  // namespace host
