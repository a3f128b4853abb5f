#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/scene/blur_filter.hpp"
#include "engine/scene/cursor.hpp"
#include "engine/scene/pixel_area.hpp"
#include "engine/scene/point.hpp"
#include "engine/scene/pointer_event.hpp"
#include "engine/scene/rect.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

class Container;
class NodeDrawing;

// An element of the scene graph. Its parent owns it; game code keeps plain pointers to the
// nodes it built and gives them up with `destroy`. Position, scale, visibility and opacity
// apply to the node and everything under it.
class Node {
public:
    using PressHandler = std::function<void(const PointerEvent&)>;
    using HoverHandler = std::function<void()>;

    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    double x() const { return x_; }
    double y() const { return y_; }
    void setPosition(double x, double y);
    void setX(double x) { setPosition(x, y_); }
    void setY(double y) { setPosition(x_, y); }

    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    // −1 on an axis mirrors the node about its own origin.
    void setScale(double scaleX, double scaleY);
    void setScale(double scale) { setScale(scale, scale); }

    bool visible() const { return visible_; }
    void setVisible(bool visible);

    // Multiplies into the opacity of everything under the node.
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);

    // An interactive node takes presses on its own drawing and on the drawings under it.
    bool interactive() const { return interactive_; }
    void setInteractive(bool interactive);
    // How many interactive nodes the node's subtree holds, itself included: a hit test passes
    // over subtrees that hold none.
    std::size_t interactiveInside() const { return interactiveInside_; }

    // The cursor shown over the node; unset means the parent's choice (the arrow at the top).
    const std::optional<Cursor>& cursor() const { return cursor_; }
    void setCursor(Cursor cursor) { cursor_ = cursor; }

    // Renders the node and everything under it off-screen, blurred, then composes the result
    // with the node's opacity.
    const std::optional<BlurFilter>& blur() const { return blur_; }
    void setBlur(std::optional<BlurFilter> blur);

    void setOnPointerDown(PressHandler handler) { onPointerDown_ = std::move(handler); }
    void setOnPointerOver(HoverHandler handler) { onPointerOver_ = std::move(handler); }
    void setOnPointerOut(HoverHandler handler) { onPointerOut_ = std::move(handler); }
    const PressHandler& onPointerDown() const { return onPointerDown_; }
    const HoverHandler& onPointerOver() const { return onPointerOver_; }
    const HoverHandler& onPointerOut() const { return onPointerOut_; }

    Container* parent() const { return parent_; }
    // Moves the node above its siblings (removed from its parent and added again at the end).
    void bringToFront();
    // Detaches the node; the caller then owns it. Null when it has no parent.
    std::unique_ptr<Node> removeFromParent();
    // Detaches and frees the node with everything under it. The node must not be used
    // afterwards; a node without a parent is left to its owner.
    void destroy();

    // Grows whenever the picture of the node or of anything under it may have changed: a
    // property, the child list, or a drawing. Equal revisions mean an equal picture, so
    // that a frame in which nothing changed need not be drawn again.
    std::uint64_t revision() const { return revision_; }
    // Grows as revision() does, except when only the node's own opacity changed: a parent that
    // keeps the node's picture at full opacity can reuse it while this stays the same.
    std::uint64_t drawingRevision() const { return drawingRevision_; }

    // Expires when the node is freed, so that deferred work can tell whether it still exists.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }
    // A number no other node made in this process has: tells a node from one made later at
    // the same address.
    std::uint64_t serial() const { return serial_; }

    Transform localTransform() const { return {scaleX_, scaleY_, x_, y_}; }

    virtual std::span<const std::unique_ptr<Node>> children() const { return {}; }
    // The area the node's own drawing covers, in its own coordinates (children excluded).
    virtual std::optional<Rect> ownBounds() const { return std::nullopt; }
    // Whether a point in the node's own coordinates falls on its own drawing's hit area.
    virtual bool hitsOwn(Point) const { return false; }
    // The node's own drawing, as the renderer draws it.
    virtual const NodeDrawing& drawing() const;

    // The bounds of the node's visible drawings, its children's included, in its own
    // coordinates.
    std::optional<Rect> contentBounds() const;

protected:
    // Records a change of the node's own drawing, for it and every node above it.
    void changed();

private:
    friend class Container;

    // Adds `count` interactive nodes to the node's subtree and to those of its ancestors.
    void countInteractive(std::ptrdiff_t count);

    double x_ = 0;
    double y_ = 0;
    double scaleX_ = 1;
    double scaleY_ = 1;
    double alpha_ = 1;
    bool visible_ = true;
    bool interactive_ = false;
    std::size_t interactiveInside_ = 0;
    std::optional<Cursor> cursor_;
    std::optional<BlurFilter> blur_;
    PressHandler onPointerDown_;
    HoverHandler onPointerOver_;
    HoverHandler onPointerOut_;
    Container* parent_ = nullptr;
    std::uint64_t revision_ = 0;
    std::uint64_t drawingRevision_ = 0;
    std::shared_ptr<const void> lifetime_;
    std::uint64_t serial_;
};

}  // namespace engine
