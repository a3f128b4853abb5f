#pragma once

#include <string>
#include <string_view>

namespace host {

// What the placeholders of the update endpoint stand for.
struct endpoint_values {
    std::string_view current_version;
    std::string_view target;  // "linux", "darwin"
    std::string_view arch;    // "x86_64", "aarch64"
};

// Throws std::runtime_error("The configured updater endpoint must use a secure protocol like
// `https`.") unless the configured endpoint's scheme is https (in any letter case, as URL
// schemes are).
void require_secure_endpoint(std::string_view endpoint);

// The address to ask for the manifest: "{{current_version}}", "{{target}}" and "{{arch}}" in
// `endpoint` replaced, their percent-encoded forms ("%7B%7Btarget%7D%7D") first; the current
// version is percent-encoded. Throws std::runtime_error when the result is not an absolute URL.
std::string resolve_endpoint(std::string_view endpoint, const endpoint_values& values);

// Throws std::runtime_error saying why when `text` is not an absolute URL of a scheme the HTTP
// client can fetch.
void require_absolute_url(const std::string& text);

}  // namespace host
