#pragma once

#include <filesystem>

#include "tools/assetgen/strip_layout.hpp"

namespace assetgen {

// Writes a strip's animation tags as the pixel-art editor's JSON project: `fps` and `tags` are
// what the game reads; the editor's own fields (frames, layers, colours) come along.
class TagFile {
public:
    static void write(const StripLayout& layout, const std::filesystem::path& path);
};

}  // namespace assetgen
