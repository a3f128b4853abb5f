#pragma once

#include <filesystem>
#include <vector>

#include "tools/assetgen/picture.hpp"

namespace assetgen {

// One PNG that shows every picture for review: each under its path, strips cut into their
// frames with frame numbers and tag names, on a neutral checker so transparency shows.
class ContactSheet {
public:
    static void write(const std::vector<Picture>& pictures, const std::filesystem::path& file);
};

}  // namespace assetgen
