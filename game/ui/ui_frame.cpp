/*
 * Builds the close button under a root container of its own and hands that to the stage. The stage
 * then owns the nodes, while this object keeps a plain pointer for reordering, so init() must run
 * before bringToFront().
 */
#include "game/ui/ui_frame.hpp"

#include <memory>

#include "engine/app.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "game/host.hpp"
#include "game/screen_size.hpp"
#include "game/ui/outlined_plate.hpp"

namespace game {

namespace {

constexpr std::uint32_t RED = 0xFF0000;

}  // namespace

UIFrame::UIFrame(engine::App& gameApp, Host& gameHost) : app(gameApp), host(gameHost) {}

void UIFrame::init() {
    auto root = std::make_unique<engine::Container>();
    container = root.get();
    auto* button = container->emplaceChild<engine::Container>();
    // The 16 px button ends 6 px from the right edge, the same gap as at the top.
    button->setPosition(SCREEN_SIZE.width - 22, 6);
    button->setInteractive(true);
    button->setCursor(engine::Cursor::Pointer);
    drawOutlinedPlate(*button->emplaceChild<engine::Shape>(), {.x = 0,
                                                               .y = 0,
                                                               .width = 16,
                                                               .height = 16,
                                                               .radius = 3,
                                                               .fill = 0x000000,
                                                               .fillAlpha = 0.7,
                                                               .outline = RED,
                                                               .outlineAlpha = 0.8});
    // Two separate strokes form the cross, 4 px in from each side of the button.
    button->emplaceChild<engine::Shape>()
        ->moveTo(4, 4)
        .lineTo(12, 12)
        .moveTo(12, 4)
        .lineTo(4, 12)
        .stroke(2, RED, 1);
    // Captures the host rather than `this`, so neither the press nor a late failure of the close
    // task depends on this object. The host must outlive both. The exception's details are dropped
    // and a fixed line is logged.
    button->setOnPointerDown([&gameHost = host](const engine::PointerEvent&) {
        engine::spawn(gameHost.executor(), gameHost.close(), [&gameHost](std::exception_ptr) {
            gameHost.log("The window could not be closed");
        });
    });
    app.stage.addChild(std::move(root));
}

// Whatever joins the stage after init() lies above the button until this is called.
void UIFrame::bringToFront() {
    container->bringToFront();
}

}  // namespace game
