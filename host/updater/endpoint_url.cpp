/*
 * Builds the address for a manifest request from a configured template and has libcurl's URL
 * parser judge the outcome. resolve_endpoint fills the placeholders by plain text substitution and
 * then passes the finished text to require_absolute_url. It does not check for https:
 * require_secure_endpoint does that on the configured text, and callers have to call it
 * themselves.
 */
#include "host/updater/endpoint_url.hpp"

#include <curl/curl.h>

#include <memory>
#include <stdexcept>

namespace host {

namespace {

bool is_unreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Every byte but the unreserved characters as %XX, so "0.1.13" stays as it is.
std::string percent_encode(std::string_view text) {
    constexpr char HEX[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        if (is_unreserved(c)) {
            encoded += c;
        } else {
            // The unsigned cast keeps bytes from 0x80 up from becoming negative indexes. '+' is
            // 0x2B, so it picks HEX[2] and HEX[11] and gives "%2B".
            const auto byte = static_cast<unsigned char>(c);
            encoded += {'%', HEX[byte >> 4], HEX[byte & 0xF]};
        }
    }
    return encoded;
}

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
    // The search resumes behind the inserted value, so a value that contains the placeholder is
    // not expanded again and the loop ends.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

void require_secure_endpoint(std::string_view endpoint) {
    const std::size_t colon = endpoint.find(':');
    if (colon == std::string_view::npos ||
        !equals_ignoring_case(endpoint.substr(0, colon), "https")) {
        throw std::runtime_error(
            "The configured updater endpoint must use a secure protocol like `https`.");
    }
}

std::string resolve_endpoint(std::string_view endpoint, const endpoint_values& values) {
    // A version like "1.0.0+5" goes in as "1.0.0%2B5"; target and arch are inserted unencoded.
    const std::string version = percent_encode(values.current_version);
    std::string address{endpoint};
    replace_all(address, "%7B%7Bcurrent_version%7D%7D", version);
    replace_all(address, "%7B%7Btarget%7D%7D", values.target);
    replace_all(address, "%7B%7Barch%7D%7D", values.arch);
    replace_all(address, "{{current_version}}", version);
    replace_all(address, "{{target}}", values.target);
    replace_all(address, "{{arch}}", values.arch);
    require_absolute_url(address);
    return address;
}

void require_absolute_url(const std::string& text) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url{curl_url(), &curl_url_cleanup};
    if (!url) {
        throw std::bad_alloc();
    }
    // The parser reads up to the first NUL, which a JSON string may hold.
    const CURLUcode result = text.find('\0') != std::string::npos
                                 ? CURLUE_MALFORMED_INPUT
                                 : curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0);
    if (result != CURLUE_OK) {
        throw std::runtime_error(curl_url_strerror(result));
    }
}

}  // namespace host
