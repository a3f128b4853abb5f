#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/blur.hpp"
#include "engine/render/blur_cache.hpp"
#include "engine/render/blur_mix.hpp"
#include "engine/render/frame_damage.hpp"
#include "engine/scene/surface_size.hpp"
#include "engine/scene/transform.hpp"

struct _cairo;
struct _cairo_surface;

namespace engine {

class Canvas;
class Node;

// Draws the stage into one premultiplied ARGB32 picture of the size it is given, cleared to
// black first. The window presents its pixels; tests and the headless runner probe them or save
// PNGs.
class Renderer {
public:
    explicit Renderer(SurfaceSize size);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws what changed of the stage since the last frame; false, with the picture left as
    // it was, when what shows of it cannot have changed: nothing did, or only what lies under
    // an opaque picture over the whole screen.
    bool render(const Node& stage);
    // The areas the last frame drawn was drawn in: only they may differ from the one before.
    std::span<const PixelArea> changedAreas() const { return damage_.areas(); }

    // Draws from the next frame on into `pixels`, rows of width() pixels `stride` bytes apart
    // that stay valid while they are drawn into, or with null into the renderer's own; the
    // first frame drawn into other pixels is drawn whole. Returns whether the pixels changed.
    bool drawInto(std::uint8_t* pixels, int stride);
    // Draws the next frame whole, whatever changed.
    void redrawWhole() { damage_.restart(); }

    int width() const { return size_.width; }
    int height() const { return size_.height; }
    // Rows of width() pixels, 0xAARRGGBB in native byte order, `stride` bytes apart: the
    // renderer's own or those it draws into.
    const std::uint8_t* pixels() const;
    int stride() const;
    // One pixel as 0xAARRGGBB (premultiplied).
    std::uint32_t pixel(int x, int y) const;

    // Saves the picture as PNG; false when the file cannot be written.
    bool writePng(const std::string& path) const;

    // How many pictures have been blurred so far: tests see from it which work a frame reused.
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

    // Marks the whole of each blurred group, blurred whole when last drawn, that changed: from
    // now on its picture may be summed from kept ones, which can differ from the whole blur by a
    // level anywhere.
    void markGroupsBlurredWhole();
    // Draws what the frame shows, whole or over the areas that changed in one pass clipped to
    // them all, over opaque black where no opaque picture covers the surface.
    void drawShown(_cairo* cr);
    // Clears to opaque black the areas the canvas is clipped to.
    void clearAreas(const Canvas& canvas);
    // Clears the surface to opaque black, save the rows that opaque pictures shown cover from
    // edge to edge anyway.
    void clearUncoveredRows();
    // Each draws a blurred group's children, under the place of the node's parent on the
    // context's target (`parent`) or the node's own (`place`): the renderer keeps the places,
    // and a node sets the context's transform only when it draws through Cairo.
    void drawNode(_cairo* cr, const Node& node, double parentAlpha, const Transform& parent);
    // Draws the node and everything under it with the given opacity in place of its own.
    void drawAt(_cairo* cr, const Node& node, double alpha, const Transform& parent);
    void drawChildren(_cairo* cr, const Node& node, double alpha, const Transform& place);
    // Lays the group's blurred picture, made anew when it changed, on the canvas, which holds
    // the group's place; `top` when the canvas is the surface's.
    void drawBlurred(const Canvas& canvas, const Node& node, double alpha, bool top);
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
    _cairo_surface* own_;
    // The pixels drawn into: own_, or a surface over pixels handed in.
    _cairo_surface* surface_;
    Blur blur_;
    BlurMix mix_;
    // Each blurred group's picture, kept between frames and reused while the group's picture
    // and place are unchanged (a frozen power line costs one blit then).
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
    // The changed areas the drawing at hand reaches.
    std::vector<PixelArea> reached_;
    FrameDamage damage_;
    std::uint64_t picturesBlurred_ = 0;
};

}  // namespace engine
