#pragma once

#include "engine/scene/container.hpp"

namespace engine {

// The root of the scene graph, in logical screen pixels.
class Stage : public Container {
public:
    // The topmost interactive node whose hit area contains the point, or null. A drawing that
    // is not interactive counts for its nearest interactive ancestor; one without such an
    // ancestor lets the point through to whatever lies beneath. Hidden nodes count for
    // nothing, with everything under them.
    Node* hitTest(double x, double y);
};

}  // namespace engine
