#include "engine/render/frame_damage.hpp"

#include <algorithm>
#include <optional>

#include "engine/render/surface_placement.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/node_drawing.hpp"

namespace engine {

namespace {

// Two areas are drawn as one when they overlap, or when that adds at most this many unchanged
// pixels: each area costs every drawing over it some set-up of its own.
constexpr int JOIN_SLACK = 128;
// Past this many areas, or half the surface, the whole surface is marked.
constexpr std::size_t MOST_AREAS = 32;

}  // namespace

FrameDamage::FrameDamage(SurfaceSize size) : size_(size) {}

std::span<const PixelArea> FrameDamage::update(const Node& stage, const Node* cover) {
    cover_ = cover;
    underCover_ = cover != nullptr;
    std::swap(shown_, lastShown_);
    shown_.clear();
    std::swap(parts_, lastParts_);
    parts_.clear();
    list(stage, Transform{}, 1.0);
    areas_.clear();
    if (first_) {
        first_ = false;
        mark(screen());
    } else {
        compare();
    }
    simplify();
    return areas_;
}

void FrameDamage::include(const PixelArea& area) {
    const PixelArea onSurface = area.intersected(screen());
    if (!whole_ && !onSurface.empty()) {
        mark(onSurface);
        simplify();
    }
}

void FrameDamage::list(const Node& node, const Transform& parent, double parentAlpha) {
    const double alpha = parentAlpha * node.alpha();
    if (placement::drawsNothing(node, alpha) || (underCover_ && !placement::holds(node, cover_))) {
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
    underCover_ = underCover_ && &node != cover_;
    if (!underCover_) {
        show(node, t, alpha, placement::inkPixels(node, t, screen()));
    }
    for (const auto& child : node.children()) {
        list(*child, t, alpha);
    }
}

void FrameDamage::show(const Node& node, const Transform& place, double alpha,
                       const PixelArea& pixels) {
    if (!pixels.empty()) {
        shown_.push_back({&node, node.serial(), node.drawingRevision(), place, alpha, pixels});
    }
}

void FrameDamage::listParts(const Node& group, const Transform& place) {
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

bool FrameDamage::blurredPartsChanged(const Shown& before, const Shown& now) {
    if (now.node->ownBounds() || before.partCount != now.partCount) {
        return false;
    }
    const auto was = std::span(lastParts_).subspan(before.firstPart, before.partCount);
    const auto is = std::span(parts_).subspan(now.firstPart, now.partCount);
    const bool onlyOpacities =
        std::equal(was.begin(), was.end(), is.begin(), [](const Part& a, const Part& b) {
            return b.alpha >= 0 && b.alpha <= 1 && a.serial == b.serial &&
                   a.drawingRevision == b.drawingRevision && a.local == b.local &&
                   a.pixels == b.pixels;
        });
    if (!onlyOpacities) {
        return false;
    }
    // Children whose pixels touch are drawn over each other before the blur: their cluster
    // changes as one picture.
    labelTouching(is, &Part::pixels, &Part::cluster);
    const int margin = placement::blurMargin(*now.node->blur());
    bool any = false;
    for (std::size_t cluster = 0; cluster < is.size(); ++cluster) {
        PixelArea reach;
        bool changed = false;
        for (std::size_t i = 0; i < is.size(); ++i) {
            if (is[i].cluster == cluster && !is[i].pixels.empty()) {
                reach = reach.empty() ? is[i].pixels : reach.united(is[i].pixels);
                changed = changed || !(was[i].alpha == is[i].alpha);
            }
        }
        if (changed) {
            partChanged_.push_back(placement::grown(reach, margin));
            any = true;
        }
    }
    return any;
}

void FrameDamage::compare() {
    matched_.assign(lastShown_.size(), false);
    changes_.clear();
    hiders_.clear();
    // Frames mostly show the same drawings in the same order: each is looked for where the
    // last one matched left off first.
    std::size_t next = 0;
    std::optional<std::size_t> latest;
    for (std::size_t index = 0; index < shown_.size(); ++index) {
        const Shown& now = shown_[index];
        std::size_t found = next;
        if (found >= lastShown_.size() || lastShown_[found].node != now.node) {
            found = 0;
            while (found < lastShown_.size() &&
                   (lastShown_[found].node != now.node || matched_[found])) {
                ++found;
            }
        }
        // A node freed and another made at the same address are two drawings.
        if (found == lastShown_.size() || lastShown_[found].serial != now.serial) {
            changes_.push_back({now.pixels, index, false});
            continue;
        }
        const Shown& before = lastShown_[found];
        matched_[found] = true;
        next = found + 1;
        // Drawn now over something it was under before, or the other way round.
        const bool inOrder = !latest || found > *latest;
        if (inOrder) {
            latest = found;
        }
        const bool samePlace = inOrder && before.place == now.place && before.alpha == now.alpha &&
                               before.pixels == now.pixels;
        if (samePlace && before.drawingRevision != now.drawingRevision) {
            // Another frame of a strip, say: only where its pixels differ, if it can tell.
            partChanged_.clear();
            const bool told = placement::blurred(*now.node)
                                  ? blurredPartsChanged(before, now)
                                  : now.node->drawing().changedPixelsSince(before.drawingRevision,
                                                                           now.place, partChanged_);
            if (!told) {
                partChanged_.assign(1, now.pixels);
            }
            for (const PixelArea& area : partChanged_) {
                const PixelArea onSurface = area.intersected(screen());
                if (!onSurface.empty()) {
                    changes_.push_back({onSurface, found, true});
                    changes_.push_back({onSurface, index, false});
                }
            }
        } else if (!samePlace) {
            changes_.push_back({before.pixels, found, true});
            changes_.push_back({now.pixels, index, false});
        } else if (now.node->drawing().maySomewhereHide(now.place, now.alpha)) {
            hiders_.push_back({&now, index, found});
        }
    }
    for (std::size_t i = 0; i < lastShown_.size(); ++i) {
        if (!matched_[i]) {
            changes_.push_back({lastShown_[i].pixels, i, true});
        }
    }
    for (const Change& change : changes_) {
        if (!hidden(change)) {
            mark(change.pixels);
        }
    }
}

bool FrameDamage::hidden(const Change& change) const {
    // Where such a drawing lays opaque pixels in both frames, what lies under it shows in
    // neither; what lies over it marks its own changes.
    return std::any_of(hiders_.begin(), hiders_.end(), [&change](const Hider& over) {
        const std::size_t overIndex = change.inLastFrame ? over.lastIndex : over.index;
        const Shown& shown = *over.shown;
        return overIndex > change.index &&
               shown.pixels.intersected(change.pixels) == change.pixels &&
               shown.node->drawing().hides(change.pixels, shown.place, shown.alpha);
    });
}

void FrameDamage::mark(const PixelArea& area) {
    areas_.push_back(area);
}

void FrameDamage::simplify() {
    joinAreas(areas_, [](const PixelArea& a, const PixelArea& b) {
        return a.intersects(b) || a.united(b).area() <= a.area() + b.area() + JOIN_SLACK;
    });
    int total = 0;
    for (const PixelArea& area : areas_) {
        total += area.area();
    }
    whole_ = areas_.size() > MOST_AREAS || 2 * total >= screen().area();
    if (whole_) {
        areas_.assign(1, screen());
    }
}

}  // namespace engine
