#pragma once

#include <filesystem>
#include <ostream>

namespace assetgen {

// Writes the whole generated content below `root`/assets/: pictures, tag files and sounds.
class ContentWriter {
public:
    static void writeAll(const std::filesystem::path& root, std::ostream& log);
};

}  // namespace assetgen
