#pragma once

#include <vector>

#include "tools/assetgen/picture.hpp"

namespace assetgen {

// Every picture of the content, in catalogue order, drawn in memory.
class PictureSet {
public:
    static std::vector<Picture> build();
};

}  // namespace assetgen
