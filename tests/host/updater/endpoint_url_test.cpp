/*
 * Checks the rules for updater addresses with tables of inputs, each naming the address in its
 * failure message. A configured endpoint must be https, its placeholders are then filled in from
 * the version, target and architecture, and the result must be an absolute URL. The last test
 * covers the separate check for absolute URLs, which also lets plain http through.
 */
#include "host/updater/endpoint_url.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace host {
namespace {

using namespace std::string_literals;

// The order is current version, target, architecture, as the expected addresses below show.
constexpr endpoint_values LINUX{"0.1.13", "linux", "x86_64"};

// The scheme is compared whole and without regard to case: "HTTPS" passes, while "https-mirror"
// fails although it starts with the same letters. An endpoint still holding placeholders must pass
// too.
TEST(EndpointUrlTest, OnlyAnHttpsEndpointIsAccepted) {
    struct Case {
        const char* endpoint;
        bool accepted;
    };
    for (const Case& c : {
             Case{"https://updates.example.com/latest.json", true},
             Case{"HTTPS://updates.example.com/latest.json", true},
             Case{"https://updates.example.com/{{target}}/latest.json", true},
             Case{"http://updates.example.com/latest.json", false},
             Case{"ftp://updates.example.com/latest.json", false},
             Case{"https-mirror://updates.example.com/latest.json", false},
             Case{"//updates.example.com/latest.json", false},
             Case{"updates.example.com/latest.json", false},
             Case{"", false},
         }) {
        if (c.accepted) {
            EXPECT_NO_THROW(require_secure_endpoint(c.endpoint)) << c.endpoint;
            continue;
        }
        try {
            require_secure_endpoint(c.endpoint);
            // Records the failure without throwing, so the remaining addresses are still tried.
            ADD_FAILURE() << "accepted " << c.endpoint;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(),
                         "The configured updater endpoint must use a secure protocol like `https`.")
                << c.endpoint;
        }
    }
}

// Encoded placeholders have to be replaced before the plain ones. In the last row the target's
// value is itself "%7B%7Barch%7D%7D"; were the encoded pass second, it would turn into "x86_64".
// That row also shows that the target goes in as it is, for encoding would make each "%" a "%25".
TEST(EndpointUrlTest, PlaceholdersAreReplacedEncodedFormsFirst) {
    struct Case {
        const char* endpoint;
        endpoint_values values;
        const char* address;
    };
    for (const Case& c : {
             Case{"https://u.example.com/latest.json", LINUX, "https://u.example.com/latest.json"},
             Case{"https://u.example.com/{{target}}-{{arch}}/{{current_version}}/latest.json",
                  LINUX, "https://u.example.com/linux-x86_64/0.1.13/latest.json"},
             Case{"https://u.example.com/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/"
                  "%7B%7Bcurrent_version%7D%7D/latest.json",
                  LINUX, "https://u.example.com/linux/x86_64/0.1.13/latest.json"},
             Case{"https://u.example.com/{{arch}}/{{arch}}/latest.json?v={{current_version}}",
                  LINUX, "https://u.example.com/x86_64/x86_64/latest.json?v=0.1.13"},
             // The version is percent-encoded; "." and "-" are left as they are.
             Case{"https://u.example.com/{{current_version}}/latest.json",
                  {"0.1.14-rc.1+build 7", "linux", "x86_64"},
                  "https://u.example.com/0.1.14-rc.1%2Bbuild%207/latest.json"},
             // A value that reads as an encoded placeholder is not replaced a second time.
             Case{"https://u.example.com/{{target}}/latest.json",
                  {"0.1.13", "%7B%7Barch%7D%7D", "x86_64"},
                  "https://u.example.com/%7B%7Barch%7D%7D/latest.json"},
         }) {
        EXPECT_EQ(resolve_endpoint(c.endpoint, c.values), c.address) << c.endpoint;
    }
}

// The first address resolves to "linux/latest.json", which has no scheme; the second has a scheme
// but no host.
TEST(EndpointUrlTest, AnAddressThatIsNotAnAbsoluteUrlIsRefused) {
    EXPECT_THROW(resolve_endpoint("{{target}}/latest.json", LINUX), std::runtime_error);
    EXPECT_THROW(resolve_endpoint("https://", LINUX), std::runtime_error);
}

TEST(EndpointUrlTest, OnlyAbsoluteUrlsAreAccepted) {
    struct Case {
        // A std::string keeps what follows a NUL. As a C string the row with the NUL would end at
        // "a.tar.gz" and look like a good address.
        std::string text;
        bool accepted;
    };
    for (const Case& c : {
             Case{"https://u.example.com/Korvan-0.1.14-linux-x86_64.app.tar.gz", true},
             Case{"https://u.example.com:8443/a%20b.tar.gz?x=1", true},
             Case{"http://127.0.0.1/a.tar.gz", true},
             Case{"Korvan-0.1.14-linux-x86_64.app.tar.gz", false},
             Case{"/releases/a.tar.gz", false},
             Case{"//u.example.com/a.tar.gz", false},
             Case{"https://", false},
             Case{"https://u.exa mple.com/a.tar.gz", false},
             Case{"no-such-scheme://u.example.com/a.tar.gz", false},
             Case{"https://u.example.com/a.tar.gz\0.sig"s, false},  // a NUL inside
             Case{"", false},
         }) {
        if (c.accepted) {
            EXPECT_NO_THROW(require_absolute_url(c.text)) << c.text;
        } else {
            // Refusals must be a std::runtime_error; another exception type fails the row as
            // surely as none.
            EXPECT_THROW(require_absolute_url(c.text), std::runtime_error) << c.text;
        }
    }
}

}  // namespace
}  // namespace host
