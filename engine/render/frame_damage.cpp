#include "engine/render/frame_damage.hpp"

#include <algorithm>
#include <optional>
#include <utility>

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

FrameDamage::FrameDamage(SurfaceSize size) : size_(size), now_(size), last_(size) {}

std::span<const PixelArea> FrameDamage::update(const Node& stage) {
    std::swap(now_, last_);
    now_.list(stage);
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

bool FrameDamage::blurredPartsChanged(const Shown& before, const Shown& now) {
    if (now.node->ownBounds() || before.partCount != now.partCount) {
        return false;
    }
    const std::span<const Part> was = last_.parts(before);
    const std::span<Part> is = now_.parts(now);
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
    const std::span<const Shown> lastShown = last_.shown();
    const std::span<const Shown> nowShown = now_.shown();
    matched_.assign(lastShown.size(), false);
    changes_.clear();
    hiders_.clear();
    // Frames mostly show the same drawings in the same order: each is looked for where the
    // last one matched left off first.
    std::size_t next = 0;
    std::optional<std::size_t> latest;
    for (std::size_t index = 0; index < nowShown.size(); ++index) {
        const Shown& now = nowShown[index];
        std::size_t found = next;
        if (found >= lastShown.size() || lastShown[found].node != now.node) {
            found = 0;
            while (found < lastShown.size() &&
                   (lastShown[found].node != now.node || matched_[found])) {
                ++found;
            }
        }
        // A node freed and another made at the same address are two drawings.
        if (found == lastShown.size() || lastShown[found].serial != now.serial) {
            changes_.push_back({now.pixels, index, false});
            continue;
        }
        const Shown& before = lastShown[found];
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
    for (std::size_t i = 0; i < lastShown.size(); ++i) {
        if (!matched_[i]) {
            changes_.push_back({lastShown[i].pixels, i, true});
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
