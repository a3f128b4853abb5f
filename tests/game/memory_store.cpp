/*
 * Registers handlers on a fake host that answer load, get and set from a JSON object in memory.
 * They capture `this`, so the store must stay in place for as long as the host may call them.
 */
#include "tests/game/memory_store.hpp"

#include <stdexcept>

#include "tests/game/fake_host.hpp"

namespace game::testing {

using nlohmann::json;

void MemoryStore::install(FakeHost& host, json saved) {
    host.on(game::ops::STORE_LOAD, [this, saved = std::move(saved)](const json& args) {
        values = args["options"]["defaults"];
        values.update(saved);
        return json(FILE_ID);
    });
    host.on(game::ops::STORE_GET, [this](const json& args) {
        const auto key = args["key"].get<std::string>();
        // The answer is a pair of value and found flag, so a stored null differs from a missing
        // key.
        return values.contains(key) ? json::array({values[key], true})
                                    : json::array({nullptr, false});
    });
    host.on(game::ops::STORE_SET, [this](const json& args) {
        // Throwing first leaves both `values` and `writes` untouched.
        if (failWrites) {
            throw std::runtime_error("disk full");
        }
        const auto key = args["key"].get<std::string>();
        values[key] = args["value"];
        writes.push_back(key + "=" + args["value"].dump() + (noteOnWrite ? noteOnWrite() : ""));
        return json();
    });
}

}  // namespace game::testing
