#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/blurred_groups.hpp"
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
    std::uint64_t picturesBlurred() const { return groups_.picturesBlurred(); }

private:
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

    SurfaceSize size_;
    _cairo_surface* own_;
    // The pixels drawn into: own_, or a surface over pixels handed in.
    _cairo_surface* surface_;
    FrameDamage damage_;
    BlurredGroups groups_;
    // The changed areas the drawing at hand reaches.
    std::vector<PixelArea> reached_;
};

}  // namespace engine
