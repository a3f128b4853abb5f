/*
 * Carries an update from question to installed bundle. check fetches the manifest and keeps a
 * newer version behind a handle; download or download_and_install takes that handle, fetches the
 * archive and verifies it before a byte is unpacked; install_archive unpacks into a separate
 * folder and swaps it in. handles_lock is held briefly around the handle tables, while busy is
 * held for a whole download or installation. stop raises a flag that the installation path tests
 * before unpacking and again before the swap.
 */
#include "host/updater/updater_service.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "host/command_dispatcher.hpp"
#include "host/logger.hpp"
#include "host/updater/archive_extractor.hpp"
#include "host/updater/bundle_installer.hpp"
#include "host/updater/endpoint_url.hpp"
#include "host/updater/folder_lock.hpp"
#include "host/updater/https_client.hpp"
#include "host/updater/minisign_verifier.hpp"
#include "host/updater/startable_bundle.hpp"
#include "host/updater/update_leftovers.hpp"
#include "host/updater/update_manifest.hpp"

namespace host {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The request headers of a call: the caller's Accept in place of ours, the rest added.
struct request_headers {
    std::optional<std::string> accept;
    std::vector<std::string> extra;
};

// A missing or null "headers" gives an empty result, so callers need not pass the argument. One
// bad header rejects the whole call.
request_headers headers_of(const json& args) {
    request_headers headers;
    const auto given = args.find("headers");
    if (given == args.end() || given->is_null()) {
        return headers;
    }
    if (!given->is_object()) {
        throw std::runtime_error("the `headers` argument must be an object of strings");
    }
    for (const auto& [name, value] : given->items()) {
        const auto is_line_break = [](char c) { return c == '\r' || c == '\n'; };
        // The type test has to come first, as get_ref throws a json exception on anything but a
        // string. A line break in a value would begin another header, and a colon, space or
        // control character in a name would break the line's "name: value" form.
        if (!value.is_string() || name.empty() ||
            std::any_of(name.begin(), name.end(), [](char c) { return c == ':' || c <= ' '; }) ||
            std::any_of(value.get_ref<const std::string&>().begin(),
                        value.get_ref<const std::string&>().end(), is_line_break)) {
            throw std::runtime_error("invalid request header `" + name + "`");
        }
        // Header names ignore case, so the comparison uses a lower-case copy while the header is
        // sent as the caller spelled it. The unsigned char parameter keeps std::tolower defined
        // for bytes above 127.
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower == "accept") {
            headers.accept = value.get<std::string>();
        } else {
            headers.extra.push_back(name + ": " + value.get<std::string>());
        }
    }
    return headers;
}

// Builds what both kinds of request share. The size and time limits are not set here: each caller
// has to set its own before passing the request to http.get.
https_request request_for(const update_settings& settings, std::string url,
                          const std::string& default_accept, const json& args) {
    request_headers headers = headers_of(args);
    https_request request;
    request.url = std::move(url);
    request.accept = headers.accept.value_or(default_accept);
    request.extra_headers = std::move(headers.extra);
    request.user_agent = "korvan-updater/" + settings.version;
    request.extra_ca_file = settings.extra_ca_file;
    return request;
}

// Accepts what JSON text such as 3 parses to; -3, 3.0 and "3" are refused because they are stored
// as other types.
std::uint32_t handle_in(const json& args, const char* key) {
    const auto found = args.find(key);
    if (found == args.end() || !found->is_number_unsigned()) {
        throw std::runtime_error(std::string("the `") + key +
                                 "` argument must be an update handle");
    }
    return found->get<std::uint32_t>();
}

bool is_success(long status) {
    return status >= 200 && status <= 299;
}

// A private folder for the unpacked update: beside the installed bundle, so that it can be
// renamed into place, or in the temporary folder when the bundle's folder cannot be written
// (an administrator then moves it).
fs::path make_extraction_folder(const fs::path& bundle) {
    for (const fs::path& parent : {bundle.parent_path(), fs::temp_directory_path()}) {
        // mkdtemp replaces the six X's in place, so after success the pattern itself is the new
        // folder's path.
        std::string pattern = (parent / (update_leftovers::FOLDER_PREFIX + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            return pattern;
        }
        // Only a lack of permission or a read-only file system moves on to the next parent.
        // Another error, such as a full disk, is reported at once with its folder.
        if (errno != EACCES && errno != EPERM && errno != EROFS) {
            throw fs::filesystem_error("cannot make a folder for the update", parent,
                                       std::error_code(errno, std::generic_category()));
        }
    }
    throw std::runtime_error("cannot make a folder for the update: permission denied");
}

// The trusted comment tools/release.sh signs a release with: "Korvan 0.1.14 linux-x86_64".
std::string release_comment(const std::string& version, const std::string& platform_key) {
    return "Korvan " + version + " " + platform_key;
}

// An absent date or body becomes null instead of being left out, so the record has the same keys
// every time.
json record_of(std::uint32_t rid, const available_update& update) {
    return {{"rid", rid},
            {"currentVersion", update.current_version},
            {"version", update.version},
            {"date", update.date ? json(*update.date) : json()},
            {"body", update.body ? json(*update.body) : json()},
            {"rawJson", update.raw_json}};
}

}  // namespace

// The mover is kept by reference and must outlive the service.
updater_service::updater_service(update_settings built_in, install_location installed,
                                 privileged_mover& administrator)
    : settings(std::move(built_in)), location(std::move(installed)), admin(administrator) {}

// The reason is logged once per service, however often a check asks. When both the endpoint
// settings and the bundle are missing, only the first is named.
bool updater_service::can_update() {
    std::string reason;
    if (!settings.has_updater()) {
        reason = "this build has no update endpoint or key";
    } else if (!location.bundle) {
        reason = location.reason_for_none;
    } else {
        return true;
    }
    std::call_once(said_why_no_updater,
                   [&] { logger::info("updates are off: " + reason + "; the check finds none"); });
    return false;
}

json updater_service::check(const json& args) {
    if (!can_update()) {
        return json();
    }
    const semantic_version current = semantic_version::parse(settings.version);
    const std::string url =
        resolve_endpoint(settings.endpoint, {settings.version, settings.target, settings.arch});
    https_request request = request_for(settings, url, "application/json", args);
    // The same limit that parse_manifest_body applies, so an oversized body need not be taken in
    // whole just to be refused.
    request.max_body_size = MAX_MANIFEST_SIZE;
    request.time_limit = MANIFEST_TIME_LIMIT;
    const https_response response = http.get(request);
    // 204 is the server's "nothing newer". It has to be handled before the success test, which it
    // would pass, leaving an empty body to fail as JSON.
    if (response.status == 204) {
        return json();
    }
    if (!is_success(response.status)) {
        logger::info("update endpoint did not respond with a successful status code");
        throw std::runtime_error("Could not fetch a valid release JSON from the remote");
    }
    const update_manifest manifest = update_manifest::read(parse_manifest_body(response.body));
    std::optional<available_update> update =
        find_available_update(manifest, current, settings.platform_key());
    if (!update) {
        return json();
    }
    // The const reference makes keep_update receive a copy. Moving the update there could empty it
    // before record_of reads it, as the order in which arguments are evaluated is not fixed.
    const available_update& kept = *update;
    return record_of(keep_update(kept), kept);
}

// Adds a handle and replaces the offer. If one check returns 1 for 0.1.14 and the next returns 2
// for 0.1.15, both handles now lead to 0.1.15. A check that finds nothing does not come here and
// leaves the earlier offer in place.
std::uint32_t updater_service::keep_update(available_update update) {
    const std::lock_guard lock(handles_lock);
    const std::uint32_t rid = next_handle++;
    update_handles.insert(rid);
    newest_update = std::move(update);
    return rid;
}

// Returns a copy made under the lock, so a later offer cannot change the update a download is
// working on.
available_update updater_service::pending_update(const json& args) {
    const std::uint32_t rid = handle_in(args, "rid");
    const std::lock_guard lock(handles_lock);
    if (update_handles.count(rid) == 0 || !newest_update) {
        throw std::runtime_error("no pending update has the handle " + std::to_string(rid));
    }
    return *newest_update;
}

// Returns the bytes only after two checks: the signature must hold for them, and its comment must
// name the offered version and this platform.
std::string updater_service::fetch_verified_archive(const available_update& update,
                                                    const json& args,
                                                    const progress_receiver& progress) {
    https_request request =
        request_for(settings, update.archive.url, "application/octet-stream", args);
    request.max_body_size = MAX_ARCHIVE_SIZE;
    request.time_limit = ARCHIVE_TIME_LIMIT;
    bool started = false;
    request.on_body_piece = [&](std::size_t piece, std::optional<std::uint64_t> total) {
        // "Started" waits for the first piece, when the total length can be passed on; the total
        // is null when it is unknown.
        if (!started) {
            started = true;
            progress({{"event", "Started"}, {"contentLength", total ? json(*total) : json()}});
        }
        progress({{"event", "Progress"}, {"chunkLength", piece}});
    };
    https_response response = http.get(request);
    if (!is_success(response.status)) {
        std::string status = std::to_string(response.status);
        if (!response.reason.empty()) {
            status += " " + response.reason;
        }
        throw std::runtime_error("Download request failed with status: " + status);
    }
    // Says only that the bytes have arrived. Verification comes next and can still fail, so a
    // listener must not take this for success.
    progress({{"event", "Finished"}});
    const std::string signed_for = verify_minisign(std::as_bytes(std::span(response.body)),
                                                   update.archive.signature, settings.public_key);
    // A genuine older release offered as a newer version must not be installed.
    const std::string offered = release_comment(update.version, settings.platform_key());
    // The whole text must match. For an offer of 0.1.15 on linux-x86_64, an archive signed as
    // "Korvan 0.1.14 linux-x86_64" is refused although its signature is valid.
    if (signed_for != offered) {
        const std::string refused =
            "The signature was made for another version or platform than the offered ";
        throw signature_error(refused + offered);
    }
    // The body is a member of a local object, so without std::move the return would copy the whole
    // archive.
    return std::move(response.body);
}

// Expects bytes that fetch_verified_archive has returned; no signature is checked here. The
// installed bundle stays untouched until the last statement.
void updater_service::install_archive(const std::string& archive) {
    if (!location.bundle) {
        throw std::runtime_error("Failed to determine updater package extract path.");
    }
    refuse_when_stopping();
    const fs::path unpacked = make_extraction_folder(*location.bundle);
    // Marks the folder as in use, so that no start's clean-up removes it under the unpacking.
    const folder_lock in_use(unpacked, folder_lock::wait::no);
    try {
        extract_update_archive(archive, unpacked);
        require_startable_bundle(unpacked);
        // Asked again because unpacking takes time and the game may have begun to close meanwhile.
        // This is the last point at which an installation can be abandoned.
        refuse_when_stopping();
    } catch (...) {
        std::error_code ignored;
        // The error_code form does not throw on a failed removal, so the caller gets the error
        // that stopped the installation.
        fs::remove_all(unpacked, ignored);
        throw;
    }
    // Once begun, the swap finishes (it takes moments), even when the game is closing.
    bundle_installer(admin).install(unpacked, *location.bundle);
}

json updater_service::download(const json& args, const progress_receiver& progress) {
    const available_update update = pending_update(args);
    // A second operation is refused at once instead of waiting. The lock lasts until the function
    // returns, so it covers the whole transfer.
    const std::unique_lock running(busy, std::try_to_lock);
    if (!running) {
        throw std::runtime_error("Another update is being downloaded or installed");
    }
    std::string archive = fetch_verified_archive(update, args, progress);
    // Taken only after the transfer, so the tables are not locked while the network is slow.
    // Downloads draw numbers from the same counter as updates, so no number stands for both.
    const std::lock_guard lock(handles_lock);
    const std::uint32_t rid = next_handle++;
    downloads.emplace(rid, std::move(archive));
    return rid;
}

json updater_service::install(const json& args) {
    // Called for its check alone: an unknown `rid` throws here. Which bytes are installed is
    // decided by `bytesRid`.
    pending_update(args);
    const std::uint32_t bytes_rid = handle_in(args, "bytesRid");
    // Comes before the bytes are taken from the table, so a refused call leaves the download there
    // for another try.
    const std::unique_lock running(busy, std::try_to_lock);
    if (!running) {
        throw std::runtime_error("Another update is being downloaded or installed");
    }
    std::string archive;
    {
        const std::lock_guard lock(handles_lock);
        const auto found = downloads.find(bytes_rid);
        if (found == downloads.end()) {
            throw std::runtime_error("no downloaded update has the handle " +
                                     std::to_string(bytes_rid));
        }
        // Installed at most once: the bytes leave the table here.
        archive = std::move(found->second);
        // If the installation fails after this, the handle is spent and the archive must be
        // downloaded again.
        downloads.erase(found);
    }
    install_archive(archive);
    return json();
}

json updater_service::download_and_install(const json& args, const progress_receiver& progress) {
    const available_update update = pending_update(args);
    // Held across both halves, so no other download or installation can come between them. The
    // archive gets no handle and is gone when the call ends.
    const std::unique_lock running(busy, std::try_to_lock);
    if (!running) {
        throw std::runtime_error("Another update is being downloaded or installed");
    }
    install_archive(fetch_verified_archive(update, args, progress));
    return json();
}

void updater_service::refuse_when_stopping() const {
    if (stopping) {
        throw std::runtime_error("The update was cancelled: the game is closing");
    }
}

// The order matters: the flag is up before the request is cancelled, so an operation that gets
// past its request still meets refuse_when_stopping, and the worker is stopped last so that it
// does not wait for a slow server. The destructor calls this again after an explicit stop.
void updater_service::stop() {
    stopping = true;
    http.cancel();
    worker.stop();
}

// The registered operations hold `this`, so the dispatcher must not run them once the service is
// destroyed.
void updater_service::register_operations(command_dispatcher& dispatcher, event_emitter emit) {
    const engine::Executor runs_on = worker.executor();
    const auto receiver_for = [emit](const json& args) -> progress_receiver {
        if (!args.contains("progressEvent") || !args.at("progressEvent").is_string()) {
            // A receiver that does nothing spares the download code a test for an empty function.
            return [](const json&) {};
        }
        // Holds its own copies of the emitter and the event name, so it depends neither on the
        // arguments nor on this function's locals.
        return [emit, event = args.at("progressEvent").get<std::string>()](const json& message) {
            emit(event, message);
        };
    };
    dispatcher.add(game::ops::UPDATER_CHECK, runs_on, [this](const json& args) {
        try {
            return check(args);
        } catch (const std::exception& error) {
            // Logged and thrown on: the log keeps a trace even if the caller ignores the failure.
            logger::info(std::string("update check failed: ") + error.what());
            throw;
        }
    });
    dispatcher.add(game::ops::UPDATER_DOWNLOAD, runs_on, [this, receiver_for](const json& args) {
        return download(args, receiver_for(args));
    });
    dispatcher.add(game::ops::UPDATER_INSTALL, runs_on,
                   [this](const json& args) { return install(args); });
    dispatcher.add(game::ops::UPDATER_DOWNLOAD_AND_INSTALL, runs_on,
                   [this, receiver_for](const json& args) {
                       return download_and_install(args, receiver_for(args));
                   });
}

}  // namespace host
