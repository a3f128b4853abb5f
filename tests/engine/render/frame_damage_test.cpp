#include "engine/render/frame_damage.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/scene/image.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "tests/engine/scene/png_fixture.hpp"
#include "tests/engine/scene/test_surface.hpp"

namespace engine {
namespace {

constexpr PixelArea SCREEN{0, 0, testing::TEST_SURFACE.width, testing::TEST_SURFACE.height};

std::shared_ptr<const Image> opaqueImage(int width, int height) {
    return Image::decodePng(testing::makePng(width, height, [](int, int) { return 0xFF336699u; }))
        .image;
}

// Whether every pixel of `area` lies in one of `areas`.
bool covered(std::span<const PixelArea> areas, const PixelArea& area) {
    for (int y = area.y; y < area.bottom(); ++y) {
        for (int x = area.x; x < area.right(); ++x) {
            bool in = false;
            for (const PixelArea& a : areas) {
                in = in || a.intersects({x, y, 1, 1});
            }
            if (!in) {
                return false;
            }
        }
    }
    return true;
}

int pixelsIn(std::span<const PixelArea> areas) {
    int sum = 0;
    for (const PixelArea& a : areas) {
        sum += a.area();
    }
    return sum;
}

// A stage of a small box over the black screen, its damage brought up to date once.
class FrameDamageTest : public ::testing::Test {
protected:
    FrameDamageTest() {
        box = stage.emplaceChild<Shape>();
        box->rect(0, 0, 10, 10).fill(0xFF0000);
        box->setPosition(20, 30);
        damage.update(stage);
    }

    std::span<const PixelArea> update() { return damage.update(stage); }

    Stage stage;
    Shape* box = nullptr;
    FrameDamage damage{testing::TEST_SURFACE};
};

TEST_F(FrameDamageTest, TheFirstFrameIsWholeAndAnUnchangedOneHasNoAreas) {
    FrameDamage fresh{testing::TEST_SURFACE};
    const auto first = fresh.update(stage);
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first[0], SCREEN);
    EXPECT_TRUE(fresh.whole());

    EXPECT_TRUE(fresh.update(stage).empty());
    EXPECT_FALSE(fresh.whole());
    // What the frame shows: the box, with where it lies.
    ASSERT_EQ(fresh.shown().size(), 1U);
    EXPECT_EQ(fresh.shown()[0].node, box);
    EXPECT_TRUE(fresh.shown()[0].pixels.intersected({20, 30, 10, 10}) ==
                (PixelArea{20, 30, 10, 10}));
}

TEST_F(FrameDamageTest, AMovedDrawingMarksWhereItWasAndWhereItIsAndLittleElse) {
    box->setPosition(120, 100);
    const auto areas = update();
    EXPECT_TRUE(covered(areas, {20, 30, 10, 10}));
    EXPECT_TRUE(covered(areas, {120, 100, 10, 10}));
    EXPECT_FALSE(damage.whole());
    EXPECT_LT(pixelsIn(areas), 4 * 14 * 14);
}

// Each change that alters the box's pixels marks them; none reaches far beyond it.
TEST_F(FrameDamageTest, EveryKindOfChangeMarksTheDrawingsPixels) {
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"opacity", [&] { box->setAlpha(0.5); }},
        {"hidden", [&] { box->setVisible(false); }},
        {"redrawn", [&] { box->clear().rect(0, 0, 10, 10).fill(0x00FF00); }},
        {"removed", [&] { box->destroy(); }},
        {"added", [&] { stage.emplaceChild<Shape>()->rect(20, 30, 10, 10).fill(0xFFFFFF); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        stage.destroyChildren();
        box = stage.emplaceChild<Shape>();
        box->rect(0, 0, 10, 10).fill(0xFF0000);
        box->setPosition(20, 30);
        update();
        change();
        const auto areas = update();
        EXPECT_TRUE(covered(areas, {20, 30, 10, 10}));
        EXPECT_LT(pixelsIn(areas), 2 * 14 * 14);
    }
}

TEST_F(FrameDamageTest, AChangeUnderAnUnchangedOpaquePictureIsNotMarked) {
    auto* cover = stage.emplaceChild<Picture>(opaqueImage(60, 60));
    cover->setPosition(0, 0);
    update();
    // The box lies wholly under the picture in both frames.
    box->clear().rect(0, 0, 10, 10).fill(0x00FF00);
    EXPECT_TRUE(update().empty());
    // Moved out from under it, it shows where it lands.
    box->setPosition(100, 100);
    EXPECT_TRUE(covered(update(), {100, 100, 10, 10}));
}

TEST_F(FrameDamageTest, ChangesAllOverTheScreenAreMarkedAsTheWholeScreen) {
    for (int i = 0; i < 40; ++i) {
        stage.emplaceChild<Shape>()->rect(i * 6 % 240, i * 37 % 190, 2, 2).fill(0xFFFFFF);
    }
    const auto areas = update();
    ASSERT_EQ(areas.size(), 1U);
    EXPECT_EQ(areas[0], SCREEN);
    EXPECT_TRUE(damage.whole());
}

TEST_F(FrameDamageTest, RestartMarksTheWholeScreenAndIncludeAddsAnArea) {
    damage.restart();
    const auto areas = update();
    ASSERT_EQ(areas.size(), 1U);
    EXPECT_EQ(areas[0], SCREEN);

    EXPECT_TRUE(update().empty());
    damage.include({200, 150, 5, 5});
    EXPECT_TRUE(covered(damage.areas(), {200, 150, 5, 5}));
}

// Nothing drawn before an opaque picture over the whole screen shows: only what follows it is
// listed, and a change under it marks nothing.
TEST_F(FrameDamageTest, NothingBeforeTheCoverIsListed) {
    stage.emplaceChild<Picture>(opaqueImage(240, 192));
    auto* over = stage.emplaceChild<Shape>();
    over->rect(50, 50, 4, 4).fill(0xFFFFFF);
    damage.update(stage);
    for (const FrameDamage::Shown& shown : damage.shown()) {
        EXPECT_NE(shown.node, box);
    }
    box->setPosition(150, 150);
    EXPECT_TRUE(damage.update(stage).empty());
}

}  // namespace
}  // namespace engine
