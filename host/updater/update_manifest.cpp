/*
 * Turns the body of an update server's answer into a checked update_manifest in two steps.
 * parse_manifest_body makes JSON of the raw bytes under limits on size, nesting and repeated keys;
 * update_manifest::read then picks out the fields and validates them. Repeated keys have to be
 * caught in the first step, because a finished json object holds just one value per key. Problems
 * in either step go through fail and reach the caller as std::runtime_error.
 */
#include "host/updater/update_manifest.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <vector>

#include "host/updater/endpoint_url.hpp"

namespace host {

namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& reason) {
    throw std::runtime_error(reason);
}

// A key from the server's document as an error message shows it: between backticks, with
// quotes and control characters escaped so that a hostile key cannot forge log lines.
std::string shown(std::string_view key) {
    // The replace handler matters: with the default one, dump throws on a key that is not valid
    // UTF-8. The dump puts the key in double quotes, which substr drops, so a"b is shown as
    // `a\"b`.
    const std::string escaped = json(key).dump(-1, ' ', false, json::error_handler_t::replace);
    return '`' + escaped.substr(1, escaped.size() - 2) + '`';
}

// `object[key]` as a string; nothing when the key is missing or null. `qualifier` tells which
// object the key is read from, for the error message.
std::optional<std::string> optional_string(const json& object, const std::string& key,
                                           const std::string& qualifier) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return std::nullopt;
    }
    // An empty string passes and comes back as a set value; only a missing key or null counts as
    // absent.
    if (!found->is_string()) {
        fail("invalid value for `" + key + "`" + qualifier + ": expected a string");
    }
    return found->get<std::string>();
}

// The version may stand under `name` or `version`, but not both, even when one of them is null.
// Errors about a malformed value quote the key that was really used.
semantic_version read_version(const json& document) {
    const bool has_name = document.contains("name");
    if (has_name && document.contains("version")) {
        fail("duplicate field `version`");
    }
    const std::string key = has_name ? "name" : "version";
    const std::optional<std::string> text = optional_string(document, key, "");
    if (!text) {
        fail("the `version` field was not set on the updater response");
    }
    // Skips leading "v"s: "v1.2.3" gives 1 and parses "1.2.3". For an empty text or one of only
    // "v"s the search returns npos, which min turns into the text's size; substr would otherwise
    // throw std::out_of_range, which the handler below does not catch.
    const std::size_t first = std::min(text->find_first_not_of('v'), text->size());
    try {
        return semantic_version::parse(std::string_view{*text}.substr(first));
    } catch (const std::runtime_error& error) {
        fail("invalid value for `" + key + "`: " + error.what());
    }
}

// The date is optional, but a malformed one rejects the whole manifest instead of being dropped.
std::optional<rfc3339_timestamp> read_pub_date(const json& document) {
    const std::optional<std::string> text = optional_string(document, "pub_date", "");
    if (!text) {
        return std::nullopt;
    }
    try {
        return rfc3339_timestamp::parse(*text);
    } catch (const std::runtime_error& error) {
        fail(std::string{"invalid value for `pub_date`: "} + error.what());
    }
}

// The `url` and `signature` of the top-level document (`platform` empty) or of the record of
// one platform.
release_archive read_archive(const json& record, const std::string& platform) {
    // `platform` arrives already in backticks from shown, so it is joined in as it is: "the `url`
    // field was not set on the `linux-x86_64` platform".
    const std::string owner =
        platform.empty() ? "the updater response" : "the " + platform + " platform";
    const std::string qualifier = platform.empty() ? "" : " of the " + platform + " platform";
    std::optional<std::string> url = optional_string(record, "url", qualifier);
    if (!url) {
        fail("the `url` field was not set on " + owner);
    }
    try {
        require_absolute_url(*url);
    } catch (const std::runtime_error& error) {
        fail("invalid value for `url`" + qualifier + ": " + error.what());
    }
    std::optional<std::string> signature = optional_string(record, "signature", qualifier);
    if (!signature) {
        fail("the `signature` field was not set on " + owner);
    }
    return {std::move(*url), std::move(*signature)};
}

// A `platforms` object wins over a top-level `url` and `signature`, which are then not read at
// all. An empty object yields an empty map, not the top-level archive.
std::variant<platform_archives, release_archive> read_archives(const json& document) {
    const auto platforms = document.find("platforms");
    if (platforms == document.end() || platforms->is_null()) {
        return read_archive(document, "");
    }
    if (!platforms->is_object()) {
        fail("invalid value for `platforms`: expected an object");
    }
    platform_archives archives;
    // Records of other platforms are checked too, so one bad entry makes the manifest invalid for
    // everyone.
    for (const auto& [key, record] : platforms->items()) {
        const std::string platform = shown(key);
        if (!record.is_object()) {
            fail("invalid value for the " + platform + " platform: expected an object");
        }
        // Stored under the raw key, since lookups by platform key must match it; the escaped form
        // serves messages only.
        archives.emplace(key, read_archive(record, platform));
    }
    return archives;
}

}  // namespace

update_manifest update_manifest::read(json document) {
    // Without this test an array or a string would be reported as lacking a version, as lookups in
    // it find nothing.
    if (!document.is_object()) {
        fail("the updater response is not a JSON object");
    }
    update_manifest manifest;
    manifest.version = read_version(document);
    manifest.notes = optional_string(document, "notes", "");
    manifest.pub_date = read_pub_date(document);
    manifest.archives = read_archives(document);
    // Moved last, because the readers above still need the document.
    manifest.raw_json = std::move(document);
    return manifest;
}

json parse_manifest_body(std::string_view body) {
    if (body.size() > MAX_MANIFEST_SIZE) {
        fail("the updater response is larger than " + std::to_string(MAX_MANIFEST_SIZE) + " bytes");
    }
    // The keys met so far in each object still open, innermost last.
    std::vector<std::set<std::string, std::less<>>> open_objects;
    // Counts objects and arrays alike, while open_objects holds objects only, so the two can
    // differ: in {"a":[{}]} the depth reaches 3 with two sets open.
    int depth = 0;
    // What fail throws in here is no json::exception, so it passes through the handler around
    // json::parse unchanged.
    const json::parser_callback_t check = [&open_objects, &depth](int, json::parse_event_t event,
                                                                  json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
                open_objects.emplace_back();
                [[fallthrough]];
            case json::parse_event_t::array_start:
                // Counted before the comparison: with a limit of 32, the 32nd level passes and the
                // 33rd fails.
                if (++depth > MAX_MANIFEST_DEPTH) {
                    fail("the updater response is nested deeper than " +
                         std::to_string(MAX_MANIFEST_DEPTH) + " levels");
                }
                break;
            case json::parse_event_t::object_end:
                open_objects.pop_back();
                [[fallthrough]];
            case json::parse_event_t::array_end:
                --depth;
                break;
            case json::parse_event_t::key: {
                const auto& key = parsed.get_ref<const std::string&>();
                // Each object has its own set, so two platforms may both have a `url`. A key event
                // comes only inside an object, so back() always has a set to return.
                if (!open_objects.back().insert(key).second) {
                    fail("duplicate field " + shown(key));
                }
                break;
            }
            case json::parse_event_t::value:
                break;
        }
        return true;
    };
    // Not only syntax errors: a number too large for a double is reported as out of range.
    try {
        return json::parse(body, check);
    } catch (const json::exception& error) {
        fail(error.what());
    }
}

}  // namespace host
