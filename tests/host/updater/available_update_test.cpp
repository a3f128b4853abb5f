/*
 * Checks when find_available_update offers an update and what the resulting record holds. Each
 * test reads a manifest from JSON and asks for one platform, with 0.1.13 as the running version.
 * An offer that isn't newer gives no value, a newer one without an archive for the platform
 * throws, and otherwise the record carries the version, notes, date and archive.
 */
#include "host/updater/available_update.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace host {
namespace {

using nlohmann::json;

constexpr const char* PLATFORM = "linux-x86_64";

const semantic_version& current_version() {
    static const semantic_version version = semantic_version::parse("0.1.13");
    return version;
}

// A manifest offering `version` with an archive for this platform only.
update_manifest offering(const std::string& version) {
    return update_manifest::read({
        {"version", version},
        {"platforms",
         {{PLATFORM, {{"url", "https://u.example.com/linux.tar.gz"}, {"signature", "c2ln"}}}}},
    });
}

TEST(AvailableUpdateTest, OnlyAStrictlyNewerVersionIsOffered) {
    constexpr const char* NONE = "no update";
    struct Case {
        const char* offered;
        const char* version;
    };
    // Numbers are compared first, so 0.0.99+7 is older. A pre-release ranks below its release, so
    // 0.1.13-beta is older than 0.1.13, while build metadata ranks above none, so 0.1.13+1 is
    // offered. Leading v's are dropped, even two of them.
    for (const Case& c : {
             Case{"0.1.13", NONE},
             Case{"v0.1.13", NONE},
             Case{"0.1.12", NONE},
             Case{"0.1.13-beta", NONE},
             Case{"0.0.99+7", NONE},
             Case{"0.1.14", "0.1.14"},
             Case{"v0.1.14", "0.1.14"},
             Case{"vv1.0.0-rc.1", "1.0.0-rc.1"},
             Case{"0.1.13+1", "0.1.13+1"},
         }) {
        const std::optional<available_update> update =
            find_available_update(offering(c.offered), current_version(), PLATFORM);
        // The conditional yields a std::string, so texts are compared here, not pointers.
        EXPECT_EQ(update ? update->version : NONE, c.version) << c.offered;
    }
}

TEST(AvailableUpdateTest, AMissingPlatformFailsOnlyForANewerVersion) {
    const char* const missing =
        "the platform `linux-x86_64` was not found on the response "
        "`platforms` object";
    // An empty platforms object and one that names only another platform must give the same error.
    for (const char* platforms :
         {R"({})", R"({"darwin-aarch64": {"url": "https://u.example.com/a", "signature": "c"}})"}) {
        const auto manifest = [platforms](const char* version) {
            return update_manifest::read(
                {{"version", version}, {"platforms", json::parse(platforms)}});
        };
        try {
            find_available_update(manifest("0.1.14"), current_version(), PLATFORM);
            ADD_FAILURE() << "no error for " << platforms;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), missing) << platforms;
        }
        // The manifest that threw above gives a plain "no update" here, so the versions must be
        // compared before a missing platform counts as an error.
        EXPECT_EQ(find_available_update(manifest("0.1.12"), current_version(), PLATFORM),
                  std::nullopt);
        EXPECT_EQ(find_available_update(manifest("0.1.13"), current_version(), PLATFORM),
                  std::nullopt);
    }
}

TEST(AvailableUpdateTest, TheRecordHoldsWhatTheGameIsToldAndThisPlatformsArchive) {
    const json document = json::parse(R"({
        "version": "v0.1.14",
        "notes": "Rain at night.",
        "pub_date": "2026-12-15t09:00:00.000+02:00",
        "platforms": {
            "darwin-aarch64": {"url": "https://u.example.com/mac.tar.gz", "signature": "bWFj"},
            "linux-x86_64": {"url": "https://u.example.com/linux.tar.gz", "signature": "c2ln"}
        }
    })");
    const std::optional<available_update> update =
        find_available_update(update_manifest::read(document), current_version(), PLATFORM);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->version, "0.1.14");
    EXPECT_EQ(update->current_version, "0.1.13");
    // The date is normalized: the small t becomes T and the zero fraction goes, while the +02:00
    // offset is kept and not converted to UTC.
    EXPECT_EQ(update->date, "2026-12-15T09:00:00+02:00");
    EXPECT_EQ(update->body, "Rain at night.");
    EXPECT_EQ(update->archive, (release_archive{"https://u.example.com/linux.tar.gz", "c2ln"}));
    // The whole manifest is kept as it was read, with the "v" prefix and the other platform's
    // archive.
    EXPECT_EQ(update->raw_json, document);
}

TEST(AvailableUpdateTest, WithoutPlatformsTheTopLevelArchiveServesEveryPlatform) {
    // Here "name" supplies the version in place of "version", and the platform asked for appears
    // nowhere in the manifest.
    const std::optional<available_update> update = find_available_update(
        update_manifest::read(json::parse(
            R"({"name": "0.2.0", "url": "https://u.example.com/any.tar.gz", "signature": "YW55"})")),
        current_version(), "darwin-aarch64");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->version, "0.2.0");
    // Fields the manifest leaves out stay without a value instead of becoming empty strings.
    EXPECT_EQ(update->date, std::nullopt);
    EXPECT_EQ(update->body, std::nullopt);
    EXPECT_EQ(update->archive, (release_archive{"https://u.example.com/any.tar.gz", "YW55"}));
}

}  // namespace
}  // namespace host
