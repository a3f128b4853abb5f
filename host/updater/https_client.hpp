#pragma once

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
// stalled or oversized body. what() is the transfer library's own description.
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
    // There is no total time limit; a transfer below 1 byte/s for this long is aborted.
    std::chrono::seconds stall_window{60};
    // A larger body fails the request; none for any size.
    std::optional<std::size_t> max_body_size;
    // Called for every piece of the body as it arrives: its size, and the total size when the
    // answer's Content-Length gave it.
    std::function<void(std::size_t piece_size, std::optional<std::uint64_t> total)> on_body_piece;
};

struct https_response {
    long status = 0;
    std::string reason;  // the status line's reason phrase, e.g. "Not Found"; may be empty
    std::optional<std::uint64_t> content_length;
    std::string body;
};

// Sends a GET and returns the final answer whatever its status, so the caller decides what a
// 404 or 500 means; throws https_error when no complete answer came.
https_response https_get(const https_request& request);

}  // namespace host
