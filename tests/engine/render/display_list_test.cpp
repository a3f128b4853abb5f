#include "engine/render/display_list.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/scene/container.hpp"
#include "engine/scene/image.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "tests/engine/scene/png_fixture.hpp"
#include "tests/engine/scene/test_surface.hpp"

namespace engine {
namespace {

std::shared_ptr<const Image> opaqueImage(int width, int height) {
    return Image::decodePng(testing::makePng(width, height, [](int, int) { return 0xFF336699u; }))
        .image;
}

std::vector<const Node*> shownNodes(const DisplayList& list) {
    std::vector<const Node*> nodes;
    for (const DisplayList::Shown& shown : list.shown()) {
        nodes.push_back(shown.node);
    }
    return nodes;
}

// The rows from `first` to before `end` set, the others not.
std::vector<bool> rowsSet(int first, int end) {
    std::vector<bool> rows(std::size_t(testing::TEST_SURFACE.height), false);
    for (int y = first; y < end; ++y) {
        rows[std::size_t(y)] = true;
    }
    return rows;
}

// A box under two opaque pictures over the whole screen, and a box over them: what shows
// starts at the last picture, the only one whose pixels are not all drawn over.
TEST(DisplayListTest, WhatShowsStartsAtTheLastOpaquePictureOverTheWholeSurface) {
    Stage stage;
    auto* under = stage.emplaceChild<Shape>();
    under->rect(0, 0, 10, 10).fill(0xFF0000);
    stage.emplaceChild<Picture>(opaqueImage(240, 192));
    auto* layer = stage.emplaceChild<Container>();
    auto* cover = layer->emplaceChild<Picture>(opaqueImage(250, 200));
    cover->setPosition(-5, -4);
    auto* over = stage.emplaceChild<Shape>();
    over->rect(50, 50, 4, 4).fill(0xFFFFFF);
    DisplayList list{testing::TEST_SURFACE};
    list.list(stage);
    EXPECT_TRUE(list.covered());
    EXPECT_EQ(shownNodes(list), (std::vector<const Node*>{cover, over}));
}

// Pictures that do not cover the surface: nothing is left out of what shows.
TEST(DisplayListTest, APictureThatLetsSomethingShowIsNoCover) {
    struct Case {
        const char* name;
        void (*spoil)(Picture&, Container&);
    };
    const Case cases[] = {
        {"translucent", [](Picture& p, Container&) { p.setAlpha(0.99); }},
        {"in a translucent layer", [](Picture&, Container& c) { c.setAlpha(0.5); }},
        {"short of the top edge", [](Picture& p, Container&) { p.setPosition(0, 0.5); }},
        {"short of the right edge", [](Picture& p, Container&) { p.setPosition(-10.5, 0); }},
        {"blurred",
         [](Picture&, Container& c) {
             c.setBlur(BlurFilter{3, 2});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        auto* under = stage.emplaceChild<Shape>();
        under->rect(0, 0, 10, 10).fill(0xFF0000);
        auto* layer = stage.emplaceChild<Container>();
        auto* picture = layer->emplaceChild<Picture>(opaqueImage(240, 192));
        c.spoil(*picture, *layer);
        DisplayList list{testing::TEST_SURFACE};
        list.list(stage);
        EXPECT_FALSE(list.covered());
        ASSERT_FALSE(list.shown().empty());
        EXPECT_EQ(list.shown().front().node, under);
    }
}

// Rows are covered only where an opaque picture spans the whole width and every pixel of the
// row lies inside it; a drawing that is not opaque covers none.
TEST(DisplayListTest, CoveredRowsAreThoseOpaquePicturesSpanWhole) {
    Stage stage;
    auto* band = stage.emplaceChild<Picture>(opaqueImage(240, 30));
    band->setPosition(0, 10.5);
    auto* narrow = stage.emplaceChild<Picture>(opaqueImage(200, 20));
    narrow->setPosition(0, 100);
    auto* dim = stage.emplaceChild<Picture>(opaqueImage(240, 20));
    dim->setPosition(0, 150);
    dim->setAlpha(0.5);
    auto* low = stage.emplaceChild<Picture>(opaqueImage(260, 20));
    low->setPosition(-10, 180);
    DisplayList list{testing::TEST_SURFACE};
    list.list(stage);
    std::vector<bool> rows;
    list.coveredRows(rows);
    std::vector<bool> expected = rowsSet(11, 40);
    for (int y = 180; y < testing::TEST_SURFACE.height; ++y) {
        expected[std::size_t(y)] = true;
    }
    EXPECT_EQ(rows, expected);
}

// A blurred group is one picture over the blur's reach, its children listed as its parts.
TEST(DisplayListTest, ABlurredGroupIsShownAsOnePictureWithItsChildrenAsParts) {
    Stage stage;
    auto* group = stage.emplaceChild<Container>();
    group->setBlur(BlurFilter{3, 2});
    auto* a = group->emplaceChild<Shape>();
    a->rect(20, 20, 10, 10).fill(0xFF0000);
    auto* b = group->emplaceChild<Shape>();
    b->rect(100, 20, 10, 10).fill(0x00FF00);
    b->setAlpha(0.5);
    DisplayList list{testing::TEST_SURFACE};
    list.list(stage);
    ASSERT_EQ(list.shown().size(), 1U);
    const DisplayList::Shown& shown = list.shown().front();
    EXPECT_EQ(shown.node, group);
    EXPECT_EQ(shown.pixels, (PixelArea{14, 14, 102, 22}));
    ASSERT_EQ(list.parts(shown).size(), 2U);
    EXPECT_EQ(list.parts(shown)[0].pixels, (PixelArea{20, 20, 10, 10}));
    EXPECT_EQ(list.parts(shown)[1].alpha, 0.5);
}

}  // namespace
}  // namespace engine
