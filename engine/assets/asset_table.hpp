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

// The embedded content looked up by request path. A page request is always answered: a path
// that is not in the table, nor with ".html" or "/index.html" added, gets the start page. A file
// request (a picture, a data file) is answered only by the file itself.
class AssetTable {
public:
    explicit AssetTable(std::span<const AssetEntry> entries);

    // The entry that answers a page request ("/assets/x.png", "assets/x.png", "", ...); null
    // only when the table lacks even the start page.
    const AssetEntry* find(std::string_view requestPath) const;
    // The entry stored at exactly the request path; null when there is none.
    const AssetEntry* findFile(std::string_view requestPath) const;

    // The decompressed bytes of an entry; nothing when the entry is corrupt.
    static std::optional<std::vector<std::byte>> read(const AssetEntry& entry);

    // Turns a request path into the table key's form without the leading "/": one trailing
    // "/" dropped, percent-escapes decoded, empty meaning "index.html".
    static std::string normalise(std::string_view requestPath);

private:
    const AssetEntry* exact(std::string_view key) const;

    std::span<const AssetEntry> entries_;
};

}  // namespace engine
