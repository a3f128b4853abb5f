#include "host/sdl_window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace host {
namespace {

constexpr pixel_size SURFACE{24, 16};

// A window on SDL's dummy video driver, which keeps its framebuffer in memory: no display.
class SdlWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

    bool present(bool new_picture) {
        return window.present(pixels.data(), SURFACE.width * 4, new_picture);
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
        present(true);
        window.window_event(c.event);
        EXPECT_EQ(present(false), c.presents) << int(c.event);
        EXPECT_FALSE(present(false)) << int(c.event) << ", once only";
    }
}

}  // namespace
}  // namespace host
