#include "engine/render/blurred_groups.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include "engine/render/canvas.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "tests/engine/scene/test_surface.hpp"

namespace engine {
namespace {

// A blurred group of one box, drawn straight onto a surface of the test size.
class BlurredGroupsTest : public ::testing::Test {
protected:
    BlurredGroupsTest() {
        group = stage.emplaceChild<Container>();
        group->setBlur(BlurFilter{3, 2});
        box = group->emplaceChild<Shape>();
        box->rect(40, 40, 20, 10).fill(0xFF8800);
    }
    ~BlurredGroupsTest() override {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    void draw() { groups.draw(Canvas(cr, Transform{}), *group, 1.0, true); }

    Stage stage;
    Container* group = nullptr;
    Shape* box = nullptr;
    BlurredGroups groups{testing::TEST_SURFACE};
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, testing::TEST_SURFACE.width, testing::TEST_SURFACE.height);
    cairo_t* cr = cairo_create(surface);
};

// A group's picture is blurred once while the group stays as it is, kept through frames that
// draw or keep it, and freed by the first frame that does neither.
TEST_F(BlurredGroupsTest, APictureLivesWhileItsGroupIsDrawnOrKept) {
    EXPECT_FALSE(groups.keepsPicture(*group, Transform{}));
    draw();
    groups.endFrame();
    EXPECT_EQ(groups.picturesBlurred(), 1U);
    EXPECT_TRUE(groups.keepsPicture(*group, Transform{}));
    EXPECT_FALSE(groups.keepsPicture(*group, Transform{1, 1, 5, 0}));

    draw();
    groups.endFrame();
    groups.keep(*group);
    groups.endFrame();
    EXPECT_EQ(groups.picturesBlurred(), 1U);
    EXPECT_TRUE(groups.keepsPicture(*group, Transform{}));

    groups.endFrame();
    EXPECT_FALSE(groups.keepsPicture(*group, Transform{}));
}

// A child that moves makes the group's picture anew.
TEST_F(BlurredGroupsTest, AChangedChildIsBlurredAnew) {
    draw();
    groups.endFrame();
    box->setPosition(10, 0);
    draw();
    groups.endFrame();
    EXPECT_GT(groups.picturesBlurred(), 1U);
}

}  // namespace
}  // namespace engine
