#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/display_list.hpp"
#include "engine/scene/pixel_area.hpp"
#include "engine/scene/surface_size.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

class Node;

// Which pixels of the surface may differ from the last frame drawn, told from the lists of what
// the two frames show. A drawing that was added, removed, changed, moved or put
// in another order marks the pixels it touched and those it touches now; one that changed in
// place and can tell where (another frame of a strip) marks only those pixels. Nothing is marked
// where an unchanged drawing over it hides it with opaque pixels in both frames.
class FrameDamage {
public:
    using Shown = DisplayList::Shown;

    explicit FrameDamage(SurfaceSize size);

    // Lists what the stage shows, from the cover on when there is one (nothing drawn before it
    // shows), and returns the areas whose pixels may have changed since the last call: a few
    // areas, apart from each other, that hold every changed pixel, the whole surface in one area
    // when they would cover much of it, none when nothing changed. The first call returns the whole
    // surface.
    std::span<const PixelArea> update(const Node& stage);

    // Makes the next update mark the whole surface, as the first one does.
    void restart() { first_ = true; }

    // Marks one more area after an update, for a reason of the drawing's own.
    void include(const PixelArea& area);

    // The areas of the last update.
    std::span<const PixelArea> areas() const { return areas_; }
    // Whether the last update marked the whole surface.
    bool whole() const { return whole_; }
    // What the frame of the last update shows.
    const DisplayList& list() const { return now_; }
    std::span<const Shown> shown() const { return now_.shown(); }

private:
    using Part = DisplayList::Part;

    // When only opacities of the blurred group's children changed, each within 0 to 1 (a
    // picture summed from kept ones, changed only around the changed children), appends to
    // partChanged_ the blur's reach around each cluster of children (drawn over each other) that
    // holds one of them, and returns true.
    bool blurredPartsChanged(const Shown& before, const Shown& now);
    // Marks the pixels of drawings that changed, save those that an unchanged drawing over them
    // hides with opaque pixels in both frames.
    void compare();
    void mark(const PixelArea& area);
    // Drawings stand in each frame's list by their index there.
    struct Change {
        PixelArea pixels;
        std::size_t index;
        bool inLastFrame;
    };
    // An unchanged drawing that may hide what lies under it.
    struct Hider {
        const Shown* shown;
        std::size_t index;
        std::size_t lastIndex;
    };
    // Whether an unchanged drawing drawn over the change's drawing, in the frame the change's
    // pixels belong to, hides them.
    bool hidden(const Change& change) const;
    // Joins areas that overlap or whose joining adds few unchanged pixels, and gives up for
    // the whole surface when they are many or large.
    void simplify();
    PixelArea screen() const { return {0, 0, size_.width, size_.height}; }

    SurfaceSize size_;
    DisplayList now_;
    DisplayList last_;
    std::vector<bool> matched_;
    std::vector<Change> changes_;
    std::vector<Hider> hiders_;
    std::vector<PixelArea> partChanged_;
    std::vector<PixelArea> areas_;
    bool first_ = true;
    bool whole_ = false;
};

}  // namespace engine
