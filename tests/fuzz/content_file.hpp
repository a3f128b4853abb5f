#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "engine/assets/asset_loader.hpp"
#include "tests/game/memory_assets.hpp"

namespace fuzzing {

// `bytes` as the game reads a JSON file of its content: packed into an asset table and
// fetched through the asset loader.
inline std::optional<nlohmann::json> read_content_json(std::string_view bytes) {
    game::testing::MemoryAssets assets;
    assets.add("/assets/fuzzed.json", bytes);
    const engine::AssetLoader loader(assets.table());
    return loader.json("./assets/fuzzed.json");
}

}  // namespace fuzzing
