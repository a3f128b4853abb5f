#include "game/title_screen.hpp"

#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/app.hpp"
#include "engine/assets/asset_loader.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "engine/scene/text.hpp"
#include "game/host.hpp"
#include "game/pixel_font.hpp"
#include "game/screen_size.hpp"

namespace game {

namespace {

constexpr std::uint32_t RED = 0xFF0000;
constexpr double SCREEN_WIDTH = SCREEN_SIZE.width;
constexpr double SCREEN_HEIGHT = SCREEN_SIZE.height;

// The title's controls answer the primary button alone, like the drag rule: a secondary or
// chorded press does nothing anywhere.
bool primaryOnly(const engine::PointerEvent& event) {
    return event.buttons == engine::PointerEvent::PRIMARY;
}

engine::Container* control(engine::Container& parent, double x, double y) {
    auto* group = parent.emplaceChild<engine::Container>();
    group->setPosition(x, y);
    group->setInteractive(true);
    group->setCursor(engine::Cursor::Pointer);
    return group;
}

}  // namespace

TitleScreen::TitleScreen(engine::App& gameApp, Host& gameHost, bool soundChecked)
    : app(gameApp), host(gameHost), soundChecked_(soundChecked) {}

TitleScreen::~TitleScreen() {
    destroy();
}

engine::Task<void> TitleScreen::init() {
    // Start-up registers the pixel face before the title is made, so the title text is measured
    // with the real face without waiting here.
    auto loading = app.assets.loadImage(COVER_PATH);
    const engine::Image::Decoded cover = co_await std::move(loading);
    if (!cover.image) {
        throw std::runtime_error("cannot load the cover " + std::string(COVER_PATH) + ": " +
                                 cover.error);
    }
    auto root = std::make_unique<engine::Container>();
    container = root.get();
    auto* picture = container->emplaceChild<engine::Picture>(cover.image);
    picture->setSize(SCREEN_WIDTH, SCREEN_HEIGHT);
    container->emplaceChild<engine::Shape>()->rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT).fill(0, 0.3);
    createCloseButton();
    createTitle();
    createCheckbox("SOUND", 95, soundChecked_, [this](bool checked) { soundChecked_ = checked; });
    createStartButton();
    // Half of the border's line falls outside the screen.
    container->emplaceChild<engine::Shape>()
        ->rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT)
        .stroke(2, RED, 0.9);
    app.stage.addChild(std::move(root));
}

void TitleScreen::onStart(StartAction action) {
    onStartCallback = std::move(action);
}

void TitleScreen::destroy() {
    if (container != nullptr) {
        container->destroy();
        container = nullptr;
    }
}

void TitleScreen::createCloseButton() {
    auto* button = control(*container, 220, 8);
    button->emplaceChild<engine::Text>("X", pixelText(10, RED));
    button->setOnPointerDown([this](const engine::PointerEvent& event) {
        if (primaryOnly(event)) {
            // The host, not the title, hears of a failure: the title may be gone by then.
            engine::spawn(host.executor(), host.close(), [&gameHost = host](std::exception_ptr) {
                gameHost.log("the window could not be closed");
            });
        }
    });
}

void TitleScreen::createTitle() {
    auto* title = container->emplaceChild<engine::Container>();
    auto* text = title->emplaceChild<engine::Text>("KORVAN", pixelText(18, RED));
    text->setPosition(12, 12);
    const double w = text->width() + 24;
    const double h = text->height() + 24;
    title->setPosition((SCREEN_WIDTH - w) / 2, 30);
    // The top-right corner is cut off by an 8 px diagonal.
    title->emplaceChild<engine::Shape>()
        ->moveTo(0, 0)
        .lineTo(w - 8, 0)
        .lineTo(w, 8)
        .lineTo(w, h)
        .lineTo(0, h)
        .closePath()
        .stroke(2, RED, 1);
}

void TitleScreen::createCheckbox(std::string label, double y, bool initial,
                                 std::function<void(bool)> onChange) {
    auto* box = control(*container, 80, y);
    auto* square = box->emplaceChild<engine::Shape>();
    auto draw = [square](bool checked) {
        square->clear().roundRect(0, 0, 16, 16, 2).fill(0, 0.7);
        if (checked) {
            square->stroke(1.5, RED, 1);
            square->moveTo(3, 8).lineTo(6, 12).lineTo(13, 4).stroke(2, RED, 1);
        } else {
            square->stroke(1.5, 0x666666, 0.5);
        }
    };
    draw(initial);
    auto* text = box->emplaceChild<engine::Text>(
        std::move(label),
        engine::TextStyle{.fontFamily = "Arial, sans-serif", .fontSize = 12, .bold = true});
    text->setPosition(22, 1);
    // Shared, because the router calls copies of the handler.
    auto checked = std::make_shared<bool>(initial);
    box->setOnPointerDown(
        [draw, onChange = std::move(onChange), checked](const engine::PointerEvent& event) {
            if (primaryOnly(event)) {
                *checked = !*checked;
                draw(*checked);
                onChange(*checked);
            }
        });
}

void TitleScreen::createStartButton() {
    auto* button = control(*container, 120, 157);
    // A 100 × 28 frame centred on the origin whose left side slants 10 px in along the top.
    button->emplaceChild<engine::Shape>()
        ->moveTo(10 - 50, -14)
        .lineTo(100 - 50, -14)
        .lineTo(100 - 50, 28 - 14)
        .lineTo(0 - 50, 28 - 14)
        .closePath()
        .stroke(2, RED, 1);
    auto* text = button->emplaceChild<engine::Text>("START", pixelText(10, RED));
    text->setAnchor(0.5, 0.5);
    // A quarter of the slant to the right, so the label sits in the frame's visual middle.
    text->setPosition(2.5, 0);
    button->setOnPointerDown([this](const engine::PointerEvent& event) {
        if (primaryOnly(event) && onStartCallback) {
            // A copy: the action may destroy this title while it runs.
            const StartAction action = onStartCallback;
            action(GameOptions{.soundEnabled = soundChecked_});
        }
    });
}

}  // namespace game
