#include "engine/render/blur.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "engine/render/renderer.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "tests/engine/scene/test_surface.hpp"

namespace engine {
namespace {

// Premultiplied channels of a picture as real numbers, row by row, four per pixel.
struct Plane {
    int width;
    int height;
    std::vector<double> values;
    double& at(int x, int y, int c) { return values[(std::size_t(y) * width + x) * 4 + c]; }
    double get(int x, int y, int c) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return 0;  // outside the picture everything is transparent
        }
        return values[(std::size_t(y) * width + x) * 4 + c];
    }
};

// The blur exactly as defined, the slow way: `quality` horizontal passes, then `quality`
// vertical ones, each of five taps at −2d..2d read with linear interpolation.
Plane referenceBlur(Plane picture, const BlurFilter& filter) {
    constexpr double weights[5] = {0.153388, 0.221461, 0.250301, 0.221461, 0.153388};
    const double d = filter.strength / filter.quality;
    for (int axis = 0; axis < 2; ++axis) {
        for (int pass = 0; pass < filter.quality; ++pass) {
            Plane out = picture;
            for (int y = 0; y < picture.height; ++y) {
                for (int x = 0; x < picture.width; ++x) {
                    for (int c = 0; c < 4; ++c) {
                        double sum = 0;
                        for (int k = -2; k <= 2; ++k) {
                            const double p = (axis == 0 ? x : y) + k * d;
                            const int i = int(std::floor(p));
                            const double t = p - i;
                            const double a =
                                axis == 0 ? picture.get(i, y, c) : picture.get(x, i, c);
                            const double b =
                                axis == 0 ? picture.get(i + 1, y, c) : picture.get(x, i + 1, c);
                            sum += weights[k + 2] * ((1 - t) * a + t * b);
                        }
                        out.at(x, y, c) = sum;
                    }
                }
            }
            picture = std::move(out);
        }
    }
    return picture;
}

struct FilterCase {
    std::string name;
    BlurFilter filter;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class BlurAgainstReferenceTest : public ::testing::TestWithParam<FilterCase> {};

// Blurs a picture with `filter`'s margin around a 40 × 30 interior whose pixels `fill` sets
// (premultiplied, as 0xAARRGGBB), and returns the largest difference from the reference.
int worstDifference(const BlurFilter& filter,
                    const std::function<std::uint32_t(int x, int y)>& fill) {
    const int margin = int(std::ceil(2 * filter.strength));
    const int width = 40 + 2 * margin;
    const int height = 30 + 2 * margin;
    const int stride = width * 4 + 8;  // rows need not be packed
    std::vector<std::uint8_t> pixels(std::size_t(stride) * height, 0);
    Plane plane{width, height, std::vector<double>(std::size_t(width) * height * 4, 0)};
    for (int y = margin; y < height - margin; ++y) {
        for (int x = margin; x < width - margin; ++x) {
            const std::uint32_t p = fill(x - margin, y - margin);
            for (int c = 0; c < 4; ++c) {
                const int value = int((p >> (8 * c)) & 0xFF);
                pixels[std::size_t(y) * stride + x * 4 + c] = std::uint8_t(value);
                plane.at(x, y, c) = value;
            }
        }
    }
    Blur blur;
    blur.apply(pixels.data(), width, height, stride, filter);
    const Plane expected = referenceBlur(plane, filter);
    int worst = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &pixels[std::size_t(y) * stride + x * 4];
            for (int c = 0; c < 4; ++c) {
                worst = std::max(worst, std::abs(p[c] - int(std::lround(expected.get(x, y, c)))));
            }
            // Colour never exceeds alpha: the result stays valid premultiplied colour.
            for (int c = 0; c < 3; ++c) {
                EXPECT_LE(p[c], p[3]) << x << "," << y;
            }
        }
    }
    return worst;
}

TEST_P(BlurAgainstReferenceTest, MatchesTheSlowDefinitionWithinTwoLevels) {
    // Random premultiplied pixels, with hard-edged opaque blocks.
    std::mt19937 random(7);
    EXPECT_LE(worstDifference(GetParam().filter,
                              [&](int x, int y) {
                                  const std::uint32_t a =
                                      (x / 7 + y / 5) % 3 == 0 ? 255 : random() % 256;
                                  std::uint32_t p = a << 24;
                                  for (int c = 0; c < 3; ++c) {
                                      p |= std::uint32_t(random() % (a + 1)) << (8 * c);
                                  }
                                  return p;
                              }),
              2);
}

TEST_P(BlurAgainstReferenceTest, SparseContentIsBlurredWhole) {
    // Lone dots far apart in one row and in separate rows: every one spreads its full reach.
    EXPECT_LE(worstDifference(GetParam().filter,
                              [](int x, int y) {
                                  const bool dot = (y == 3 && (x == 0 || x == 39)) ||
                                                   (y == 29 && x == 20) || (y == 15 && x == 5);
                                  return dot ? 0xFFFF8040u : 0u;
                              }),
              2);
}

INSTANTIATE_TEST_SUITE_P(Filters, BlurAgainstReferenceTest,
                         ::testing::Values(FilterCase{"Bokeh", {15, 3}},      // whole-pixel step 5
                                           FilterCase{"PowerLines", {3, 2}},  // half-pixel step 1.5
                                           FilterCase{"ThirdsOfAPixel", {4, 3}},  // step 1.333…
                                           FilterCase{"SinglePass", {2, 1}},
                                           FilterCase{"SubPixelStep", {0.8, 2}}),  // step 0.4
                         [](const ::testing::TestParamInfo<FilterCase>& param) {
                             return param.param.name;
                         });

TEST(BlurTest, ReusedBuffersGiveTheSameResultForChangingSizes) {
    Blur blur;
    auto run = [&](int w, int h, const BlurFilter& f) {
        std::vector<std::uint8_t> px(std::size_t(w) * h * 4, 0);
        const int cx = w / 2;
        const int cy = h / 2;
        for (int c = 0; c < 4; ++c) {
            px[(std::size_t(cy) * w + cx) * 4 + c] = 255;
        }
        blur.apply(px.data(), w, h, w * 4, f);
        return px;
    };
    const auto first = run(80, 70, {15, 3});
    run(20, 90, {3, 2});
    EXPECT_EQ(run(80, 70, {15, 3}), first);
}

// A 90 × 70 picture with a few opaque and translucent blocks, `shift` pixels to the right.
std::vector<std::uint8_t> blocks(int shift) {
    std::vector<std::uint8_t> px(90 * 70 * 4, 0);
    auto block = [&](int x0, int y0, int w, int h, std::uint32_t p) {
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0 + shift; x < std::min(90, x0 + shift + w); ++x) {
                std::memcpy(&px[(std::size_t(y) * 90 + x) * 4], &p, 4);
            }
        }
    };
    block(2, 3, 6, 5, 0xFFFF0000);
    block(40, 30, 12, 4, 0x80008000);
    block(70, 60, 3, 8, 0x40404040);
    return px;
}

std::vector<std::uint8_t> blurredWhole(std::vector<std::uint8_t> px, const BlurFilter& filter) {
    Blur fresh;
    fresh.apply(px.data(), 90, 70, 90 * 4, filter);
    return px;
}

TEST(BlurTest, AnEarlierPictureLeavesNothingBehind) {
    // One blur reused for pictures of the same size whose content moves, as a layer's does.
    Blur reused;
    for (const BlurFilter& filter : {BlurFilter{15, 3}, BlurFilter{3, 2}}) {
        for (int shift : {0, 17, 5, 40, 0}) {
            std::vector<std::uint8_t> px = blocks(shift);
            reused.apply(px.data(), 90, 70, 90 * 4, filter);
            EXPECT_EQ(px, blurredWhole(blocks(shift), filter)) << "shift " << shift;
        }
    }
}

TEST(BlurTest, TheWantedPartEqualsTheSameCutFromTheWholeBlur) {
    struct Case {
        Blur::Span columns;
        Blur::Span rows;
    };
    const BlurFilter filter{15, 3};
    const std::vector<std::uint8_t> whole = blurredWhole(blocks(0), filter);
    Blur reused;
    for (const Case& c : {Case{{30, 59}, {30, 39}},   // content within reach on every side
                          Case{{0, 89}, {0, 69}},     // everything
                          Case{{60, 200}, {-5, 10}},  // reaching past the picture's edges
                          Case{{45, 45}, {0, 0}}}) {  // one pixel far from any content
        std::vector<std::uint8_t> px = blocks(0);
        reused.apply(px.data(), 90, 70, 90 * 4, filter, c.columns, c.rows);
        for (int y = std::max(0, c.rows.first); y <= std::min(69, c.rows.last); ++y) {
            for (int x = std::max(0, c.columns.first); x <= std::min(89, c.columns.last); ++x) {
                const std::size_t at = (std::size_t(y) * 90 + x) * 4;
                ASSERT_TRUE(std::equal(&px[at], &px[at] + 4, &whole[at]))
                    << x << "," << y << " in columns " << c.columns.first << "–" << c.columns.last
                    << ", rows " << c.rows.first << "–" << c.rows.last;
            }
        }
    }
}

// Renders `build`'s content without blur, once as drawn and once in white, to recover both the
// premultiplied colour and the alpha of every on-screen pixel.
Plane unblurred(const std::function<void(Container&, bool white)>& build) {
    Plane plane{
        testing::TEST_SURFACE.width, testing::TEST_SURFACE.height,
        std::vector<double>(
            std::size_t(testing::TEST_SURFACE.width) * testing::TEST_SURFACE.height * 4, 0)};
    for (bool white : {false, true}) {
        Stage stage;
        build(*stage.emplaceChild<Container>(), white);
        Renderer renderer{testing::TEST_SURFACE};
        renderer.render(stage);
        for (int y = 0; y < testing::TEST_SURFACE.height; ++y) {
            for (int x = 0; x < testing::TEST_SURFACE.width; ++x) {
                const std::uint32_t p = renderer.pixel(x, y);
                if (white) {
                    plane.at(x, y, 3) = (p >> 16) & 0xFF;
                } else {
                    for (int c = 0; c < 3; ++c) {
                        plane.at(x, y, c) = (p >> (8 * c)) & 0xFF;
                    }
                }
            }
        }
    }
    return plane;
}

TEST(BlurTest, BlurredGroupOnStageMatchesTheDefinition) {
    // Bokeh lights: four overlapping discs at alpha 0.6, composed first, then blurred as one,
    // in a layer drawn at half opacity over a coloured backdrop.
    struct Light {
        double x, y, r;
        std::uint32_t colour;
    };
    const std::vector<Light> lights{{60, 50, 25, 0xFF0000},
                                    {80, 70, 8, 0xFFFF00},
                                    {170, 120, 18, 0xAAFF00},
                                    {150, 60, 12, 0xFF00AA}};
    auto build = [&](Container& layer, bool white) {
        for (const Light& l : lights) {
            layer.emplaceChild<Shape>()
                ->circle(l.x, l.y, l.r)
                .fill(white ? 0xFFFFFF : l.colour, 0.6);
        }
    };
    const BlurFilter filter{15, 3};
    // The region is the lights' bounds grown by 30 px; the reference plane has room for it.
    const int margin = 30;
    Plane padded{
        testing::TEST_SURFACE.width + 2 * margin, testing::TEST_SURFACE.height + 2 * margin, {}};
    padded.values.assign(std::size_t(padded.width) * padded.height * 4, 0);
    const Plane content = unblurred(build);
    for (int y = 0; y < testing::TEST_SURFACE.height; ++y) {
        for (int x = 0; x < testing::TEST_SURFACE.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                padded.at(x + margin, y + margin, c) = content.get(x, y, c);
            }
        }
    }
    const Plane expected = referenceBlur(padded, filter);

    constexpr std::uint32_t BACKDROP = 0x4080C0;
    Stage stage;
    stage.emplaceChild<Shape>()->rect(0, 0, 240, 192).fill(BACKDROP);
    auto* layer = stage.emplaceChild<Container>();
    layer->setBlur(filter);
    layer->setAlpha(0.5);
    build(*layer, false);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    int worst = 0;
    for (int y = 0; y < testing::TEST_SURFACE.height; ++y) {
        for (int x = 0; x < testing::TEST_SURFACE.width; ++x) {
            const std::uint32_t p = renderer.pixel(x, y);
            const double cover = 0.5 * expected.get(x + margin, y + margin, 3) / 255;
            for (int c = 0; c < 3; ++c) {
                const double below = (BACKDROP >> (8 * c)) & 0xFF;
                const double want =
                    0.5 * expected.get(x + margin, y + margin, c) + below * (1 - cover);
                worst =
                    std::max(worst, std::abs(int((p >> (8 * c)) & 0xFF) - int(std::lround(want))));
            }
        }
    }
    EXPECT_LE(worst, 2);
    // The blur spreads light well beyond the discs: 20 px left of the largest one.
    EXPECT_GT((renderer.pixel(15, 50) >> 16) & 0xFF, 0x40u);
}

TEST(BlurTest, GroupEntirelyOffScreenDrawsNothing) {
    Stage stage;
    auto* layer = stage.emplaceChild<Container>();
    layer->setBlur(BlurFilter{15, 3});
    layer->emplaceChild<Shape>()->circle(-40, 50, 10).fill(0xFFFFFF);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_EQ(renderer.pixel(0, 50), 0xFF000000u);
}

TEST(BlurTest, ContentJustOffScreenStillBleedsIn) {
    // The region is the on-screen part of the bounds grown by the margin, so a disc whose
    // centre lies off the left edge is blurred whole.
    Stage stage;
    auto* layer = stage.emplaceChild<Container>();
    layer->setBlur(BlurFilter{3, 2});
    layer->emplaceChild<Shape>()->circle(-4, 50, 6).fill(0xFFFFFF);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_GT(renderer.pixel(3, 50) & 0xFF, 0u);
    EXPECT_EQ(renderer.pixel(12, 50), 0xFF000000u);
}

}  // namespace
}  // namespace engine
