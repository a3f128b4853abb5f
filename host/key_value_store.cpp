#include "host/key_value_store.hpp"

#include <fstream>
#include <sstream>

#include "host/atomic_file.hpp"
#include "host/store_format.hpp"

namespace host {

namespace {

nlohmann::json read_members(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return nlohmann::json::object();
    }
    std::stringstream text;
    text << file.rdbuf();
    nlohmann::json content = nlohmann::json::parse(text.str(), nullptr, false);
    return content.is_object() ? content : nlohmann::json::object();
}

}  // namespace

KeyValueStore::KeyValueStore(settings store_settings, scheduler& scheduler_of_writes,
                             change_listener listener)
    : config(std::move(store_settings)),
      timers(scheduler_of_writes),
      on_change(std::move(listener)),
      cache(config.defaults.is_object() ? config.defaults : nlohmann::json::object()) {
    cache.update(read_members(config.path));
}

KeyValueStore::~KeyValueStore() {
    std::scoped_lock guard(lock);
    if (pending_write) {
        timers.cancel(*pending_write);
    }
}

std::pair<nlohmann::json, bool> KeyValueStore::get(const std::string& key) const {
    std::scoped_lock guard(lock);
    const auto found = cache.find(key);
    if (found == cache.end()) {
        return {nullptr, false};
    }
    return {*found, true};
}

std::vector<std::string> KeyValueStore::keys() const {
    std::scoped_lock guard(lock);
    std::vector<std::string> names;
    for (const auto& member : cache.items()) {
        names.push_back(member.key());
    }
    return names;
}

void KeyValueStore::set(const std::string& key, nlohmann::json value) {
    nlohmann::json change = {{"path", config.path.string()},
                             {"resourceId", config.handle},
                             {"key", key},
                             {"value", value},
                             {"exists", true}};
    {
        std::scoped_lock guard(lock);
        cache[key] = std::move(value);
    }
    if (on_change) {
        on_change(change);
    }
    if (!config.auto_save_delay) {
        return;
    }
    std::scoped_lock guard(lock);
    if (pending_write) {
        timers.cancel(*pending_write);
    }
    // The id is only known once scheduled, so the action finds it through a shared cell, which
    // it reads under the lock that is held here until the cell is filled.
    auto own_id = std::make_shared<scheduler::timer_id>(0);
    *own_id =
        timers.schedule_after(*config.auto_save_delay, [this, own_id] { scheduled_write(own_id); });
    pending_write = *own_id;
}

void KeyValueStore::scheduled_write(const std::shared_ptr<scheduler::timer_id>& id) {
    std::scoped_lock guard(lock);
    // A set or save that came in while this write was being started superseded it.
    if (pending_write != *id) {
        return;
    }
    pending_write.reset();
    try {
        write_locked();
    } catch (const std::exception&) {
        // Dropped on purpose: the cache keeps the changes and the next write carries them.
    }
}

void KeyValueStore::save() {
    std::scoped_lock guard(lock);
    if (pending_write) {
        timers.cancel(*pending_write);
        pending_write.reset();
    }
    write_locked();
}

void KeyValueStore::write_locked() {
    write_file_atomically(config.path, format_store_file(cache));
}

}  // namespace host
