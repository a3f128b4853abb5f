/*
 * Builds a button whose plate is sized from its measured label, then lets pointer events run the
 * action or switch the hover look. init() must come before node() or plate(), which dereference
 * pointers that are null until then.
 */
#include "game/ui/text_button.hpp"

#include <utility>

#include "engine/scene/container.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/text.hpp"
#include "game/pixel_font.hpp"

namespace game {

namespace {

// Margins of the plate around the label's box, on each side.
constexpr double MARGIN_X = 6;
constexpr double MARGIN_Y = 3;

}  // namespace

TextButton::TextButton(Config buttonConfig) : config(std::move(buttonConfig)) {}

void TextButton::init(engine::Container& parent) {
    container = parent.emplaceChild<engine::Container>();
    container->setPosition(config.x, config.y);
    container->setInteractive(true);
    container->setCursor(engine::Cursor::Pointer);
    // Added before the text so that it lies behind it, but drawn only once the text has been
    // measured.
    bg = container->emplaceChild<engine::Shape>();
    auto* text = container->emplaceChild<engine::Text>(config.label, pixelText(8, 0xFF0000));
    text->setAnchor(0.5, 0.5);
    const double width = text->width() + 2 * MARGIN_X;
    const double height = text->height() + 2 * MARGIN_Y;
    // Centred on the origin like the text: a 40 × 8 label gets a 52 × 14 plate from (-26, -7).
    // Scaling on hover therefore grows the button evenly about its position.
    bg->roundRect(-width / 2, -height / 2, width, height, 4).fill(0x000000, 0.6);

    container->setOnPointerDown([this](const engine::PointerEvent&) {
        if (config.onClick) {
            // A copy: the action may rebuild what holds this button.
            const auto action = config.onClick;
            action();
        }
    });
    container->setOnPointerOver([this] { setHovered(true); });
    container->setOnPointerOut([this] { setHovered(false); });
}

void TextButton::setHovered(bool hovered) {
    bg->setAlpha(hovered ? HOVER_PLATE_ALPHA : 1);
    container->setScale(hovered ? HOVER_SCALE : 1);
}

}  // namespace game
