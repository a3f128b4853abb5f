#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/scene/node.hpp"
#include "engine/scene/node_drawing.hpp"

struct _cairo;

namespace engine {

class FigureMasks;

// Vector drawing that the game clears and redraws. Path commands build a figure; `fill` and
// `stroke` style the figure built last, and the next path command after them starts a new
// one. Strokes are centred on the path with flat ends and mitred joins; nothing is
// anti-aliased. A sub-path that returns to its starting point is joined there.
//
//     plate->clear().roundRect(-30, -7, 60, 14, 4).fill(0x000000, 0.6);
class Shape : public Node, private NodeDrawing {
public:
    Shape();
    ~Shape() override;

    Shape& clear();

    Shape& moveTo(double x, double y);
    Shape& lineTo(double x, double y);
    Shape& quadraticCurveTo(double controlX, double controlY, double x, double y);
    Shape& closePath();
    Shape& polygon(std::span<const Point> points);
    Shape& rect(double x, double y, double width, double height);
    // The radius is capped at half the shorter side.
    Shape& roundRect(double x, double y, double width, double height, double radius);
    Shape& circle(double centreX, double centreY, double radius);

    Shape& fill(std::uint32_t color, double alpha = 1);
    Shape& stroke(double width, std::uint32_t color, double alpha = 1);

    std::optional<Rect> ownBounds() const override;
    // Inside a filled figure (whatever its alpha), or on a stroked figure's line.
    bool hitsOwn(Point local) const override;
    const NodeDrawing& drawing() const override { return *this; }

private:
    std::optional<Rect> inkBounds() const override;
    void paint(Canvas& canvas, double alpha) const override;
    // One painted figure, filled or stroked but not both.
    bool fadesAsOnePicture() const override;

    enum class Op { Move, Line, Curve, Arc, Close };
    struct Command {
        Op op;
        double a[6];
    };
    struct Paint {
        std::uint32_t color;
        double alpha;
    };
    // An axis-aligned rectangle: two opposite corners, and the way round it is traced.
    struct Box {
        Point from;
        Point to;
        bool clockwise;
    };
    // What a figure is, recorded as it is built: boxes, circles and lines along an axis are
    // drawn without tracing a path.
    enum class Form {
        Empty,
        Point,    // one moveTo
        Segment,  // one moveTo and one lineTo
        Boxes,    // rect() only
        Circle,   // one circle()
        Path,     // anything else
    };
    struct Figure {
        std::vector<Command> path;
        Form form = Form::Empty;
        // The rectangles of a figure of boxes, in the order traced.
        std::vector<Box> boxes;
        std::optional<Paint> fill;
        std::optional<Paint> strokePaint;
        double strokeWidth = 0;
    };

    Figure& openFigure();
    // Adds a path command, and records what the figure has become; false, with nothing added,
    // for a coordinate that is not a finite number.
    bool add(Op op, std::initializer_list<double> args);
    // The form of the figure the next path command adds to: empty when it starts a new one.
    Form openForm() const;
    // Replaces the context's path with the figure's.
    static void trace(_cairo* cr, const Figure& figure);
    // Forgets the bounds and masks kept for the figures as they were.
    void forgetMeasures();
    // What the figure's fill and stroke cover.
    static Rect strokedExtents(_cairo* cr, const Figure& figure);
    // The hull of the drawn figures' paths grown by as far as their strokes can reach.
    std::optional<Rect> reach() const;
    // Whether the point lies in the figure when it is one filled axis-aligned rectangle and
    // nothing else; nothing for any other figure.
    static std::optional<bool> insideFilledBox(const Figure& figure, Point local);
    // Draws filled axis-aligned rectangles, the outline of one, a stroked horizontal or vertical
    // line or a filled or stroked circle without Cairo, where the context allows it; false when
    // Cairo must draw the figure.
    static bool paintInPixels(const Canvas& canvas, const Figure& figure, double alpha);
    static bool fillBoxes(const Canvas& canvas, const Figure& figure, double alpha);
    // Only for a figure that is a circle.
    static bool paintCircle(const Canvas& canvas, const Figure& figure, double alpha);
    // Whether the figure is made of horizontal and vertical lines only: Cairo fills and
    // strokes those as boxes, cheaper than composing a mask as large as their bounds.
    static bool alongAxes(const Figure& figure);

    std::vector<Figure> figures_;
    Point current_;
    // Set once the last figure is styled: the next path command starts a new figure.
    bool styled_ = false;
    mutable std::optional<std::optional<Rect>> boundsCache_;
    // reach(), kept while the exact bounds are unknown.
    mutable std::optional<std::optional<Rect>> reachCache_;
    // Each figure's fill and stroke coverage, kept while the shape stands still.
    const std::unique_ptr<FigureMasks> masks_;
};

}  // namespace engine
