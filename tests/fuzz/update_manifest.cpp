// The update server's answer as the updater reads it: the body's JSON, the manifest's fields
// and whether it offers this program an update.
#include "host/updater/update_manifest.hpp"

#include <stdexcept>

#include "host/updater/available_update.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

using fuzzing::require;

// The version and date a manifest offers are shown and compared by their canonical texts,
// which must read back to the same values.
void check_canonical_texts(const host::update_manifest& manifest) {
    require(host::semantic_version::parse(manifest.version.to_string()) == manifest.version,
            "the offered version's text reads back to it");
    if (manifest.pub_date) {
        require(
            host::rfc3339_timestamp::parse(manifest.pub_date->to_string()) == *manifest.pub_date,
            "the publication date's text reads back to it");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const host::semantic_version CURRENT = host::semantic_version::parse("0.1.0");
    try {
        const host::update_manifest manifest =
            host::update_manifest::read(host::parse_manifest_body(fuzzing::as_text(data, size)));
        check_canonical_texts(manifest);
        if (const auto update = host::find_available_update(manifest, CURRENT, "linux-x86_64")) {
            require(host::semantic_version::parse(update->version) > CURRENT,
                    "only a newer version is offered");
        }
    } catch (const std::runtime_error&) {
        // A manifest refused with its reason is what a bad answer should cost.
    }
    return 0;
}
