/*
 * Drives stores through a registry that turns a file name and options into a handle and the handle
 * into a store, with a temporary folder, a virtual clock and a fixed wall-clock time. Changes made
 * with set reach the disk when the test advances the clock past the autosave delay, or at once
 * through save or save_all. The tests then compare the folder's contents, the captured standard
 * error and the recorded events with what is expected. Broken, oversized, linked and non-regular
 * files are put in place before the store is opened, because loading is where they are judged.
 */
#include "host/key_value_store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>

#include "host/store_format.hpp"
#include "host/store_registry.hpp"
#include "host/virtual_scheduler.hpp"
#include "tests/host/temp_folder.hpp"

namespace host {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Eight members, whose count the tests use to tell whether a loaded store holds the defaults alone
// or something more.
const json SAVE_DEFAULTS = json::parse(R"({"stamina": 100, "currency": 0, "soundEnabled": true,
    "volume": 0.8, "alwaysOnTop": false, "purchasedItems": [], "itemQuantities": {},
    "tetrisHighScore": 0})");

// 2026-12-15 06:15:00 UTC, when every store of these tests is opened.
const std::chrono::system_clock::time_point OPENED_AT{std::chrono::seconds(1797315300)};
// Spells OPENED_AT as it appears in the name of a file set aside, so the two constants must change
// together.
const std::string ASIDE_SUFFIX = ".broken-20261215T061500Z";

// Member order matters: the registry is built from the folder and the clock and its callback fills
// the event list, so these are declared before it and destroyed after it.
struct KeyValueStoreTest : ::testing::Test {
    temp_folder folder;
    virtual_scheduler clock;
    std::vector<std::pair<std::string, json>> events;
    // The last argument replaces the wall clock, which makes the names of files set aside
    // predictable.
    store_registry stores{folder.path(), clock,
                          [this](const std::string& name, const json& payload) {
                              events.emplace_back(name, payload);
                          },
                          [] { return OPENED_AT; }};
    const std::filesystem::path file = folder.path() / "save-data.json";

    // Loads a store and resolves its handle in one step. Tests that pass their own options replace
    // the whole default object, so they have to name the defaults again if they want them.
    KeyValueStore& open(json options = {{"autoSave", true}, {"defaults", SAVE_DEFAULTS}},
                        const std::string& name = "save-data.json") {
        return stores.store(stores.load(name, options));
    }
};

// Lists hidden files and folders too, so a leftover temporary file shows up in a comparison. The
// sort is needed because directory iteration has no specified order.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(KeyValueStoreTest, TheFileFormatMatchesTheGoldenFile) {
    // KORVAN_SOURCE_DIR must be set to the root of the source tree before the test runs, as the
    // path is built straight from its value.
    const std::string golden = read_text(std::filesystem::path(std::getenv("KORVAN_SOURCE_DIR")) /
                                         "tests/host/data/save-data.golden.json");
    // Mixes whole floating-point numbers, an unsigned number, empty containers, quotes to escape
    // and capitalised keys. The json type keeps object keys in byte order, so Alpha comes before
    // alwaysOnTop whatever the order here.
    const json content = {{"stamina", 42.123456789},
                          {"currency", 500.0},
                          {"soundEnabled", true},
                          {"volume", 0.8},
                          {"alwaysOnTop", false},
                          {"purchasedItems", {"radio", "pc"}},
                          {"itemQuantities", {{"radio", -1.0}, {"power_cell", 2}, {"Zeta", 1u}}},
                          {"tetrisHighScore", 0},
                          {"Alpha", json::array()},
                          {"emptyObject", json::object()},
                          {"unknown", {{"nested", {1, 2.5, nullptr, "text \"quoted\""}}}}};
    EXPECT_EQ(format_store_file(content), golden);
    // Numbers compare by value across types, so a 500 read back as an integer still equals the
    // 500.0 that was written.
    EXPECT_EQ(json::parse(golden), content) << "the golden file reads back to the same values";
}

TEST_F(KeyValueStoreTest, FractionsUseTheShortestFormThatReadsBackExactly) {
    // The sum 0.1 + 0.2 is not the double nearest 0.3 and needs 17 significant digits, so a writer
    // that rounds to fewer would fail the exact comparison below.
    for (const double value : {0.8, 0.1 + 0.2, 1.0 / 3.0, 66.66666666666667, -2.5e-7}) {
        const std::string text = format_store_file({{"stamina", value}});
        EXPECT_EQ(json::parse(text)["stamina"].get<double>(), value) << text;
        // The value is the last thing on its line, so a needless fraction of zero would sit right
        // before the line break.
        EXPECT_EQ(text.find(".0\n"), std::string::npos);
    }
    // Fixes the layout as well: two spaces of indent and no line break after the closing brace.
    EXPECT_EQ(format_store_file({{"a", 0.8}}), "{\n  \"a\": 0.8\n}");
    // A floating-point value without a fraction is written like an integer.
    EXPECT_EQ(format_store_file({{"a", 100.0}}), "{\n  \"a\": 100\n}");
}

TEST_F(KeyValueStoreTest, FirstRunReadsTheDefaultsAndWritesAllOfThemAtExit) {
    KeyValueStore& store = open();
    // The second half of the pair says whether the key exists, which keeps a missing key apart
    // from one that holds null.
    EXPECT_EQ(store.get("volume"), std::make_pair(json(0.8), true));
    EXPECT_EQ(store.get("missing"), std::make_pair(json(nullptr), false));
    clock.advance(10s);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "loading never writes";
    // Writes although nothing was set, so after a first run the file holds the full set of
    // defaults.
    stores.save_all();
    EXPECT_EQ(read_text(file), format_store_file(SAVE_DEFAULTS));
}

TEST_F(KeyValueStoreTest, TwoChangesFiftyMillisecondsApartMakeOneWriteAHundredAfterTheSecond) {
    KeyValueStore& store = open();
    // This change alone would be written at 100 ms. The second one, at 50 ms, moves the write to
    // 150 ms: nothing is there at 149 ms and the file appears at 150 ms.
    store.set("currency", 10);
    clock.advance(50ms);
    store.set("stamina", 12.5);
    clock.advance(99ms);
    EXPECT_FALSE(std::filesystem::exists(file));
    clock.advance(1ms);
    ASSERT_TRUE(std::filesystem::exists(file));
    const json written = json::parse(read_text(file));
    EXPECT_EQ(written["currency"], 10);
    EXPECT_EQ(written["stamina"], 12.5);
    // With the file gone, a second write would show by bringing it back.
    std::filesystem::remove(file);
    clock.advance(10s);
    EXPECT_FALSE(std::filesystem::exists(file)) << "exactly one write";
    // No timer of the replaced first deadline may stay behind in the scheduler.
    EXPECT_EQ(clock.pending(), 0u);
}

TEST_F(KeyValueStoreTest, EverySetAnnouncesItself) {
    KeyValueStore& store = open();
    store.set("currency", 25);
    // The clock has not moved, so the event is sent by set itself and does not wait for the write.
    // Opening the store sent none.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "store://change");
    EXPECT_EQ(events[0].second, (json{{"path", file.string()},
                                      {"resourceId", store.handle()},
                                      {"key", "currency"},
                                      {"value", 25},
                                      {"exists", true}}));
}

TEST_F(KeyValueStoreTest, AutoSaveOptionsSetOrTurnOffTheDelay) {
    // A number for autoSave is the delay in milliseconds, while false leaves writing to explicit
    // saves.
    KeyValueStore& quick = stores.store(stores.load("quick.json", {{"autoSave", 20}}));
    KeyValueStore& manual = stores.store(stores.load("manual.json", {{"autoSave", false}}));
    quick.set("a", 1);
    manual.set("a", 1);
    clock.advance(20ms);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "quick.json"));
    // Both stores changed at time zero, so ten seconds is far beyond any delay that the manual
    // store could have picked up by mistake.
    clock.advance(10s);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "manual.json"));
    manual.save();
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "manual.json"));
}

TEST_F(KeyValueStoreTest, AStoredFileIsReadAndLeftUntouchedUntilTheFirstChange) {
    // The text is on one line, unlike the store's own layout, so even a rewrite with the same
    // values would be noticed.
    write_text(file, R"({"currency": 500})");
    KeyValueStore& store = open();
    EXPECT_EQ(store.get("currency").first, 500);
    // A key the file lacks is filled in from the defaults, in memory only until something is
    // written.
    EXPECT_EQ(store.get("stamina").first, 100);
    clock.advance(10s);
    EXPECT_EQ(read_text(file), R"({"currency": 500})");
}

TEST_F(KeyValueStoreTest, UnknownMembersAreKeptAndWrittenBack) {
    write_text(file, R"({"currency": 7, "fromAnotherVersion": {"b": [1, 2], "a": "x"}})");
    KeyValueStore& store = open();
    store.set("stamina", 50);
    store.save();
    const json written = json::parse(read_text(file));
    EXPECT_EQ(written["fromAnotherVersion"], json::parse(R"({"a": "x", "b": [1, 2]})"));
    EXPECT_EQ(written["currency"], 7);
    // Eight defaults and the unknown member make nine; currency is in the file and in the defaults
    // but counts once.
    EXPECT_EQ(written.size(), SAVE_DEFAULTS.size() + 1);
}

// Runs one test body for each kind of unreadable content, on top of the common fixture.
class BrokenFileTest : public KeyValueStoreTest,
                       public ::testing::WithParamInterface<const char*> {};

TEST_P(BrokenFileTest, ABrokenFileIsMovedAsideLoggedAndNeverWrittenOver) {
    write_text(file, GetParam());
    ::testing::internal::CaptureStderr();
    // The load does the judging, moving and logging, so the capture surrounds just this call.
    KeyValueStore& store = open();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(store.keys().size(), SAVE_DEFAULTS.size());
    EXPECT_EQ(store.get("currency").first, 0);
    const std::filesystem::path aside = file.string() + ASIDE_SUFFIX;
    EXPECT_THAT(log, ::testing::HasSubstr("moved it to " + aside.string()));
    // The aside file is alone in the folder: the original name is free and the load has not
    // written a replacement.
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{aside.filename().string()});
    // The first change after the move creates a fresh file under the original name, holding the
    // defaults plus this change.
    store.set("currency", 3);
    clock.advance(100ms);
    json expected = SAVE_DEFAULTS;
    expected["currency"] = 3;
    EXPECT_EQ(json::parse(read_text(file)), expected);
    EXPECT_EQ(read_text(aside), GetParam()) << "the broken file is kept as it was";
}

// Covers an empty file, plain text, a cut-off object, a trailing comma, text after the object, a
// number beyond the range of a double, valid JSON whose top level is not an object, and bytes that
// are not UTF-8.
INSTANTIATE_TEST_SUITE_P(EachKind, BrokenFileTest,
                         ::testing::Values("", "not json",
                                           "{\"currency\": ", "{\"currency\": 500,}",
                                           "{\"currency\": 500}x", "{\"currency\": 1e400}",
                                           "[1, 2]", "42", "\"text\"", "null", "\xff\xfe{}"));

// A taken aside name gets a counter that starts at 2. With the plain name and -2 in use, the third
// file has to land on -3.
TEST_F(KeyValueStoreTest, AnEarlierAsideFileIsNeverReplaced) {
    write_text(file.string() + ASIDE_SUFFIX, "first");
    write_text(file.string() + ASIDE_SUFFIX + "-2", "second");
    write_text(file, "third");
    open();
    EXPECT_EQ(read_text(file.string() + ASIDE_SUFFIX), "first");
    EXPECT_EQ(read_text(file.string() + ASIDE_SUFFIX + "-2"), "second");
    EXPECT_EQ(read_text(file.string() + ASIDE_SUFFIX + "-3"), "third");
}

// A save nested `levels` deep in all, its own object included, below `key`.
std::string nested_under(const std::string& key, int levels) {
    // The object is one level and the arrays are the rest, so 3 levels give {"key": [[]]}. Levels
    // must be at least 1, since the unsigned count would wrap for 0.
    const auto arrays = static_cast<std::size_t>(levels - 1);
    return "{\"" + key + "\": " + std::string(arrays, '[') + std::string(arrays, ']') + "}";
}

TEST_F(KeyValueStoreTest, NestingIsAcceptedUpToTheBound) {
    write_text(file, nested_under("fromElsewhere", MAX_STORE_FILE_DEPTH));
    KeyValueStore& store = open();
    EXPECT_TRUE(store.get("fromElsewhere").second);
    // At exactly the bound the file stays where it is and nothing is set aside.
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"save-data.json"});

    write_text(folder.path() / "deeper.json",
               nested_under("fromElsewhere", MAX_STORE_FILE_DEPTH + 1));
    KeyValueStore& deeper = open({{"defaults", SAVE_DEFAULTS}}, "deeper.json");
    // One level more rejects the whole file, not just the deep member, so the key is missing and
    // the file is moved.
    EXPECT_FALSE(deeper.get("fromElsewhere").second);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / ("deeper.json" + ASIDE_SUFFIX)));
}

// The parameter is the key that holds the deep value. A known key could let it displace a default,
// and an unknown key could let it be kept and written back.
class DeepFileTest : public KeyValueStoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DeepFileTest, AHundredThousandLevelsCostALogLineAndTheExitWriteStaysSmall) {
    // Code that recurses once per level can exhaust the stack at this depth, in parsing, copying,
    // writing or destroying the value.
    const std::string hostile = nested_under(GetParam(), 100000);
    write_text(file, hostile);
    KeyValueStore& store = open();
    EXPECT_EQ(store.get("stamina").first, 100);
    EXPECT_EQ(store.keys().size(), SAVE_DEFAULTS.size());
    stores.save_all();
    // The exit write holds the plain defaults, so nothing of the deep value was carried along in
    // memory.
    EXPECT_EQ(read_text(file), format_store_file(SAVE_DEFAULTS));
    EXPECT_EQ(read_text(file.string() + ASIDE_SUFFIX), hostile);
}

INSTANTIATE_TEST_SUITE_P(KnownAndUnknownKey, DeepFileTest,
                         ::testing::Values("stamina", "fromElsewhere"));

TEST_F(KeyValueStoreTest, AFileOverTheSizeLimitIsMovedAsideUnread) {
    write_text(file, "{}");
    // One byte over the limit of 16777216, which pins the boundary from above.
    std::filesystem::resize_file(file, 16 * 1024 * 1024 + 1);  // sparse: no disk space used
    ::testing::internal::CaptureStderr();
    KeyValueStore& store = open();
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::HasSubstr("more than 16777216 bytes"));
    EXPECT_EQ(store.get("currency").first, 0);
    // The full size shows that the file was moved whole, not cut down.
    EXPECT_EQ(std::filesystem::file_size(file.string() + ASIDE_SUFFIX), 16u * 1024 * 1024 + 1);
}

// Things in the save file's place that are not regular files: reading them must neither block
// nor run out of memory, and the store must not write over them or move them.
struct odd_save {
    // Names the case in failure messages and, with .json added, the file in the data folder.
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    // The type of the entry itself, so the link to a device counts as a link.
    std::filesystem::file_type type_afterwards;
};

TEST_F(KeyValueStoreTest, SomethingOtherThanARegularFileIsLeftAloneForTheRun) {
    const std::vector<odd_save> cases = {
        {"pipe",
         [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         std::filesystem::file_type::fifo},
        {"endless device",
         [](const std::filesystem::path& path) {
             std::filesystem::create_symlink("/dev/zero", path);
         },
         std::filesystem::file_type::symlink},
        {"folder",
         [](const std::filesystem::path& path) { std::filesystem::create_directory(path); },
         std::filesystem::file_type::directory},
    };
    for (const odd_save& odd : cases) {
        SCOPED_TRACE(odd.name);
        const std::string name = std::string(odd.name) + ".json";
        const std::filesystem::path path = folder.path() / name;
        // A failed assertion inside make leaves just that function, and the checks below still run
        // for the case.
        odd.make(path);
        ::testing::internal::CaptureStderr();
        KeyValueStore& store = open({{"defaults", SAVE_DEFAULTS}}, name);
        EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                    ::testing::HasSubstr("it is left untouched in this run"));
        EXPECT_EQ(store.get("currency").first, 0);
        // The store keeps working in memory. The scheduled write passes without an exception,
        // while an explicit save reports to its caller that nothing can be written.
        store.set("currency", 5);
        EXPECT_NO_THROW(clock.advance(100ms));
        EXPECT_THROW(store.save(), std::runtime_error);
        // Uses symlink_status because status would follow the link and report the device.
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), odd.type_afterwards);
    }
    EXPECT_EQ(names_in(folder.path()),
              (std::vector<std::string>{"endless device.json", "folder.json", "pipe.json"}))
        << "nothing set aside, no temporary files";
}

TEST_F(KeyValueStoreTest, ASaveBehindALinkIsWrittenInTheLinkedFolderAndTheLinkStays) {
    const std::filesystem::path elsewhere = folder.path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    write_text(elsewhere / "kept.json", R"({"currency": 500})");
    // A relative target is resolved from the folder that holds the link, not from the working
    // directory. The dangling link has no file behind it until the first write creates one.
    const std::vector<std::pair<std::string, std::filesystem::path>> links = {
        {"relative.json", "elsewhere/kept.json"},
        {"absolute.json", elsewhere / "kept.json"},
        {"dangling.json", elsewhere / "created.json"},
    };
    for (const auto& [name, target] : links) {
        SCOPED_TRACE(name);
        std::filesystem::create_symlink(target, folder.path() / name);
        KeyValueStore& store = open({{"defaults", SAVE_DEFAULTS}}, name);
        store.set("stamina", 7);
        clock.advance(100ms);
        // Renaming a new file onto the link's own path would replace the link with a regular file,
        // so the write has to go to the target.
        EXPECT_EQ(std::filesystem::read_symlink(folder.path() / name), target);
        EXPECT_EQ(json::parse(read_text(folder.path() / name))["stamina"], 7);
    }
    // The default is 0, so 500 proves that the old contents were read through the links before
    // being written back.
    EXPECT_EQ(json::parse(read_text(elsewhere / "kept.json"))["currency"], 500);
    EXPECT_EQ(names_in(elsewhere), (std::vector<std::string>{"created.json", "kept.json"}))
        << "no temporary files";
}

TEST_F(KeyValueStoreTest, ABrokenFileBehindALinkIsMovedAsideInItsOwnFolder) {
    const std::filesystem::path elsewhere = folder.path() / "elsewhere";
    write_text(elsewhere / "kept.json", "{\"currency\": ");
    std::filesystem::create_symlink(elsewhere / "kept.json", file);
    open();
    stores.save_all();
    // The aside file sits next to the real file and takes the real file's name, not the link's.
    EXPECT_EQ(read_text(elsewhere / ("kept.json" + ASIDE_SUFFIX)), "{\"currency\": ");
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(read_text(elsewhere / "kept.json"), format_store_file(SAVE_DEFAULTS));
}

TEST_F(KeyValueStoreTest, StaleTemporaryFilesOfTheStoreAreRemovedAtStart) {
    // A temporary name is a dot, the store's file name, another dot and six characters.
    for (const char* name : {".save-data.json.a1B2c3", ".save-data.json.Zz9900"}) {
        write_text(folder.path() / name, "{\"currency\": 1");
    }
    // Near misses that must survive: another store's name, five characters, seven characters, and
    // no leading dot.
    const std::vector<std::string> others = {".other.json.a1B2c3", ".save-data.json.a1B2c",
                                             ".save-data.json.a1B2c34", "save-data.json.a1B2c3"};
    for (const std::string& name : others) {
        write_text(folder.path() / name, "kept");
    }
    // Matches the six-character pattern too, but it is a folder and must stay.
    std::filesystem::create_directory(folder.path() / ".save-data.json.folder");
    open();
    std::vector<std::string> expected = others;
    expected.push_back(".save-data.json.folder");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(folder.path()), expected);
}

TEST_F(KeyValueStoreTest, AFailedScheduledWriteIsDroppedAndTheNextWriteCarriesTheChanges) {
    KeyValueStore& store = open();
    // The folder is created after the load; one found during the load would be treated as
    // something to leave alone for the whole run.
    std::filesystem::create_directories(file / "blocker");  // makes the rename fail
    store.set("currency", 9);
    EXPECT_NO_THROW(clock.advance(100ms));
    // Clears the obstacle. The next change schedules a new write, which takes the whole store from
    // memory and so includes the currency set before the failure.
    std::filesystem::remove_all(file);
    store.set("stamina", 1);
    clock.advance(100ms);
    const json written = json::parse(read_text(file));
    EXPECT_EQ(written["currency"], 9);
    EXPECT_EQ(written["stamina"], 1);
}

TEST_F(KeyValueStoreTest, AFailedExitWriteIsLoggedWithThePath) {
    open();
    std::filesystem::create_directories(file / "blocker");
    ::testing::internal::CaptureStderr();
    // A failed write must not throw here, as the test expects a log line with the full path
    // instead.
    stores.save_all();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(log,
                ::testing::HasSubstr("failed to save store " + file.string() + " with error "));
}

TEST_F(KeyValueStoreTest, AWriteThatFailsMidwayLeavesTheOldFileIntact) {
    const std::string old_content = format_store_file({{"currency", 500}});
    write_text(file, old_content);
    KeyValueStore& store = open();
    // Makes the new contents far longer than the 40 bytes allowed below.
    store.set("purchasedItems", json::array({"radio", "pc", "plant", "lamp", "poster", "rug"}));
    // The file-size limit makes the write stop partway with an error, as a full disk would.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // By default this signal ends the process. Ignored, it lets the write return an error that the
    // store can report.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowers just the soft limit, because an unprivileged process could not raise a lowered hard
    // limit again.
    small.rlim_cur = 40;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // An EXPECT, not an ASSERT, so that the limit and the signal handler are restored even if the
    // check fails.
    EXPECT_THROW(store.save(), std::system_error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);
    EXPECT_EQ(read_text(file), old_content);
    // The one entry is the old save file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left behind";
    // The failed save lost nothing in memory, so saving again with the limit restored writes all
    // six items.
    store.save();
    EXPECT_EQ(json::parse(read_text(file))["purchasedItems"].size(), 6u);
}

TEST_F(KeyValueStoreTest, OneStorePerPathAndTheFirstOptionsHold) {
    const auto first = stores.load("save-data.json", {{"defaults", {{"a", 1}}}});
    // The leading ./ names the same file, so the existing handle comes back and the second
    // defaults are ignored: a stays 1.
    const auto again = stores.load("./save-data.json", {{"defaults", {{"a", 2}}}});
    EXPECT_EQ(first, again);
    EXPECT_EQ(stores.store(first).get("a").first, 1);
    EXPECT_NE(stores.load("other.json", json::object()), first);
}

TEST_F(KeyValueStoreTest, PathsOutsideTheDataFolderAreRefused) {
    // The third name starts inside the folder but climbs out of it once its dots are resolved.
    for (const char* name : {"/etc/passwd", "../escape.json", "a/../../escape.json", ""}) {
        EXPECT_THROW(stores.load(name, json::object()), std::invalid_argument) << name;
    }
    // Every load above was refused, so no store has this handle.
    EXPECT_THROW(stores.store(99), std::invalid_argument);
}

}  // namespace
}  // namespace host
