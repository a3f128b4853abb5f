// Tells which frame of the heroine's strip each screenshot shows, by comparing the
// screenshot's pixels with each frame's fully opaque pixels where she stands.
// Usage: heroine_pose STRIP.png FIRST LAST SHOT.png...  (prints "FRAME SCORE" per shot;
// FRAME is -1 when no frame of FIRST..LAST matches at least half of its pixels)
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Where the game draws her: a 192 × 96 frame centred on (120, 90).
constexpr int FRAME_WIDTH = 192;
constexpr int FRAME_HEIGHT = 96;
constexpr int LEFT = 120 - FRAME_WIDTH / 2;
constexpr int TOP = 90 - FRAME_HEIGHT / 2;
// Per-channel slack for a window system that does not hand back exact pixels.
constexpr int TOLERANCE = 12;

struct Picture {
    cairo_surface_t* surface;
    std::uint32_t at(int x, int y) const {
        const auto* row = cairo_image_surface_get_data(surface) +
                          std::ptrdiff_t(y) * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }
};

Picture load(const char* path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "heroine_pose: cannot read %s\n", path);
        std::exit(1);
    }
    cairo_surface_flush(surface);
    return {surface};
}

bool close(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > TOLERANCE) {
            return false;
        }
    }
    return true;
}

// The share of the frame's opaque pixels that the shot shows unchanged.
double score(const Picture& strip, int frame, const Picture& shot) {
    int opaque = 0;
    int matching = 0;
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            const std::uint32_t sprite = strip.at(frame * FRAME_WIDTH + x, y);
            if ((sprite >> 24) == 0xFF) {
                ++opaque;
                matching += close(sprite, shot.at(LEFT + x, TOP + y)) ? 1 : 0;
            }
        }
    }
    return opaque == 0 ? 0 : double(matching) / opaque;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: heroine_pose STRIP.png FIRST LAST SHOT.png...\n", stderr);
        return 2;
    }
    const Picture strip = load(argv[1]);
    const int first = std::atoi(argv[2]);
    const int last = std::atoi(argv[3]);
    for (int i = 4; i < argc; ++i) {
        const Picture shot = load(argv[i]);
        if (cairo_image_surface_get_width(shot.surface) < LEFT + FRAME_WIDTH ||
            cairo_image_surface_get_height(shot.surface) < TOP + FRAME_HEIGHT) {
            std::fprintf(stderr, "heroine_pose: %s is smaller than the game's screen\n", argv[i]);
            return 1;
        }
        int best = -1;
        double bestScore = 0.5;
        for (int frame = first; frame <= last; ++frame) {
            const double s = score(strip, frame, shot);
            if (s > bestScore) {
                best = frame;
                bestScore = s;
            }
        }
        std::printf("%d %.3f\n", best, bestScore);
        cairo_surface_destroy(shot.surface);
    }
    cairo_surface_destroy(strip.surface);
    return 0;
}
