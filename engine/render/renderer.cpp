/*
 * Draws a scene into an ARGB32 image frame by frame, limited to the damaged areas unless the whole
 * frame is due. render has damage_ take in the stage and stops when that leaves nothing to draw;
 * otherwise it widens the damage for blurred groups, blackens what needs clearing and draws the
 * shown nodes in order. Pixels outside the damage stay from the frame before, so the target must
 * keep its contents between frames. That target is either own_ or a wrapper round pixels lent
 * through drawInto, and switching it restarts the damage.
 */
#include "engine/render/renderer.hpp"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/render/canvas.hpp"
#include "engine/render/pixel_box.hpp"
#include "engine/render/surface_placement.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/node_drawing.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

namespace {

constexpr std::uint32_t OPAQUE_BLACK = 0xFF000000u;

}  // namespace

Renderer::Renderer(SurfaceSize size)
    : size_(size),
      own_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height)),
      surface_(own_),
      damage_(size),
      groups_(size) {}

Renderer::~Renderer() {
    // Drops any wrapper round lent pixels and makes surface_ equal own_ again, so that one destroy
    // is left to do.
    drawInto(nullptr, 0);
    cairo_surface_destroy(own_);
}

// Switches the target to the given pixels, or back to own_ on null, and tells whether it changed.
// The pixels are wrapped, not copied: they must stay valid until the next switch or the renderer's
// end.
bool Renderer::drawInto(std::uint8_t* pixels, int stride) {
    // The same memory with the same stride is no change, so a caller may pass its buffer every
    // frame without forcing a full redraw.
    if (pixels == nullptr ? surface_ == own_
                          : surface_ != own_ && pixels == cairo_image_surface_get_data(surface_) &&
                                stride == cairo_image_surface_get_stride(surface_)) {
        return false;
    }
    if (surface_ != own_) {
        cairo_surface_destroy(surface_);
    }
    surface_ = pixels == nullptr
                   ? own_
                   : cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, size_.width,
                                                         size_.height, stride);
    damage_.restart();
    return true;
}

bool Renderer::render(const Node& stage) {
    if (damage_.update(stage).empty()) {
        return false;
    }
    markGroupsBlurredWhole();
    // A fresh context per frame: a drawing error cannot leave later frames blank.
    cairo_t* cr = cairo_create(surface_);
    drawShown(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
    // Follows drawShown, whose calls to keep name the nodes shown in this frame.
    groups_.endFrame();
    return true;
}

// A blurred group without a kept picture for its place gets all its pixels added to the damage,
// not just the part that changed. This has to happen before drawShown takes the areas.
void Renderer::markGroupsBlurredWhole() {
    for (const FrameDamage::Shown& shown : damage_.shown()) {
        if (damage_.whole() || !placement::blurred(*shown.node)) {
            continue;
        }
        if (!groups_.keepsPicture(*shown.node, shown.place)) {
            damage_.include(shown.pixels);
        }
    }
}

void Renderer::drawShown(cairo_t* cr) {
    // A whole frame is drawn unclipped.
    const bool whole = damage_.whole();
    const std::span<const PixelArea> areas = whole ? std::span<const PixelArea>{} : damage_.areas();
    DeferredClip deferred(areas);
    if (!damage_.list().covered()) {
        if (whole) {
            clearUncoveredRows();
        } else {
            clearAreas(Canvas(cr, Transform{}, areas, &deferred));
        }
    }
    for (const FrameDamage::Shown& shown : damage_.shown()) {
        // Only the areas the drawing reaches: it leaves the others as they are anyway.
        reached_.clear();
        std::copy_if(areas.begin(), areas.end(), std::back_inserter(reached_),
                     [&shown](const PixelArea& area) { return shown.pixels.intersects(area); });
        // An empty list means no limit on a whole frame, where the node is still drawn; on a
        // partial one it means that the node touches no damage, and it is skipped.
        if (!whole && reached_.empty()) {
            continue;
        }
        Canvas canvas(cr, shown.place, reached_, whole ? nullptr : &deferred);
        if (placement::blurred(*shown.node)) {
            groups_.draw(canvas, *shown.node, shown.alpha, true);
        } else {
            shown.node->drawing().paint(canvas, shown.alpha);
        }
    }
    // A blurred group that lies outside every area keeps its picture.
    for (const FrameDamage::Shown& shown : damage_.shown()) {
        groups_.keep(*shown.node);
    }
}

void Renderer::clearAreas(const Canvas& canvas) {
    if (!pixel_box::fill(canvas, 0, 0, size_.width, size_.height, 0x000000, 1)) {
        cairo_t* context = canvas.cairo();
        cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(context, 0, 0, 0);
        cairo_paint(context);
        // The nodes are drawn next with this same context, so Cairo's default operator has to be
        // back.
        cairo_set_operator(context, CAIRO_OPERATOR_OVER);
    }
}

// Fit for a whole frame only, as it writes full rows without looking at the areas. The list must
// give a flag for each row of the surface.
void Renderer::clearUncoveredRows() {
    std::vector<bool> covered;
    damage_.list().coveredRows(covered);
    if (std::find(covered.begin(), covered.end(), false) == covered.end()) {
        return;
    }
    // Written straight into the pixels: a few rows of opaque black need no trip through Cairo.
    cairo_surface_flush(surface_);
    std::uint8_t* rows = cairo_image_surface_get_data(surface_);
    const int rowBytes = stride();
    for (int y = 0; y < size_.height; ++y) {
        if (!covered[std::size_t(y)]) {
            auto* row = reinterpret_cast<std::uint32_t*>(rows + std::ptrdiff_t(y) * rowBytes);
            std::fill_n(row, size_.width, OPAQUE_BLACK);
        }
    }
    cairo_surface_mark_dirty(surface_);
}

const std::uint8_t* Renderer::pixels() const {
    return cairo_image_surface_get_data(surface_);
}

int Renderer::stride() const {
    return cairo_image_surface_get_stride(surface_);
}

std::uint32_t Renderer::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= size_.width || y >= size_.height) {
        return 0;
    }
    std::uint32_t value = 0;
    // A pixel takes four bytes: with a stride of 400, (3, 2) starts at byte 2 * 400 + 3 * 4 = 812.
    std::memcpy(&value, pixels() + std::ptrdiff_t(y) * stride() + x * 4, sizeof value);
    return value;
}

bool Renderer::writePng(const std::string& path) const {
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace engine
