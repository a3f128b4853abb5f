#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/blur.hpp"
#include "engine/scene/surface_size.hpp"

struct _cairo;
struct _cairo_surface;
struct _cairo_matrix;

namespace engine {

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

    void render(const Node& stage);

    int width() const { return size_.width; }
    int height() const { return size_.height; }
    // Rows of width() pixels, 0xAARRGGBB in native byte order, `stride` bytes apart.
    const std::uint8_t* pixels() const;
    int stride() const;
    // One pixel as 0xAARRGGBB (premultiplied).
    std::uint32_t pixel(int x, int y) const;

    // Saves the picture as PNG; false when the file cannot be written.
    bool writePng(const std::string& path) const;

private:
    struct Layer;
    struct BlurredGroup;

    void drawNode(_cairo* cr, const Node& node, double parentAlpha);
    void drawChildren(_cairo* cr, const Node& node, double alpha);
    void drawBlurred(_cairo* cr, const Node& node, double alpha);
    // Renders and blurs the group into its own picture; false when nothing of it shows.
    bool blurGroup(BlurredGroup& group, const Node& node, const _cairo_matrix& m);
    // Frees the pictures of groups that were not drawn in the last frame.
    void dropUnusedGroups();

    SurfaceSize size_;
    _cairo_surface* surface_;
    Blur blur_;
    // Each blurred group's picture, kept between frames and reused while the group's picture
    // and place are unchanged (a frozen power line costs one blit then).
    std::unordered_map<const Node*, std::unique_ptr<BlurredGroup>> blurred_;
    std::size_t depth_ = 0;
};

}  // namespace engine
