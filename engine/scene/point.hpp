#pragma once

namespace engine {

// A position in real-valued pixels.
struct Point {
    double x = 0;
    double y = 0;
};

}  // namespace engine
