#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/blur.hpp"
#include "engine/render/blur_cache.hpp"
#include "engine/render/blur_mix.hpp"
#include "engine/scene/blur_filter.hpp"
#include "engine/scene/pixel_area.hpp"
#include "engine/scene/surface_size.hpp"
#include "engine/scene/transform.hpp"

struct _cairo;

namespace engine {

class Canvas;
class Node;

// The blurred groups a frame shows, each drawn off-screen and laid on the surface as one
// blurred picture. A group's picture is kept between frames and reused while the group's
// drawing and place stay the same (a frozen power line costs one blit then); while only the
// opacities of its children change, it is summed from kept pictures of their clusters.
class BlurredGroups {
public:
    explicit BlurredGroups(SurfaceSize size);
    ~BlurredGroups();
    BlurredGroups(const BlurredGroups&) = delete;
    BlurredGroups& operator=(const BlurredGroups&) = delete;

    // Lays the group's blurred picture, made anew when it changed, on the canvas, which holds
    // the group's place; `top` when the canvas is the surface's.
    void draw(const Canvas& canvas, const Node& node, double alpha, bool top);
    // Whether the group's kept picture is summed from kept ones, or was blurred whole from the
    // group as it is now at `place` on the surface.
    bool keepsPicture(const Node& node, const Transform& place) const;
    // Keeps the group's picture through this frame though it is not drawn.
    void keep(const Node& node);
    // Frees the pictures of groups neither drawn nor kept this frame.
    void endFrame();

    // How many pictures have been blurred so far.
    std::uint64_t picturesBlurred() const { return picturesBlurred_; }

private:
    struct Layer;
    struct KeptMember;
    struct KeptCluster;
    struct BlurredGroup;
    // A child of a blurred group, the pixels its drawing touches before the blur, and the
    // cluster of children whose pixels touch each other's, named by one of its children.
    struct ApartChild {
        const Node* node;
        PixelArea pixels;
        std::size_t cluster;
    };

    // Each draws a blurred group's children, under the place of the node's parent on the
    // context's target (`parent`) or the node's own (`place`): the places are kept here,
    // and a node sets the context's transform only when it draws through Cairo.
    void drawNode(_cairo* cr, const Node& node, double parentAlpha, const Transform& parent);
    // Draws the node and everything under it with the given opacity in place of its own.
    void drawAt(_cairo* cr, const Node& node, double alpha, const Transform& parent);
    void drawChildren(_cairo* cr, const Node& node, double alpha, const Transform& place);
    PixelArea screen() const;
    // The part of an area that is blurred: all of it, or only what lands on the surface.
    PixelArea wantedPart(const PixelArea& area, bool top) const;
    // Renders and blurs the group into its own picture.
    void blurGroup(BlurredGroup& group, const Node& node, const PixelArea& region);
    // Lists the group's drawn children in apart_, in clusters of children drawn over each
    // other; false when its picture is not the sum of theirs (it draws itself, or a child's
    // opacity does not scale its picture) or when all of them form one cluster too large to
    // keep.
    bool findApartChildren(const Node& node, const Transform& place, const BlurFilter& filter);
    // Lists in members_ the children of the cluster named `cluster`, in drawing order.
    void listMembers(std::size_t cluster);
    // Sums into the group's picture the kept pictures of each cluster of children, weighted by
    // their opacities, making those that are missing or stale, and the picture of each cluster
    // too large to keep, blurred anew.
    void mixParts(BlurredGroup& group, const PixelArea& region);
    // Makes the kept pictures of the cluster in members_.
    void keepCluster(const BlurredGroup& group, KeptCluster& kept);
    // Blurs into `picture` the members_ in `set` (bit i for member i) drawn at full opacity, or
    // with ALL_AS_THEY_ARE, all of them at their own.
    void blurMembers(const BlurredGroup& group, BlurredPart& picture, std::size_t set);
    // Renders what `draw` draws over `area` of the surface, blurred with the group's filter,
    // into `picture`.
    template <typename Draw>
    void blurArea(const BlurredGroup& group, const PixelArea& area, BlurredPart& picture,
                  const Draw& draw);

    // A cluster of up to this many children keeps the 2^n - 1 pictures it is summed from.
    static constexpr std::size_t MOST_KEPT_MEMBERS = 3;
    static constexpr std::size_t ALL_AS_THEY_ARE = ~std::size_t(0);

    SurfaceSize size_;
    Blur blur_;
    BlurMix mix_;
    // Each blurred group's picture.
    BlurCache<BlurredGroup> blurred_;
    // Where children are drawn before their picture is blurred.
    std::unique_ptr<Layer> scratch_;
    std::vector<ApartChild> apart_;
    std::vector<const ApartChild*> members_;
    // Each cluster of the group being summed: its kept pictures, or (none kept) the index of
    // its picture blurred anew.
    struct MixedCluster {
        KeptCluster* kept;
        std::size_t blurredAnew;
    };
    std::vector<MixedCluster> mixing_;
    // The pictures of clusters too large to keep, blurred anew each frame.
    std::vector<BlurredPart> clusterPictures_;
    std::vector<BlurMix::Weighted> mixed_;
    // Where the sum of the group at hand is made again.
    std::vector<PixelArea> resummed_;
    std::uint64_t picturesBlurred_ = 0;
};

}  // namespace engine
