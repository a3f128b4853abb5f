#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/node.hpp"
#include "engine/scene/node_drawing.hpp"

struct _cairo_surface;

namespace engine {

class Image;
class OpaqueSpans;
class PrescaledImage;

// An image on the stage: the whole image or a sub-rectangle of it, at its own size or
// stretched, placed by an anchor ((0.5, 0.5) centres it on the node's position). Drawn with
// smooth filtering whenever its size on screen differs from its own.
class Picture : public Node, private NodeDrawing {
public:
    explicit Picture(std::shared_ptr<const Image> image);
    ~Picture() override;

    // Keeps the sub-rectangle and any stretched size.
    void setImage(std::shared_ptr<const Image> image);
    const std::shared_ptr<const Image>& image() const { return image_; }

    // A part of the image in whole pixels (a frame of a strip), or the whole image.
    void setSourceRect(std::optional<Rect> source);
    // Stretches the picture to the given size instead of its own.
    void setSize(double width, double height);
    void setAnchor(double anchorX, double anchorY);

    // The drawn size, before the node's scale.
    double width() const;
    double height() const;

    std::optional<Rect> ownBounds() const override;
    bool hitsOwn(Point local) const override;
    const NodeDrawing& drawing() const override { return *this; }

private:
    void paint(Canvas& canvas, double alpha) const override;
    std::optional<Rect> inkBounds() const override { return ownBounds(); }
    bool coversOpaquely() const override { return sourceOpaque_; }
    bool maySomewhereHide(const Transform& place, double alpha) const override;
    bool hides(const PixelArea& area, const Transform& place, double alpha) const override;
    bool changedPixelsSince(std::uint64_t since, const Transform& place,
                            std::vector<PixelArea>& areas) const override;

    Rect source() const;
    Rect drawnRect() const;
    void rebuildSourceSurface();
    // Whether the picture is laid pixel for pixel; if so, the whole pixels its corner is shifted
    // by.
    bool placedPixelForPixel(const Transform& place, int& shiftX, int& shiftY) const;
    // Where the source rectangle's pixels differ from those of the rectangle `from` of the same
    // size, in the picture's pixels; nothing when they cannot be read.
    const std::vector<PixelArea>* differencesFrom(const Rect& from) const;
    // Where the source rectangle is opaque; nowhere when the source surface does not hold one
    // pixel for each pixel drawn.
    const OpaqueSpans& opaqueSpans() const;

    std::shared_ptr<const Image> image_;
    std::optional<Rect> sourceRect_;
    std::optional<Point> size_;
    Point anchor_;
    // The source rectangle's pixels alone, so that smooth scaling never samples a neighbouring
    // frame: a view into the image, or a copy where the image keeps tiles or the rectangle
    // reaches past it. Made again whenever the image or the rectangle changes.
    _cairo_surface* sourceSurface_ = nullptr;
    // Whether every pixel of the source rectangle is opaque.
    bool sourceOpaque_ = false;
    // Where the source rectangle is opaque, found when first asked for.
    mutable std::unique_ptr<OpaqueSpans> opaqueSpans_;
    // The last change of the source rectangle: from which one, and between which drawing
    // revisions.
    struct SourceStep {
        Rect from;
        std::uint64_t fromRevision;
        std::uint64_t toRevision;
    };
    std::optional<SourceStep> lastStep_;
    // Where the image's rectangles differ, for each step between two of them found so far: a
    // strip's frames are stepped through in a loop.
    struct KnownStep {
        Rect from;
        Rect to;
        std::vector<PixelArea> differences;
    };
    static constexpr std::size_t MOST_KNOWN_STEPS = 64;
    mutable std::vector<KnownStep> knownSteps_;
    // The stretched picture as last drawn, reused while its place on screen allows.
    const std::unique_ptr<PrescaledImage> prescaled_;
};

}  // namespace engine
