#include "host/key_value_store.hpp"

#include <array>
#include <ctime>
#include <stdexcept>

#include "host/atomic_file.hpp"
#include "host/logger.hpp"
#include "host/store_format.hpp"

namespace host {

namespace {

// Far above any real save; a larger file is not loaded.
constexpr std::size_t MAX_FILE_SIZE = 16 * 1024 * 1024;

struct loaded_file {
    nlohmann::json members = nlohmann::json::object();
    std::string write_refusal{};
};

// A sortable UTC time such as 20261215T061500Z.
std::string utc_stamp(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &parts);
    return text.data();
}

// A name beside `file` that nothing holds yet, so that no earlier aside file is replaced. One
// running instance owns the folder, so the name stays free until the rename.
std::filesystem::path aside_path(const std::filesystem::path& file,
                                 std::chrono::system_clock::time_point now) {
    const std::string base = file.string() + ".broken-" + utc_stamp(now);
    std::filesystem::path candidate = base;
    for (int number = 2;
         std::filesystem::symlink_status(candidate).type() != std::filesystem::file_type::not_found;
         ++number) {
        candidate = base + "-" + std::to_string(number);
    }
    return candidate;
}

// A regular file is renamed beside itself, so the store can start from its defaults and write
// as usual. Anything else in the file's place (a pipe, a device, a folder) cannot be moved
// aside sensibly: the store leaves that path alone for the run and its writes fail with the
// reason, which the exit write logs. So does a regular file that cannot be moved.
loaded_file set_aside(const std::filesystem::path& file, std::string problem,
                      std::chrono::system_clock::time_point now) {
    std::error_code unknown;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, unknown))) {
        try {
            const std::filesystem::path aside = aside_path(file, now);
            std::filesystem::rename(file, aside);
            logger::error(problem + "; moved it to " + aside.string() +
                          " and started from the defaults");
            return {};
        } catch (const std::filesystem::filesystem_error& error) {
            problem += "; cannot move it aside: " + error.code().message();
        }
    }
    std::string refusal = problem + "; it is left untouched in this run";
    logger::error(refusal + ", which starts from the defaults");
    return {nlohmann::json::object(), std::move(refusal)};
}

loaded_file load_file(const std::filesystem::path& path,
                      std::chrono::system_clock::time_point now) {
    remove_stale_temporary_files(path);
    const std::filesystem::path file = follow_links(path);
    try {
        const std::optional<std::string> text = read_regular_file(file, MAX_FILE_SIZE);
        return {text ? parse_store_file(*text) : nlohmann::json::object()};
    } catch (const std::exception& error) {
        return set_aside(file, "cannot load " + file.string() + ": " + error.what(), now);
    }
}

}  // namespace

KeyValueStore::KeyValueStore(settings store_settings, scheduler& scheduler_of_writes,
                             change_listener listener)
    : config(std::move(store_settings)),
      timers(scheduler_of_writes),
      on_change(std::move(listener)),
      cache(config.defaults.is_object() ? config.defaults : nlohmann::json::object()) {
    loaded_file loaded = load_file(config.path, config.opened_at);
    cache.update(loaded.members);
    write_refusal = std::move(loaded.write_refusal);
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
    if (!write_refusal.empty()) {
        throw std::runtime_error(write_refusal);
    }
    write_file_atomically(config.path, format_store_file(cache));
}

}  // namespace host
