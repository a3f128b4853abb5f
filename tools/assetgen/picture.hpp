#pragma once

#include <optional>
#include <string>

#include "tools/assetgen/canvas.hpp"
#include "tools/assetgen/strip_layout.hpp"

namespace assetgen {

// One picture of the content: where it goes below assets/, its pixels and, for a strip, its
// layout (the tag file is written beside it).
struct Picture {
    std::string path;
    Canvas canvas;
    std::optional<StripLayout> strip;
};

}  // namespace assetgen
