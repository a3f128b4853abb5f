// The minisign public-key and signature files as the updater checks an archive with them. The
// input holds the key file's text, the signature file's text and the signed bytes, each ended
// by a NUL byte; the texts are handed over in base64, as the build settings and the manifest
// carry them.
#include <sodium.h>

#include <span>
#include <string>
#include <vector>

#include "host/updater/minisign_verifier.hpp"
#include "tests/fuzz/fuzz_check.hpp"
#include "tests/host/updater/base64_text.hpp"

namespace {

using host::testing::base64;

// The next NUL-ended part of `input`, or the rest when no NUL is left.
std::string_view next_part(std::string_view& input) {
    const std::size_t end = std::min(input.find('\0'), input.size());
    const std::string_view part = input.substr(0, end);
    input.remove_prefix(std::min(end + 1, input.size()));
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::require(sodium_init() >= 0, "libsodium starts");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzzing::as_text(data, size);
    const std::string key = base64(next_part(input));
    const std::string signature = base64(next_part(input));
    const std::span<const std::byte> signed_bytes(reinterpret_cast<const std::byte*>(input.data()),
                                                  input.size());
    try {
        host::verify_minisign(signed_bytes, signature, key);
    } catch (const host::signature_error&) {
        // A signature refused with its reason is what a bad file should cost.
    }
    // The whole input as the signature's base64, as a hostile manifest may give it, so that
    // the outer decoding meets arbitrary text too.
    try {
        host::verify_minisign(signed_bytes, fuzzing::as_text(data, size), key);
    } catch (const host::signature_error&) {
    }
    return 0;
}
