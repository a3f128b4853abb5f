// The update server of the end-to-end update test: makes a test CA and a certificate for the
// loopback address in CERT_DIR, prints its base address, and serves the files of SITE_DIR over
// HTTPS until it is killed, besides the misbehaving answers of https_test_server (a drip, a body
// without end, a redirect loop). Usage: update_server CERT_DIR SITE_DIR
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "tests/host/updater/https_test_server.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CERT_DIR SITE_DIR\n", argv[0]);
        return 2;
    }
    try {
        const host::test_certificates certificates = host::make_test_certificates(argv[1]);
        host::https_test_server server(certificates);
        server.serve_folder(argv[2]);
        std::printf("%s\n", server.url("").c_str());
        std::fflush(stdout);
        for (;;) {
            ::pause();  // until a signal ends the process
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "update_server: %s\n", error.what());
        return 1;
    }
}
