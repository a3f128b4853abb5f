#pragma once

#include <sodium.h>

#include <string>
#include <string_view>

namespace host::testing {

// The standard base64 text of some bytes, as the build settings and manifests carry keys and
// signatures.
inline std::string base64(std::string_view bytes) {
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();  // the terminating NUL
    return text;
}

}  // namespace host::testing
