#include "engine/scene/shape.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/canvas.hpp"
#include "engine/render/figure_masks.hpp"
#include "engine/render/pixel_box.hpp"

namespace engine {

namespace {

// Cairo's default, which strokes keep: a mitred corner reaches at most this many half widths.
constexpr double MITER_LIMIT = 10;

constexpr double PI = std::numbers::pi;
// Cairo's unsmoothed rasteriser gives pixel-centre ties to the pixel above/left, which puts a
// 1 px line on an integer coordinate one pixel off. A device shift far below a pixel sends
// ties down/right instead, so a line at y = 171 lights row 171, as a fill starting there does.
constexpr double TIE_SHIFT = 1.0 / 64;

// A private context for geometry queries (bounds and hit tests), which need no pixels.
cairo_t* scratch() {
    thread_local struct Scratch {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* cr = cairo_create(surface);
        ~Scratch() {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    } scratch;
    cairo_identity_matrix(scratch.cr);
    return scratch.cr;
}

void setStrokeStyle(cairo_t* cr, double width) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
}

}  // namespace

Shape::Shape() : masks_(std::make_unique<FigureMasks>()) {}

Shape::~Shape() = default;

Shape& Shape::clear() {
    if (!figures_.empty()) {
        changed();
    }
    figures_.clear();
    current_ = {};
    styled_ = false;
    forgetMeasures();
    return *this;
}

Shape::Figure& Shape::openFigure() {
    if (figures_.empty() || styled_) {
        figures_.emplace_back();
        styled_ = false;
    }
    return figures_.back();
}

bool Shape::add(Op op, std::initializer_list<double> args) {
    // A coordinate that is not a finite number reaches Cairo's fixed-point rasteriser as
    // garbage; such a command is left out, and the rest of the shape is drawn.
    if (!std::all_of(args.begin(), args.end(), [](double v) { return std::isfinite(v); })) {
        return false;
    }
    Command command{op, {}};
    std::copy(args.begin(), args.end(), command.a);
    Figure& figure = openFigure();
    figure.path.push_back(command);
    // A lone moveTo and one lineTo make a segment; rect() and circle() record their own forms.
    if (op == Op::Move && figure.form == Form::Empty) {
        figure.form = Form::Point;
    } else if (op == Op::Line && figure.form == Form::Point) {
        figure.form = Form::Segment;
    } else {
        figure.form = Form::Path;
    }
    forgetMeasures();
    changed();
    return true;
}

Shape::Form Shape::openForm() const {
    return figures_.empty() || styled_ ? Form::Empty : figures_.back().form;
}

Shape& Shape::moveTo(double x, double y) {
    add(Op::Move, {x, y});
    current_ = {x, y};
    return *this;
}

Shape& Shape::lineTo(double x, double y) {
    add(Op::Line, {x, y});
    current_ = {x, y};
    return *this;
}

Shape& Shape::quadraticCurveTo(double controlX, double controlY, double x, double y) {
    // The same curve as a cubic: both control points two thirds of the way to the quadratic's.
    const Point p0 = current_;
    add(Op::Curve, {p0.x + 2.0 / 3 * (controlX - p0.x), p0.y + 2.0 / 3 * (controlY - p0.y),
                    x + 2.0 / 3 * (controlX - x), y + 2.0 / 3 * (controlY - y), x, y});
    current_ = {x, y};
    return *this;
}

Shape& Shape::closePath() {
    add(Op::Close, {});
    return *this;
}

Shape& Shape::polygon(std::span<const Point> points) {
    if (points.empty()) {
        return *this;
    }
    moveTo(points[0].x, points[0].y);
    for (const Point& p : points.subspan(1)) {
        lineTo(p.x, p.y);
    }
    return closePath();
}

Shape& Shape::rect(double x, double y, double width, double height) {
    const Form before = openForm();
    const Point from{x, y};
    const Point to{x + width, y + height};
    moveTo(from.x, from.y);
    lineTo(to.x, from.y);
    lineTo(to.x, to.y);
    lineTo(from.x, to.y);
    closePath();
    const bool traced = std::isfinite(from.x) && std::isfinite(from.y) && std::isfinite(to.x) &&
                        std::isfinite(to.y);
    if (traced && (before == Form::Empty || before == Form::Boxes)) {
        Figure& figure = figures_.back();
        // The sign of the turn at the first corner: the way round the box is traced.
        figure.boxes.push_back({from, to, (to.x - from.x) * (to.y - from.y) > 0});
        figure.form = Form::Boxes;
    }
    return *this;
}

Shape& Shape::roundRect(double x, double y, double width, double height, double radius) {
    const double r = std::clamp(radius, 0.0, std::min(std::abs(width), std::abs(height)) / 2);
    if (r == 0) {
        return rect(x, y, width, height);
    }
    moveTo(x + r, y);
    add(Op::Arc, {x + width - r, y + r, r, -PI / 2, 0});
    add(Op::Arc, {x + width - r, y + height - r, r, 0, PI / 2});
    add(Op::Arc, {x + r, y + height - r, r, PI / 2, PI});
    add(Op::Arc, {x + r, y + r, r, PI, 3 * PI / 2});
    return closePath();
}

Shape& Shape::circle(double centreX, double centreY, double radius) {
    const Form before = openForm();
    moveTo(centreX + radius, centreY);
    const bool traced =
        add(Op::Arc, {centreX, centreY, radius, 0, 2 * PI}) && std::isfinite(centreX + radius);
    closePath();
    if (traced && before == Form::Empty) {
        figures_.back().form = Form::Circle;
    }
    return *this;
}

Shape& Shape::fill(std::uint32_t color, double alpha) {
    if (!figures_.empty() && std::isfinite(alpha)) {
        figures_.back().fill = Paint{color, alpha};
        styled_ = true;
        forgetMeasures();
        changed();
    }
    return *this;
}

Shape& Shape::stroke(double width, std::uint32_t color, double alpha) {
    // A stroke without a positive width draws nothing.
    if (!figures_.empty() && width > 0 && std::isfinite(width) && std::isfinite(alpha)) {
        figures_.back().strokePaint = Paint{color, alpha};
        figures_.back().strokeWidth = width;
        styled_ = true;
        forgetMeasures();
        changed();
    }
    return *this;
}

void Shape::trace(cairo_t* cr, const Figure& figure) {
    cairo_new_path(cr);
    Point start;
    Point current;
    bool started = false;
    int segments = 0;
    // A sub-path that ends where it began is closed, so its ends meet in a join.
    auto endSubPath = [&] {
        if (segments >= 2 && current.x == start.x && current.y == start.y) {
            cairo_close_path(cr);
        }
        segments = 0;
    };
    for (const auto& c : figure.path) {
        // A path that begins with a line or curve begins at the origin.
        if (!started && c.op != Op::Move) {
            cairo_move_to(cr, 0, 0);
        }
        started = true;
        switch (c.op) {
            case Op::Move:
                endSubPath();
                cairo_move_to(cr, c.a[0], c.a[1]);
                start = current = {c.a[0], c.a[1]};
                break;
            case Op::Line:
                cairo_line_to(cr, c.a[0], c.a[1]);
                current = {c.a[0], c.a[1]};
                ++segments;
                break;
            case Op::Curve:
                cairo_curve_to(cr, c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], c.a[5]);
                current = {c.a[4], c.a[5]};
                ++segments;
                break;
            case Op::Arc:
                cairo_arc(cr, c.a[0], c.a[1], c.a[2], c.a[3], c.a[4]);
                ++segments;
                break;
            case Op::Close:
                cairo_close_path(cr);
                current = start;
                segments = 0;
                break;
        }
    }
    endSubPath();
}

std::optional<Rect> Shape::ownBounds() const {
    if (!boundsCache_) {
        cairo_t* cr = scratch();
        std::optional<Rect> bounds;
        for (const Figure& figure : figures_) {
            if (!figure.fill && !figure.strokePaint) {
                continue;
            }
            trace(cr, figure);
            const Rect r = strokedExtents(cr, figure);
            bounds = bounds ? bounds->united(r) : r;
        }
        boundsCache_ = bounds;
    }
    return *boundsCache_;
}

std::optional<Rect> Shape::inkBounds() const {
    if (boundsCache_) {
        return *boundsCache_;
    }
    // Stroking curves to measure them costs more than drawing them, every frame for a shape
    // redrawn each frame: the hull of their paths grown by a stroke's reach is enough here.
    if (!reachCache_) {
        const bool curved = std::any_of(figures_.begin(), figures_.end(), [](const Figure& figure) {
            return figure.strokePaint &&
                   std::any_of(figure.path.begin(), figure.path.end(), [](const Command& c) {
                       return c.op == Op::Curve || c.op == Op::Arc;
                   });
        });
        if (!curved) {
            return ownBounds();
        }
        reachCache_ = reach();
    }
    return *reachCache_;
}

std::optional<Rect> Shape::reach() const {
    std::optional<Rect> bounds;
    auto add = [&bounds](double left, double top, double right, double bottom) {
        const Rect r{left, top, right - left, bottom - top};
        bounds = bounds ? bounds->united(r) : r;
    };
    for (const Figure& figure : figures_) {
        if (!figure.fill && !figure.strokePaint) {
            continue;
        }
        // The furthest a stroke reaches past its path is the tip of a mitred corner.
        const double grow = figure.strokePaint ? MITER_LIMIT * figure.strokeWidth / 2 : 0;
        for (const Command& c : figure.path) {
            switch (c.op) {
                case Op::Move:
                case Op::Line:
                    add(c.a[0] - grow, c.a[1] - grow, c.a[0] + grow, c.a[1] + grow);
                    break;
                case Op::Curve:
                    // A curve lies within the hull of its points.
                    for (int i = 0; i < 6; i += 2) {
                        add(c.a[i] - grow, c.a[i + 1] - grow, c.a[i] + grow, c.a[i + 1] + grow);
                    }
                    break;
                case Op::Arc:
                    add(c.a[0] - c.a[2] - grow, c.a[1] - c.a[2] - grow, c.a[0] + c.a[2] + grow,
                        c.a[1] + c.a[2] + grow);
                    break;
                case Op::Close:
                    break;
            }
        }
    }
    return bounds;
}

void Shape::forgetMeasures() {
    boundsCache_.reset();
    reachCache_.reset();
    masks_->reset();
}

Rect Shape::strokedExtents(cairo_t* cr, const Figure& figure) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (figure.strokePaint) {
        setStrokeStyle(cr, figure.strokeWidth);
        cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
    } else {
        cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    }
    if (figure.fill) {
        double fx1 = 0, fy1 = 0, fx2 = 0, fy2 = 0;
        cairo_path_extents(cr, &fx1, &fy1, &fx2, &fy2);
        x1 = std::min(x1, fx1);
        y1 = std::min(y1, fy1);
        x2 = std::max(x2, fx2);
        y2 = std::max(y2, fy2);
    }
    return {x1, y1, x2 - x1, y2 - y1};
}

bool Shape::hitsOwn(Point local) const {
    const std::optional<Rect> bounds = ownBounds();
    if (!bounds) {
        return false;
    }
    // The kept bounds turn most points away without tracing the drawing.
    const bool withinBounds = local.x >= bounds->x && local.x <= bounds->right() &&
                              local.y >= bounds->y && local.y <= bounds->bottom();
    for (const Figure& figure : figures_) {
        if (!figure.fill && !figure.strokePaint) {
            continue;
        }
        // A filled box is tested as Cairo tests it, without tracing it.
        if (const std::optional<bool> inside = insideFilledBox(figure, local)) {
            if (*inside) {
                return true;
            }
            continue;
        }
        if (!withinBounds) {
            continue;
        }
        cairo_t* cr = scratch();
        trace(cr, figure);
        if (figure.fill && cairo_in_fill(cr, local.x, local.y)) {
            return true;
        }
        if (figure.strokePaint) {
            setStrokeStyle(cr, figure.strokeWidth);
            if (cairo_in_stroke(cr, local.x, local.y)) {
                return true;
            }
        }
    }
    return false;
}

std::optional<bool> Shape::insideFilledBox(const Figure& figure, Point local) {
    if (figure.form != Form::Boxes || figure.boxes.size() != 1 || !figure.fill ||
        figure.strokePaint) {
        return std::nullopt;
    }
    const Box& box = figure.boxes.front();
    // As Cairo tests it: on its 1/256 pixel grid, the edges inside.
    auto onGrid = [](double v) { return std::nearbyint(v * 256); };
    const double x = onGrid(local.x);
    const double y = onGrid(local.y);
    return x >= onGrid(std::min(box.from.x, box.to.x)) &&
           x <= onGrid(std::max(box.from.x, box.to.x)) &&
           y >= onGrid(std::min(box.from.y, box.to.y)) &&
           y <= onGrid(std::max(box.from.y, box.to.y));
}

bool Shape::paintInPixels(const Canvas& canvas, const Figure& figure, double alpha) {
    switch (figure.form) {
        case Form::Circle:
            return paintCircle(canvas, figure, alpha);
        case Form::Boxes:
            if (figure.fill && !figure.strokePaint) {
                return fillBoxes(canvas, figure, alpha);
            }
            if (figure.strokePaint && !figure.fill && figure.boxes.size() == 1) {
                const Box& box = figure.boxes.front();
                return pixel_box::strokeRectangle(
                    canvas, box.from.x, box.from.y, box.to.x, box.to.y, figure.strokeWidth,
                    figure.strokePaint->color, figure.strokePaint->alpha * alpha);
            }
            return false;
        case Form::Segment:
            if (figure.strokePaint && !figure.fill) {
                const Command& from = figure.path[0];
                const Command& to = figure.path[1];
                return pixel_box::strokeSegment(canvas, from.a[0], from.a[1], to.a[0], to.a[1],
                                                figure.strokeWidth, figure.strokePaint->color,
                                                figure.strokePaint->alpha * alpha);
            }
            return false;
        case Form::Empty:
        case Form::Point:
        case Form::Path:
            return false;
    }
    return false;
}

bool Shape::fillBoxes(const Canvas& canvas, const Figure& figure, double alpha) {
    const Paint& paint = *figure.fill;
    // Several boxes are one fill: where they overlap, Cairo lays the colour once, or none where
    // boxes traced opposite ways cancel out. Drawn one by one they give the same pixels only
    // when opaque and traced the same way.
    const bool clockwise = figure.boxes.front().clockwise;
    if (figure.boxes.size() > 1 &&
        (paint.alpha * alpha < 1 ||
         std::any_of(figure.boxes.begin(), figure.boxes.end(),
                     [clockwise](const Box& box) { return box.clockwise != clockwise; }))) {
        return false;
    }
    for (const Box& box : figure.boxes) {
        if (!pixel_box::fill(canvas, box.from.x, box.from.y, box.to.x, box.to.y, paint.color,
                             paint.alpha * alpha)) {
            return false;
        }
    }
    return true;
}

bool Shape::paintCircle(const Canvas& canvas, const Figure& figure, double alpha) {
    const Command& arc = figure.path[1];
    const double radius = arc.a[2];
    // Cairo fills first and strokes over the fill.
    return (!figure.fill || pixel_box::circle(canvas, arc.a[0], arc.a[1], radius, 0,
                                              figure.fill->color, figure.fill->alpha * alpha)) &&
           (!figure.strokePaint ||
            pixel_box::circle(canvas, arc.a[0], arc.a[1], radius, figure.strokeWidth,
                              figure.strokePaint->color, figure.strokePaint->alpha * alpha));
}

bool Shape::fadesAsOnePicture() const {
    int painted = 0;
    for (const Figure& figure : figures_) {
        if (figure.fill && figure.strokePaint) {
            return false;  // the line is painted over the fill
        }
        painted += figure.fill || figure.strokePaint ? 1 : 0;
    }
    return painted <= 1;
}

bool Shape::alongAxes(const Figure& figure) {
    Point start;
    Point current;
    auto straight = [&current](Point to) { return to.x == current.x || to.y == current.y; };
    for (const Command& c : figure.path) {
        const Point to{c.a[0], c.a[1]};
        switch (c.op) {
            case Op::Move:
                start = current = to;
                break;
            case Op::Line:
                if (!straight(to)) {
                    return false;
                }
                current = to;
                break;
            case Op::Close:
                if (!straight(start)) {
                    return false;
                }
                current = start;
                break;
            case Op::Curve:
            case Op::Arc:
                return false;
        }
    }
    return true;
}

void Shape::paint(Canvas& canvas, double alpha) const {
    const Canvas shifted = canvas.shifted(TIE_SHIFT, TIE_SHIFT);
    // Whether the masks serve this paint, settled at the first figure not drawn straight into
    // the pixels.
    std::optional<bool> masked;
    // The context is set up at the first figure that Cairo draws: boxes, circles and masks need
    // none of it.
    cairo_t* cr = nullptr;
    for (std::size_t i = 0; i < figures_.size(); ++i) {
        const Figure& figure = figures_[i];
        if (!figure.fill && !figure.strokePaint) {
            continue;
        }
        if (paintInPixels(shifted, figure, alpha)) {
            continue;
        }
        if (!masked) {
            masked = masks_->settle(shifted, [this] { return ownBounds(); });
        }
        if (*masked && !alongAxes(figure)) {
            if (figure.fill) {
                masks_->paint(
                    shifted, 2 * i,
                    [&figure](cairo_t* mask) {
                        trace(mask, figure);
                        cairo_fill(mask);
                    },
                    figure.fill->color, figure.fill->alpha * alpha);
            }
            if (figure.strokePaint) {
                masks_->paint(
                    shifted, 2 * i + 1,
                    [&figure](cairo_t* mask) {
                        trace(mask, figure);
                        setStrokeStyle(mask, figure.strokeWidth);
                        cairo_stroke(mask);
                    },
                    figure.strokePaint->color, figure.strokePaint->alpha * alpha);
            }
            continue;
        }
        if (cr == nullptr) {
            cr = shifted.cairo();
            cairo_save(cr);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        }
        trace(cr, figure);
        if (figure.fill) {
            canvas.setColor(figure.fill->color, figure.fill->alpha * alpha);
            if (figure.strokePaint) {
                cairo_fill_preserve(cr);
            } else {
                cairo_fill(cr);
            }
        }
        if (figure.strokePaint) {
            canvas.setColor(figure.strokePaint->color, figure.strokePaint->alpha * alpha);
            setStrokeStyle(cr, figure.strokeWidth);
            cairo_stroke(cr);
        }
    }
    if (cr != nullptr) {
        cairo_restore(cr);
    }
}

}  // namespace engine
