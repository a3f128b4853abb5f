#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "engine/async/host_pool.hpp"
#include "host/updater/available_update.hpp"
#include "host/updater/https_client.hpp"
#include "host/updater/install_location.hpp"
#include "host/updater/privileged_mover.hpp"
#include "host/updater/update_settings.hpp"

namespace host {

class command_dispatcher;

// The "updater" service: asks the update server for a newer version, downloads an offered
// archive into memory, checks its signature against the built-in key (and that it was signed
// for the offered version and this platform) and installs it over the bundle the program runs
// from. Offered updates and downloaded archives are kept behind numeric handles (`rid`). Each
// operation blocks; the dispatcher runs them one after another on the updater's own thread, so
// that a slow server never holds the host's pool (the store's writes, the activity monitor) and
// no two update requests or installations ever run at once.
class updater_service {
public:
    // Receives {"event": "Started", "contentLength": n or null}, {"event": "Progress",
    // "chunkLength": n} and {"event": "Finished"} while an archive downloads.
    using progress_receiver = std::function<void(const nlohmann::json& message)>;
    // Sends a host event to the game's listeners of that name.
    using event_emitter = std::function<void(const std::string& event, nlohmann::json payload)>;

    // Time limits of the whole request, besides the stall rule; sizes in the manifest's header.
    static constexpr std::chrono::seconds MANIFEST_TIME_LIMIT{30};
    static constexpr std::chrono::minutes ARCHIVE_TIME_LIMIT{30};
    // Far above any release (a few MiB): a larger archive is refused before it fills memory.
    static constexpr std::size_t MAX_ARCHIVE_SIZE = std::size_t{256} * 1024 * 1024;

    updater_service(update_settings settings, install_location location,
                    privileged_mover& administrator);
    ~updater_service() { stop(); }
    updater_service(const updater_service&) = delete;
    updater_service& operator=(const updater_service&) = delete;

    // For the end of the process: cancels the request in flight and every later one, lets an
    // installation that has begun its swap finish, and waits for the updater's thread. An
    // installation not yet swapping stops and leaves the installed bundle as it was.
    void stop();

    // Null when there is no newer version (or no updater in this build or bundle to replace,
    // said once in the log), else the update record with its `rid`. Optional argument:
    // "headers", an object of extra request headers. Throws std::runtime_error with the reason.
    nlohmann::json check(const nlohmann::json& args);
    // Downloads and verifies the archive of the update `rid`; returns the handle of its bytes.
    nlohmann::json download(const nlohmann::json& args, const progress_receiver& progress);
    // Installs the bytes `bytesRid` downloaded for the update `rid`.
    nlohmann::json install(const nlohmann::json& args);
    // Both halves in one call: nothing is written unless the signature holds.
    nlohmann::json download_and_install(const nlohmann::json& args,
                                        const progress_receiver& progress);

    // Registers check, download, install and downloadAndInstall to run on the pool. A caller
    // that names an event in "progressEvent" receives the download's progress messages as
    // that event.
    void register_operations(command_dispatcher& dispatcher, event_emitter emit);

private:
    bool can_update();
    available_update pending_update(const nlohmann::json& args);
    std::string fetch_verified_archive(const available_update& update, const nlohmann::json& args,
                                       const progress_receiver& progress);
    void install_archive(const std::string& archive);
    std::uint32_t keep_update(available_update update);
    void refuse_when_stopping() const;

    const update_settings settings;
    const install_location location;
    privileged_mover& admin;
    std::once_flag said_why_no_updater;

    std::mutex handles_lock;  // guards the handles, the newest update and the downloads
    // Every handle a check returned stands for the newest update found, the only one kept: a
    // question still open from an earlier check installs what the server offers now.
    std::set<std::uint32_t> update_handles;
    std::optional<available_update> newest_update;
    std::map<std::uint32_t, std::string> downloads;
    std::uint32_t next_handle = 1;

    // Held by a download or installation; a second one is refused while it runs.
    std::mutex busy;

    https_client http;
    std::atomic<bool> stopping{false};
    // Runs the operations one at a time; goes first, as its operations use the members above.
    engine::HostPool worker{1};
};

}  // namespace host
