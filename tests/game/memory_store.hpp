#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace game {

class FakeHost;

namespace testing {

// The store file held in memory, answering the host's "store" requests as the native store
// does: loading starts from the defaults the game passes, overridden by a saved file's values.
struct MemoryStore {
    // Answers the host's store requests from now on; `saved` is the file found at load.
    void install(FakeHost& host, nlohmann::json saved = nlohmann::json::object());

    // The handle the store gives the loaded file; not 1, so that a handle from elsewhere shows.
    static constexpr int FILE_ID = 7;

    // The file's contents.
    nlohmann::json values = nlohmann::json::object();
    // "key=value" for every write, in order.
    std::vector<std::string> writes;
    // Writes are refused, as by a full disk, and change nothing.
    bool failWrites = false;
    // When set, its text is appended to each write's entry, recording a state of the moment.
    std::function<std::string()> noteOnWrite;
};

}  // namespace testing
}  // namespace game
