#include "engine/render/figure_masks.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/render/canvas.hpp"

namespace engine {

namespace {

// Masks larger than this, in pixels, are not kept: such shapes are drawn directly.
constexpr double MAX_MASK_AREA = 512.0 * 512.0;

// Pixels around the bounds that the mask also covers, against rounding at its edges.
constexpr int MARGIN = 2;

}  // namespace

FigureMasks::~FigureMasks() {
    reset();
}

void FigureMasks::reset() {
    placement_.reset();
    dropMasks();
}

void FigureMasks::dropMasks() {
    for (cairo_surface_t* mask : masks_) {
        cairo_surface_destroy(mask);
    }
    masks_.clear();
}

bool FigureMasks::settle(const Canvas& canvas, const Bounds& ownBounds) {
    const cairo_matrix_t m = canvas.matrix();
    cairo_surface_get_device_offset(canvas.target(), &deviceX_, &deviceY_);
    const double shiftX = m.x0 + deviceX_;
    const double shiftY = m.y0 + deviceY_;
    if (!std::isfinite(shiftX + shiftY) || deviceX_ != std::floor(deviceX_) ||
        deviceY_ != std::floor(deviceY_)) {
        reset();
        return false;
    }
    const Placement placement{
        m.xx, m.yx, m.xy, m.yy, shiftX - std::floor(shiftX), shiftY - std::floor(shiftY)};
    if (placement != placement_) {
        placement_ = placement;
        dropMasks();
        return false;
    }
    const std::optional<Rect> bounds = ownBounds();
    if (!bounds) {
        reset();
        return false;
    }
    // The bounds' corners on the target, less the whole pixels of the shift, so that the masks'
    // place relative to those pixels is the same wherever the shape is shifted to.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const double x : {bounds->x, bounds->right()}) {
        for (const double y : {bounds->y, bounds->bottom()}) {
            const double deviceX = m.xx * x + m.xy * y + placement.fractionX;
            const double deviceY = m.yx * x + m.yy * y + placement.fractionY;
            minX = std::min(minX, deviceX);
            minY = std::min(minY, deviceY);
            maxX = std::max(maxX, deviceX);
            maxY = std::max(maxY, deviceY);
        }
    }
    const double width = std::ceil(maxX) - std::floor(minX) + 2 * MARGIN;
    const double height = std::ceil(maxY) - std::floor(minY) + 2 * MARGIN;
    if (!(width * height <= MAX_MASK_AREA)) {
        reset();
        return false;
    }
    if (!masks_.empty() && (int(width) != width_ || int(height) != height_)) {
        dropMasks();
    }
    left_ = int(std::floor(shiftX)) + int(std::floor(minX)) - MARGIN;
    top_ = int(std::floor(shiftY)) + int(std::floor(minY)) - MARGIN;
    width_ = int(width);
    height_ = int(height);
    return true;
}

void FigureMasks::paint(const Canvas& canvas, std::size_t index, const Cover& cover,
                        std::uint32_t color, double alpha) {
    if (masks_.size() <= index) {
        masks_.resize(index + 1, nullptr);
    }
    cairo_surface_t*& mask = masks_[index];
    if (mask == nullptr) {
        mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width_, height_);
        // The same transform as the target's, shifted by whole pixels onto the mask.
        cairo_surface_set_device_offset(mask, deviceX_ - left_, deviceY_ - top_);
        cairo_t* maskCr = cairo_create(mask);
        const cairo_matrix_t m = canvas.matrix();
        cairo_set_matrix(maskCr, &m);
        cairo_set_antialias(maskCr, CAIRO_ANTIALIAS_NONE);
        cover(maskCr);
        cairo_destroy(maskCr);
        cairo_surface_flush(mask);
        cairo_surface_set_device_offset(mask, 0, 0);
    }
    canvas.fillMask(mask, left_, top_, color, alpha);
}

}  // namespace engine
