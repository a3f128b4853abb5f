#include "host/updater/https_client.hpp"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>

namespace host {
namespace {

struct transfer {
    explicit transfer(const https_request& sent) : request(sent) {}

    const https_request& request;
    https_response response;
    bool body_too_large = false;
    bool extra_ca_unreadable = false;
    std::exception_ptr receiver_failure;  // thrown by on_body_piece, rethrown once curl returns
};

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::optional<std::uint64_t> unsigned_decimal(std::string_view text) {
    if (text.empty() || text.size() > 19 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        })) {
        return std::nullopt;
    }
    return std::stoull(std::string(text));
}

// Each answer of a redirect chain starts with its status line; only the last one is kept.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& state = *static_cast<transfer*>(user);
    const std::string_view line(data, size * count);
    if (starts_with_ignoring_case(line, "HTTP/")) {
        state.response.content_length.reset();
        const auto code_start = line.find(' ');
        const auto reason_start =
            code_start == std::string_view::npos ? code_start : line.find(' ', code_start + 1);
        state.response.reason = reason_start == std::string_view::npos
                                    ? std::string()
                                    : std::string(trimmed(line.substr(reason_start + 1)));
    } else if (starts_with_ignoring_case(line, "content-length:")) {
        state.response.content_length =
            unsigned_decimal(trimmed(line.substr(std::string_view("content-length:").size())));
    }
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& state = *static_cast<transfer*>(user);
    const size_t piece = size * count;
    const auto& cap = state.request.max_body_size;
    if (cap && piece > *cap - state.response.body.size()) {
        state.body_too_large = true;
        return 0;  // aborts the transfer
    }
    state.response.body.append(data, piece);
    if (state.request.on_body_piece) {
        try {
            state.request.on_body_piece(piece, state.response.content_length);
        } catch (...) {
            state.receiver_failure = std::current_exception();
            return 0;
        }
    }
    return piece;
}

// Adds the extra CA file's certificates to the connection's store, next to the system's.
CURLcode on_ssl_context(CURL*, void* ssl_context, void* user) {
    auto& state = *static_cast<transfer*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context));
    if (X509_STORE_load_file(store, state.request.extra_ca_file.c_str()) != 1) {
        state.extra_ca_unreadable = true;
        return CURLE_ABORTED_BY_CALLBACK;
    }
    return CURLE_OK;
}

void initialize_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw https_error("The HTTPS client could not be initialised");
        }
    });
}

}  // namespace

https_response https_get(const https_request& request) {
    initialize_curl_once();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    if (!curl) {
        throw https_error("The HTTPS client could not be initialised");
    }
    transfer state(request);
    char error_text[CURL_ERROR_SIZE] = {};
    const std::string accept_header = "Accept: " + request.accept;
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, accept_header.c_str()), curl_slist_free_all);
    for (const std::string& line : request.extra_headers) {
        curl_slist_append(headers.get(), line.c_str());
    }

    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, request.user_agent.c_str());
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(request.stall_window.count()));
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state);
    if (!request.extra_ca_file.empty()) {
        curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, on_ssl_context);
        curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, &state);
    }

    const CURLcode result = curl_easy_perform(handle);
    if (state.receiver_failure) {
        std::rethrow_exception(state.receiver_failure);
    }
    if (state.body_too_large) {
        throw https_error("The answer is larger than " + std::to_string(*request.max_body_size) +
                          " bytes");
    }
    if (state.extra_ca_unreadable) {
        throw https_error("The extra CA file could not be read: " + request.extra_ca_file.string());
    }
    if (result != CURLE_OK) {
        throw https_error(error_text[0] != '\0' ? error_text : curl_easy_strerror(result));
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &state.response.status);
    return std::move(state.response);
}

}  // namespace host
