#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

// A request that got no complete answer: no connection, a refused certificate or address, a
// stalled, slow or oversized answer, a cancelled request. what() says why.
class https_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct https_request {
    std::string url;  // only https, and redirects are followed only to https
    std::string accept;
    std::string user_agent;
    // Further "Name: value" header lines the caller supplied.
    std::vector<std::string> extra_headers;
    // A PEM file of certificates trusted besides the system's store; empty for none.
    std::filesystem::path extra_ca_file;
    // The whole request, redirects and body included, ends within this time.
    std::chrono::milliseconds time_limit{std::chrono::seconds(30)};
    // A transfer below 1 byte/s for this long is aborted.
    std::chrono::seconds stall_window{60};
    // A larger successful body fails the request, as soon as its Content-Length announces it or
    // its bytes pass the size; none for any size.
    std::optional<std::size_t> max_body_size;
    // Called for every piece of a successful (2xx) body as it arrives: its size, and the total
    // size when the answer's Content-Length gave it.
    std::function<void(std::size_t piece_size, std::optional<std::uint64_t> total)> on_body_piece;
};

struct https_response {
    long status = 0;
    // The reason phrase, e.g. "Not Found": the status line's, or the standard one for the code
    // when the protocol carries none (HTTP/2); may be empty.
    std::string reason;
    std::optional<std::uint64_t> content_length;
    // The whole body of a 2xx answer; at most MAX_ERROR_BODY_SIZE bytes of any other.
    std::string body;
};

// HTTPS GETs, one at a time, that a call from another thread cancels at once.
class https_client {
public:
    // Redirects followed before a request fails.
    static constexpr long MAX_REDIRECTS = 5;
    // What is kept of a body that is not the answer asked for (a 404 page, say).
    static constexpr std::size_t MAX_ERROR_BODY_SIZE = 4096;

    https_client();
    ~https_client();
    https_client(const https_client&) = delete;
    https_client& operator=(const https_client&) = delete;

    // Sends a GET and returns the final answer whatever its status, so the caller decides what
    // a 404 or 500 means; throws https_error when no complete answer came. Never throws from
    // within the transfer library's callbacks: what on_body_piece throws is thrown from here.
    https_response get(const https_request& request);

    // Ends the request in flight, and every later one, with an https_error. Any thread.
    void cancel();

private:
    void* multi;  // the transfer library's multi handle
    std::atomic<bool> cancelled{false};
};

}  // namespace host
