/*
 * Checks when presenting a picture draws anything and which pixels it leaves on the window's
 * surface. The fixture owns a pixel buffer and a window of the same size; tests change the buffer
 * or hand the window an event id directly, then present with a list of changed rectangles. The
 * returned bool tells whether a frame was shown, and reading the surface back tells what was
 * copied.
 */
#include "host/sdl_window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <vector>

namespace host {
namespace {

constexpr pixel_size SURFACE{24, 16};

// A window on SDL's dummy video driver, which keeps its framebuffer in memory: no display.
class SdlWindowTest : public ::testing::Test {
protected:
    // Runs before any fixture is built, because SDL picks its driver when video starts, and that
    // must not come before the variable is set. The 1 replaces a value already in the environment.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

    bool present(bool new_picture) {
        const pixel_rect whole{0, 0, SURFACE.width, SURFACE.height};
        return present_changed(new_picture ? std::span<const pixel_rect>(&whole, 1)
                                           : std::span<const pixel_rect>());
    }
    bool present_changed(std::span<const pixel_rect> changed) {
        return window.present(pixels.data(), SURFACE.width * 4, changed);
    }
    // The blue byte the window shows at (x, y).
    int shown(int x, int y) {
        // The surface is fetched anew on each call, since SDL invalidates it when the window is
        // resized. Rows are stepped by its own pitch, which may be larger than width * 4.
        SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(window.id()));
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        return row[x * 4];
    }

    std::vector<std::uint8_t> pixels =
        std::vector<std::uint8_t>(std::size_t(SURFACE.width) * SURFACE.height * 4, 0x80);
    sdl_window window{SURFACE};
};

TEST_F(SdlWindowTest, AnUnchangedPictureIsPresentedOnlyOnce) {
    EXPECT_TRUE(present(false)) << "the first frame is always shown";
    EXPECT_FALSE(present(false));
    EXPECT_TRUE(present(true));
    EXPECT_FALSE(present(false));
}

TEST_F(SdlWindowTest, WindowEventsThatLoseTheShownFrameForceAPresent) {
    struct Case {
        SDL_WindowEventID event;
        bool presents;
    };
    for (const Case& c :
         {Case{SDL_WINDOWEVENT_EXPOSED, true}, Case{SDL_WINDOWEVENT_SHOWN, true},
          Case{SDL_WINDOWEVENT_RESTORED, true}, Case{SDL_WINDOWEVENT_SIZE_CHANGED, true},
          Case{SDL_WINDOWEVENT_MOVED, false}, Case{SDL_WINDOWEVENT_FOCUS_GAINED, false},
          Case{SDL_WINDOWEVENT_ENTER, false}}) {
        // Brings the window up to date, so that a frame shown by the next unchanged present can
        // only be due to the event.
        present(true);
        window.window_event(c.event);
        EXPECT_EQ(present(false), c.presents) << int(c.event);
        EXPECT_FALSE(present(false)) << int(c.event) << ", once only";
    }
}

TEST_F(SdlWindowTest, WindowEventsTellWhetherTheWindowCanBeSeen) {
    EXPECT_FALSE(window.hidden()) << "shown at creation";
    struct Case {
        SDL_WindowEventID event;
        bool hidden;
    };
    // One window goes through all the cases in order, so a move after a minimize must leave it
    // hidden.
    for (const Case& c :
         {Case{SDL_WINDOWEVENT_MINIMIZED, true}, Case{SDL_WINDOWEVENT_MOVED, true},
          Case{SDL_WINDOWEVENT_SIZE_CHANGED, true}, Case{SDL_WINDOWEVENT_RESTORED, false},
          Case{SDL_WINDOWEVENT_HIDDEN, true}, Case{SDL_WINDOWEVENT_FOCUS_LOST, true},
          Case{SDL_WINDOWEVENT_SHOWN, false}, Case{SDL_WINDOWEVENT_MINIMIZED, true},
          Case{SDL_WINDOWEVENT_EXPOSED, false}, Case{SDL_WINDOWEVENT_HIDDEN, true},
          Case{SDL_WINDOWEVENT_MAXIMIZED, false}}) {
        window.window_event(c.event);
        EXPECT_EQ(window.hidden(), c.hidden) << int(c.event);
    }
}

// Of a new picture only the changed rectangles are copied, unless the window lost its picture.
TEST_F(SdlWindowTest, OnlyTheChangedRectanglesAreShownAgain) {
    present(true);
    std::fill(pixels.begin(), pixels.end(), 0x40);
    // The first rectangle covers x 2 to 5 and y 3 to 7, the second x 20 to 23 and all rows. So (5,
    // 7) and (23, 15) are the last pixels inside, and (6, 3), (2, 8) and (19, 0) lie just outside.
    const pixel_rect changed[] = {{2, 3, 4, 5}, {20, 0, 4, 16}};
    EXPECT_TRUE(present_changed(changed));
    EXPECT_EQ(shown(2, 3), 0x40);
    EXPECT_EQ(shown(5, 7), 0x40);
    EXPECT_EQ(shown(23, 15), 0x40);
    EXPECT_EQ(shown(6, 3), 0x80);
    EXPECT_EQ(shown(2, 8), 0x80);
    EXPECT_EQ(shown(19, 0), 0x80);

    window.window_event(SDL_WINDOWEVENT_EXPOSED);
    EXPECT_TRUE(present_changed(std::span<const pixel_rect>(changed, 1)));
    EXPECT_EQ(shown(19, 0), 0x40) << "shown whole after an expose";
}

}  // namespace
}  // namespace host
