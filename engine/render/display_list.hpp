#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/scene/pixel_area.hpp"
#include "engine/scene/surface_size.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

class Node;

// What one frame of the stage shows, listed in one walk of the tree in drawing order: every
// drawing, and every blurred group as the one picture it is, with its place, its opacity and
// the pixels it may touch. The frame is drawn from it, whole or in parts, and what the frame
// need not draw is told from it: the last opaque picture over the whole surface (nothing
// listed before it shows) and the rows opaque pictures cover from edge to edge.
class DisplayList {
public:
    // A drawing, or a blurred group, as the frame shows it: its place on the surface, its
    // opacity (its holders' included) and the pixels it may touch.
    struct Shown {
        const Node* node;
        std::uint64_t serial;
        std::uint64_t drawingRevision;
        Transform place;
        double alpha;
        PixelArea pixels;
        // A blurred group's children, as listed in the frame's parts.
        std::size_t firstPart = 0;
        std::size_t partCount = 0;
    };
    // A child of a blurred group as the frame shows it, with the pixels it touches before the
    // blur.
    struct Part {
        std::uint64_t serial;
        std::uint64_t drawingRevision;
        Transform local;
        double alpha;
        PixelArea pixels;
        std::size_t cluster;
    };

    explicit DisplayList(SurfaceSize size);

    // Lists what the stage shows now, in place of what was listed before.
    void list(const Node& stage);

    // What shows, in drawing order: from the cover on when there is one.
    std::span<const Shown> shown() const { return std::span(shown_).subspan(first_); }
    // The children listed of a blurred group shown.
    std::span<const Part> parts(const Shown& group) const {
        return std::span(parts_).subspan(group.firstPart, group.partCount);
    }
    std::span<Part> parts(const Shown& group) {
        return std::span(parts_).subspan(group.firstPart, group.partCount);
    }
    // Whether an opaque picture covers the whole surface: what shows is drawn over it.
    bool covered() const { return covered_; }
    // Which rows of the surface the opaque pictures shown cover from edge to edge: whatever
    // lies there before is drawn over.
    void coveredRows(std::vector<bool>& rows) const;

private:
    void list(const Node& node, const Transform& parent, double parentAlpha);
    void show(const Node& node, const Transform& place, double alpha, const PixelArea& pixels);
    // Lists the drawn children of the blurred group shown last.
    void listParts(const Node& group, const Transform& place);
    // Starts what shows at the last opaque picture over the whole surface, if any.
    void findCover();
    PixelArea screen() const { return {0, 0, size_.width, size_.height}; }

    SurfaceSize size_;
    std::vector<Shown> shown_;
    std::vector<Part> parts_;
    std::size_t first_ = 0;
    bool covered_ = false;
};

}  // namespace engine
