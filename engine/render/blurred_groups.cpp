#include "engine/render/blurred_groups.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/canvas.hpp"
#include "engine/render/pixel_copy.hpp"
#include "engine/render/surface_placement.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/node_drawing.hpp"

namespace engine {

// A reusable off-screen picture for one blurred group.
struct BlurredGroups::Layer {
    std::vector<std::uint8_t> pixels;
    cairo_surface_t* surface = nullptr;
    int width = 0;
    int height = 0;

    ~Layer() { cairo_surface_destroy(surface); }

    // A picture of the given size; its pixels are left as they were when the size is kept.
    void resize(int w, int h) {
        if (w == width && h == height) {
            return;
        }
        cairo_surface_destroy(surface);
        width = w;
        height = h;
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
        pixels.assign(std::size_t(stride) * h, 0);
        surface =
            cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, w, h, stride);
    }

    // A cleared picture of the given size.
    void prepare(int w, int h) {
        const bool kept = w == width && h == height;
        resize(w, h);
        if (kept) {
            std::memset(pixels.data(), 0, pixels.size());
            cairo_surface_mark_dirty(surface);
        }
    }

    int stride() const { return cairo_image_surface_get_stride(surface); }
};

using placement::blurMargin;
using placement::drawsNothing;
using placement::grown;
using placement::touchedPixels;

namespace {

bool sameFilter(const BlurFilter& a, const BlurFilter& b) {
    return a.strength == b.strength && a.quality == b.quality;
}

}  // namespace

// A child drawn into kept blurred pictures, as it was then.
struct BlurredGroups::KeptMember {
    const Node* node = nullptr;
    std::weak_ptr<const void> lifetime;
    std::uint64_t drawingRevision = 0;

    bool madeFrom(const Node& child) const {
        return node == &child && !lifetime.expired() && drawingRevision == child.drawingRevision();
    }
};

// The blurred pictures of a cluster of children (a child alone is a cluster of one), one for
// each set of its members drawn together at full opacity, kept at the set's bits less one. A
// member's opacity scales its own drawing and what it hides of the members under it, so it
// enters the cluster's picture at most to the first power: at any opacities, that picture is
// the sum of the kept ones, each weighted by the product over the members of the opacity of
// one in the set and one less the opacity of one outside it.
struct BlurredGroups::KeptCluster {
    std::vector<KeptMember> members;
    std::vector<BlurredPart> pictures;
    // The weights its pictures were last summed with; none before the first sum.
    std::vector<double> summedWeights;
    bool used = false;

    bool madeFrom(std::span<const ApartChild* const> now) const {
        return members.size() == now.size() &&
               std::equal(members.begin(), members.end(), now.begin(),
                          [](const KeptMember& kept, const ApartChild* child) {
                              return kept.madeFrom(*child->node);
                          });
    }

    // The pixels its pictures reach.
    PixelArea reach() const {
        PixelArea all;
        for (const BlurredPart& picture : pictures) {
            all = all.empty() ? picture.area : all.united(picture.area);
        }
        return all;
    }

    // The weight of the picture of `set` at the members' opacities now.
    double weight(std::size_t set) const {
        double product = 1;
        for (std::size_t i = 0; i < members.size(); ++i) {
            const double alpha = members[i].node->alpha();
            product *= (set >> i & 1) != 0 ? alpha : 1 - alpha;
        }
        return product;
    }
};

// A blurred group's picture and what it was made from: the group's drawing (its own opacity is
// applied when it is composed), its filter, its place on the surface and whether only its part
// on the surface was blurred (a group at the top). While its children keep their drawings and
// only their opacities change, the picture is summed from their clusters' kept pictures.
struct BlurredGroups::BlurredGroup {
    Layer layer;
    std::weak_ptr<const void> lifetime;
    std::uint64_t revision = 0;
    BlurFilter filter{};
    Transform place{};
    bool top = false;
    bool shows = false;
    // Each kept in place, so that the sum can point at its pictures.
    std::vector<std::unique_ptr<KeptCluster>> clusters;
    // The region the layer was last summed over from the clusters' pictures; none when it
    // was blurred whole. The areas of the pictures blurred anew for that sum.
    std::optional<PixelArea> summedRegion;
    std::vector<PixelArea> summedAnew;

    bool placedAs(const Transform& at, bool atTop, const BlurFilter& f) const {
        // A live node at the same address is the same node.
        return !lifetime.expired() && top == atTop && place == at && sameFilter(filter, f);
    }

    bool madeFrom(const Node& node, const Transform& at, bool atTop) const {
        return placedAs(at, atTop, *node.blur()) && revision == node.drawingRevision();
    }

    // The kept pictures of the cluster whose first member is `first`, made anew if none.
    KeptCluster& clusterFor(const Node& first) {
        for (const auto& kept : clusters) {
            if (!kept->members.empty() && kept->members.front().node == &first) {
                return *kept;
            }
        }
        return *clusters.emplace_back(std::make_unique<KeptCluster>());
    }
};

BlurredGroups::BlurredGroups(SurfaceSize size) : size_(size), scratch_(std::make_unique<Layer>()) {}

BlurredGroups::~BlurredGroups() = default;

void BlurredGroups::keep(const Node& node) {
    blurred_.keep(node);
}

void BlurredGroups::endFrame() {
    blurred_.endFrame();
}

bool BlurredGroups::keepsPicture(const Node& node, const Transform& place) const {
    const BlurredGroup* kept = blurred_.find(node);
    return kept != nullptr && (kept->summedRegion || kept->madeFrom(node, place, true));
}

void BlurredGroups::drawNode(cairo_t* cr, const Node& node, double parentAlpha,
                             const Transform& parent) {
    drawAt(cr, node, parentAlpha * node.alpha(), parent);
}

void BlurredGroups::drawAt(cairo_t* cr, const Node& node, double alpha, const Transform& parent) {
    if (drawsNothing(node, alpha)) {
        return;
    }
    const Transform place = parent.then(node.localTransform());
    if (placement::blurred(node)) {
        draw(Canvas(cr, place), node, alpha, false);
    } else {
        drawChildren(cr, node, alpha, place);
    }
}

void BlurredGroups::drawChildren(cairo_t* cr, const Node& node, double alpha,
                                 const Transform& place) {
    Canvas canvas(cr, place);
    node.drawing().paint(canvas, alpha);
    for (const auto& child : node.children()) {
        drawNode(cr, *child, alpha, place);
    }
}

void BlurredGroups::draw(const Canvas& canvas, const Node& node, double alpha, bool top) {
    const Transform& place = canvas.place();
    BlurredGroup& group = blurred_.use(node);
    if (!group.madeFrom(node, place, top)) {
        const BlurFilter filter = *node.blur();
        const bool samePlace = group.placedAs(place, top, filter);
        group.lifetime = node.lifetime();
        group.revision = node.drawingRevision();
        group.filter = filter;
        group.place = place;
        group.top = top;
        const std::optional<PixelArea> region =
            placement::blurRegion(node, place, filter, screen());
        group.shows = region.has_value();
        if (region && samePlace && findApartChildren(node, place, filter)) {
            mixParts(group, *region);
        } else {
            group.clusters.clear();
            group.summedRegion.reset();
            if (region) {
                blurGroup(group, node, *region);
            }
        }
    }
    if (!group.shows) {
        return;
    }
    // The group's own opacity is applied once, to the blurred picture; the picture's device
    // offset places it.
    double offsetX = 0;
    double offsetY = 0;
    cairo_surface_get_device_offset(group.layer.surface, &offsetX, &offsetY);
    const Canvas onTarget = canvas.placedAt(Transform{});
    if (alpha >= 1 &&
        pixel_copy::paint(onTarget, group.layer.surface, -offsetX, -offsetY, group.layer.width,
                          group.layer.height, pixel_copy::Compose::Over)) {
        return;
    }
    cairo_t* cr = onTarget.cairo();
    cairo_save(cr);
    cairo_set_source_surface(cr, group.layer.surface, 0, 0);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

PixelArea BlurredGroups::screen() const {
    return {0, 0, size_.width, size_.height};
}

PixelArea BlurredGroups::wantedPart(const PixelArea& area, bool top) const {
    // Straight onto the surface: only the part of the area on it is ever seen.
    return top ? area.intersected(screen()) : area;
}

void BlurredGroups::blurGroup(BlurredGroup& group, const Node& node, const PixelArea& region) {
    Layer& layer = group.layer;
    layer.prepare(region.width, region.height);
    cairo_surface_set_device_offset(layer.surface, -region.x, -region.y);
    cairo_t* off = cairo_create(layer.surface);
    drawChildren(off, node, 1.0, group.place);
    cairo_destroy(off);
    cairo_surface_flush(layer.surface);

    const PixelArea wanted = wantedPart(region, group.top);
    blur_.apply(layer.pixels.data(), region.width, region.height, layer.stride(), group.filter,
                Blur::Span{wanted.x - region.x, wanted.right() - 1 - region.x},
                Blur::Span{wanted.y - region.y, wanted.bottom() - 1 - region.y});
    cairo_surface_mark_dirty(layer.surface);
    ++picturesBlurred_;
}

bool BlurredGroups::findApartChildren(const Node& node, const Transform& place,
                                      const BlurFilter& filter) {
    apart_.clear();
    // The group's own drawing is blurred with its children and has no kept picture.
    if (node.ownBounds()) {
        return false;
    }
    // Nothing beyond the blur's reach of the surface is ever seen.
    const PixelArea limits = grown(screen(), blurMargin(filter));
    for (const auto& child : node.children()) {
        const std::optional<Rect> drawn = placement::partOnSurface(*child, place);
        if (!drawn) {
            continue;
        }
        // Only a drawing that fades as one picture is its full-opacity picture times its
        // opacity.
        const double alpha = child->alpha();
        if (!child->children().empty() || child->blur() || !child->drawing().fadesAsOnePicture() ||
            !(alpha >= 0 && alpha <= 1) || placement::anyNan(*drawn)) {
            return false;
        }
        const PixelArea pixels = touchedPixels(*drawn, limits);
        if (pixels.empty()) {
            continue;
        }
        apart_.push_back({child.get(), pixels, 0});
    }
    // Drawn over each other before the blur, children are not a sum: their cluster is blurred
    // as one picture.
    labelTouching(std::span(apart_), &ApartChild::pixels, &ApartChild::cluster);
    // One cluster too large to keep is the group blurred whole.
    return apart_.size() <= MOST_KEPT_MEMBERS ||
           std::any_of(apart_.begin(), apart_.end(), [this](const ApartChild& child) {
               return child.cluster != apart_.front().cluster;
           });
}

void BlurredGroups::listMembers(std::size_t cluster) {
    members_.clear();
    for (const ApartChild& child : apart_) {
        if (child.cluster == cluster) {
            members_.push_back(&child);
        }
    }
}

void BlurredGroups::mixParts(BlurredGroup& group, const PixelArea& region) {
    for (const auto& kept : group.clusters) {
        kept->used = false;
    }
    // Each cluster once, at the child it is named by: its kept pictures made where they are
    // missing or stale, or, too large to keep, its picture blurred anew. Where the pictures of
    // a cluster or their weights changed, the sum is made again.
    mixing_.clear();
    resummed_ = std::move(group.summedAnew);
    group.summedAnew.clear();
    std::size_t blurredAnew = 0;
    for (std::size_t named = 0; named < apart_.size(); ++named) {
        if (apart_[named].cluster != named) {
            continue;
        }
        listMembers(named);
        if (members_.size() > MOST_KEPT_MEMBERS) {
            if (clusterPictures_.size() <= blurredAnew) {
                clusterPictures_.resize(blurredAnew + 1);
            }
            blurMembers(group, clusterPictures_[blurredAnew], ALL_AS_THEY_ARE);
            group.summedAnew.push_back(clusterPictures_[blurredAnew].area);
            resummed_.push_back(clusterPictures_[blurredAnew].area);
            mixing_.push_back({nullptr, blurredAnew++});
            continue;
        }
        KeptCluster& kept = group.clusterFor(*members_.front()->node);
        if (!kept.madeFrom(members_)) {
            resummed_.push_back(kept.reach());
            keepCluster(group, kept);
            kept.summedWeights.clear();
        }
        kept.used = true;
        mixing_.push_back({&kept, 0});
    }
    // A cluster gone leaves its pixels to be summed without it.
    std::erase_if(group.clusters, [this](const auto& kept) {
        if (!kept->used) {
            resummed_.push_back(kept->reach());
        }
        return !kept->used;
    });

    mixed_.clear();
    for (const MixedCluster& cluster : mixing_) {
        if (cluster.kept == nullptr) {
            mixed_.push_back({&clusterPictures_[cluster.blurredAnew], 1.0});
            continue;
        }
        KeptCluster& kept = *cluster.kept;
        const std::size_t first = mixed_.size();
        for (std::size_t set = 1; set <= kept.pictures.size(); ++set) {
            mixed_.push_back({&kept.pictures[set - 1], kept.weight(set)});
        }
        if (!std::equal(
                kept.summedWeights.begin(), kept.summedWeights.end(),
                mixed_.begin() + std::ptrdiff_t(first), mixed_.end(),
                [](double was, const BlurMix::Weighted& now) { return was == now.weight; })) {
            resummed_.push_back(kept.reach());
            kept.summedWeights.clear();
            for (std::size_t i = first; i < mixed_.size(); ++i) {
                kept.summedWeights.push_back(mixed_[i].weight);
            }
        }
    }
    Layer& layer = group.layer;
    layer.resize(region.width, region.height);
    cairo_surface_set_device_offset(layer.surface, -region.x, -region.y);
    cairo_surface_flush(layer.surface);
    const PixelArea wanted = wantedPart(region, group.top);
    if (group.summedRegion != region) {
        resummed_.assign(1, wanted);
    }
    joinOverlapping(resummed_);
    for (const PixelArea& area : resummed_) {
        mix_.combine(layer.pixels.data(), layer.stride(), region, area.intersected(wanted), mixed_);
    }
    group.summedRegion = region;
    cairo_surface_mark_dirty(layer.surface);
}

void BlurredGroups::keepCluster(const BlurredGroup& group, KeptCluster& kept) {
    kept.members.clear();
    for (const ApartChild* member : members_) {
        kept.members.push_back(
            {member->node, member->node->lifetime(), member->node->drawingRevision()});
    }
    kept.pictures.resize((std::size_t(1) << members_.size()) - 1);
    for (std::size_t set = 1; set <= kept.pictures.size(); ++set) {
        blurMembers(group, kept.pictures[set - 1], set);
    }
}

void BlurredGroups::blurMembers(const BlurredGroup& group, BlurredPart& picture, std::size_t set) {
    const auto inSet = [set](std::size_t i) { return set == ALL_AS_THEY_ARE || (set >> i & 1); };
    std::optional<PixelArea> drawn;
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (inSet(i)) {
            drawn = drawn ? drawn->united(members_[i]->pixels) : members_[i]->pixels;
        }
    }
    blurArea(group, *drawn, picture, [&](cairo_t* off) {
        for (std::size_t i = 0; i < members_.size(); ++i) {
            if (set == ALL_AS_THEY_ARE) {
                drawNode(off, *members_[i]->node, 1.0, group.place);
            } else if (inSet(i)) {
                drawAt(off, *members_[i]->node, 1.0, group.place);
            }
        }
    });
}

template <typename Draw>
void BlurredGroups::blurArea(const BlurredGroup& group, const PixelArea& drawn,
                             BlurredPart& picture, const Draw& draw) {
    const PixelArea area = grown(drawn, blurMargin(group.filter))
                               .intersected(grown(screen(), blurMargin(group.filter)));
    scratch_->prepare(area.width, area.height);
    cairo_surface_set_device_offset(scratch_->surface, -area.x, -area.y);
    cairo_t* off = cairo_create(scratch_->surface);
    draw(off);
    cairo_destroy(off);
    cairo_surface_flush(scratch_->surface);
    picture.make(blur_, scratch_->pixels.data(), scratch_->stride(), group.filter, area,
                 wantedPart(area, group.top));
    ++picturesBlurred_;
}

}  // namespace engine
