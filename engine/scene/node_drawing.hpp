#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/scene/pixel_area.hpp"
#include "engine/scene/rect.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

class Canvas;

// What the renderer asks of a node's own drawing (its children's aside): how to paint it, where
// it may lay pixels, and what the renderer may skip because of it. Nodes that draw nothing of
// their own answer with a drawing that paints nothing and promises nothing.
class NodeDrawing {
public:
    // Draws with the given opacity at the canvas's place.
    virtual void paint(Canvas& canvas, double alpha) const = 0;
    // Where the drawing may lay pixels, in the node's own coordinates: its bounds, unless it
    // reaches past them.
    virtual std::optional<Rect> inkBounds() const = 0;
    // Whether the drawing at opacity a is a × the drawing at full opacity, which holds when no
    // two parts of it cover the same pixel.
    virtual bool fadesAsOnePicture() const { return false; }
    // Whether the drawing at full opacity covers every pixel wholly inside the node's own
    // bounds with an opaque one, whatever lay there before.
    virtual bool coversOpaquely() const { return false; }
    // Whether the drawing, placed on the surface by `place` with opacity `alpha`, may lay
    // opaque pixels whatever lay there before, and whether it does so on every pixel of `area`
    // (surface pixels).
    virtual bool maySomewhereHide(const Transform&, double) const { return false; }
    virtual bool hides(const PixelArea&, const Transform&, double) const { return false; }
    // When the drawing, placed by `place`, changed in places only since drawing revision
    // `since`, appends the surface pixels that may differ to `areas` and returns true; false
    // when that cannot be told.
    virtual bool changedPixelsSince(std::uint64_t, const Transform&,
                                    std::vector<PixelArea>&) const {
        return false;
    }

protected:
    ~NodeDrawing() = default;
};

}  // namespace engine
