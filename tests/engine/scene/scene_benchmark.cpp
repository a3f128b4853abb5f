// Renders representative play frames headless (the street while walking, the street in "IDLE"
// with frozen power lines, and the idle view with its blurred lights) and reports the cost of a
// frame and of each blur alone (Google Benchmark's time column, in microseconds).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <limits>

#include "engine/render/blur.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/image.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "engine/scene/text.hpp"
#include "tests/engine/scene/pixel_font.hpp"
#include "tests/engine/scene/png_fixture.hpp"
#include "tests/engine/scene/test_surface.hpp"

namespace engine {
namespace {

constexpr const char* PIXEL = "Press Start 2P";

std::shared_ptr<const Image> noise(int width, int height,
                                   long tiledAbovePixels = Image::TILED_ABOVE_PIXELS) {
    return Image::decodePng(
               testing::makePng(width, height,
                                [](int x, int y) {
                                    const std::uint32_t v = std::uint32_t(x * 7 + y * 13) & 0xFF;
                                    return 0xFF000000u | (v << 16) | ((255 - v) << 8) | (v / 2);
                                }),
               tiledAbovePixels)
        .image;
}

struct Light {
    double x, y, radius;
    std::uint32_t colour;
};

constexpr std::array<Light, 4> LIGHTS{{{40, 40, 25, 0xFF0000},
                                       {180, 60, 8, 0xFFFF00},
                                       {120, 150, 17, 0xAAFF00},
                                       {200, 170, 12, 0xFF00AA}}};

// What lies under the heroine: the street's two tiles, or the idle view's one picture.
enum class Backdrop { Street, IdleView };

class Frame {
public:
    explicit Frame(Backdrop backdrop) {
        testing::registerPixelFont();
        if (backdrop == Backdrop::Street) {
            // Two 240 × 507 tiles, one on screen.
            const auto street = noise(240, 507);
            stage.emplaceChild<Picture>(street)->setPosition(0, -315);
            stage.emplaceChild<Picture>(street)->setPosition(0, 192);
        } else {
            // A 240 × 193 picture squeezed to the screen.
            stage.emplaceChild<Picture>(noise(240, 193))->setSize(240, 192);
        }
        // The heroine: one 192 × 96 frame of an eight-frame strip, centred.
        auto* heroine = stage.emplaceChild<Picture>(noise(192 * 8, 96));
        heroine->setSourceRect(Rect{192 * 3, 0, 192, 96});
        heroine->setAnchor(0.5, 0.5);
        heroine->setPosition(120, 90);
        // Rain: 25 one-pixel streaks and 10 splash rings.
        auto* rain = stage.emplaceChild<Container>();
        for (int i = 0; i < 25; ++i) {
            auto* drop = rain->emplaceChild<Shape>();
            drop->moveTo(0, 0).lineTo(0, 6 + i % 4).stroke(1, 0xAADDFF, 0.35);
            drop->setPosition((i * 37) % 240 + 0.5, (i * 53) % 192);
            drops.push_back(drop);
        }
        for (int i = 0; i < 10; ++i) {
            splashes.push_back(rain->emplaceChild<Shape>());
        }
        // The bokeh layer, blurred as one picture.
        bokeh = stage.emplaceChild<Container>();
        bokeh->setBlur(BlurFilter{15, 3});
        for (const Light& l : LIGHTS) {
            lights.push_back(bokeh->emplaceChild<Shape>());
            lights.back()->circle(l.x, l.y, l.radius).fill(l.colour);
        }
        // Power lines: two groups of three blurred cables, frozen in place unless moved.
        for (const double y : {40.0, 110.0}) {
            auto* group = stage.emplaceChild<Container>();
            for (int i = 0; i < 3; ++i) {
                group->emplaceChild<Shape>()
                    ->moveTo(-100, i * 11)
                    .quadraticCurveTo(120, i * 11 + 45, 340, i * 11)
                    .stroke(4, 0x000000, 0.6);
            }
            group->setPosition(-30, y);
            group->setBlur(BlurFilter{3, 2});
            powerLines.push_back(group);
        }
        // Four lines of 8 px text: the status display and a wrapped dialogue line.
        stage
            .emplaceChild<Text>("[\xC2\xA5$] 12,345",
                                TextStyle{.fontFamily = PIXEL, .fill = 0xFF0000})
            ->setPosition(8, 6);
        stage.emplaceChild<Text>("[||||]100%", TextStyle{.fontFamily = PIXEL, .fill = 0x00FF00})
            ->setPosition(8, 18);
        stage
            .emplaceChild<Text>("Give me your money! Then pay with your life",
                                TextStyle{.fontFamily = PIXEL, .wordWrapWidth = 168})
            ->setPosition(56, 144);
        // The scene buttons: a plate and a label each.
        for (const double x : {85.0, 155.0}) {
            auto* button = stage.emplaceChild<Container>();
            button->setPosition(x, 178);
            button->emplaceChild<Shape>()->roundRect(-30, -7, 60, 14, 4).fill(0x000000, 0.6);
            button->emplaceChild<Text>("[ROOM]", TextStyle{.fontFamily = PIXEL, .fill = 0xFF0000})
                ->setPosition(-24, -4);
        }
        // The controls on top: the gear's three bars, the close and sound buttons, the frame.
        auto* controls = stage.emplaceChild<Container>();
        for (int i = 0; i < 3; ++i) {
            controls->emplaceChild<Shape>()->rect(6, 160 + i * 5, 12, 2).fill(0xFFFFFF);
        }
        for (const double x : {206.0, 222.0}) {
            auto* button = controls->emplaceChild<Container>();
            button->setPosition(x, 4);
            button->emplaceChild<Shape>()
                ->roundRect(0, 0, 12, 12, 2)
                .fill(0x000000, 0.7)
                .stroke(1, 0xFFFFFF);
            button->emplaceChild<Text>("S", TextStyle{.fontFamily = PIXEL})->setPosition(2, 2);
        }
        controls->emplaceChild<Shape>()->rect(0.5, 0.5, 239, 191).stroke(1, 0x333333);
    }

    // What a tick changes: the rain falls, splash rings are redrawn every frame, and the lights
    // fade.
    void update(int tick) {
        for (Shape* drop : drops) {
            drop->setY(drop->y() > 192 ? -10 : drop->y() + 5.1);
        }
        for (std::size_t i = 0; i < splashes.size(); ++i) {
            const double p = double((tick + i * 7) % 12) / 12;
            splashes[i]
                ->clear()
                .circle(double(i * 23 % 240), 80 + double(i * 31 % 92), 3 * p)
                .stroke(1, 0xFFFFFF, 0.4 * (1 - p));
        }
        for (std::size_t i = 0; i < lights.size(); ++i) {
            lights[i]->setAlpha(double((tick + i * 40) % 300) / 300);
        }
    }

    Stage stage;
    std::vector<Container*> powerLines;
    Container* bokeh = nullptr;
    std::vector<Shape*> drops;
    std::vector<Shape*> splashes;
    std::vector<Shape*> lights;
};

// What moves besides the rain: the power lines rise while typing and stand still in "IDLE".
enum class PowerLines { Hidden, Rising, Frozen };

// Renders the frame once per iteration, with or without its blurred bokeh layer.
void renderFrames(benchmark::State& state, Backdrop backdrop, bool withBokeh,
                  PowerLines powerLines = PowerLines::Hidden) {
    Frame frame{backdrop};
    frame.bokeh->setVisible(withBokeh);
    for (Container* group : frame.powerLines) {
        group->setVisible(powerLines != PowerLines::Hidden);
    }
    Renderer renderer{testing::TEST_SURFACE};
    int tick = 0;
    for (auto _ : state) {
        if (powerLines == PowerLines::Rising) {
            for (Container* group : frame.powerLines) {
                // Rising by a fraction of a pixel, back at the bottom once off the top.
                group->setY(group->y() < -40 ? 150 : group->y() - 0.3);
            }
        }
        frame.update(tick++);
        renderer.render(frame.stage);
        benchmark::DoNotOptimize(renderer.pixels());
    }
}

void BM_Frame(benchmark::State& state) {
    renderFrames(state, Backdrop::Street, true);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

void BM_FrameWithoutBokeh(benchmark::State& state) {
    renderFrames(state, Backdrop::Street, false);
}
BENCHMARK(BM_FrameWithoutBokeh)->Unit(benchmark::kMicrosecond);

// "ACTIVE": the street with rising power lines.
void BM_ActiveFrame(benchmark::State& state) {
    renderFrames(state, Backdrop::Street, false, PowerLines::Rising);
}
BENCHMARK(BM_ActiveFrame)->Unit(benchmark::kMicrosecond);

// "IDLE": the street with frozen power lines.
void BM_IdleFrame(benchmark::State& state) {
    renderFrames(state, Backdrop::Street, false, PowerLines::Frozen);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

// "IDLE_SCENE": the idle view under the heroine, the rain, four lights, the status and buttons.
void BM_IdleSceneFrame(benchmark::State& state) {
    renderFrames(state, Backdrop::IdleView, true);
}
BENCHMARK(BM_IdleSceneFrame)->Unit(benchmark::kMicrosecond);

// The heroine alone on the screen showing another frame of her strip each iteration, the 82
// frames of 96 × 96 kept as tiles (argument 1) or whole (0): what a change of frame costs.
void BM_FrameChange(benchmark::State& state) {
    constexpr int FRAMES = 82;
    const bool tiled = state.range(0) == 1;
    Stage stage;
    auto* heroine = stage.emplaceChild<Picture>(
        noise(96 * FRAMES, 96, tiled ? 0 : std::numeric_limits<long>::max()));
    heroine->setPosition(72, 48);
    Renderer renderer{testing::TEST_SURFACE};
    int frame = 0;
    for (auto _ : state) {
        heroine->setSourceRect(Rect{96.0 * (frame++ % FRAMES), 0, 96, 96});
        renderer.render(stage);
        benchmark::DoNotOptimize(renderer.pixels());
    }
}
BENCHMARK(BM_FrameChange)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Blurs a fresh copy of `source` per iteration; the copy (a few microseconds) is timed too,
// since pausing the timer costs more than it.
void runBlur(benchmark::State& state, const std::vector<std::uint8_t>& source, int width,
             int height, const BlurFilter& filter, Blur::Span columns, Blur::Span rows) {
    Blur blur;
    std::vector<std::uint8_t> pixels(source.size());
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), pixels.begin());
        blur.apply(pixels.data(), width, height, width * 4, filter, columns, rows);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// The blur alone on the bokeh region: the lights' bounds on screen (the whole screen here)
// grown by 30 px on each side, of which the part on screen is wanted, as in a frame. The layer
// holds only its lights, filled without smoothing, on transparent pixels.
void BM_BokehBlur(benchmark::State& state) {
    const int margin = 30;
    const int width = 240 + 2 * margin;
    const int height = 192 + 2 * margin;
    std::vector<std::uint8_t> source(std::size_t(width) * height * 4, 0);
    for (const Light& l : LIGHTS) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double dx = x - margin + 0.5 - l.x;
                const double dy = y - margin + 0.5 - l.y;
                if (dx * dx + dy * dy >= l.radius * l.radius) {
                    continue;
                }
                // Premultiplied colour at alpha 0.6, over what an earlier light left.
                std::uint8_t* p = &source[(std::size_t(y) * width + x) * 4];
                for (int c = 0; c < 4; ++c) {
                    const int channel = c == 3 ? 255 : int((l.colour >> (8 * c)) & 0xFF);
                    p[c] = std::uint8_t(std::lround(channel * 0.6 + p[c] * 0.4));
                }
            }
        }
    }
    runBlur(state, source, width, height, BlurFilter{15, 3},
            {margin, margin + testing::TEST_SURFACE.width - 1},
            {margin, margin + testing::TEST_SURFACE.height - 1});
}
BENCHMARK(BM_BokehBlur)->Unit(benchmark::kMicrosecond);

// A power-line group: a 240 × 60 band, step 1.5 px, two passes per axis.
void BM_PowerLineBlur(benchmark::State& state) {
    const int width = 252;
    const int height = 72;
    std::vector<std::uint8_t> source(std::size_t(width) * height * 4, 0);
    for (int x = 6; x < width - 6; ++x) {
        for (int y = 20 + x / 20; y < 24 + x / 20; ++y) {
            source[(std::size_t(y) * width + x) * 4 + 3] = 153;
        }
    }
    runBlur(state, source, width, height, BlurFilter{3, 2}, {0, width - 1}, {0, height - 1});
}
BENCHMARK(BM_PowerLineBlur)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
