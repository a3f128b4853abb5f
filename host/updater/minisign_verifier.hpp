#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace host {

// An update archive whose signature does not hold; what() is the reason as the user reads it.
class signature_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Returns the trusted comment (without its "trusted comment: " prefix) when `signature_base64` is
// a valid minisign signature of `data` made with the key of `public_key_base64`; throws
// signature_error saying why otherwise.
//
// `public_key_base64` is the base64 of a minisign public-key file's text and `signature_base64`
// the base64 of a ".minisig" file's text. Both the plain ("Ed") and the BLAKE2b-512 pre-hashed
// ("ED") signature are accepted, and the trusted comment must carry a valid global signature.
std::string verify_minisign(std::span<const std::byte> data, std::string_view signature_base64,
                            std::string_view public_key_base64);

}  // namespace host
