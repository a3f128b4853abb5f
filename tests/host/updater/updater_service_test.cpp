/*
 * Drives updater_service from the first check to the replaced bundle against a local HTTPS server,
 * with real tar archives and minisign signatures. The suite setup makes keys, archives and
 * signatures once and shares them as static members, while each test gets its own folder holding
 * an installed 0.1.13 bundle. A test serves a manifest, calls check() for a record and passes the
 * record's `rid` to download() or download_and_install(). Refusals arrive as exceptions, whose
 * text is compared, and a snapshot taken beforehand shows whether the bundle was touched.
 */
#include "host/updater/updater_service.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/temp_folder.hpp"
#include "tests/host/updater/folder_snapshot.hpp"
#include "tests/host/updater/https_test_server.hpp"
#include "tests/host/updater/permission_bits_enforced.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Input comes from /dev/null, so a command that asks a question reads end of file instead of
// blocking the tests. A failed fixture throws, because later steps would otherwise work on files
// that do not exist.
void run(const std::string& command) {
    if (std::system((command + " </dev/null >/dev/null 2>&1").c_str()) != 0) {
        throw std::runtime_error("test fixture command failed: " + command);
    }
}

// Quotes a path for the shell. The path itself must not contain a single quote, which would end
// the quoting early.
std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

std::string base64_of_file(const fs::path& file) {
    const fs::path encoded = file.string() + ".b64";
    // The braces keep the inner redirection in force: run() appends its own >/dev/null, which
    // without them would apply to base64 itself and leave the encoded file empty. With -w0 the
    // result is one unwrapped line.
    run("{ base64 -w0 " + quoted(file) + " > " + quoted(encoded) + "; }");
    return read_text(encoded);
}

// A property list naming the executable `korvan`, told apart by its version.
std::string info_plist(const std::string& version) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleExecutable</key><string>korvan</string>"
           "<key>CFBundleVersion</key><string>" +
           version + "</string></dict></plist>\n";
}

// The version goes into both files, so two bundles differ in content as well as in name. Mode 0755
// matters because an update whose executable lacks the execute bit is refused.
void make_bundle(const fs::path& bundle, const std::string& version) {
    write_text(bundle / "Contents/Info.plist", info_plist(version));
    write_text(bundle / "Contents/MacOS/korvan", "#!/bin/sh\necho " + version + "\n");
    fs::permissions(bundle / "Contents/MacOS/korvan", fs::perms(0755), fs::perm_options::replace);
}

// Refuses every change, as a user cancelling the administrator's password prompt does.
class cancelling_admin final : public privileged_mover {
public:
    privileged_outcome replace_bundle(const fs::path&, const fs::path&) override {
        // Counted so that a test can prove the administrator was really asked before the failure.
        ++calls;
        return privileged_outcome::cancelled;
    }
    int calls = 0;
};

// A local update server with its own CA, two minisign keys, and 0.1.14 packed by tar and
// signed by the minisign command in both forms; served archives are named by their path.
class UpdaterServiceTest : public ::testing::Test {
protected:
    // The order matters: the server needs the certificates, signing needs the keys, and every
    // archive must be packed before it is signed or served.
    static void SetUpTestSuite() {
        fixtures = std::make_unique<temp_folder>();
        const fs::path& root = fixtures->path();
        certificates = make_test_certificates(root);
        server = std::make_unique<https_test_server>(certificates);
        for (const char* name : {"main", "other"}) {
            // With -W the secret key has no password, so the later signing commands run without a
            // prompt.
            run("minisign -G -W -p " + quoted(root / (std::string(name) + ".pub")) + " -s " +
                quoted(root / (std::string(name) + ".key")));
        }
        public_key = base64_of_file(root / "main.pub");

        const fs::path release = root / "release/Korvan.app";
        make_bundle(release, "0.1.14");
        // pack() takes the release folder as it is at that moment, so the good archive has to be
        // made before the steps below damage the same bundle.
        pack("good.tar.gz");
        archive = read_text(root / "good.tar.gz");
        // Bundles that could not start after the restart.
        fs::permissions(release / "Contents/MacOS/korvan", fs::perms(0644));
        pack("not-executable.tar.gz");
        fs::remove(release / "Contents/MacOS/korvan");
        pack("no-executable.tar.gz");
        fs::create_directory(release / "Contents/MacOS/korvan");
        pack("executable-folder.tar.gz");
        fs::remove_all(release);
        // Rebuilt intact, so that the link is the only thing wrong with the hostile archive.
        make_bundle(release, "0.1.14");
        fs::create_directory_symlink("/etc", release / "Contents/escape");
        pack("hostile.tar.gz");

        hashed_signature = sign("good.tar.gz", "main", false);
        plain_signature = sign("good.tar.gz", "main", true);
        other_key_signature = sign("good.tar.gz", "other", false);
        hostile_signature = sign("hostile.tar.gz", "main", false);
        // These two sign the same bytes with the right key and differ only in the trusted comment,
        // which minisign also signs. They are therefore valid signatures that name another
        // release.
        older_version_signature = sign("good.tar.gz", "main", false, "Korvan 0.1.13 linux-x86_64");
        other_platform_signature =
            sign("good.tar.gz", "main", false, "Korvan 0.1.14 linux-aarch64");
        for (const char* broken :
             {"not-executable.tar.gz", "no-executable.tar.gz", "executable-folder.tar.gz"}) {
            broken_signatures[broken] = sign(broken, "main", false);
            server->serve(std::string("/") + broken, read_text(root / broken));
        }
        server->serve("/good.tar.gz", archive);
        server->serve("/unsized.tar.gz", archive, false);
        // The length stays the same and only the last byte differs. A gzip stream ends with the
        // uncompressed size in little-endian order, so for a tar below 16 MiB that byte is 0 and
        // "x" is a real change.
        server->serve("/tampered.tar.gz", archive.substr(0, archive.size() - 1) + "x");
        server->serve("/hostile.tar.gz", read_text(root / "hostile.tar.gz"));
        server->serve("/empty.tar.gz", "");
    }
    static void TearDownTestSuite() {
        // The server goes before the folder that its certificates were made in.
        server.reset();
        fixtures.reset();
    }

    // Packs the folder release/Korvan.app as tar does into `file`.
    static void pack(const std::string& file) {
        const fs::path& root = fixtures->path();
        // -C makes the entries start at Korvan.app instead of carrying the path of the temporary
        // folder.
        run("tar -czf " + quoted(root / file) + " -C " + quoted(root / "release") + " Korvan.app");
    }

    // The base64 of the .minisig text: "ED" (hashed) or, when `plain`, "Ed", with the trusted
    // comment tools/release.sh writes for 0.1.14 unless another is given.
    static std::string sign(const std::string& file, const std::string& key, bool plain,
                            const std::string& comment = "Korvan 0.1.14 linux-x86_64") {
        const fs::path& root = fixtures->path();
        // The name contains key, form and a hash of the comment, so several signatures of one
        // archive do not overwrite each other. Hashing also keeps the comment's spaces out of the
        // file name.
        const fs::path signature =
            root / (file + "." + key + (plain ? ".plain" : "") + "." +
                    std::to_string(std::hash<std::string>()(comment)) + ".minisig");
        // -l selects the plain form and -t sets the trusted comment. The comment stands in single
        // quotes and so must not contain one.
        run(std::string("minisign -S ") + (plain ? "-l " : "") + "-s " +
            quoted(root / (key + ".key")) + " -m " + quoted(root / file) + " -x " +
            quoted(signature) + " -t '" + comment + "'");
        return base64_of_file(signature);
    }

    static json manifest_for(const std::string& version, const std::string& archive_path,
                             const std::string& signature) {
        // Nested brace lists of name and value pairs become nested JSON objects. The one platform
        // entry matches the target and arch in settings_for().
        return {
            {"version", version},
            {"notes", "Faster rain"},
            {"pub_date", "2026-12-15T07:00:00Z"},
            {"platforms",
             {{"linux-x86_64", {{"url", server->url(archive_path)}, {"signature", signature}}}}}};
    }

    update_settings settings_for(const std::string& endpoint_path) const {
        // The version equals that of the bundle in `installed`, so 0.1.14 is an update. The extra
        // CA file is needed because the server's certificate comes from the suite's own CA.
        return {.endpoint = server->url(endpoint_path),
                .public_key = public_key,
                .version = "0.1.13",
                .extra_ca_file = certificates.ca.string(),
                .target = "linux",
                .arch = "x86_64"};
    }

    // Each call makes a service with no earlier offers. It works with the fixture's `admin`, whose
    // call count a test can read afterwards.
    updater_service service_for(const std::string& endpoint_path) {
        return updater_service(settings_for(endpoint_path), {installed, {}}, admin);
    }

    // The record of an update to 0.1.14 whose archive is served at `archive_path`.
    json offer(updater_service& service, const std::string& archive_path,
               const std::string& signature) {
        // Replaces whatever was served at this path before. The service must have been made with
        // service_for("/offer.json"), or its check would not see this manifest.
        server->serve("/offer.json", manifest_for("0.1.14", archive_path, signature).dump());
        return service.check(json::object());
    }

    // Lists what lies beside the installed bundle, to reveal leftovers. The order of a directory
    // listing is unspecified, so comparing it with ElementsAre works because a single name is
    // expected.
    std::vector<std::string> folder_names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(installed.parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    static inline std::unique_ptr<temp_folder> fixtures;
    static inline test_certificates certificates;
    static inline std::unique_ptr<https_test_server> server;
    static inline std::string public_key;
    static inline std::string archive;
    static inline std::string hashed_signature;
    static inline std::string plain_signature;
    static inline std::string other_key_signature;
    static inline std::string hostile_signature;
    static inline std::string older_version_signature;
    static inline std::string other_platform_signature;
    // Keyed by archive file name without the leading slash of its served path.
    static inline std::map<std::string, std::string> broken_signatures;

    // Must be declared before `installed`, whose initializer uses this folder; members are
    // initialized in declaration order.
    temp_folder folder;
    fs::path installed = [this] {
        // The space and the apostrophe put every test on a path that would break careless shell
        // quoting.
        const fs::path bundle = folder.path() / "Bob's Apps/Korvan.app";
        make_bundle(bundle, "0.1.13");
        return bundle;
    }();
    cancelling_admin admin;
};

struct check_case {
    const char* name;
    json manifest;        // served as the endpoint's body; null: the endpoint is `path`
    const char* path;     // an answer of the test server's own when `manifest` is null
    const char* offered;  // the version offered; empty for no update
    const char* error;    // a part of the failure's text; empty when the check succeeds
};

TEST_F(UpdaterServiceTest, TheCheckOffersOnlyNewerVersionsForThisPlatform) {
    // Takes the manifest by value, so each case changes its own copy and `newer` stays intact.
    const auto with = [](json manifest, const char* key, json value) {
        manifest[key] = std::move(value);
        return manifest;
    };
    const json newer = manifest_for("0.1.14", "/good.tar.gz", hashed_signature);
    json renamed = newer;
    renamed.erase("version");
    renamed["name"] = "0.1.14";
    const json no_entry =
        with(newer, "platforms", {{"darwin-aarch64", newer["platforms"]["linux-x86_64"]}});
    // Build metadata counts as newer here, 0.1.13+1 being offered over 0.1.13, while 0.1.13-beta
    // ranks below it. A missing platform entry is an error for 0.1.14 but not for 0.1.12, so an
    // older version ends the check without needing the entry.
    const check_case cases[] = {
        {"no content", nullptr, "/empty", "", ""},
        {"the same version", with(newer, "version", "0.1.13"), "", "", ""},
        {"a leading v", with(newer, "version", "v0.1.14"), "", "0.1.14", ""},
        {"build metadata", with(newer, "version", "0.1.13+1"), "", "0.1.13+1", ""},
        {"a pre-release", with(newer, "version", "0.1.13-beta"), "", "", ""},
        {"name in place of version", renamed, "", "0.1.14", ""},
        {"name and version", with(renamed, "version", "0.1.14"), "", "", "duplicate"},
        {"no entry for this platform", no_entry, "", "", "`linux-x86_64` was not found"},
        {"no entry, older", with(no_entry, "version", "0.1.12"), "", "", ""},
        {"not found", nullptr, "/missing", "", "Could not fetch a valid release JSON"},
        {"server error", nullptr, "/broken", "", "Could not fetch a valid release JSON"},
        {"not JSON", "{", "", "", "parse error"},
    };
    for (const check_case& c : cases) {
        std::string path = c.path;
        if (!c.manifest.is_null()) {
            path = "/manifest.json";
            // A string is served raw. dump() would turn the broken body { into a quoted string,
            // which is valid JSON, and the parse error would never occur.
            server->serve(
                path, c.manifest.is_string() ? c.manifest.get<std::string>() : c.manifest.dump());
        }
        updater_service service = service_for(path);
        try {
            const json result = service.check(json::object());
            // Comparing with a std::string compares the text; two char pointers would be compared
            // by address.
            EXPECT_EQ(c.error, std::string()) << c.name << ": succeeded";
            if (*c.offered == '\0') {
                EXPECT_TRUE(result.is_null()) << c.name << ": " << result.dump();
            } else {
                // Should the check wrongly return null, value() throws and the handler below
                // reports the case.
                EXPECT_EQ(result.value("version", ""), c.offered) << c.name;
            }
        } catch (const std::exception& error) {
            // Every text contains the empty string, so the HasSubstr line alone would accept a
            // failure in a case that should succeed.
            EXPECT_NE(c.error, std::string()) << c.name << ": " << error.what();
            EXPECT_THAT(error.what(), HasSubstr(c.error)) << c.name;
        }
    }
}

TEST_F(UpdaterServiceTest, TheUpdateRecordCarriesAHandleAndTheManifestsFields) {
    updater_service service = service_for("/offer.json");
    const json first = offer(service, "/good.tar.gz", hashed_signature);
    // The same manifest is checked again, so a differing `rid` can come only from the check
    // itself.
    const json second = service.check(json::object());
    EXPECT_EQ(first["currentVersion"], "0.1.13");
    EXPECT_EQ(first["version"], "0.1.14");
    EXPECT_EQ(first["date"], "2026-12-15T07:00:00Z");
    EXPECT_EQ(first["body"], "Faster rain");
    EXPECT_EQ(first["rawJson"], manifest_for("0.1.14", "/good.tar.gz", hashed_signature));
    EXPECT_NE(first["rid"], second["rid"]) << "every check makes a new handle";
    const std::string request = server->last_request();
    EXPECT_THAT(request, HasSubstr("Accept: application/json\r\n"));
    EXPECT_THAT(request, HasSubstr("User-Agent: korvan-updater/0.1.13\r\n"));
}

// Hourly checks of a declined update keep one copy of it: every handle stands for the newest.
TEST_F(UpdaterServiceTest, OnlyTheNewestOfferIsKeptAndEarlierHandlesStandForIt) {
    updater_service service = service_for("/offer.json");
    const json first = offer(service, "/good.tar.gz", hashed_signature);
    // The signature names 0.1.14 on linux-aarch64 and so cannot match 0.1.15. The first offer
    // would have installed; an error that names 0.1.15 therefore proves that the first handle now
    // leads to the second offer.
    server->serve("/offer.json",
                  manifest_for("0.1.15", "/good.tar.gz", other_platform_signature).dump());
    const json second = service.check(json::object());
    EXPECT_EQ(second["version"], "0.1.15");
    try {
        service.download_and_install({{"rid", first["rid"]}}, [](const json&) {});
        FAIL() << "installed what was offered first";
    } catch (const std::exception& error) {
        EXPECT_THAT(error.what(), HasSubstr("offered Korvan 0.1.15 linux-x86_64"));
    }
}

TEST_F(UpdaterServiceTest, ACallersHeadersAreSentAndItsAcceptReplacesOurs) {
    updater_service service = service_for("/offer.json");
    server->serve("/offer.json", manifest_for("0.1.14", "/good.tar.gz", hashed_signature).dump());
    // The lower-case name shows that header names are matched without regard to case: the caller's
    // value takes the place of the default instead of being sent beside it.
    service.check({{"headers", {{"accept", "text/plain"}, {"X-Channel", "beta"}}}});
    const std::string request = server->last_request();
    EXPECT_THAT(request, HasSubstr("Accept: text/plain\r\n"));
    EXPECT_THAT(request, Not(HasSubstr("application/json")));
    EXPECT_THAT(request, HasSubstr("X-Channel: beta\r\n"));
    // A line break in a value would begin a further header line in the request, so the check
    // throws.
    EXPECT_THROW(service.check({{"headers", {{"X-Bad", "a\r\nHost: elsewhere"}}}}),
                 std::runtime_error);
}

TEST_F(UpdaterServiceTest, WithoutAnUpdaterOrABundleTheCheckFindsNoneAndSaysWhyOnce) {
    struct no_updater_case {
        const char* name;
        update_settings settings;
        install_location location;
        const char* reason;
    };
    update_settings no_key = settings_for("/offer.json");
    no_key.public_key.clear();
    const no_updater_case cases[] = {
        {"no key", no_key, {installed, {}}, "no update endpoint or key"},
        {"outside a bundle",
         settings_for("/offer.json"),
         {std::nullopt, "not in a bundle"},
         "not in a bundle"},
    };
    // A newer version is on offer, so a null result can come only from the missing key or bundle.
    server->serve("/offer.json", manifest_for("0.1.14", "/good.tar.gz", hashed_signature).dump());
    for (const no_updater_case& c : cases) {
        updater_service service(c.settings, c.location, admin);
        ::testing::internal::CaptureStderr();
        // Both checks run within one capture, so a reason repeated by the second would show up in
        // the log.
        const json first = service.check(json::object());
        const json second = service.check(json::object());
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(first.is_null() && second.is_null()) << c.name;
        EXPECT_THAT(log, HasSubstr(c.reason)) << c.name;
        // First and last position agree when the reason occurs once. They would also agree if it
        // were absent, which the line above rules out.
        EXPECT_EQ(log.find(c.reason), log.rfind(c.reason)) << c.name << ": said more than once";
    }
}

struct install_case {
    const char* name;
    const char* archive_path;
    std::string signature;
    const char* error;  // a part of the failure's text; empty when 0.1.14 is installed
};

TEST_F(UpdaterServiceTest, OnlyAVerifiedSafeArchiveReplacesTheBundle) {
    // Each refused case has one defect. The hostile and broken archives carry valid signatures, so
    // their refusal must come from a look at the contents, while the missing, huge and looping
    // downloads fail before their signature matters.
    const install_case cases[] = {
        {"hashed signature", "/good.tar.gz", hashed_signature, ""},
        {"plain signature", "/good.tar.gz", plain_signature, ""},
        {"no Content-Length", "/unsized.tar.gz", hashed_signature, ""},
        {"tampered archive", "/tampered.tar.gz", hashed_signature,
         "The signature verification failed"},
        {"another key", "/good.tar.gz", other_key_signature,
         "The signature was created with a different key than the one provided"},
        {"missing archive", "/missing", hashed_signature,
         "Download request failed with status: 404 Not Found"},
        {"a link leading outside", "/hostile.tar.gz", hostile_signature, "escape"},
        {"an archive announced above the size limit", "/announced-huge", hashed_signature,
         "larger than the limit of 268435456 bytes"},
        {"a redirect loop", "/loop", hashed_signature, "Maximum (5) redirects followed"},
        // A genuine release of another version or platform, offered as 0.1.14.
        {"signed for an older version", "/good.tar.gz", older_version_signature,
         "The signature was made for another version or platform than the offered Korvan 0.1.14 "
         "linux-x86_64"},
        {"signed for another platform", "/good.tar.gz", other_platform_signature,
         "another version or platform"},
        {"executable not executable", "/not-executable.tar.gz",
         broken_signatures["not-executable.tar.gz"],
         "The new app cannot start: Contents/MacOS/korvan is not executable"},
        {"no executable", "/no-executable.tar.gz", broken_signatures["no-executable.tar.gz"],
         "The new app cannot start: Contents/MacOS/korvan is missing"},
        {"executable is a folder", "/executable-folder.tar.gz",
         broken_signatures["executable-folder.tar.gz"],
         "The new app cannot start: Contents/MacOS/korvan is not a regular file"},
    };
    for (const install_case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have installed 0.1.14, so every case starts again from a fresh
        // 0.1.13.
        fs::remove_all(installed);
        make_bundle(installed, "0.1.13");
        const auto before = snapshot(installed);
        updater_service service = service_for("/offer.json");
        const json update = offer(service, c.archive_path, c.signature);
        try {
            service.download_and_install({{"rid", update["rid"]}}, [](const json&) {});
            EXPECT_EQ(c.error, std::string()) << "installed";
            // The property list is the part that tells the two versions apart.
            EXPECT_EQ(read_text(installed / "Contents/Info.plist"), info_plist("0.1.14"));
        } catch (const std::exception& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.error));
            EXPECT_NE(c.error, std::string()) << error.what();
            EXPECT_EQ(snapshot(installed), before) << "the installed bundle changed";
        }
        // Checked after success and failure alike, since both paths must clean up.
        EXPECT_THAT(folder_names(), ElementsAre("Korvan.app")) << "a temporary folder was left";
    }
}

TEST_F(UpdaterServiceTest, ProgressIsReportedPieceByPieceAndFinishedBeforeTheCheck) {
    struct progress_case {
        const char* archive_path;
        json content_length;
        bool started;
    };
    // A null length means that the server announced none. For the empty archive the value is not
    // compared, because no "Started" message arrives.
    const progress_case cases[] = {
        {"/good.tar.gz", archive.size(), true},
        {"/unsized.tar.gz", nullptr, true},
        {"/empty.tar.gz", nullptr, false},
    };
    for (const progress_case& c : cases) {
        SCOPED_TRACE(c.archive_path);
        updater_service service = service_for("/offer.json");
        const json update = offer(service, c.archive_path, hashed_signature);
        std::vector<json> messages;
        try {
            service.download({{"rid", update["rid"]}},
                             [&](const json& message) { messages.push_back(message); });
        } catch (const std::exception&) {
            // The empty archive fails its signature check after "Finished".
        }
        // Guards back() below, which must not be called on an empty vector.
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), json({{"event", "Finished"}}));
        std::size_t received = 0;
        // Leaves out the last message, already checked as "Finished". With Started, Progress,
        // Progress, Finished the index runs from 0 to 2, and with "Finished" alone the body never
        // runs.
        for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
            if (i == 0) {
                EXPECT_EQ(messages[0],
                          json({{"event", "Started"}, {"contentLength", c.content_length}}));
            } else {
                EXPECT_EQ(messages[i]["event"], "Progress");
                received += messages[i]["chunkLength"].get<std::size_t>();
            }
        }
        EXPECT_EQ(messages.size() > 1, c.started);
        // The pieces must add up to the whole archive, also when its size was not announced.
        EXPECT_EQ(received, c.started ? archive.size() : 0U);
    }
}

// The game is closing during a download that would go on for minutes: it ends at once, with
// the installed bundle as it was and nothing left beside it.
TEST_F(UpdaterServiceTest, StopEndsADownloadInFlightAndLeavesTheBundle) {
    updater_service service = service_for("/offer.json");
    const json update = offer(service, "/drip", hashed_signature);
    const auto before = snapshot(installed);
    std::promise<void> started;
    // Runs on its own thread, since download_and_install() blocks until it ends. The future's
    // destructor waits for that thread, so `service` and `started`, declared earlier, outlive
    // their use there.
    auto outcome = std::async(std::launch::async, [&] {
        bool first = true;
        service.download_and_install({{"rid", update["rid"]}}, [&](const json&) {
            // The callback may run many times, but a promise can be set once; a second set_value()
            // would throw.
            if (std::exchange(first, false)) {
                started.set_value();
            }
        });
    });
    // The first message proves that the transfer is under way, so stop() meets a running download
    // and not one yet to begin.
    ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    service.stop();
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // get() rethrows here what the download threw on its thread.
    EXPECT_THROW(outcome.get(), https_error);
    EXPECT_EQ(snapshot(installed), before);
    EXPECT_THAT(folder_names(), ElementsAre("Korvan.app"));
}

TEST_F(UpdaterServiceTest, DownloadedBytesAreInstalledOnceThroughTheirHandle) {
    updater_service service = service_for("/offer.json");
    const json update = offer(service, "/good.tar.gz", hashed_signature);
    // Returns a handle to the bytes, which install() takes along with that of the update.
    const json bytes = service.download({{"rid", update["rid"]}}, [](const json&) {});
    service.install({{"rid", update["rid"]}, {"bytesRid", bytes}});
    EXPECT_EQ(read_text(installed / "Contents/Info.plist"), info_plist("0.1.14"));
    // The first install used up the bytes handle, so repeating the call throws instead of
    // installing again.
    EXPECT_THROW(service.install({{"rid", update["rid"]}, {"bytesRid", bytes}}),
                 std::runtime_error);
    EXPECT_THROW(service.download_and_install({{"rid", 999}}, [](const json&) {}),
                 std::runtime_error);
}

TEST_F(UpdaterServiceTest, AReadOnlyFolderAndACancelledAdministratorKeepTheOldApp) {
    updater_service service = service_for("/offer.json");
    const json update = offer(service, "/good.tar.gz", hashed_signature);
    const auto before = snapshot(installed);
    const fs::path apps = installed.parent_path();
    // Without write permission on the parent folder nothing can be created or renamed in it, so
    // the service has to turn to the administrator.
    fs::permissions(apps, fs::perms(0555), fs::perm_options::replace);
    std::string error;
    {
        // Permission bits do not hold back root, so the attempt runs under this guard, which ends
        // with the block.
        const permission_bits_enforced as_a_user;
        try {
            service.download_and_install({{"rid", update["rid"]}}, [](const json&) {});
        } catch (const std::exception& failure) {
            // Kept for later instead of asserted here, so that the permissions are restored first
            // whatever happened.
            error = failure.what();
        }
    }
    // The folder must be writable again before the fixture can remove its contents.
    fs::permissions(apps, fs::perms(0755), fs::perm_options::replace);
    // A cancelled prompt surfaces as the general failure to move the app.
    EXPECT_EQ(error, "Failed to move the new app into place");
    EXPECT_GT(admin.calls, 0);
    EXPECT_EQ(snapshot(installed), before);
    EXPECT_THAT(folder_names(), ElementsAre("Korvan.app"));
}

}  // namespace
}  // namespace host
