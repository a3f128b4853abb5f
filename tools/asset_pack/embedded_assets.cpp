#include "engine/assets/embedded_assets.hpp"

#include <cstdint>

extern "C" {
// Both symbols are defined by the generated assembler source.
extern const engine::AssetEntry korvan_asset_table[];
extern const std::uint64_t korvan_asset_count;
}

namespace engine {

std::span<const AssetEntry> embeddedAssets() {
    return {korvan_asset_table, static_cast<std::size_t>(korvan_asset_count)};
}

}  // namespace engine
