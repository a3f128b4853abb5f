#include "engine/scene/renderer.hpp"

#include <cairo.h>

#include <cmath>
#include <cstring>

#include "engine/scene/canvas.hpp"
#include "engine/scene/node.hpp"

namespace engine {

// A reusable off-screen picture for one blurred group.
struct Renderer::Layer {
    std::vector<std::uint8_t> pixels;
    cairo_surface_t* surface = nullptr;
    int width = 0;
    int height = 0;

    ~Layer() { cairo_surface_destroy(surface); }

    // A cleared picture of the given size.
    void prepare(int w, int h) {
        if (w != width || h != height) {
            cairo_surface_destroy(surface);
            width = w;
            height = h;
            const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
            pixels.assign(std::size_t(stride) * h, 0);
            surface = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, w, h,
                                                          stride);
        } else {
            std::memset(pixels.data(), 0, pixels.size());
            cairo_surface_mark_dirty(surface);
        }
    }
};

namespace {

bool sameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b) {
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 &&
           a.y0 == b.y0;
}

}  // namespace

// A blurred group's picture and what it was made from: the group's revision, its place on the
// surface and whether only its part on the surface was blurred (a group at the top).
struct Renderer::BlurredGroup {
    Layer layer;
    std::weak_ptr<const void> lifetime;
    std::uint64_t revision = 0;
    cairo_matrix_t matrix{};
    bool top = false;
    bool shows = false;
    bool used = false;

    bool madeFrom(const Node& node, const cairo_matrix_t& m, bool atTop) const {
        // A live node at the same address is the same node.
        return !lifetime.expired() && revision == node.revision() && top == atTop &&
               sameMatrix(matrix, m);
    }
};

Renderer::Renderer(SurfaceSize size)
    : size_(size),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height)) {}

Renderer::~Renderer() {
    cairo_surface_destroy(surface_);
}

void Renderer::render(const Node& stage) {
    // A fresh context per frame: a drawing error cannot leave later frames blank.
    cairo_t* cr = cairo_create(surface_);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    drawNode(cr, stage, 1.0);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
    dropUnusedGroups();
}

void Renderer::dropUnusedGroups() {
    std::erase_if(blurred_, [](const auto& entry) { return !entry.second->used; });
    for (auto& entry : blurred_) {
        entry.second->used = false;
    }
}

void Renderer::drawNode(cairo_t* cr, const Node& node, double parentAlpha) {
    const double alpha = parentAlpha * node.alpha();
    const Transform t = node.localTransform();
    // A node scaled to nothing, or placed nowhere, shows nothing (and must not reach Cairo,
    // whose context would stop drawing for good).
    if (!node.visible() || !(alpha > 0) || !t.invertible() ||
        !std::isfinite(t.scaleX + t.scaleY + t.translateX + t.translateY)) {
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, t.translateX, t.translateY);
    cairo_scale(cr, t.scaleX, t.scaleY);
    if (node.blur() && std::isfinite(node.blur()->strength)) {
        drawBlurred(cr, node, alpha);
    } else {
        drawChildren(cr, node, alpha);
    }
    cairo_restore(cr);
}

void Renderer::drawChildren(cairo_t* cr, const Node& node, double alpha) {
    Canvas canvas(cr);
    node.paint(canvas, alpha);
    for (const auto& child : node.children()) {
        drawNode(cr, *child, alpha);
    }
}

void Renderer::drawBlurred(cairo_t* cr, const Node& node, double alpha) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    std::unique_ptr<BlurredGroup>& slot = blurred_[&node];
    if (!slot) {
        slot = std::make_unique<BlurredGroup>();
    }
    BlurredGroup& group = *slot;
    group.used = true;
    const bool top = depth_ == 0;
    if (!group.madeFrom(node, m, top)) {
        group.lifetime = node.lifetime();
        group.revision = node.revision();
        group.matrix = m;
        group.top = top;
        group.shows = blurGroup(group, node, m);
    }
    if (!group.shows) {
        return;
    }
    // The group's own opacity is applied once, to the blurred picture; the picture's device
    // offset places it.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, group.layer.surface, 0, 0);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

bool Renderer::blurGroup(BlurredGroup& group, const Node& node, const cairo_matrix_t& m) {
    const std::optional<Rect> bounds = node.contentBounds();
    if (!bounds) {
        return false;
    }
    const Rect onScreen = Transform{m.xx, m.yy, m.x0, m.y0}.apply(*bounds);
    const double left = std::max(0.0, onScreen.x);
    const double top = std::max(0.0, onScreen.y);
    const double right = std::min(double(size_.width), onScreen.right());
    const double bottom = std::min(double(size_.height), onScreen.bottom());
    if (right <= left || bottom <= top) {
        return false;
    }
    // The region: the visible bounds rounded outwards and grown by the blur's full reach.
    const BlurFilter filter = *node.blur();
    const int margin = int(std::ceil(2 * std::abs(filter.strength)));
    const int x = int(std::floor(left)) - margin;
    const int y = int(std::floor(top)) - margin;
    const int w = int(std::ceil(right)) + margin - x;
    const int h = int(std::ceil(bottom)) + margin - y;

    Layer& layer = group.layer;
    layer.prepare(w, h);
    cairo_surface_set_device_offset(layer.surface, -x, -y);
    cairo_t* off = cairo_create(layer.surface);
    cairo_set_matrix(off, &m);
    ++depth_;
    drawChildren(off, node, 1.0);
    --depth_;
    cairo_destroy(off);
    cairo_surface_flush(layer.surface);

    const int stride = cairo_image_surface_get_stride(layer.surface);
    if (group.top) {
        // Straight onto the surface: only the part of the region on it is ever seen.
        blur_.apply(layer.pixels.data(), w, h, stride, filter, Blur::Span{-x, size_.width - 1 - x},
                    Blur::Span{-y, size_.height - 1 - y});
    } else {
        blur_.apply(layer.pixels.data(), w, h, stride, filter);
    }
    cairo_surface_mark_dirty(layer.surface);
    return true;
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
    std::memcpy(&value, pixels() + std::ptrdiff_t(y) * stride() + x * 4, sizeof value);
    return value;
}

bool Renderer::writePng(const std::string& path) const {
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace engine
