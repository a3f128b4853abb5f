#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_entry.hpp"

namespace engine {

// The embedded content looked up by request path. Every request is answered: a path that is
// not in the table, nor with ".html" or "/index.html" added, gets the start page.
class AssetTable {
public:
    explicit AssetTable(std::span<const AssetEntry> entries);

    // The entry that answers a request path ("/assets/x.png", "assets/x.png", "", ...); null
    // only when the table lacks even the start page.
    const AssetEntry* find(std::string_view requestPath) const;

    // The decompressed bytes answering a request path; nothing when the table lacks even the
    // start page or the entry is corrupt.
    std::optional<std::vector<std::byte>> read(std::string_view requestPath) const;

    // Turns a request path into the table key's form without the leading "/": one trailing
    // "/" dropped, percent-escapes decoded, empty meaning "index.html".
    static std::string normalise(std::string_view requestPath);

private:
    const AssetEntry* exact(std::string_view key) const;

    std::span<const AssetEntry> entries_;
};

}  // namespace engine
