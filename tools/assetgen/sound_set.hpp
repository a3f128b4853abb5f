#pragma once

#include <functional>
#include <string>

#include "tools/assetgen/sound.hpp"

namespace assetgen {

// Every sound of the content in catalogue order. Sounds are made one at a time and handed to
// the visitor, so that only one music track is in memory at once.
class SoundSet {
public:
    using Visitor = std::function<void(const std::string& path, const Sound& sound, int kbps)>;

    static void each(const Visitor& visit);
};

}  // namespace assetgen
