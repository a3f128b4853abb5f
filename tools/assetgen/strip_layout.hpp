#pragma once

#include <string>
#include <vector>

namespace assetgen {

// A named run of frames of a strip, counted from 1 as the tag files count them.
struct Tag {
    std::string name;
    int from = 1;
    int to = 1;
};

// How a strip is cut: frame size, frame count and its named animations.
struct StripLayout {
    int frameWidth = 0;
    int frameHeight = 0;
    int frames = 0;
    std::vector<Tag> tags;
};

}  // namespace assetgen
