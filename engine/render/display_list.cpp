/*
 * Flattens the node tree into the drawings a frame shows, in drawing order, with their places,
 * opacities and pixels on the surface. A walk from the stage multiplies opacities and chains
 * places on the way down; a blurred group becomes one entry, with its children recorded as parts.
 * Once the walk is done, the list is searched for the topmost drawing that hides everything before
 * it.
 */
#include "engine/render/display_list.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/render/surface_placement.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/node_drawing.hpp"

namespace engine {

namespace {

// Where on the surface the shown drawing lays opaque pixels over every pixel wholly inside;
// none when something under it may show through.
std::optional<Rect> opaqueOnSurface(const DisplayList::Shown& shown) {
    const Node& node = *shown.node;
    // Written as a negated comparison so that a NaN opacity also counts as not opaque.
    if (!(shown.alpha >= 1) || placement::blurred(node) || !node.drawing().coversOpaquely()) {
        return std::nullopt;
    }
    const std::optional<Rect> own = node.ownBounds();
    return own ? std::optional<Rect>{shown.place.apply(*own)} : std::nullopt;
}

}  // namespace

DisplayList::DisplayList(SurfaceSize size) : size_(size) {}

void DisplayList::list(const Node& stage) {
    shown_.clear();
    parts_.clear();
    list(stage, Transform{}, 1.0);
    findCover();
}

void DisplayList::list(const Node& node, const Transform& parent, double parentAlpha) {
    const double alpha = parentAlpha * node.alpha();
    // Returning here leaves out the whole subtree, not just this node.
    if (placement::drawsNothing(node, alpha)) {
        return;
    }
    const Transform t = parent.then(node.localTransform());
    if (placement::blurred(node)) {
        // One picture, over the blur's reach around the group.
        if (const auto region = placement::blurRegion(node, t, *node.blur(), screen())) {
            show(node, t, alpha, region->intersected(screen()));
            listParts(node, t);
        }
        return;
    }
    // A node goes in before its children, so later entries lie over earlier ones. One without ink
    // of its own adds no entry, yet its children are still visited.
    show(node, t, alpha, placement::inkPixels(node, t, screen()));
    for (const auto& child : node.children()) {
        list(*child, t, alpha);
    }
}

void DisplayList::show(const Node& node, const Transform& place, double alpha,
                       const PixelArea& pixels) {
    if (!pixels.empty()) {
        // The entry points to the node without owning it, so the node must outlive its use.
        shown_.push_back({&node, node.serial(), node.drawingRevision(), place, alpha, pixels});
    }
}

// Works on the last entry of shown_, which must be the group's own. Its parts form one unbroken
// stretch of parts_, kept as a start index and a count, which stay good when the vector
// reallocates.
void DisplayList::listParts(const Node& group, const Transform& place) {
    Shown& shown = shown_.back();
    shown.firstPart = parts_.size();
    // Nothing beyond the blur's reach of the surface is ever seen.
    const PixelArea limits = placement::grown(screen(), placement::blurMargin(*group.blur()));
    for (const auto& child : group.children()) {
        const std::optional<Rect> drawn = placement::partOnSurface(*child, place);
        if (!drawn) {
            continue;
        }
        if (placement::anyNan(*drawn)) {
            // Where it lies cannot be told: the group is taken as a whole.
            parts_.resize(shown.firstPart);
            break;
        }
        parts_.push_back({child->serial(), child->drawingRevision(), child->localTransform(),
                          child->alpha(), placement::touchedPixels(*drawn, limits), 0});
    }
    shown.partCount = parts_.size() - shown.firstPart;
}

void DisplayList::findCover() {
    // Searched from the back, since the last drawing that covers the surface hides the most. One
    // drawing must reach all four edges by itself; several that cover it together are not
    // recognised.
    const auto cover = std::find_if(shown_.rbegin(), shown_.rend(), [this](const Shown& shown) {
        const std::optional<Rect> drawn = opaqueOnSurface(shown);
        return drawn && drawn->x <= 0 && drawn->y <= 0 && drawn->right() >= size_.width &&
               drawn->bottom() >= size_.height;
    });
    covered_ = cover != shown_.rend();
    // Turns the reverse iterator into an index: with 5 entries and the cover at index 3, rend() -
    // cover is 4, less 1 gives 3.
    first_ = covered_ ? std::size_t(shown_.rend() - cover) - 1 : 0;
}

// Marks a row only when a single opaque drawing spans its full width; two halves side by side
// leave it unmarked.
void DisplayList::coveredRows(std::vector<bool>& rows) const {
    rows.assign(std::size_t(size_.height), false);
    for (const Shown& shown : this->shown()) {
        const std::optional<Rect> drawn = opaqueOnSurface(shown);
        if (!drawn || !(drawn->x <= 0 && drawn->right() >= size_.width)) {
            continue;
        }
        // Only rows whose every pixel lies inside.
        const double first = std::max(0.0, std::ceil(drawn->y));
        // A drawing from 2.3 to 7.8 marks rows 3 to 6, as rows 2 and 7 are only partly inside.
        // Clamping to the surface keeps the index within `rows`.
        const double end = std::min(double(size_.height), std::floor(drawn->bottom()));
        for (double y = first; y < end; ++y) {
            rows[std::size_t(y)] = true;
        }
    }
}

}  // namespace engine
