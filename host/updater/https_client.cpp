/*
 * Runs an HTTPS GET on libcurl's multi interface, with a transfer object on get()'s stack as the
 * state its callbacks share. Header lines set the status of the answer being read, and that status
 * decides whether body bytes are kept as the wanted body or as the start of an error page.
 * Exceptions must not cross curl's C code, so a callback records its reason in the transfer and
 * aborts, and get() throws after the loop. cancel() uses only the atomic flag and the multi
 * handle's wakeup, which lets it run on another thread.
 */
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

#include "host/updater/http_reason_phrase.hpp"

namespace host {
namespace {

// The transfer's state as its callbacks see it.
struct transfer {
    explicit transfer(const https_request& sent) : request(sent) {}

    // A reference, not a copy: the request has to outlive the transfer.
    const https_request& request;
    https_response response;
    long answer_status = 0;  // the status of the answer whose header is being read
    bool body_too_large = false;
    bool error_body_cut = false;  // the error body's first bytes are in, the rest is not wanted
    bool extra_ca_unreadable = false;
    std::exception_ptr receiver_failure;  // thrown within a callback, rethrown once curl returns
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
    // Nineteen digits is the longest length that cannot overflow: 9999999999999999999 is still
    // below 2^64. Signs, inner spaces and empty text give no value instead of an error.
    if (text.empty() || text.size() > 19 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        })) {
        return std::nullopt;
    }
    return std::stoull(std::string(text));
}

bool is_success(long status) {
    return status >= 200 && status <= 299;
}

std::string too_large_text(std::size_t limit) {
    return "The answer is larger than the limit of " + std::to_string(limit) + " bytes";
}

// Each answer of a redirect chain starts with its status line; only the last one is kept.
void read_header_line(transfer& state, std::string_view line) {
    if (starts_with_ignoring_case(line, "HTTP/")) {
        // A redirect's length must not be taken for that of the answer after it.
        state.response.content_length.reset();
        const auto code_start = line.find(' ');
        // In "HTTP/1.1 404 Not Found" the spaces at 8 and 12 enclose "404", and the rest is the
        // reason. Without a second space code_end is npos, the substr length below is clamped to
        // the line's end, and the reason stays empty.
        const auto code_end =
            code_start == std::string_view::npos ? code_start : line.find(' ', code_start + 1);
        const auto code = code_start == std::string_view::npos
                              ? std::string_view()
                              : trimmed(line.substr(code_start + 1, code_end - code_start - 1));
        // An unreadable code becomes 0, which is no success, so a body that follows is treated as
        // an error page.
        state.answer_status = static_cast<long>(unsigned_decimal(code).value_or(0));
        state.response.reason = code_end == std::string_view::npos
                                    ? std::string()
                                    : std::string(trimmed(line.substr(code_end + 1)));
    } else if (starts_with_ignoring_case(line, "content-length:")) {
        state.response.content_length =
            unsigned_decimal(trimmed(line.substr(std::string_view("content-length:").size())));
        const auto& cap = state.request.max_body_size;
        // Only successful answers are held to the cap here; a long error page is cut in
        // take_body_piece instead. With a cap of 1000, an announced 1000 passes and 1001 aborts.
        if (cap && is_success(state.answer_status) && state.response.content_length &&
            *state.response.content_length > *cap) {
            state.body_too_large = true;
        }
    }
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& state = *static_cast<transfer*>(user);
    try {
        read_header_line(state, std::string_view(data, size * count));
    } catch (...) {
        state.receiver_failure = std::current_exception();
        return 0;  // aborts the transfer
    }
    // Returning a count other than the one received tells curl to abort the transfer.
    return state.body_too_large ? 0 : size * count;
}

// Returns false when the transfer is to stop.
bool take_body_piece(transfer& state, std::string_view piece) {
    std::string& body = state.response.body;
    if (!is_success(state.answer_status)) {
        // Only the start of an error page is of interest, and it is no progress.
        const std::size_t room = https_client::MAX_ERROR_BODY_SIZE - body.size();
        body.append(piece.substr(0, room));
        state.error_body_cut = piece.size() >= room;
        return !state.error_body_cut;
    }
    const auto& cap = state.request.max_body_size;
    // Comparing with the remaining room avoids the overflow an addition could have. With a cap of
    // 10 and 8 bytes held, a piece of 3 exceeds the 2 left and is dropped whole.
    if (cap && piece.size() > *cap - body.size()) {
        state.body_too_large = true;
        return false;
    }
    body.append(piece);
    if (state.request.on_body_piece) {
        state.request.on_body_piece(piece.size(), state.response.content_length);
    }
    return true;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& state = *static_cast<transfer*>(user);
    try {
        return take_body_piece(state, std::string_view(data, size * count)) ? size * count : 0;
    } catch (...) {
        state.receiver_failure = std::current_exception();
        return 0;  // aborts the transfer
    }
}

// Adds the extra CA file's certificates to the connection's store, next to the system's.
CURLcode on_ssl_context(CURL*, void* ssl_context, void* user) {
    auto& state = *static_cast<transfer*>(user);
    // The context keeps ownership of the store, so it is not freed here.
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context));
    if (X509_STORE_load_file(store, state.request.extra_ca_file.c_str()) != 1) {
        // curl would report only an aborted callback; the flag lets get() name the file.
        state.extra_ca_unreadable = true;
        return CURLE_ABORTED_BY_CALLBACK;
    }
    return CURLE_OK;
}

void initialize_curl_once() {
    static std::once_flag once;
    // If the initialisation throws, call_once leaves the flag unset, so the next client tries
    // again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw https_error("The HTTPS client could not be initialised");
        }
    });
}

// curl keeps the pointers to the header list, the error buffer and the transfer, so all three must
// live until the transfer has ended.
void set_options(CURL* handle, const https_request& request, transfer& state, curl_slist* headers,
                 char* error_text) {
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, https_client::MAX_REDIRECTS);
    // Keeps curl from using signals for its timeouts, which would affect the whole process and its
    // other threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, request.user_agent.c_str());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.time_limit.count()));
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
}

}  // namespace

https_client::https_client() {
    initialize_curl_once();
    multi = curl_multi_init();
    if (multi == nullptr) {
        throw https_error("The HTTPS client could not be initialised");
    }
}

https_client::~https_client() {
    curl_multi_cleanup(static_cast<CURLM*>(multi));
}

void https_client::cancel() {
    // The flag is set before the wakeup, so the loop in get() finds it set when its wait returns.
    cancelled = true;
    curl_multi_wakeup(static_cast<CURLM*>(multi));
}

https_response https_client::get(const https_request& request) {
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
    set_options(handle, request, state, headers.get(), error_text);

    // The transfer runs in the multi interface, whose wait cancel() can wake.
    auto* transfers = static_cast<CURLM*>(multi);
    curl_multi_add_handle(transfers, handle);
    CURLcode result = CURLE_OK;
    bool done = false;
    // Each round lets curl do what it can without blocking, which runs the callbacks on this
    // thread, then collects the finished message. Otherwise it waits for socket activity, a wakeup
    // or at most one second.
    while (!done && !cancelled) {
        int running = 0;
        if (curl_multi_perform(transfers, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(transfers, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
                result = message->data.result;
                done = true;
            }
        }
        if (!done) {
            curl_multi_poll(transfers, nullptr, 0, 1000, nullptr);
        }
    }
    // The easy handle has to leave the multi handle before its owner frees it, so this precedes
    // every throw below.
    curl_multi_remove_handle(transfers, handle);

    // This check comes first because a cancelled loop can leave result at CURLE_OK, which would
    // pass for a complete answer.
    if (cancelled) {
        throw https_error("The request was cancelled");
    }
    // The reasons the callbacks recorded are tested before result, where they would show up only
    // as a general write or callback error.
    if (state.receiver_failure) {
        std::rethrow_exception(state.receiver_failure);
    }
    if (state.body_too_large) {
        throw https_error(too_large_text(*request.max_body_size));
    }
    if (state.extra_ca_unreadable) {
        throw https_error("The extra CA file could not be read: " + request.extra_ca_file.string());
    }
    // A write error caused by cutting an error page is intended: the answer is returned with its
    // status and the part of the body that was kept.
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && state.error_body_cut)) {
        throw https_error(error_text[0] != '\0' ? error_text : curl_easy_strerror(result));
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &state.response.status);
    if (state.response.reason.empty()) {
        state.response.reason = standard_reason_phrase(state.response.status);
    }
    // The response is a member of state, not a local of its own, so without the move it would be
    // copied.
    return std::move(state.response);
}

}  // namespace host
