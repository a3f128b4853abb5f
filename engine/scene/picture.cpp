/*
 * Draws a rectangle of a shared Image at a chosen size and anchor, and tells the renderer what
 * that drawing hides and which pixels a step between rectangles changed. A change of image or
 * rectangle cuts a new source surface and drops what was derived from the old one; size and anchor
 * affect only the placement. The answers about hiding and changed pixels hold only when source
 * pixels land one to one on surface pixels, which placedPixelForPixel decides. They are worked out
 * on first need and kept, since an animation asks for the same steps repeatedly.
 */
#include "engine/scene/picture.hpp"

#include <cairo.h>

#include <cmath>
#include <utility>

#include "engine/render/canvas.hpp"
#include "engine/render/changed_tiles.hpp"
#include "engine/render/opaque_spans.hpp"
#include "engine/render/pixel_copy.hpp"
#include "engine/render/prescaled_image.hpp"
#include "engine/scene/image.hpp"

namespace engine {

namespace {

// Whether mapped pixels are ARGB32, one for each whole pixel of the rectangle.
bool holdsOnePixelEach(cairo_surface_t* pixels, const Rect& r) {
    // A rectangle with fractional edges fails here: x = 0.5 and width 10 yield only nine whole
    // pixels, and 9 != 10. So does a copy trimmed at the image's edge.
    return cairo_image_surface_get_format(pixels) == CAIRO_FORMAT_ARGB32 &&
           cairo_image_surface_get_width(pixels) == r.width &&
           cairo_image_surface_get_height(pixels) == r.height;
}

}  // namespace

Picture::Picture(std::shared_ptr<const Image> image)
    : image_(std::move(image)), prescaled_(std::make_unique<PrescaledImage>()) {
    rebuildSourceSurface();
}

Picture::~Picture() {
    cairo_surface_destroy(sourceSurface_);
}

void Picture::setImage(std::shared_ptr<const Image> image) {
    if (image != image_) {
        image_ = std::move(image);
        // The known differences compare rectangles of the old image. lastStep_ may stay, because
        // changed() moves the drawing revision past its toRevision and changedPixelsSince then
        // refuses it.
        knownSteps_.clear();
        rebuildSourceSurface();
        changed();
    }
}

void Picture::setSourceRect(std::optional<Rect> source) {
    if (source != sourceRect_) {
        // The old rectangle and revision must be taken before the assignment and changed() replace
        // them.
        const Rect from = this->source();
        const std::uint64_t fromRevision = drawingRevision();
        sourceRect_ = source;
        rebuildSourceSurface();
        changed();
        lastStep_ = SourceStep{from, fromRevision, drawingRevision()};
    }
}

void Picture::setSize(double width, double height) {
    if (!size_ || size_->x != width || size_->y != height) {
        size_ = Point{width, height};
        changed();
    }
}

void Picture::setAnchor(double anchorX, double anchorY) {
    if (anchor_.x != anchorX || anchor_.y != anchorY) {
        anchor_ = {anchorX, anchorY};
        changed();
    }
}

Rect Picture::source() const {
    if (!image_) {
        return {};
    }
    // Without a rectangle of its own, the picture shows the whole image.
    return sourceRect_.value_or(Rect{0, 0, double(image_->width()), double(image_->height())});
}

double Picture::width() const {
    return size_ ? size_->x : source().width;
}

double Picture::height() const {
    return size_ ? size_->y : source().height;
}

Rect Picture::drawnRect() const {
    const double w = width();
    const double h = height();
    // The anchor is a fraction of the drawn size that falls on the node's origin: 0.5 at width 100
    // puts the left edge at -50.
    return {-anchor_.x * w, -anchor_.y * h, w, h};
}

std::optional<Rect> Picture::ownBounds() const {
    return image_ ? std::optional<Rect>(drawnRect()) : std::nullopt;
}

bool Picture::hitsOwn(Point local) const {
    return image_ && drawnRect().contains(local.x, local.y);
}

void Picture::rebuildSourceSurface() {
    // Both caches describe pixels of the surface about to be replaced.
    prescaled_->reset();
    opaqueSpans_.reset();
    cairo_surface_t* before = std::exchange(sourceSurface_, nullptr);
    sourceOpaque_ = false;
    if (!image_) {
        cairo_surface_destroy(before);
        return;
    }
    const Rect s = source();
    // The old surface is offered for reuse. If cut takes it, the result has its own reference, so
    // releasing `before` afterwards is right either way; releasing it earlier would leave cut with
    // a dangling pointer.
    sourceSurface_ = image_->cut(s, before);
    cairo_surface_destroy(before);
    // A rectangle reaching past the image shows transparent pixels there.
    sourceOpaque_ = image_->opaque() && s.x >= 0 && s.y >= 0 && s.right() <= image_->width() &&
                    s.bottom() <= image_->height();
}

// Whether the picture is drawn unscaled and shifted by whole pixels; the shifts lead from source
// surface pixels to target pixels. Translation and anchor offset are tested as a sum: -16.5 from a
// centred width of 33 and a translation of 20.5 give 4.
bool Picture::placedPixelForPixel(const Transform& place, int& shiftX, int& shiftY) const {
    const Rect s = source();
    const Rect d = drawnRect();
    return sourceSurface_ != nullptr && place.scaleX == 1 && place.scaleY == 1 &&
           d.width == s.width && d.height == s.height &&
           pixel_copy::wholeShift(place.translateX + d.x, shiftX) &&
           pixel_copy::wholeShift(place.translateY + d.y, shiftY);
}

const OpaqueSpans& Picture::opaqueSpans() const {
    // Needs a source surface. Callers test placedPixelForPixel first, which is false without one.
    if (!opaqueSpans_) {
        opaqueSpans_ = std::make_unique<OpaqueSpans>();
        // A view into a larger picture is read where it lies; a copy with an edge around the
        // image's pixels is left alone.
        const Rect s = source();
        cairo_surface_t* pixels = cairo_surface_map_to_image(sourceSurface_, nullptr);
        if (holdsOnePixelEach(pixels, s)) {
            opaqueSpans_ = std::make_unique<OpaqueSpans>(
                cairo_image_surface_get_data(pixels), cairo_image_surface_get_width(pixels),
                cairo_image_surface_get_height(pixels), cairo_image_surface_get_stride(pixels));
        }
        // The mapped pixels may be read only until this call.
        cairo_surface_unmap_image(sourceSurface_, pixels);
    }
    return *opaqueSpans_;
}

// Only a picture laid pixel for pixel at full opacity keeps its opaque pixels as they are.
bool Picture::maySomewhereHide(const Transform& place, double alpha) const {
    int shiftX = 0;
    int shiftY = 0;
    return alpha >= 1 && placedPixelForPixel(place, shiftX, shiftY) && opaqueSpans().any();
}

bool Picture::hides(const PixelArea& area, const Transform& place, double alpha) const {
    int shiftX = 0;
    int shiftY = 0;
    // The area is moved back into source pixels: with a shift of 4, surface column 10 is source
    // column 6.
    return alpha >= 1 && placedPixelForPixel(place, shiftX, shiftY) &&
           opaqueSpans().covers({area.x - shiftX, area.y - shiftY, area.width, area.height});
}

bool Picture::changedPixelsSince(std::uint64_t since, const Transform& place,
                                 std::vector<PixelArea>& areas) const {
    // Only a step to another rectangle of the same size, and nothing else since.
    int shiftX = 0;
    int shiftY = 0;
    // The step must start at the revision the caller last saw and end at the present one. After
    // two steps, 7 to 8 and 8 to 9, only the latter is remembered, so a caller asking since 7 gets
    // false.
    if (!lastStep_ || lastStep_->fromRevision != since ||
        lastStep_->toRevision != drawingRevision() || lastStep_->from.width != source().width ||
        lastStep_->from.height != source().height || !placedPixelForPixel(place, shiftX, shiftY)) {
        return false;
    }
    const std::vector<PixelArea>* differences = differencesFrom(lastStep_->from);
    if (differences == nullptr) {
        return false;
    }
    for (const PixelArea& area : *differences) {
        areas.push_back({area.x + shiftX, area.y + shiftY, area.width, area.height});
    }
    return true;
}

// Finds the areas where the current rectangle differs from `from`, in source pixels, or null when
// they cannot be compared. The result points into knownSteps_ and is good only until that list is
// next changed.
const std::vector<PixelArea>* Picture::differencesFrom(const Rect& from) const {
    const Rect to = source();
    for (const KnownStep& known : knownSteps_) {
        if (known.from == from && known.to == to) {
            return &known.differences;
        }
    }
    // No surface is offered for reuse here, as sourceSurface_ is still needed for the comparison.
    cairo_surface_t* before = image_->cut(from);
    if (before == nullptr) {
        return nullptr;
    }
    cairo_surface_t* beforePixels = cairo_surface_map_to_image(before, nullptr);
    cairo_surface_t* afterPixels = cairo_surface_map_to_image(sourceSurface_, nullptr);
    std::optional<std::vector<PixelArea>> differences;
    // Both sides are checked against the same rectangle because changedTiles gets a single size
    // for the two.
    if (holdsOnePixelEach(beforePixels, to) && holdsOnePixelEach(afterPixels, to)) {
        differences = changedTiles(
            cairo_image_surface_get_data(beforePixels),
            cairo_image_surface_get_stride(beforePixels), cairo_image_surface_get_data(afterPixels),
            cairo_image_surface_get_stride(afterPixels), int(to.width), int(to.height));
    }
    // Both mappings and the cut surface are released before the early return below, so a failed
    // comparison leaks nothing.
    cairo_surface_unmap_image(sourceSurface_, afterPixels);
    cairo_surface_unmap_image(before, beforePixels);
    cairo_surface_destroy(before);
    if (!differences) {
        return nullptr;
    }
    // Bounds the memory by starting afresh when full; a dropped step is simply compared again when
    // next needed.
    if (knownSteps_.size() >= MOST_KNOWN_STEPS) {
        knownSteps_.clear();
    }
    knownSteps_.push_back({from, to, std::move(*differences)});
    return &knownSteps_.back().differences;
}

void Picture::paint(Canvas& canvas, double alpha) const {
    const Rect s = source();
    const Rect d = drawnRect();
    // Written as a negation so that a NaN size is turned away along with zero and negative ones.
    if (sourceSurface_ == nullptr || !(d.width > 0 && d.height > 0) ||
        !std::isfinite(d.x + d.y + d.width + d.height)) {
        return;
    }
    canvas.drawPicture(sourceSurface_, {s.width, s.height}, sourceOpaque_, d, alpha, *prescaled_);
}

}  // namespace engine
