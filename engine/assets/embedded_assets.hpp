#pragma once

#include <span>

#include "engine/assets/asset_entry.hpp"

namespace engine {

// The content table packed into this executable at build time (korvan_embedded_assets).
std::span<const AssetEntry> embeddedAssets();

}  // namespace engine
