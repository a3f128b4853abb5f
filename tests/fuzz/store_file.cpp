// The save file as the store reads it at start-up: parsed, written back in the store's own
// format, and loaded from disk by a KeyValueStore.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/key_value_store.hpp"
#include "host/store_format.hpp"
#include "host/virtual_scheduler.hpp"
#include "tests/fuzz/fuzz_check.hpp"
#include "tests/host/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using fuzzing::require;
using nlohmann::json;

// What a file that loads has to survive: written in the store's format, it reads back to the
// same members, and writing those again gives the same text.
void check_round_trip(const json& members) {
    const std::string text = host::format_store_file(members);
    const json again = host::parse_store_file(text);
    require(again == members, "a saved file reads back to what was saved");
    require(host::format_store_file(again) == text, "saving what was read changes nothing");
}

// The file loaded by a store: its members when it parses, otherwise the defaults, with the
// file moved aside byte for byte rather than written over.
void check_store_load(std::string_view bytes, const std::optional<json>& members) {
    static const host::temp_folder folder;
    const fs::path file = folder.path() / "save-data.json";
    host::write_text(file, std::string(bytes));
    host::virtual_scheduler timers;
    host::KeyValueStore store({.path = file,
                               .defaults = {{"currency", 0}},
                               .auto_save_delay = std::nullopt,
                               .opened_at = std::chrono::system_clock::time_point{}},
                              timers, [](const json&) {});
    if (members) {
        for (const auto& [key, value] : members->items()) {
            require(store.get(key) == std::pair(value, true), "a loaded file's member is kept");
        }
    } else {
        require(store.keys() == std::vector<std::string>{"currency"},
                "a store whose file cannot be loaded starts from its defaults");
        require(!fs::exists(file), "a file that cannot be loaded is moved aside");
        std::size_t kept = 0;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            kept += host::read_text(entry.path()) == bytes;
        }
        require(kept == 1, "the file moved aside holds the bytes that were read");
    }
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        fs::remove_all(entry.path());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A file that cannot be loaded is logged; thousands of such lines a second would drown the
    // fuzzer's own report.
    std::cerr.rdbuf(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzzing::as_text(data, size);
    std::optional<json> members;
    try {
        members = host::parse_store_file(bytes);
    } catch (const std::runtime_error&) {
    }
    if (members) {
        check_round_trip(*members);
    }
    check_store_load(bytes, members);
    return 0;
}
