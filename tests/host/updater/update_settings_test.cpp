/*
 * Checks, without network or files, when update_settings counts as having an updater and how it
 * names the platform.
 */
#include "host/updater/update_settings.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

// Only its presence matters here.
const char* const KEY = "base64 of a minisign public-key file";

struct HasUpdaterCase {
    const char* name;
    update_settings settings;
    bool expected;
};

TEST(UpdateSettings, AnUpdaterNeedsBothTheEndpointAndTheKey) {
    const HasUpdaterCase cases[] = {
        {"both", {.endpoint = "https://example.test/latest.json", .public_key = KEY}, true},
        {"no endpoint", {.public_key = KEY}, false},
        {"no key", {.endpoint = "https://example.test/latest.json"}, false},
        {"neither", {}, false},
    };
    // Fields left out of an initializer keep their defaults, so each false case shows that one
    // filled field is not enough. The name is printed on failure, as the loop shares one line.
    for (const HasUpdaterCase& test_case : cases) {
        EXPECT_EQ(test_case.settings.has_updater(), test_case.expected) << test_case.name;
    }
}

TEST(UpdateSettings, PlatformKeyJoinsTargetAndArch) {
    EXPECT_EQ((update_settings{.target = "linux", .arch = "x86_64"}.platform_key()),
              "linux-x86_64");
    EXPECT_EQ((update_settings{.target = "darwin", .arch = "aarch64"}.platform_key()),
              "darwin-aarch64");
}

}  // namespace
}  // namespace host
