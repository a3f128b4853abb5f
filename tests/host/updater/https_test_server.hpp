#pragma once

#include <openssl/ssl.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace host {

// A test CA and a certificate for 127.0.0.1 and localhost signed by it, made by the openssl
// command in `folder`.
struct test_certificates {
    std::filesystem::path ca;
    std::filesystem::path server_certificate;
    std::filesystem::path server_key;
};
test_certificates make_test_certificates(const std::filesystem::path& folder);

// An HTTPS server on the loopback address, one connection at a time on its own thread. Paths:
//   /ok         200 "hello" with Content-Length
//   /unsized    200 "streamed without a length" without Content-Length, ended by closing
//   /empty      204
//   /missing    404 Not Found
//   /broken     500 Internal Server Error
//   /stalled    200 promising 100 bytes, sends 5 and then nothing until the client leaves
//   /to-http    302 to the same server's /ok over plain http
//   /large      200 with 1000 bytes
//   /drip       200 promising 1000 bytes, sent one every half second; so do paths below it
//   /endless    200 without Content-Length, bytes without end
//   /announced-huge  200 promising 1.2 GB, bytes without end
//   /large-missing   404 with a 100000-byte page
//   /no-reason  404 without a reason phrase, as HTTP/2 answers
//   /loop       302 to itself
//   /hop/N      302 to /hop/N-1, and /hop/1 to /ok: N redirects
// and any path given to `serve`, which a fixed path's answer gives way to; other paths are
// answered from the folder given to `serve_folder`, when there is one.
class https_test_server {
public:
    explicit https_test_server(const test_certificates& certificates);
    ~https_test_server();
    https_test_server(const https_test_server&) = delete;
    https_test_server& operator=(const https_test_server&) = delete;

    std::string url(std::string_view path) const;
    // Answers `path` with 200 and `body`, with or without a Content-Length.
    void serve(const std::string& path, std::string body, bool with_length = true);
    // Answers the paths no other rule answers with the files below `root`.
    void serve_folder(std::filesystem::path root);
    // The head of the last request read, as sent.
    std::string last_request() const;

private:
    void serve();
    void answer(SSL* ssl);

    SSL_CTX* context;
    int listener;
    int port;
    mutable std::mutex request_mutex;  // guards the request head and the served bodies
    std::string request_head;
    std::map<std::string, std::pair<std::string, bool>> served;
    std::filesystem::path folder;
    std::thread thread;
};

}  // namespace host
