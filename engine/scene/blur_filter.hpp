#pragma once

namespace engine {

// A blur on a container: `quality` passes per axis of five taps spaced strength / quality
// pixels apart, so the whole blur reaches 2 × strength pixels.
struct BlurFilter {
    double strength = 0;
    int quality = 1;
};

}  // namespace engine
