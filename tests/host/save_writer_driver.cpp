// save_writer_driver DATA_DIR: saves complete generations of the save record through the real
// store, as fast as it can, until it is killed. Generation N sets every key to N and then
// writes the file; the driver goes on from the generation the file already holds.
//
// Standard output: "ready" once the store is open, then each generation's number once its
// write has returned, one per line, so whoever kills the driver knows the last complete save.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "host/store_registry.hpp"
#include "host/virtual_scheduler.hpp"

namespace {

constexpr std::array<const char*, 8> KEYS = {"stamina",        "currency",       "soundEnabled",
                                             "volume",         "alwaysOnTop",    "purchasedItems",
                                             "itemQuantities", "tetrisHighScore"};

// A bound that a driver left behind by a crashed test still reaches in minutes.
constexpr std::int64_t LAST_GENERATION = 10'000'000;

// Unbuffered, so that a line is in the pipe as soon as its save has returned.
void say(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("cannot write to standard output");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: save_writer_driver DATA_DIR\n", stderr);
        return 2;
    }
    try {
        host::virtual_scheduler timers;
        host::store_registry stores(argv[1], timers,
                                    [](const std::string&, const nlohmann::json&) {});
        // Written explicitly below, so no delayed write is ever scheduled.
        host::KeyValueStore& store =
            stores.store(stores.load("save-data.json", {{"autoSave", false}}));
        const auto [stored, exists] = store.get(KEYS.front());
        std::int64_t generation = exists ? stored.get<std::int64_t>() : 0;
        say("ready");
        while (generation < LAST_GENERATION) {
            ++generation;
            for (const char* key : KEYS) {
                store.set(key, generation);
            }
            store.save();
            say(std::to_string(generation));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "save_writer_driver: %s\n", error.what());
        return 1;
    }
    return 0;
}
