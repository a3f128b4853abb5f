/*
 * Tests the two stages that turn an updater response into an update_manifest. parse_manifest_body
 * takes the raw text and enforces limits on size, nesting and repeated keys; update_manifest::read
 * takes the parsed JSON and checks the fields and their types. Each stage has a helper that
 * returns its error message as text, so a table row is just an input and the message expected.
 * Other tests compare the manifest's fields for accepted documents.
 */
#include "host/updater/update_manifest.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace host {
namespace {

using nlohmann::json;

// The text "(accepted)" equals no expected reason, so a body wrongly let through shows up as a
// plain mismatch. Exceptions not derived from std::runtime_error pass through and fail the test.
std::string error_of_body(const std::string& body) {
    try {
        parse_manifest_body(body);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(accepted)";
}

// The document goes through json::parse and not parse_manifest_body, so only the second stage is
// tested. A JSON syntax slip in a row is not taken for a refusal, because the library's exceptions
// do not derive from std::runtime_error.
std::string error_of_manifest(const char* document) {
    try {
        update_manifest::read(json::parse(document));
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(accepted)";
}

// A depth of 2 gives "[[]]". The depth must not be negative, since it is used as a string length.
std::string nested_arrays(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(UpdateManifestTest, ABodyIsReadAsJsonWithinBounds) {
    EXPECT_EQ(parse_manifest_body(R"({"version": "0.1.14", "platforms": {"a": {}, "b": {}}})"),
              json::parse(R"({"version": "0.1.14", "platforms": {"a": {}, "b": {}}})"));
    // Keys may repeat in different objects.
    EXPECT_NO_THROW(parse_manifest_body(R"({"url": "x", "platforms": {"a": {"url": "y"}}})"));
    // Both limits are inclusive. The two braces and MAX_MANIFEST_SIZE - 2 spaces make a body of
    // exactly the largest size, which shows that white space counts.
    EXPECT_NO_THROW(parse_manifest_body(nested_arrays(MAX_MANIFEST_DEPTH)));
    EXPECT_NO_THROW(parse_manifest_body("{}" + std::string(MAX_MANIFEST_SIZE - 2, ' ')));

    struct Case {
        std::string body;
        std::string error;
    };
    // The depth and size rows go one past the limits accepted above. In the third row the JSON
    // escape \n makes a key with a real newline, which the message must show escaped again,
    // keeping it on one line.
    for (const Case& c : {
             Case{R"({"version": "0.1.14", "version": "0.1.15"})", "duplicate field `version`"},
             Case{R"({"platforms": {"linux-x86_64": {"url": "a", "url": "b"}}})",
                  "duplicate field `url`"},
             Case{R"({"platforms": {"a\nb": {}, "a\nb": {}}})", "duplicate field `a\\nb`"},
             Case{nested_arrays(MAX_MANIFEST_DEPTH + 1),
                  "the updater response is nested deeper than 32 levels"},
             Case{"{}" + std::string(MAX_MANIFEST_SIZE - 1, ' '),
                  "the updater response is larger than 1048576 bytes"},
         }) {
        // Only the first 80 bytes are printed, as one of the bodies is over a mebibyte long.
        EXPECT_EQ(error_of_body(c.body), c.error) << c.body.substr(0, 80);
    }
    // A number too large for a double is refused like any other bad body.
    for (const std::string body : {"", "<html>Not Found</html>", "{\"version\": \"0.1.14\"",
                                   "{\"notes\": \"\xff\"}", "{\"version\": 1e3080}"}) {
        // Just the type is checked here, not the wording. The JSON library's own exceptions are of
        // another type, so its errors must reach the caller as std::runtime_error.
        EXPECT_THROW(parse_manifest_body(body), std::runtime_error) << body;
    }
}

TEST(UpdateManifestTest, ReadsEveryField) {
    const json document = json::parse(R"({
        "version": "v0.1.14",
        "notes": "Rain at night.",
        "pub_date": "2026-12-15T09:00:00.500+02:00",
        "platforms": {
            "linux-x86_64": {"url": "https://u.example.com/linux.tar.gz", "signature": "c2ln"},
            "darwin-aarch64": {"url": "https://u.example.com/mac.tar.gz", "signature": "bWFj"}
        },
        "url": "not checked when there are platforms",
        "extra": [1, 2, 3]
    })");
    // With platforms present, the top-level url is not read as an address, and unknown fields such
    // as extra do no harm.
    const update_manifest manifest = update_manifest::read(document);
    // The document says "v0.1.14", so the reader drops the leading v, which
    // semantic_version::parse alone would refuse.
    EXPECT_EQ(manifest.version, semantic_version::parse("0.1.14"));
    EXPECT_EQ(manifest.notes, "Rain at night.");
    // This check must be fatal, because the next line dereferences the optional.
    ASSERT_TRUE(manifest.pub_date);
    EXPECT_EQ(manifest.pub_date->to_string(), "2026-12-15T09:00:00.5+02:00");
    EXPECT_EQ(manifest.archives,
              (std::variant<platform_archives, release_archive>{platform_archives{
                  {"darwin-aarch64", {"https://u.example.com/mac.tar.gz", "bWFj"}},
                  {"linux-x86_64", {"https://u.example.com/linux.tar.gz", "c2ln"}},
              }}));
    // The raw document is kept whole, with the fields that the manifest does not use.
    EXPECT_EQ(manifest.raw_json, document);
}

// A null counts as missing, also for platforms, in which case the top-level url and signature make
// a single release_archive. The first row shows that name can stand in for version. An empty
// signature is accepted at this stage, since only a string is asked for.
TEST(UpdateManifestTest, OptionalFieldsMayBeMissingOrNull) {
    struct Case {
        const char* document;
        release_archive archive;
    };
    for (const Case& c : {
             Case{R"({"name": "0.1.14", "url": "https://u.example.com/a.tar.gz",
                      "signature": "c2ln"})",
                  {"https://u.example.com/a.tar.gz", "c2ln"}},
             Case{R"({"version": "0.1.14", "notes": null, "pub_date": null, "platforms": null,
                      "url": "https://u.example.com/b.tar.gz", "signature": ""})",
                  {"https://u.example.com/b.tar.gz", ""}},
         }) {
        const update_manifest manifest = update_manifest::read(json::parse(c.document));
        EXPECT_EQ(manifest.version, semantic_version::parse("0.1.14")) << c.document;
        EXPECT_FALSE(manifest.notes) << c.document;
        EXPECT_FALSE(manifest.pub_date) << c.document;
        EXPECT_EQ(manifest.archives, (std::variant<platform_archives, release_archive>{c.archive}))
            << c.document;
    }
    // An empty platforms object is not the same as a null one: it gives an empty platform_archives
    // and does not fall back to the top-level url, so none is required.
    const update_manifest no_platform_known =
        update_manifest::read(json::parse(R"({"version": "0.1.14", "platforms": {}})"));
    EXPECT_EQ(no_platform_known.archives,
              (std::variant<platform_archives, release_archive>{platform_archives{}}));
}

// Rows about other fields often carry an empty platforms object, which is valid, so that a missing
// url cannot be the cause of the refusal.
TEST(UpdateManifestTest, RefusesAnInvalidManifestAndSaysWhy) {
    struct Case {
        const char* document;
        const char* error;
    };
    constexpr const char* NOT_AN_OBJECT = "the updater response is not a JSON object";
    constexpr const char* NO_VERSION = "the `version` field was not set on the updater response";
    // The fields version and name are two spellings of one, so giving both is a duplicate. All
    // leading v's are dropped, which leaves "vvv" empty. A missing url is reported before a
    // missing signature, as the row with neither shows. Errors inside platforms name the platform,
    // and reasons from the version and timestamp parsers follow the field's name unchanged.
    for (const Case& c : {
             Case{"[]", NOT_AN_OBJECT},
             Case{R"("0.1.14")", NOT_AN_OBJECT},
             Case{"null", NOT_AN_OBJECT},
             Case{R"({"url": "https://u.example.com/a.tar.gz", "signature": "c2ln"})", NO_VERSION},
             Case{R"({"version": null, "url": "https://u.example.com/a", "signature": "c"})",
                  NO_VERSION},
             Case{R"({"version": "0.1.14", "name": "0.1.14", "platforms": {}})",
                  "duplicate field `version`"},
             Case{R"({"version": 14, "platforms": {}})",
                  "invalid value for `version`: expected a string"},
             Case{R"({"version": "0.1", "platforms": {}})",
                  "invalid value for `version`: unexpected end of input after the minor version "
                  "number"},
             Case{R"({"version": "vvv", "platforms": {}})",
                  "invalid value for `version`: empty string, expected a semantic version"},
             Case{R"({"name": "latest", "platforms": {}})",
                  "invalid value for `name`: unexpected character 'l' while parsing the major "
                  "version number"},
             Case{R"({"version": "0.1.14", "notes": ["a"], "platforms": {}})",
                  "invalid value for `notes`: expected a string"},
             Case{R"({"version": "0.1.14", "pub_date": "2026-12-15", "platforms": {}})",
                  "invalid value for `pub_date`: expected 'T' between the date and the time at "
                  "offset 10"},
             Case{R"({"version": "0.1.14", "pub_date": "2026-02-30T00:00:00Z", "platforms": {}})",
                  "invalid value for `pub_date`: day 30 is out of range for the month"},
             Case{R"({"version": "0.1.14", "pub_date": 1765782000, "platforms": {}})",
                  "invalid value for `pub_date`: expected a string"},
             Case{R"({"version": "0.1.14"})",
                  "the `url` field was not set on the updater response"},
             Case{R"({"version": "0.1.14", "signature": "c2ln"})",
                  "the `url` field was not set on the updater response"},
             Case{R"({"version": "0.1.14", "url": "https://u.example.com/a.tar.gz"})",
                  "the `signature` field was not set on the updater response"},
             Case{R"({"version": "0.1.14", "url": "https://u.example.com/a", "signature": 5})",
                  "invalid value for `signature`: expected a string"},
             Case{R"({"version": "0.1.14", "platforms": []})",
                  "invalid value for `platforms`: expected an object"},
             Case{
                 R"({"version": "0.1.14", "platforms": {"linux-x86_64": "https://u.example.com"}})",
                 "invalid value for the `linux-x86_64` platform: expected an object"},
             Case{R"({"version": "0.1.14", "platforms": {"linux-x86_64": {"signature": "c2ln"}}})",
                  "the `url` field was not set on the `linux-x86_64` platform"},
             Case{R"({"version": "0.1.14",
                      "platforms": {"linux-x86_64": {"url": "https://u.example.com/a"}}})",
                  "the `signature` field was not set on the `linux-x86_64` platform"},
             // Every entry is checked, not only this platform's.
             Case{R"({"version": "0.1.14", "platforms": {
                        "linux-x86_64": {"url": "https://u.example.com/a", "signature": "c2ln"},
                        "darwin-aarch64": {"url": "https://u.example.com/b"}}})",
                  "the `signature` field was not set on the `darwin-aarch64` platform"},
         }) {
        EXPECT_EQ(error_of_manifest(c.document), c.error) << c.document;
    }
    // The URL parser's own reason follows.
    for (const Case& c : {
             // Both addresses are relative, without a scheme or host, so they cannot stand alone
             // as a URL.
             Case{R"({"version": "0.1.14", "url": "a.tar.gz", "signature": "c2ln"})",
                  "invalid value for `url`: "},
             Case{R"({"version": "0.1.14",
                      "platforms": {"mac": {"url": "/a.tar.gz", "signature": "c2ln"}}})",
                  "invalid value for `url` of the `mac` platform: "},
         }) {
        const std::string error = error_of_manifest(c.document);
        // The length check demands some reason after the prefix, which starts_with alone would not
        // notice missing.
        EXPECT_TRUE(error.starts_with(c.error) && error.size() > std::strlen(c.error)) << error;
    }
}

}  // namespace
}  // namespace host
