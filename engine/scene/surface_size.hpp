#pragma once

namespace engine {

// The size of the picture the stage is drawn into, in its own pixels. The game chooses it; the
// renderer and the window take it as given.
struct SurfaceSize {
    int width;
    int height;
};

}  // namespace engine
