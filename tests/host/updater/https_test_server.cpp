/*
 * Makes a throwaway CA and server certificate with the openssl command, and runs a small TLS
 * server with them. The constructor binds a free loopback port and starts one thread, which
 * accepts a connection, does the handshake, reads one request head, answers by path and closes.
 * Tests add their own answers and read the last request from their thread, so that state is
 * guarded by a mutex. The destructor shuts the listening socket down to make the thread leave its
 * loop.
 */
#include "tests/host/updater/https_test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "tests/host/temp_folder.hpp"

namespace host {
namespace {

// Goes through the shell with error output hidden; any exit status but 0 throws, so a fixture that
// cannot be built stops the tests early.
void run(const std::string& command) {
    if (std::system((command + " 2>/dev/null").c_str()) != 0) {
        throw std::runtime_error("test fixture command failed: " + command);
    }
}

// False when the client left.
bool send_all(SSL* ssl, std::string_view data) {
    // Drops what was written and goes on with the rest. Empty data counts as sent without a write.
    while (!data.empty()) {
        const int written = SSL_write(ssl, data.data(), static_cast<int>(data.size()));
        if (written <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// One byte every half second, `count` of them or until the client leaves.
void drip(SSL* ssl, int count) {
    // With a count of 1000 this holds the server's only thread for up to 500 seconds, unless a
    // failed write shows that the client left.
    for (int sent = 0; sent < count && send_all(ssl, "x"); ++sent) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

// The same redirect, or the next of a chain "/hop/N" that ends at "/ok".
std::string redirect_to(std::string_view location) {
    // Closing matters here: the server takes one connection at a time, so the next hop can only be
    // served once this one is over.
    return "HTTP/1.1 302 Found\r\nLocation: " + std::string(location) +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

std::string status_only(std::string_view status) {
    return "HTTP/1.1 " + std::string(status) + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

std::string with_body(std::string_view status, const std::string& body) {
    return "HTTP/1.1 " + std::string(status) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

}  // namespace

test_certificates make_test_certificates(const std::filesystem::path& folder) {
    const auto config = folder / "openssl.cnf";
    // A configuration of its own keeps the result independent of the machine's openssl settings.
    // "ca" and "server" are the extension sections that the commands below pick by name.
    write_text(config,
               "[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = Updater Test CA\n"
               "[ca]\nbasicConstraints = critical,CA:TRUE\nkeyUsage = critical,keyCertSign\n"
               "[server]\nbasicConstraints = CA:FALSE\n"
               "subjectAltName = IP:127.0.0.1,DNS:localhost\n");
    const test_certificates made{folder / "ca.pem", folder / "server.pem", folder / "server.key"};
    // Keeps spaces in a path from splitting the shell command; the path itself must hold no single
    // quote.
    const auto quoted = [](const std::filesystem::path& path) { return "'" + path.string() + "'"; };
    const std::string new_key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // First the self-signed CA, since its key and certificate sign the server's below. The keys
    // have no passphrase, so openssl never stops to ask for one.
    run("openssl req -x509 -config " + quoted(config) + " -extensions ca" + new_key + " -keyout " +
        quoted(folder / "ca.key") + " -out " + quoted(made.ca) + " -days 2");
    // Makes the server's key and a signing request; -subj takes the place of the CA's name from
    // the configuration.
    run("openssl req -new -config " + quoted(config) + " -subj /CN=localhost" + new_key +
        " -keyout " + quoted(made.server_key) + " -out " + quoted(folder / "server.csr"));
    // The extensions are passed in here because signing does not copy them from the request by
    // default. Without the subjectAltName a client would reject the certificate for 127.0.0.1.
    run("openssl x509 -req -in " + quoted(folder / "server.csr") + " -CA " + quoted(made.ca) +
        " -CAkey " + quoted(folder / "ca.key") + " -CAcreateserial -days 2 -extfile " +
        quoted(config) + " -extensions server -out " + quoted(made.server_certificate));
    return made;
}

https_test_server::https_test_server(const test_certificates& certificates)
    : context(SSL_CTX_new(TLS_server_method())), listener(socket(AF_INET, SOCK_STREAM, 0)) {
    std::signal(SIGPIPE, SIG_IGN);  // a client that leaves mid-answer must not end the test
    if (SSL_CTX_use_certificate_file(context, certificates.server_certificate.c_str(),
                                     SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, certificates.server_key.c_str(), SSL_FILETYPE_PEM) !=
            1) {
        throw std::runtime_error("test server: cannot load its certificate");
    }
    // The port stays 0, so the system picks a free one and test runs side by side do not collide.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The calls run in this order and stop at the first failure. The last one overwrites `address`
    // with the port actually given.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 8) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("test server: cannot listen on the loopback address");
    }
    port = ntohs(address.sin_port);
    // Started last, when all that the thread uses is set. The socket already listens, so a client
    // may connect at once and wait in the queue.
    thread = std::thread([this] { serve(); });
}

https_test_server::~https_test_server() {
    shutdown(listener, SHUT_RDWR);  // wakes the blocked accept
    // Waits for an answer still being sent. Only then may the socket be closed and the context
    // freed, as the thread uses both.
    thread.join();
    close(listener);
    SSL_CTX_free(context);
}

// The path must start with a slash. The numeric address is one of the names in the certificate.
std::string https_test_server::url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(port) + std::string(path);
}

void https_test_server::serve(const std::string& path, std::string body, bool with_length) {
    const std::lock_guard lock(request_mutex);
    // A second call for the same path replaces the first body.
    served[path] = {std::move(body), with_length};
}

void https_test_server::serve_folder(std::filesystem::path root) {
    const std::lock_guard lock(request_mutex);
    folder = std::move(root);
}

std::string https_test_server::last_request() const {
    // Returns a copy made under the lock, because the server thread overwrites the head with each
    // request.
    const std::lock_guard lock(request_mutex);
    return request_head;
}

void https_test_server::serve() {
    for (;;) {
        const int connection = accept(listener, nullptr, nullptr);
        // A failed accept is how the thread ends: the destructor's shutdown causes it.
        if (connection < 0) {
            return;
        }
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, connection);
        // After a failed handshake there is no session to answer or shut down, but the cleanup
        // below still runs and the loop goes on.
        if (SSL_accept(ssl) == 1) {  // fails when the client refuses the certificate
            answer(ssl);
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        // Freeing the SSL object does not close a descriptor set with SSL_set_fd.
        close(connection);
    }
}

void https_test_server::answer(SSL* ssl) {
    std::string head;
    char buffer[1024];
    // The empty line that ends the head may be split between two reads, so the search covers all
    // the text gathered so far.
    while (head.find("\r\n\r\n") == std::string::npos) {
        const int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        head.append(buffer, static_cast<std::size_t>(got));
    }
    // The path lies between the first two spaces: in "GET /hop/3 HTTP/1.1" it starts at 4 and the
    // next space is at 10, giving the six characters "/hop/3". A query would stay part of it.
    const auto path_start = head.find(' ') + 1;
    const std::string path = head.substr(path_start, head.find(' ', path_start) - path_start);
    // Filled with copies under the lock and used after it is released, so a slow answer does not
    // block tests that call the server meanwhile.
    std::optional<std::pair<std::string, bool>> given;
    std::filesystem::path file;
    {
        const std::lock_guard lock(request_mutex);
        request_head = head;
        if (const auto found = served.find(path); found != served.end()) {
            given = found->second;
        }
        // Only plain names below the folder: no "..", no sub-folders.
        if (!folder.empty() && path.size() > 1 && path.find('/', 1) == std::string::npos &&
            path.find("..") == std::string::npos) {
            // Dropping the slash is needed: joining an absolute path would discard the folder.
            file = folder / path.substr(1);
        }
    }
    // A body given for the path comes before a file of that name.
    if (!given && !file.empty() && std::filesystem::is_regular_file(file)) {
        given = std::pair{read_text(file), true};
    }

    if (given && given->second) {
        send_all(ssl, with_body("200 OK", given->first));
    } else if (given) {
        // With no Content-Length, closing the connection is what marks the end of the body.
        send_all(ssl, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        send_all(ssl, given->first);
    } else if (path == "/ok") {
        send_all(ssl, with_body("200 OK", "hello"));
    } else if (path == "/unsized") {
        send_all(ssl, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        send_all(ssl, "streamed ");
        send_all(ssl, "without a length");
    } else if (path == "/empty") {
        send_all(ssl, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    } else if (path == "/missing") {
        send_all(ssl, with_body("404 Not Found", "no such file"));
    } else if (path == "/broken") {
        send_all(ssl, with_body("500 Internal Server Error", "oops"));
    } else if (path == "/stalled") {
        // Five of the promised 100 bytes, so the client keeps waiting for the rest.
        send_all(ssl, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst");
        SSL_read(ssl, buffer, sizeof buffer);  // returns when the client gives up and closes
    } else if (path == "/to-http") {
        send_all(ssl, "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(port) +
                          "/ok\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else if (path == "/large") {
        send_all(ssl, with_body("200 OK", std::string(1000, 'x')));
    } else if (path == "/drip" || path.starts_with("/drip/")) {
        send_all(ssl, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
        drip(ssl, 1000);
    } else if (path == "/endless") {
        send_all(ssl, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        const std::string block(65536, 'x');
        // The condition does the sending; the loop ends when a write fails because the client
        // left.
        while (send_all(ssl, block)) {
        }
    } else if (path == "/announced-huge") {
        // The length alone is far above the test's cap, so a client can refuse before it reads any
        // of the body.
        send_all(ssl, "HTTP/1.1 200 OK\r\nContent-Length: 1200000000\r\nConnection: close\r\n\r\n");
        const std::string block(65536, 'x');
        while (send_all(ssl, block)) {
        }
    } else if (path == "/large-missing") {
        send_all(ssl, with_body("404 Not Found", std::string(100000, 'x')));
    } else if (path == "/no-reason") {
        // As an HTTP/2 status line would be: the code alone.
        send_all(ssl, "HTTP/1.1 404\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else if (path == "/loop") {
        send_all(ssl, redirect_to("/loop"));
    } else if (path.starts_with("/hop/")) {
        // The rest of the path must be a number. "/hop/5" leads to "/hop/4", and "/hop/1" to
        // "/ok", so N is the number of redirects followed.
        const int left = std::stoi(path.substr(5));
        send_all(ssl, redirect_to(left > 1 ? "/hop/" + std::to_string(left - 1) : "/ok"));
    } else {
        send_all(ssl, status_only("404 Not Found"));
    }
}

}  // namespace host
