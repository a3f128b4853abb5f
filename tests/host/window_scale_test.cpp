/*
 * Checks how choose_window_scale picks a whole-number window factor and how it words the reason. A
 * table feeds it a request, a display density and a screen size, each of which may be absent, and
 * compares the factor and a fragment of the reason. A second test compares one whole reason, which
 * the fragments cannot do.
 */
#include "host/window_scale.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace host {
namespace {

using ::testing::HasSubstr;

// The screen limit in the table comes from these sizes. On 1024 x 768, 1024 / 240 gives 4 and 768
// / 192 gives exactly 4, so 8 drops to 4. At 959 rows 959 / 192 is still 4, so 5 drops to 4.
constexpr pixel_size SURFACE{240, 192};
// Leaves room for the largest factor, 8 (1920 x 1536), so rows that use it test the request or the
// density alone.
constexpr pixel_size HUGE_SCREEN{8000, 8000};

struct Case {
    std::optional<std::string_view> requested;
    std::optional<float> dpi;
    std::optional<pixel_size> screen;
    int factor;
    const char* reason;
};

TEST(WindowScaleTest, TheFactorIsTheRequestOrTheDisplaysReducedToTheScreenAndSaysWhy) {
    for (const Case& c : {
             // Density counts in whole steps of 96: 191 gives 1, 192 gives 2 and 300 gives 3, with
             // 8 as the ceiling.
             Case{std::nullopt, std::nullopt, std::nullopt, 1, "density is unknown"},
             Case{std::nullopt, 96.0f, HUGE_SCREEN, 1, "96 dpi"},
             Case{std::nullopt, 191.0f, HUGE_SCREEN, 1, "191 dpi"},
             Case{std::nullopt, 192.0f, HUGE_SCREEN, 2, "192 dpi"},
             Case{std::nullopt, 300.0f, HUGE_SCREEN, 3, "300 dpi"},
             Case{std::nullopt, 2000.0f, HUGE_SCREEN, 8, "2000 dpi"},
             Case{std::nullopt, 1e30f, HUGE_SCREEN, 8, "1000000 dpi"},
             Case{std::nullopt, std::nanf(""), HUGE_SCREEN, 1, "density is unknown"},
             Case{std::nullopt, -96.0f, HUGE_SCREEN, 1, "density is unknown"},
             Case{"1", 192.0f, HUGE_SCREEN, 1, "KORVAN_SCALE=1"},
             Case{"8", 96.0f, HUGE_SCREEN, 8, "KORVAN_SCALE=8"},
             // Not a whole number from 1 to 8: the display decides, and the log says so.
             Case{"0", 192.0f, HUGE_SCREEN, 2, "KORVAN_SCALE=\"0\" is not a whole number"},
             Case{"9", 96.0f, HUGE_SCREEN, 1, "KORVAN_SCALE=\"9\" is not a whole number"},
             Case{"-2", 96.0f, HUGE_SCREEN, 1, "\"-2\" is not"},
             Case{"2.5", 96.0f, HUGE_SCREEN, 1, "\"2.5\" is not"},
             Case{" 2", 96.0f, HUGE_SCREEN, 1, "\" 2\" is not"},
             Case{"2x", 96.0f, HUGE_SCREEN, 1, "\"2x\" is not"},
             Case{"", 192.0f, HUGE_SCREEN, 2,
                  "\"\" is not a whole number from 1 to 8, and the "
                  "display has 192 dpi"},
             Case{"\x1b[2J", 96.0f, HUGE_SCREEN, 1, "\"?[2J\" is not"},
             Case{"99999999999999999999", 96.0f, HUGE_SCREEN, 1, "\"9999999999999999...\""},
             // A window larger than the screen is never opened.
             Case{"8", 96.0f, pixel_size{1024, 768}, 4, "reduced from 8 to fit the 1024 x 768"},
             Case{"5", 96.0f, pixel_size{1920, 959}, 4, "reduced from 5"},
             Case{"4", 96.0f, pixel_size{960, 768}, 4, "KORVAN_SCALE=4"},
             Case{"3", 96.0f, pixel_size{200, 100}, 1, "reduced from 3 to fit the 200 x 100"},
             Case{std::nullopt, 400.0f, pixel_size{800, 600}, 3, "400 dpi; reduced from 4"},
         }) {
        const window_scale chosen = choose_window_scale(c.requested, c.dpi, c.screen, SURFACE);
        const std::string label = c.requested ? std::string(*c.requested) : "(unset)";
        // The label tells which row failed, since all of them share this line.
        EXPECT_EQ(chosen.factor, c.factor) << label;
        EXPECT_THAT(chosen.reason, HasSubstr(c.reason)) << label;
    }
}

// Both sides fit exactly (480 / 240 and 384 / 192 are 2), so an off-by-one in the limit would show
// here.
TEST(WindowScaleTest, AFittingChoiceIsNotSaidToBeReduced) {
    const window_scale chosen =
        choose_window_scale("2", std::nullopt, pixel_size{480, 384}, SURFACE);
    EXPECT_EQ(chosen.factor, 2);
    EXPECT_EQ(chosen.reason, "KORVAN_SCALE=2");
}

}  // namespace
}  // namespace host
